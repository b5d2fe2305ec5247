// A script prints a document of two pages; the print goes to a PDF file.

#include "PacksHost.h"

#include "script/HostPrinter.h"

#include <QRegularExpression>

using packstest::PacksHost;

TEST(ScriptPrinter, DocumentOfTwoPagesReachesTheFile)
{
    PacksHost p("printer.pas");
    ASSERT_TRUE(p.ran) << p.ui.texts().join(" | ").toStdString();
    const QString pdf = p.dir.filePath("printed.pdf");
    script::SetScriptPrintFile(pdf);
    EXPECT_EQ(p.call("PrintTwoPages"),
              "False Printer is not currently printing True wide False False "
              "Printer is not currently printing");
    script::SetScriptPrintFile(QString());
    const QByteArray bytes = testsupport::readFile(pdf);
    ASSERT_TRUE(bytes.startsWith("%PDF"));
    EXPECT_EQ(QString::fromLatin1(bytes).count(QRegularExpression("/Type\\s*/Page[^s]")), 2);
}
