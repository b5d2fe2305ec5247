#pragma once

#include "records/SearchInput.h"

#include <QList>
#include <QString>

class QWidget;

namespace platform
{
class Runtime;
}

namespace controls
{

// The search controls a comma-separated list names on a form (found ignoring letter case),
// each describing its value; names of no data-bound control are passed over.
QList<records::SearchInput> SearchInputsOf(platform::Runtime &runtime, QWidget *form,
                                           const QString &listControls);

// Tells the user about edits whose comparison needs a number and empties them.
void RejectNotANumber(platform::Runtime &runtime, QWidget *form,
                      const QList<records::SearchInput> &rejected);

// The form a control sits on (the outermost project form above it, else its window).
QWidget *FormOfControl(QWidget *control);
// A component of the form by name, ignoring letter case; null when there is none.
QWidget *FindOnForm(QWidget *form, const QString &name);

} // namespace controls
