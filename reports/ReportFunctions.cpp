/*
 * Registers the report functions on a script engine and provides the running project's services
 * that they call. reportFunctions() holds the declarations the designer lists, and
 * registerReportFunctions() binds each one by its position in that list to a handler, so the list
 * order and the handlers must stay in step. ToWords and ToWordsRu share spell(), ExtractFileDir
 * uses folderOf(), and SQLExecute goes through the ReportServices pointer to
 * RuntimeReportServices::sqlExecute, which queries the project's database and shows failures in a
 * message box.
 */
#include "reports/ReportFunctions.h"

#include "reports/ReportDialog.h"

#include "db/Database.h"
#include "runtime/AmountInWords.h"
#include "runtime/Runtime.h"
#include "ui/UiServices.h"

#include <pascal/engine.h>

#include <QDir>

namespace reports
{

const QList<ReportFunctionInfo> &reportFunctions()
{
    // A function-local static, so it is built once on first call and the returned reference stays
    // valid for the whole program.
    static const QList<ReportFunctionInfo> list = {
        {"function ToWords(value: real; currencyName: string = 'usd'; qDec: integer = 2; "
         "Fraction: boolean = false): string",
         "ctString", "Converts the specified currency value to words."},
        {"function ToWordsRu(value: real; currencyName: string = 'rub'; qDec: integer = 2; "
         "Fraction: boolean = false): string",
         "ctString", "Converts the specified currency value to words."},
        {"function ExtractFileDir(const FileName: string): string", "ctOther",
         "Extracts the drive and directory parts from FileName."},
        {"function SQLExecute(s: String): Variant", "ctOther", ""},
        {"function ReplaceStr(const AText, AFromText, AToText: string): string", "ctString", ""},
    };
    return list;
}

namespace
{

void spell(pascal::Call &c, platform::WordsLanguage language)
{
    // Any conversion failure becomes a script exception of class EConvertError, so a template's
    // script can catch it rather than aborting the program.
    try {
        c.setStringResult(platform::amountInWords(c.realArg(0), c.stringArg(1), int(c.intArg(2)),
                                                  c.boolArg(3), language));
    } catch (const platform::AmountInWordsError &e) {
        c.raise(QString::fromUtf8(e.what()), QStringLiteral("EConvertError"));
    }
}

// The folder part of a path written either way, without its trailing separator.
QString folderOf(const QString &fileName)
{
    // The last '/', '\' or ':' wins. For "C:\Data\a.txt" the cut is the backslash at 7, giving
    // "C:\Data". For "C:a.txt" the cut is the colon at 1, and the colon is kept, giving "C:".
    const qsizetype cut = std::max(
        fileName.lastIndexOf(QLatin1Char('/')),
        std::max(fileName.lastIndexOf(QLatin1Char('\\')), fileName.lastIndexOf(QLatin1Char(':'))));
    if (cut < 0)
        return QString();
    QString folder = fileName.left(cut + (fileName[cut] == QLatin1Char(':') ? 1 : 0));
    // "C:\" and "/" keep their separator: they are the root, not a folder with one.
    if (folder.isEmpty() && fileName[cut] == QLatin1Char('/'))
        return QStringLiteral("/");
    // For "C:\a.txt" the cut is at 2 and the folder is "C:", so the backslash is added back to
    // give "C:\".
    if (folder.size() == 2 && folder[1] == QLatin1Char(':') && cut == 2)
        return folder + fileName[cut];
    return folder;
}

} // namespace

void registerReportFunctions(pascal::Engine &engine, ReportServices *services)
{
    const auto &f = reportFunctions();
    // The indexes 0 to 4 must match the order of reportFunctions(), because each declaration is
    // paired here with its handler.
    engine.addFunction(QLatin1String(f[0].declaration),
                       [](pascal::Call &c) { spell(c, platform::WordsLanguage::English); });
    engine.addFunction(QLatin1String(f[1].declaration),
                       [](pascal::Call &c) { spell(c, platform::WordsLanguage::Russian); });
    engine.addFunction(QLatin1String(f[2].declaration),
                       [](pascal::Call &c) { c.setStringResult(folderOf(c.stringArg(0))); });
    // The services pointer is captured by value and is read only when the function runs, so it
    // must stay valid as long as the engine can call SQLExecute. With no services the result is an
    // empty variant.
    engine.addFunction(QLatin1String(f[3].declaration), [services](pascal::Call &c) {
        c.setResult(services ? services->sqlExecute(c.stringArg(0)) : QVariant());
    });
    engine.addFunction(QLatin1String(f[4].declaration), [](pascal::Call &c) {
        QString text = c.stringArg(0);
        const QString from = c.stringArg(1);
        // An empty search text leaves the text unchanged.
        if (!from.isEmpty())
            text.replace(from, c.stringArg(2), Qt::CaseSensitive);
        c.setStringResult(text);
    });
}

void RuntimeReportServices::beforePrint(ReportComponent *component)
{
    if (printHook)
        printHook(component);
}

bool RuntimeReportServices::askDialog(const DialogPageModel &page,
                                      const QList<ReportComponent *> &controls,
                                      const std::function<void(ReportComponent *)> &click)
{
    // In unattended runs no page is shown and the call reports success, so the controls keep their
    // template values.
    if (m_runtime.flags.Unattended)
        return true;
    return showDialogPage(page, controls, click, m_runtime.mainForm());
}

QVariant RuntimeReportServices::sqlExecute(const QString &sql)
{
    platform::Database &db = m_runtime.db();
    auto result = db.query(sql);
    // A null result takes its error from the connection, while a result that returns no row takes
    // it from the result itself.
    QString error = result ? QString() : db.errorText();
    QVariant value;
    if (result) {
        if (result->next() && result->columnCount() > 0)
            value = result->value(0);
        else if (!result->errorText().isEmpty())
            error = result->errorText();
    }
    // This message is not treated as an error, so a statement that returns no rows gives an empty
    // value without a message box.
    if (error.isEmpty() || error == QLatin1String("Cursor not returned from Query"))
        return value;
    const QString text = QStringLiteral("Error message: \r") + error +
                         QStringLiteral("\r\rScript: \rSQLExecute\r\rDisplay the SQL query for "
                                        "debugging?");
    if (m_runtime.ui().messageBox(nullptr, text, QStringLiteral("Error"),
                                  platform::MessageIcon::Error,
                                  platform::Yes | platform::No) == platform::Yes)
        m_runtime.ui().showMessage(sql);
    // After any error the script gets an empty variant, whatever the user answered.
    return QVariant();
}

} // namespace reports
