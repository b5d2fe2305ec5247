/*
 * Tests reading, writing and interpreting report templates. A template is read and written back
 * and must give the same node tree, and the model built from a fixture must have the expected
 * bands, numbers and colours. Malformed input must be refused with the file name and a reason, and
 * damaged corpus files must prepare or fail with a message. Data sets and variables packed into
 * the root's binary PropData must be read, printed, and survive truncation or byte damage without
 * crashing.
 */
#include "ReportTestSupport.h"

#include "reports/PropData.h"
#include "reports/ReportEngine.h"
#include "reports/ReportModel.h"
#include "reports/Template.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

using namespace reports;

namespace
{

// Compares the whole tree recursively: class name, attributes, text, and children in the same
// order, so reordered children count as different.
bool sameTree(const TemplateNode &a, const TemplateNode &b)
{
    if (a.className != b.className || a.attributes != b.attributes || a.text != b.text ||
        a.children.size() != b.children.size())
        return false;
    for (qsizetype i = 0; i < a.children.size(); ++i)
        if (!sameTree(a.children[i], b.children[i]))
            return false;
    return true;
}

} // namespace

TEST(Template, ReadWriteReadKeepsEveryElementAndAttribute)
{
    Template t;
    QString error;
    ASSERT_TRUE(loadTemplateFile(reporttest::fixture("people.fr3"), t, &error))
        << error.toStdString();
    Template again;
    ASSERT_TRUE(readTemplate(writeTemplate(t), "again", again, &error)) << error.toStdString();
    EXPECT_TRUE(sameTree(t.root, again.root));
    // An attribute the engine has no use for survives.
    ReportModel m;
    ASSERT_TRUE(buildReportModel(again, m, &error)) << error.toStdString();
    // The first band is PageHeader1, and its second view is the picture named Logo.
    const ViewModel &logo = m.pages[0].bands[0].views[1];
    EXPECT_EQ(logo.name, "Logo");
    // The view keeps a pointer to its template node, so attributes the model does not read can
    // still be looked up there.
    EXPECT_EQ(logo.node->attribute("HightQuality"), "False");
}

TEST(Template, ModelOrdersBandsByPositionAndReadsDecimalCommas)
{
    Template t;
    QString error;
    ASSERT_TRUE(loadTemplateFile(reporttest::fixture("people.fr3"), t, &error));
    ReportModel m;
    ASSERT_TRUE(buildReportModel(t, m, &error)) << error.toStdString();
    ASSERT_EQ(m.pages.size(), 1);
    QStringList order;
    for (const BandModel &b : m.pages[0].bands)
        order << b.name;
    EXPECT_EQ(order, QStringList({"PageHeader1", "GroupHeader1", "MasterData1", "GroupFooter1",
                                  "ReportSummary1", "PageFooter1"}));
    // Index 2 is MasterData1 in the order checked above.
    const BandModel &data = m.pages[0].bands[2];
    EXPECT_DOUBLE_EQ(data.height, 18.89765);
    EXPECT_EQ(data.dataSet, "Report");
    EXPECT_TRUE(m.pages[0].bands[1].keepTogether);
    EXPECT_EQ(m.pages[0].bands[1].condition, "Report.\"company\"");
    EXPECT_EQ(data.views[0].text, "[Report.\"name\"]");
    EXPECT_EQ(data.views[1].displayFormat, "%2.2n");
    EXPECT_EQ(data.views[1].frame.sides, 8);
    EXPECT_EQ(m.pages[0].bands[5].views[0].text, "Page [Page#] of [TotalPages#]"); // Memo.Text
    EXPECT_EQ(m.variables.size(), 2);
    EXPECT_TRUE(m.variables[0].isCategory());
    EXPECT_TRUE(m.scriptText.contains("NameOnBeforePrint"));
    QImage logo;
    EXPECT_TRUE(logo.loadFromData(m.pages[0].bands[0].views[1].pictureData));
    EXPECT_EQ(logo.width(), 4);
    // The template writes decimals with a comma: "6,6E-7" reads as 6.6e-7.
    EXPECT_NEAR(parseTemplateNumber("6,6E-7"), 6.6e-7, 1e-12);
    EXPECT_EQ(templateColor("-16777208"), QColor(Qt::black));
    // 255 yields pure red, so the lowest byte of the number holds the red part.
    EXPECT_EQ(templateColor("255"), QColor(Qt::red));
    // Some numbers give an invalid QColor, so callers must check isValid before using the result.
    EXPECT_FALSE(templateColor("536870911").isValid());
}

TEST(Template, BadTemplatesAreRefusedWithTheirNameAndReason)
{
    // Each case must fail in readTemplate or in buildReportModel, and the message must name the
    // file and contain the expected fragment.
    struct Case {
        QByteArray text;
        const char *expected;
    } cases[] = {
        {"<TfrxReport><TfrxReportPage></TfrxReport>", "not a well-formed XML document (line 1"},
        {"<?xml version=\"1.0\"?><Workbook/>", "the root element is Workbook"},
        {"", "the file is empty"},
        {"<TfrxReport/><Designer/>", "not a well-formed"},
        {"<TfrxReport><TfrxReportPage><TfrxMasterData Name=\"M\"><TfrxFancyView Name=\"Odd1\"/>"
         "</TfrxMasterData></TfrxReportPage></TfrxReport>",
         "object Odd1 is of the unknown class TfrxFancyView"},
    };
    for (const Case &c : cases) {
        Template t;
        QString error;
        ReportModel m;
        // Because of &&, the model is built only once reading has succeeded; either failure fills
        // error.
        const bool ok =
            readTemplate(c.text, "bad.fr3", t, &error) && buildReportModel(t, m, &error);
        EXPECT_FALSE(ok) << c.text.constData();
        EXPECT_TRUE(error.contains("bad.fr3")) << error.toStdString();
        EXPECT_TRUE(error.contains(c.expected)) << error.toStdString();
    }
}

TEST(Template, StrayLatin1ByteIsKeptAsItsCharacter)
{
    Template t;
    QString error;
    // A byte that is not valid UTF-8 is kept as its Latin-1 character, while the valid two-byte
    // sequence after it still decodes as UTF-8.
    ASSERT_TRUE(readTemplate("<?xml version=\"1.0\" encoding=\"utf-8\"?><TfrxReport "
                             "Name=\"Caf\xE9 \xD0\x9C\"/>",
                             "latin.fr3", t, &error))
        << error.toStdString();
    EXPECT_EQ(t.root.attribute("Name"), QString::fromUtf8("Café М"));
}

// Every template the fuzzer kept, prepared over a few rows: each one prints or fails with a
// message, none crashes or runs away.
TEST(Template, DamagedTemplatesPrepareOrFailClearly)
{
    const QDir corpus(testsupport::sourceFolder() + "/fuzz/report_template/corpus");
    int prepared = 0, refused = 0;
    for (const QString &name : corpus.entryList(QDir::Files)) {
        QFile f(corpus.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        Template t;
        ReportModel m;
        QString error;
        if (!readTemplate(f.readAll(), name, t, &error) || !buildReportModel(t, m, &error)) {
            // A refused corpus file must be named in the message.
            EXPECT_TRUE(error.contains(name)) << error.toStdString();
            ++refused;
            continue;
        }
        ReportData data;
        // Four fields and three identical rows, enough for bands and groups to run over real
        // values.
        data.fields = {"name", "company", "amount", "code"};
        for (int i = 0; i < 3; ++i)
            data.rows.push_back({"N", "C", 1.5, "X"});
        ReportEngine engine(m, &data);
        // The callback answers false from page 20 on, which bounds how many pages a template can
        // produce.
        engine.pageFinished = [](const PreparedReport &, int page) { return page < 20; };
        PreparedReport out;
        if (engine.prepare(out, &error))
            ++prepared;
        else
            EXPECT_FALSE(error.isEmpty()) << name.toStdString();
    }
    // Fails when the corpus folder is missing or empty, so the loop cannot pass without testing
    // anything.
    EXPECT_GT(prepared + refused, 0);
}

// Older templates keep their data sets and variables in the root's binary PropData: as lists
// of attribute texts, or as collections of properties. Both are read, and a variable so
// defined prints.
TEST(Template, DataSetsAndVariablesFromTheRootPropData)
{
    // A single size byte, then the bytes: "Left" becomes 5 bytes. Sizes above 255 do not fit in
    // that byte.
    auto shortString = [](const QByteArray &s) { return char(s.size()) + s; };
    // A marker byte, then the size as four bytes in the machine's byte order, then the text.
    auto longString = [](const QByteArray &s) {
        const qint32 n = qint32(s.size());
        return QByteArray(1, 0x0C) + QByteArray(reinterpret_cast<const char *>(&n), 4) + s;
    };
    // A property before Datasets, so the reader must get past it to reach the lists.
    QByteArray stream = shortString("Left") + QByteArray("\x03\x20\x02", 3);
    // Datasets: a list of one-item lists, each an attribute text.
    stream += shortString("Datasets") + '\x01';
    for (const QByteArray &item : {QByteArray(" DataSet=\"frxDB1\" DataSetName=\"Main\""),
                                   QByteArray(" DataSet=\"frxDB2\" DataSetName=\"Other\"")})
        stream += '\x01' + longString(item) + '\x00';
    stream += '\x00';
    // Variables: a collection of items with Name and Value properties.
    stream += shortString("Variables") + '\x0E';
    // The first variable's name starts with a space and has no value, and the model reports it as
    // a category; the second holds a quoted expression.
    const std::pair<QByteArray, QByteArray> variables[] = {{" Totals", {}},
                                                           {"Heading", "'People & firms'"}};
    for (const auto &[name, value] : variables) {
        stream += '\x01' + shortString("Name") + '\x06' + shortString(name) + shortString("Value");
        // An empty value is written as a single zero byte instead of a string.
        stream += value.isEmpty() ? QByteArray(1, '\x00') : '\x06' + shortString(value);
        stream += '\x00';
    }
    stream += '\x00';
    // A property after Variables, so the reader must also stop correctly at the end of the
    // collection.
    stream += shortString("Style") + QByteArray("\x01\x00", 2);
    // The blob goes into the attribute as uppercase hex.
    const QByteArray xml = "<TfrxReport PropData=\"" + stream.toHex().toUpper() +
                           "\"><TfrxReportPage Name=\"P\"><TfrxReportTitle Name=\"T\" "
                           "Height=\"20\"><TfrxMemoView Name=\"M\" Width=\"300\" Height=\"20\" "
                           "Text=\"[Heading]\"/></TfrxReportTitle></TfrxReportPage></TfrxReport>";
    Template t;
    ReportModel m;
    QString error;
    ASSERT_TRUE(readTemplate(xml, "old.fr3", t, &error) && buildReportModel(t, m, &error))
        << error.toStdString();
    EXPECT_EQ(m.dataSetNames, QStringList({"Main", "Other"}));
    ASSERT_EQ(m.variables.size(), 2);
    EXPECT_TRUE(m.variables[0].isCategory());
    EXPECT_EQ(m.variables[1].name, "Heading");
    ReportEngine engine(m, nullptr);
    PreparedReport out;
    ASSERT_TRUE(engine.prepare(out, &error)) << error.toStdString();
    // Heading's quoted value is evaluated, so the memo prints it without the quotes.
    EXPECT_EQ(pageTexts(out.pages[0]), QStringList({"People & firms"}));

    // Damaged blobs give what was read before the damage: every cut, every byte changed.
    for (qsizetype n = 0; n < stream.size(); ++n) {
        EXPECT_LE(readRootPropData(stream.left(n).toHex()).variables.size(), 2);
        QByteArray changed = stream;
        for (const char bad : {'\x00', '\x7F', '\xFF'}) {
            changed[n] = bad;
            readRootPropData(changed.toHex());
            // The same damaged hex is fed to the picture reader as well.
            pictureBytes(changed.toHex());
        }
    }
}
