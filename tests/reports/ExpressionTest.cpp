/*
 * Exercises the report engine from end to end. Each test builds a template in the XML form that
 * readTemplate accepts, turns it into a ReportModel with buildReportModel, runs
 * ReportEngine::prepare, and then compares either the texts of the prepared pages or the error
 * message. The helpers titleTemplate and prepare carry most tests along that path: they stack one
 * memo per expected line in a title band, so the texts come back in order. Other tests call
 * formatDisplayValue, the ReportServices hooks and showDialogPage directly, or run template
 * scripts that reach the Engine and Report objects.
 */
#include "ReportTestSupport.h"

#include "reports/DisplayFormat.h"
#include "reports/ReportDialog.h"
#include "reports/ReportFunctions.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

using namespace reports;

namespace
{

// Escapes text for a double-quoted XML attribute, working on its by-value copy. '&' goes first so
// the entities added by the later replacements are not escaped again. For example, a<b&"c becomes
// a<b&amp;"c, then a<b&amp;&#34;c, then a&#60;b&amp;&#34;c.
QString attr(QString s)
{
    return s.replace('&', "&amp;")
        .replace('"', "&#34;")
        .replace('<', "&#60;")
        .replace('>', "&#62;");
}

// A template whose title band holds one memo per text, one under the other.
QString titleTemplate(const QStringList &texts, const QString &script = QString(),
                      const QString &memoAttributes = QString())
{
    QString memos;
    // Memo i sits at Top i*20 and is 20 high, so three texts get tops 0, 20 and 40 and never
    // overlap. memoAttributes is inserted as it is, while each text passes through attr.
    for (int i = 0; i < texts.size(); ++i)
        memos += QStringLiteral("<TfrxMemoView Name=\"M%1\" Left=\"0\" Top=\"%2\" Width=\"710\" "
                                "Height=\"20\" %3 Text=\"%4\"/>\n")
                     .arg(i)
                     .arg(i * 20)
                     .arg(memoAttributes, attr(texts[i]));
    // The band height is texts.size()*20, just enough for every memo; three texts give Height 60.
    // The script is escaped into the ScriptText.Text attribute.
    return QStringLiteral("<TfrxReport ScriptText.Text=\"%1\"><TfrxReportPage Name=\"P\">"
                          "<TfrxReportTitle Name=\"Title\" Top=\"0\" Height=\"%2\">%3"
                          "</TfrxReportTitle></TfrxReportPage></TfrxReport>")
        .arg(attr(script))
        .arg(texts.size() * 20)
        .arg(memos);
}

// Outcome of prepare. ok is set only after every stage succeeds, error holds the message of the
// stage that failed, and texts holds the printed texts of all pages in page order.
struct Prepared {
    bool ok = false;
    QString error;
    QStringList texts;
};

// Runs read, build and prepare in turn and stops at the first failure, which leaves ok false and
// texts empty. data and services may be null and are handed on to ReportEngine unchanged.
Prepared prepare(const QString &xml, ReportData *data = nullptr, ReportServices *services = nullptr)
{
    Prepared p;
    Template t;
    ReportModel m;
    // Short-circuiting means buildReportModel runs only on a template that was read. The name
    // test.fr3 is what the error messages quote, and several tests check for it.
    if (!readTemplate(xml.toUtf8(), "test.fr3", t, &p.error) || !buildReportModel(t, m, &p.error))
        return p;
    ReportEngine engine(m, data, services);
    PreparedReport out;
    if (!engine.prepare(out, &p.error))
        return p;
    // Pages are concatenated, so a report of several pages still comes back as one flat list.
    for (const PreparedPage &page : out.pages)
        p.texts += pageTexts(page);
    p.ok = true;
    return p;
}

} // namespace

// Evaluates each amount-in-words expression in its own memo, exports the report to PDF and reads
// the text back, expecting one PDF line per case in template order.
TEST(ReportFunctions, AmountsInWordsPrintedIntoPdf)
{
    struct Case {
        const char *expression;
        const char *text;
    } cases[] = {
        {"ToWords(1234.56)", "One thousand two hundred thirty four dollars and 56 cents"},
        {"ToWordsRu(1234.56)", "Одна тысяча двести тридцать четыре рубля и 56 коп."},
        {"ToWordsRu(21000, 'usd')", "Двадцать одна тысяча долларов и 00 центов"},
        {"ToWordsRu(5000000)", "Пять миллионов рублей и 00 коп."},
        {"ToWordsRu(2000000)", "Два миллиона рублей и 00 коп."},
        {"ToWords(21)", "Twenty one dollar and 00 cents"},
        {"ToWords(12)", "Twelwe dollars and 00 cents"},
        {"ToWords(40)", "Fourty dollars and 00 cents"},
        {"ToWords(1000000000)", "One milliard dollars and 00 cents"},
        {"ToWords(0.01)", "Null dollars and 01 cent"},
        {"ToWords(1.5, 'usd', 2, True)", "One dollar and 50/100 cents"},
        {"ToWords(1.5, 'usd', 3, True)", "One dollar and 500/1000 cents"},
        {"ToWords(1.5, 'usd', 3, False)", "One dollar and 500 cents"},
        {"'<' + ToWords(1.5, 'usd', 0) + '>'", "<One dollar>"},
        {"ToWords(1, 'usd', 4)", "One dollar and 0000 cents"},
        {"ToWordsRu(2, 'rub', 3)", "Два рубля и 000 коп."},
        {"'<' + ToWords(5, 'eur') + '>'", "<Five and 00>"},
        {"ToWordsRu(0)", "Ноль рублей и 00 коп."},
        {"ExtractFileDir('C:\\Data\\Report\\a.fr3')", "C:\\Data\\Report"},
        {"ReplaceStr('a-b-A', 'a', 'x')", "x-b-A"},
    };
    // Brackets make each memo evaluate its text as an expression rather than print it literally.
    QStringList texts;
    for (const Case &c : cases)
        texts << QStringLiteral("[%1]").arg(QString::fromUtf8(c.expression));
    Template t;
    ReportModel m;
    QString error;
    ASSERT_TRUE(readTemplate(titleTemplate(texts).toUtf8(), "words.fr3", t, &error))
        << error.toStdString();
    ASSERT_TRUE(buildReportModel(t, m, &error));
    ReportEngine engine(m, nullptr);
    PreparedReport out;
    ASSERT_TRUE(engine.prepare(out, &error)) << error.toStdString();
    // QTemporaryDir deletes its directory and the PDF in it when the test ends.
    QTemporaryDir dir;
    ASSERT_TRUE(exportPdf(out, dir.path() + "/w.pdf", &error)) << error.toStdString();
    const QString pdf = reporttest::pdfText(dir.path() + "/w.pdf");
    QStringList lines;
    // Blank lines are dropped and the rest trimmed, so line i of the PDF lines up with memo Mi.
    for (const QString &l : pdf.split('\n'))
        if (!l.trimmed().isEmpty())
            lines << l.trimmed();
    // The count is asserted before the loop so that indexing lines[i] below cannot run past the
    // end.
    ASSERT_EQ(lines.size(), int(std::size(cases))) << pdf.toStdString();
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(lines[i], QString::fromUtf8(cases[i].text)) << cases[i].expression;
}

// A negative amount makes the whole preparation fail. The message names the template file and the
// object M0 and carries the conversion error text.
TEST(ReportFunctions, NegativeAmountFailsWithTheConversionMessage)
{
    const Prepared p = prepare(titleTemplate({"[ToWords(-5)]"}));
    EXPECT_FALSE(p.ok);
    EXPECT_TRUE(p.error.contains("test.fr3")) << p.error.toStdString();
    EXPECT_TRUE(p.error.contains("object M0")) << p.error.toStdString();
    EXPECT_TRUE(p.error.contains(QString::fromUtf8("Ошибка преобразования строки в число")))
        << p.error.toStdString();
}

// Covers field references with and without angle brackets, IIF, string functions, a script
// variable, Set/Get, page counters, a function declared in the script, and text in braces that
// stays literal.
TEST(ReportExpressions, FormsOfExpressionsAndTheTemplateScript)
{
    // Invariant formats keep the expected "7.5" and "3/5/2024" the same whatever the machine's
    // locale is.
    testsupport::ScopedFormatSettings formats(pascal::FormatSettings::invariant());
    ReportData data;
    data.fields = {"name", "qty", "price", "when"};
    // A single row: qty 3 times price 2.5 gives the "7.5" expected in the first line.
    data.rows.push_back({"Pen", 3, 2.5, QDateTime(QDate(2024, 3, 5), QTime(0, 0))});
    // The script's main block runs before printing, so Greeting is 'hello' and Counter is 42.
    // Twice(3) gives 6 and Round(2.6) gives 3, as the fifth expected line shows.
    const QString xml = titleTemplate(
        {"Item [Report.\"name\"] x [<Report.\"qty\">] = [<Report.\"qty\"> * <Report.\"price\">]",
         "[IIF(<Report.\"qty\"> > 2, 'many', 'few')] [UPPERCASE(<Report.\"name\">)]",
         "[Greeting] [Get('Counter')]", "[Page#]/[TotalPages#] [PAGE#]",
         "[Twice(<Report.\"qty\">)] and [IntToStr(Round(2.6))]",
         "{not an expression} [DateToStr(<Report.\"when\">)]"},
        "var Greeting: String;\n"
        "function Twice(X: Integer): Integer;\nbegin\n  Result := X * 2;\nend;\n"
        "begin\n  Greeting := 'hello';\n  Set('Counter', 41 + 1);\nend.");
    // The title band is not bound to data, yet its field references print row 0, the row selected
    // here.
    data.current = 0;
    const Prepared p = prepare(xml, &data);
    ASSERT_TRUE(p.ok) << p.error.toStdString();
    // "[Page#]/[TotalPages#] [PAGE#]" prints "1/1 1" because the report has a single page.
    EXPECT_EQ(p.texts, QStringList({"Item Pen x 3 = 7.5", "many PEN", "hello 42", "1/1 1",
                                    "6 and 3", "{not an expression} 3/5/2024"}));
}

// Each malformed memo fails preparation, and the message names the template, the object and the
// offending text.
TEST(ReportExpressions, BadExpressionsAreNamedWithTemplateObjectAndText)
{
    ReportData data;
    data.fields = {"name"};
    data.rows.push_back({"x"});
    struct Case {
        const char *text;
        const char *expected;
    } cases[] = {
        {"[Report.\"missing\"]", "the data set Report has no field \"missing\""},
        {"[1 +* 2]", "expression 1 +* 2"},
        {"[NoSuchFunction(1)]", "expression NoSuchFunction(1)"},
        {"[<NoVariable>]", "expression <NoVariable>"},
        {"[1 div 0]", "expression 1 div 0"},
    };
    for (const Case &c : cases) {
        // A fresh preparation for every case, so one failure cannot hide the next.
        const Prepared p = prepare(titleTemplate({QString::fromUtf8(c.text)}), &data);
        EXPECT_FALSE(p.ok) << c.text;
        EXPECT_TRUE(p.error.contains("Report template test.fr3, object M0"))
            << p.error.toStdString();
        EXPECT_TRUE(p.error.contains(c.expected)) << p.error.toStdString();
    }
    // A memo bound through DataField to a field the data set lacks fails even though its own text,
    // x, has no expression.
    const Prepared bound = prepare(titleTemplate({"x"}, QString(), "DataField=\"absent\""), &data);
    EXPECT_FALSE(bound.ok);
    EXPECT_TRUE(bound.error.contains("object M0: the data set Report has no field \"absent\""))
        << bound.error.toStdString();
    // A script that does not compile is left out with a warning; its events simply do not run.
    const Prepared p =
        prepare(titleTemplate({"ok"}, "procedure X; begin Engine.Broken end; begin end."));
    EXPECT_TRUE(p.ok) << p.error.toStdString();
}

TEST(ReportExpressions, DisplayFormats)
{
    testsupport::ScopedFormatSettings formats(testsupport::commaFormats());
    struct Case {
        QVariant value;
        DisplayKind kind;
        const char *format;
        const char *text;
    } cases[] = {
        {1234.5, DisplayKind::Numeric, "%2.2f", "1234,50"},
        {1234.5, DisplayKind::Numeric, "%2.2n", "1.234,50"},
        {1234.5, DisplayKind::Numeric, "R$ %2.2n", "R$ 1.234,50"},
        {"1234,5", DisplayKind::Numeric, "%g", "1234,5"},
        {7, DisplayKind::Numeric, "%d", "7"},
        {-0.001, DisplayKind::Numeric, "%2.2f", "0,00"},
        {1234.5, DisplayKind::Numeric, "#,##0.00", "1.234,50"},
        {QDateTime(QDate(2024, 3, 5), QTime(0, 0)), DisplayKind::DateTime, "yyyy-mm-dd",
         "2024-03-05"},
        {"2024-03-05 10:00:00", DisplayKind::DateTime, "dd.mm.yyyy", "05.03.2024"},
        {1, DisplayKind::Boolean, "No,Yes", "Yes"},
        {"text", DisplayKind::Numeric, "%2.2f", "text"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(formatDisplayValue(c.value, c.kind, c.format), QString::fromUtf8(c.text))
            << c.format;
}

TEST(ReportExpressions, PrintHookSeesEveryObjectAndSqlExecuteAnswers)
{
    // Overrides two hooks: beforePrint records every component's name as it prints, and sqlExecute
    // answers a single query.
    struct Services : ReportServices {
        QStringList printed;
        void beforePrint(ReportComponent *c) override { printed << c->objectName(); }
        QVariant sqlExecute(const QString &sql) override
        {
            // Only the exact text "SELECT 7" yields 7; anything else gets an invalid QVariant.
            return sql == "SELECT 7" ? 7 : QVariant();
        }
    } services;
    const Prepared p =
        prepare(titleTemplate({"[SQLExecute('SELECT 7')]", "b"}), nullptr, &services);
    ASSERT_TRUE(p.ok) << p.error.toStdString();
    EXPECT_EQ(p.texts, QStringList({"7", "b"}));
    // The band is reported before its memos, and the memos in template order.
    EXPECT_EQ(services.printed, QStringList({"Title", "M0", "M1"}));
    // Pins the number of registered report functions at five, so registering another one changes
    // this expectation.
    EXPECT_EQ(reportFunctions().size(), 5);
}

namespace
{

// A dialog page asking for a company and a flag; the list prints the rows of that company.
const char *const dialogTemplate =
    "<TfrxReport ScriptText.Text=\"procedure OkClick(Sender: TfrxComponent);&#13;&#10;begin"
    "&#13;&#10;  Set('Asked', 'yes');&#13;&#10;end;&#13;&#10;begin&#13;&#10;end.\">"
    "<Variables><item Name=\"Asked\" Value=\"'no'\"/></Variables>"
    "<TfrxDialogPage Name=\"Ask\" Caption=\"Which company?\" Width=\"300\" Height=\"160\">"
    "<TfrxLabelControl Name=\"L\" Left=\"8\" Top=\"8\" Width=\"100\" Height=\"20\" "
    "Caption=\"Company\"/>"
    "<TfrxEditControl Name=\"Company\" Left=\"110\" Top=\"8\" Width=\"150\" Height=\"24\" "
    "Text=\"Acme\"/>"
    "<TfrxCheckBoxControl Name=\"WithAmounts\" Left=\"8\" Top=\"40\" Width=\"150\" "
    "Height=\"20\" Caption=\"Amounts\" Checked=\"True\"/>"
    "<TfrxComboBoxControl Name=\"Order\" Left=\"8\" Top=\"70\" Width=\"150\" Height=\"24\" "
    "Items.Text=\"by name&#13;&#10;by amount&#13;&#10;\" ItemIndex=\"1\"/>"
    "<TfrxButtonControl Name=\"Ok\" Left=\"8\" Top=\"110\" Width=\"80\" Height=\"25\" "
    "Caption=\"OK\" ModalResult=\"1\" OnClick=\"OkClick\"/>"
    "<TfrxButtonControl Name=\"Cancel\" Left=\"100\" Top=\"110\" Width=\"80\" Height=\"25\" "
    "Caption=\"Cancel\" ModalResult=\"2\"/></TfrxDialogPage>"
    "<TfrxReportPage Name=\"P\"><TfrxReportTitle Name=\"T\" Top=\"0\" Height=\"20\">"
    "<TfrxMemoView Name=\"H\" Width=\"600\" Height=\"20\" Text=\"[Company.Text] "
    "[ComboBox_placeholder] asked [Asked]\"/></TfrxReportTitle>"
    "<TfrxMasterData Name=\"D\" Top=\"40\" Height=\"20\" DataSetName=\"Report\" "
    "Filter=\"&#60;Report.&#34;company&#34;&#62; = Company.Text\">"
    "<TfrxMemoView Name=\"N\" Width=\"600\" Height=\"20\" Text=\"[Report.&#34;name&#34;]"
    "[IIF(WithAmounts.Checked, ' ' + FloatToStr(&#60;Report.&#34;amount&#34;&#62;), '')]\"/>"
    "</TfrxMasterData></TfrxReportPage></TfrxReport>";

// Swaps the placeholder for [Order.Text] ([Order.ItemIndex]). With the template's ItemIndex of 1,
// memo H prints "by amount (1)".
QString dialogXml()
{
    return QString::fromLatin1(dialogTemplate)
        .replace("[ComboBox_placeholder]", "[Order.Text] ([Order.ItemIndex])");
}

ReportData companies()
{
    ReportData data;
    data.fields = {"name", "company", "amount"};
    // Two rows belong to Acme, so the filter Company.Text = 'Acme' keeps Ann and Cid, and 'Zeta'
    // keeps only Bob.
    data.rows = {{"Ann", "Acme", 10}, {"Bob", "Zeta", 20}, {"Cid", "Acme", 30}};
    return data;
}

// Answers dialog pages as a user would: sets the controls, clicks a button.
class AnsweringServices : public ReportServices
{
public:
    // Stands in for the user on each dialog page. It receives the controls and a click callback,
    // and its return value becomes askDialog's result; returning false cancels, as the last part
    // of ControlsFeedTheReport shows.
    std::function<bool(const QList<ReportComponent *> &,
                       const std::function<void(ReportComponent *)> &)>
        answer;
    bool askDialog(const DialogPageModel &, const QList<ReportComponent *> &controls,
                   const std::function<void(ReportComponent *)> &click) override
    {
        return answer(controls, click);
    }
};

// Returns the first control with that object name, or nullptr. The tests dereference the result
// straight away, so every name they pass must exist.
ReportComponent *named(const QList<ReportComponent *> &controls, const char *name)
{
    for (ReportComponent *c : controls)
        if (c->objectName() == QLatin1String(name))
            return c;
    return nullptr;
}

} // namespace

// Dialog pages are asked before the report prints; expressions, filters and the script read
// their controls by name. Without a user their values stay as the template has them.
TEST(ReportDialogs, ControlsFeedTheReport)
{
    ReportData data = companies();
    // With no services, no dialog is asked, so the template's values hold: Company Acme,
    // WithAmounts checked and ItemIndex 1. OkClick never runs, so Asked stays 'no'.
    Prepared p = prepare(dialogXml(), &data);
    ASSERT_TRUE(p.ok) << p.error.toStdString();
    EXPECT_EQ(p.texts, QStringList({"Acme by amount (1) asked no", "Ann 10", "Cid 30"}));

    AnsweringServices user;
    // Setting Company to Zeta narrows the rows to Bob, and clearing WithAmounts drops the amount.
    // Clicking Ok through click runs OkClick, which sets Asked to 'yes'.
    user.answer = [](const QList<ReportComponent *> &controls, const auto &click) {
        named(controls, "Company")->text = "Zeta";
        named(controls, "WithAmounts")->checked = false;
        click(named(controls, "Ok"));
        return true;
    };
    p = prepare(dialogXml(), &data, &user);
    ASSERT_TRUE(p.ok) << p.error.toStdString();
    EXPECT_EQ(p.texts, QStringList({"Zeta by amount (1) asked yes", "Bob"}));

    // Cancel: nothing prints and there is no message.
    user.answer = [](const QList<ReportComponent *> &, const auto &) { return false; };
    // The engine is built by hand here so that cancelled() can be checked after prepare fails.
    Template t;
    ReportModel m;
    QString error;
    ASSERT_TRUE(readTemplate(dialogXml().toUtf8(), "dialog.fr3", t, &error) &&
                buildReportModel(t, m, &error));
    ReportEngine engine(m, &data, &user);
    PreparedReport out;
    // A cancel shows up as prepare returning false with cancelled() true and an empty error, which
    // tells it apart from a failure.
    EXPECT_FALSE(engine.prepare(out, &error));
    EXPECT_TRUE(engine.cancelled());
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
}

// The dialog window: controls at their places, the user's entries written back, OK accepts.
TEST(ReportDialogs, WindowTakesTheUsersEntries)
{
    Template t;
    ReportModel m;
    QString error;
    ASSERT_TRUE(readTemplate(dialogXml().toUtf8(), "dialog.fr3", t, &error) &&
                buildReportModel(t, m, &error));
    ASSERT_EQ(m.dialogs.size(), 1);
    const DialogPageModel &page = m.dialogs[0];
    // owner parents every ReportComponent, so all of them are deleted when it goes out of scope.
    QObject owner;
    QList<ReportComponent *> controls;
    // Copies each control model's fields, geometry included, into a ReportComponent so that
    // showDialogPage has something to read and write.
    for (const DialogControlModel &c : page.controls) {
        auto *comp = new ReportComponent(&owner);
        comp->setObjectName(c.name);
        comp->caption = c.caption;
        comp->text = c.text;
        comp->items = c.items;
        comp->itemIndex = c.itemIndex;
        comp->checked = c.checked;
        comp->modalResult = c.modalResult;
        comp->left = c.rect.left();
        comp->top = c.rect.top();
        comp->width = c.rect.width();
        comp->height = c.rect.height();
        controls << comp;
    }
    QStringList clicked;
    // A zero-delay single shot fires only once showDialogPage's modal loop is running, so
    // activeModalWidget is the dialog. A failing ASSERT in here leaves only the lambda.
    QTimer::singleShot(0, [&] {
        QWidget *dialog = QApplication::activeModalWidget();
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->windowTitle(), "Which company?");
        auto *edit = dialog->findChild<QLineEdit *>("Company");
        ASSERT_TRUE(edit);
        // The edit keeps the template's Left 110, Top 8, Width 150 and Height 24.
        EXPECT_EQ(edit->geometry(), QRect(110, 8, 150, 24));
        edit->setText("Zeta");
        dialog->findChild<QComboBox *>("Order")->setCurrentIndex(0);
        dialog->findChild<QPushButton *>("Ok")->click();
    });
    // Returns true on OK. The callback collects the name of each clicked button, and the test
    // expects only Ok.
    EXPECT_TRUE(showDialogPage(
        page, controls, [&](ReportComponent *c) { clicked << c->objectName(); }, nullptr));
    EXPECT_EQ(clicked, QStringList({"Ok"}));
    EXPECT_EQ(named(controls, "Company")->text, "Zeta");
    // Choosing index 0 writes back both the combo's text, "by name", and its itemIndex.
    EXPECT_EQ(named(controls, "Order")->text, "by name");
    EXPECT_EQ(named(controls, "Order")->itemIndex, 0);
}

// The Engine and Report objects of template scripts: page numbers, a page break asked for
// by a band's event, variables set through Report, objects found by name, fields and
// variables in angle brackets inside the script.
TEST(ReportExpressions, TemplateScriptReachesEngineAndReport)
{
    // DBeforePrint runs before every data row. The Zeta row, Bob, asks for a new page, so Bob and
    // Cid print on page 2. Each row stores "line:name" in Seen and rewrites the Where memo with
    // the page number, the total and Prefix.
    const QString script =
        "procedure DBeforePrint(Sender: TfrxComponent);\n"
        "begin\n"
        "  if <Report.\"company\"> = 'Zeta' then Engine.NewPage;\n"
        "  Report.Variables['Seen'] := IntToStr(<Line#>) + ':' + <Report.\"name\">;\n"
        "  TfrxMemoView(Report.FindObject('Where')).Text := 'page ' + IntToStr(Engine.PageNo) +\n"
        "    ' of ' + IntToStr(Engine.TotalPages) + ' ' + <Prefix>;\n"
        "end;\n"
        "begin\nend.\n";
    // Memo S prints Seen, which the event has just set, and Engine.FreeSpace, which is positive
    // while the band still fits.
    const QString xml =
        QStringLiteral(
            "<TfrxReport ScriptText.Text=\"%1\"><Variables><item Name=\"Prefix\" "
            "Value=\"'p'\"/><item Name=\"Seen\" Value=\"''\"/></Variables>"
            "<TfrxReportPage Name=\"P\"><TfrxMasterData Name=\"D\" Top=\"0\" Height=\"20\" "
            "DataSetName=\"Report\" OnBeforePrint=\"DBeforePrint\"><TfrxMemoView Name=\"Where\" "
            "Width=\"300\" Height=\"20\" Text=\"\"/><TfrxMemoView Name=\"S\" Left=\"300\" "
            "Width=\"300\" Height=\"20\" Text=\"[Seen] free [IIF(Engine.FreeSpace &#62; 0, "
            "'yes', 'no')]\"/></TfrxMasterData></TfrxReportPage></TfrxReport>")
            .arg(attr(script));
    ReportData data = companies();
    const Prepared p = prepare(xml, &data);
    ASSERT_TRUE(p.ok) << p.error.toStdString();
    // "of 2" already appears on page 1, so TotalPages is known before the first row prints.
    EXPECT_EQ(p.texts, QStringList({"page 1 of 2 p", "1:Ann free yes", "page 2 of 2 p",
                                    "2:Bob free yes", "page 2 of 2 p", "3:Cid free yes"}));
}

// Objects are the report's: what one band's script changes of another band's object shows
// when that band prints; what a band changes of its own objects holds for that printing only.
TEST(ReportExpressions, ChangesToAnotherBandsObjectsCarryOver)
{
    // Every row sets Total in the footer to "last" and the current name. On Bob, the event hides
    // Mark in its own band and Note in the footer.
    const QString script =
        "procedure DBeforePrint(Sender: TfrxComponent);\n"
        "begin\n"
        "  TfrxMemoView(Report.FindObject('Total')).Text := 'last ' + <Report.\"name\">;\n"
        "  if <Report.\"name\"> = 'Bob' then begin\n"
        "    TfrxMemoView(Report.FindObject('Mark')).Visible := False;\n"
        "    TfrxMemoView(Report.FindObject('Note')).Visible := False;\n"
        "  end;\n"
        "end;\n"
        "begin\nend.\n";
    const QString xml =
        QStringLiteral(
            "<TfrxReport ScriptText.Text=\"%1\"><TfrxReportPage Name=\"P\">"
            "<TfrxReportTitle Name=\"T\" Top=\"0\" Height=\"20\"><TfrxMemoView Name=\"Title\" "
            "Width=\"300\" Height=\"20\" Text=\"title\"/></TfrxReportTitle>"
            "<TfrxMasterData Name=\"D\" Top=\"40\" Height=\"20\" DataSetName=\"Report\" "
            "OnBeforePrint=\"DBeforePrint\"><TfrxMemoView Name=\"Who\" Width=\"300\" "
            "Height=\"20\" Text=\"[Report.&#34;name&#34;]\"/><TfrxMemoView Name=\"Mark\" "
            "Left=\"300\" Width=\"50\" Height=\"20\" Text=\"*\"/></TfrxMasterData>"
            "<TfrxFooter Name=\"F\" Top=\"80\" Height=\"20\"><TfrxMemoView Name=\"Total\" "
            "Width=\"300\" Height=\"20\" Text=\"none\"/><TfrxMemoView Name=\"Note\" "
            "Left=\"300\" Width=\"50\" Height=\"20\" Text=\"note\"/></TfrxFooter>"
            "</TfrxReportPage></TfrxReport>")
            .arg(attr(script));
    ReportData data = companies();
    const Prepared p = prepare(xml, &data);
    ASSERT_TRUE(p.ok) << p.error.toStdString();
    // Mark is missing only from Bob's printing and returns for Cid. Note stays hidden in the
    // footer, and Total shows the last row's "last Cid".
    EXPECT_EQ(p.texts, QStringList({"title", "Ann", "*", "Bob", "Cid", "*", "last Cid"}));
}
