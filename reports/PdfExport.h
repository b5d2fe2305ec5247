#pragma once

// PDF files of prepared reports: vector text with the fonts embedded (Cyrillic included),
// pictures and lines, one PDF page per report page at the report page's size.

#include "reports/PreparedReport.h"

#include <QString>

namespace reports
{

// Writes the file whole or not at all: a failure leaves no file that looks complete.
bool exportPdf(const PreparedReport &report, const QString &path, QString *error);

} // namespace reports
