#include "ReportTestSupport.h"

#include "reports/DisplayFormat.h"
#include "reports/ReportFunctions.h"

#include <QFile>

using namespace reports;

namespace
{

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
    for (int i = 0; i < texts.size(); ++i)
        memos += QStringLiteral("<TfrxMemoView Name=\"M%1\" Left=\"0\" Top=\"%2\" Width=\"710\" "
                                "Height=\"20\" %3 Text=\"%4\"/>\n")
                     .arg(i)
                     .arg(i * 20)
                     .arg(memoAttributes, attr(texts[i]));
    return QStringLiteral("<TfrxReport ScriptText.Text=\"%1\"><TfrxReportPage Name=\"P\">"
                          "<TfrxReportTitle Name=\"Title\" Top=\"0\" Height=\"%2\">%3"
                          "</TfrxReportTitle></TfrxReportPage></TfrxReport>")
        .arg(attr(script))
        .arg(texts.size() * 20)
        .arg(memos);
}

struct Prepared {
    bool ok = false;
    QString error;
    QStringList texts;
};

Prepared prepare(const QString &xml, ReportData *data = nullptr, ReportServices *services = nullptr)
{
    Prepared p;
    Template t;
    ReportModel m;
    if (!readTemplate(xml.toUtf8(), "test.fr3", t, &p.error) || !buildReportModel(t, m, &p.error))
        return p;
    ReportEngine engine(m, data, services);
    PreparedReport out;
    if (!engine.prepare(out, &p.error))
        return p;
    for (const PreparedPage &page : out.pages)
        p.texts += pageTexts(page);
    p.ok = true;
    return p;
}

} // namespace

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
    QTemporaryDir dir;
    ASSERT_TRUE(exportPdf(out, dir.path() + "/w.pdf", &error)) << error.toStdString();
    const QString pdf = reporttest::pdfText(dir.path() + "/w.pdf");
    QStringList lines;
    for (const QString &l : pdf.split('\n'))
        if (!l.trimmed().isEmpty())
            lines << l.trimmed();
    ASSERT_EQ(lines.size(), int(std::size(cases))) << pdf.toStdString();
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(lines[i], QString::fromUtf8(cases[i].text)) << cases[i].expression;
}

TEST(ReportFunctions, NegativeAmountFailsWithTheConversionMessage)
{
    const Prepared p = prepare(titleTemplate({"[ToWords(-5)]"}));
    EXPECT_FALSE(p.ok);
    EXPECT_TRUE(p.error.contains("test.fr3")) << p.error.toStdString();
    EXPECT_TRUE(p.error.contains("object M0")) << p.error.toStdString();
    EXPECT_TRUE(p.error.contains(QString::fromUtf8("Ошибка преобразования строки в число")))
        << p.error.toStdString();
}

TEST(ReportExpressions, FormsOfExpressionsAndTheTemplateScript)
{
    testsupport::ScopedFormatSettings formats(pascal::FormatSettings::invariant());
    ReportData data;
    data.fields = {"name", "qty", "price", "when"};
    data.rows.push_back({"Pen", 3, 2.5, QDateTime(QDate(2024, 3, 5), QTime(0, 0))});
    const QString xml = titleTemplate(
        {"Item [Report.\"name\"] x [<Report.\"qty\">] = [<Report.\"qty\"> * <Report.\"price\">]",
         "[IIF(<Report.\"qty\"> > 2, 'many', 'few')] [UPPERCASE(<Report.\"name\">)]",
         "[Greeting] [Get('Counter')]", "[Page#]/[TotalPages#] [PAGE#]",
         "[Twice(<Report.\"qty\">)] and [IntToStr(Round(2.6))]",
         "{not an expression} [DateToStr(<Report.\"when\">)]"},
        "var Greeting: String;\n"
        "function Twice(X: Integer): Integer;\nbegin\n  Result := X * 2;\nend;\n"
        "begin\n  Greeting := 'hello';\n  Set('Counter', 41 + 1);\nend.");
    data.current = 0;
    const Prepared p = prepare(xml, &data);
    ASSERT_TRUE(p.ok) << p.error.toStdString();
    EXPECT_EQ(p.texts, QStringList({"Item Pen x 3 = 7.5", "many PEN", "hello 42", "1/1 1",
                                    "6 and 3", "{not an expression} 3/5/2024"}));
}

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
        const Prepared p = prepare(titleTemplate({QString::fromUtf8(c.text)}), &data);
        EXPECT_FALSE(p.ok) << c.text;
        EXPECT_TRUE(p.error.contains("Report template test.fr3, object M0"))
            << p.error.toStdString();
        EXPECT_TRUE(p.error.contains(c.expected)) << p.error.toStdString();
    }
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
    struct Services : ReportServices {
        QStringList printed;
        void beforePrint(ReportComponent *c) override { printed << c->objectName(); }
        QVariant sqlExecute(const QString &sql) override
        {
            return sql == "SELECT 7" ? 7 : QVariant();
        }
    } services;
    const Prepared p =
        prepare(titleTemplate({"[SQLExecute('SELECT 7')]", "b"}), nullptr, &services);
    ASSERT_TRUE(p.ok) << p.error.toStdString();
    EXPECT_EQ(p.texts, QStringList({"7", "b"}));
    EXPECT_EQ(services.printed, QStringList({"Title", "M0", "M1"}));
    EXPECT_EQ(reportFunctions().size(), 5);
}
