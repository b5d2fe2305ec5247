#pragma once

// A dialog page of a template shown as a window before the report prints: its controls at
// their places, filled from and written back to their report components.

#include "reports/ReportModel.h"
#include "reports/ReportScript.h"

#include <functional>

class QWidget;

namespace reports
{

// True when the user closed the dialog with a button whose result is not Cancel (or with
// Enter); the components then hold what the user entered.
bool showDialogPage(const DialogPageModel &page, const QList<ReportComponent *> &controls,
                    const std::function<void(ReportComponent *)> &click, QWidget *parent);

} // namespace reports
