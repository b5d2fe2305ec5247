#pragma once

// TPrinter and the object Printer on the toolkit's print support.

#include <QString>
#include <QStringList>

class QPrinter;

namespace script
{

class ScriptHost;

QStringList registerPrinter(ScriptHost &host);

// Documents go to this PDF file instead of a print queue (none: to the queues again). For
// runs without printers, such as tests.
void SetScriptPrintFile(const QString &pdfFile);

// Points printer at that file when one is set; false when there is neither the file nor a
// print queue to print on.
bool AimScriptPrinter(QPrinter &printer);

} // namespace script
