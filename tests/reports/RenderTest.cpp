/*
 * Checks how the report engine lays out and prints templates. Fixture tests render people.fr3 over
 * database rows into PDF text through the shared render helper: fillPeople and checkPeople run the
 * same rows and checks on SQLite and MariaDB, and another test adds enough rows to break pages.
 * The remaining tests write a small template inline and prepare it with prepareXml. They then
 * check the texts and rectangles of the drawn items on the prepared pages. Between them they cover
 * label and page columns, sub-reports, split and stretched memos, shifting objects, memo
 * formatting tags and picture links.
 */
#include "ReportTestSupport.h"

#include "db/MysqlDatabase.h"
#include "reports/MemoHtml.h"
#include "reports/ReportOutput.h"

#include <QDir>
#include <QPainter>
#include <QRegularExpression>

using namespace reporttest;

namespace
{

// Reads a template written in the test and prepares it over the rows given (none: no data
// set); gives the reader's or the engine's error, empty when it printed.
QString prepareXml(const QByteArray &xml, const QString &fileName, reports::PreparedReport &out,
                   reports::ReportData *data = nullptr, QStringList *warnings = nullptr)
{
    reports::Template t;
    reports::ReportModel m;
    QString error;
    // The fallback texts keep a failure non-empty, because callers take an empty result to mean
    // the report prepared.
    if (!reports::readTemplate(xml, fileName, t, &error) ||
        !reports::buildReportModel(t, m, &error))
        return error.isEmpty() ? QStringLiteral("template not read") : error;
    reports::ReportEngine engine(m, data);
    if (!engine.prepare(out, &error))
        return error.isEmpty() ? QStringLiteral("not prepared") : error;
    // Warnings are copied only after a successful prepare, so on failure the caller's list is left
    // as it was.
    if (warnings)
        *warnings = engine.warnings();
    return {};
}

// Where each text of a page stands, and the bottom of the one that begins as given.
QHash<QString, QRectF> textBoxes(const reports::PreparedPage &page, const QString &begins,
                                 double *bottom)
{
    // Items with the same text overwrite earlier ones, so only texts that occur once on the page
    // have a dependable box. The bottom is left untouched when no text starts with the prefix,
    // which is why callers set it to 0 first.
    QHash<QString, QRectF> at;
    for (const reports::DrawItem &item : page.items) {
        at.insert(item.text, item.rect);
        if (item.text.startsWith(begins))
            *bottom = item.rect.bottom();
    }
    return at;
}

} // namespace

namespace
{

// The same rows on both engines.
void fillPeople(platform::Database &db, int extra)
{
    // An ASSERT inside this void helper returns only from the helper, and the calling test goes on
    // with whatever was inserted.
    ASSERT_TRUE(db.exec("CREATE TABLE people (id INTEGER PRIMARY KEY, name VARCHAR(100), "
                        "company VARCHAR(100), amount DOUBLE)"))
        << db.errorText().toStdString();
    ASSERT_TRUE(db.exec("INSERT INTO people (id, name, company, amount) VALUES "
                        "(1, 'Ann', 'Acme', 10.5), (2, 'Bob', 'Acme', 20), "
                        "(3, 'Иван', 'Zeta', 1234.56)"))
        << db.errorText().toStdString();
    // The extra rows go into one transaction so that many inserts run as a unit. Their ids start
    // at 100, clear of the three fixed rows.
    ASSERT_TRUE(db.exec("BEGIN"));
    for (int i = 0; i < extra; ++i)
        ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO people (id, name, company, amount) "
                                           "VALUES (%1, 'Person %1', 'Many', 1)")
                                .arg(100 + i)));
    ASSERT_TRUE(db.exec("COMMIT"));
}

// Sorting by company and then id keeps each company's rows next to each other, which the group
// headers and subtotals checked below depend on.
const char *const peopleQuery = "SELECT name, company, amount FROM people ORDER BY company, id";

QString squeezed(const QString &text)
{
    // simplified turns every run of whitespace, line breaks included, into one space, so phrases
    // that the PDF text splits across lines still match.
    return text.simplified();
}

void checkPeople(platform::Database &db, const QString &dir)
{
    // Fixed invariant format settings make "10.50" and "1,234.56" come out the same whatever the
    // locale is.
    testsupport::ScopedFormatSettings formats(pascal::FormatSettings::invariant());
    const Rendered r = render(fixture("people.fr3"), &db, peopleQuery, dir);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    const QString t = squeezed(r.text);
    // Worked sums: the first group is 10.5 + 20 = 30.5 over 2 rows, the second 1234.56 over 1 row.
    // The total is 30.5 + 1234.56 = 1265.06, also printed in words.
    for (const char *expected :
         {"People of everyone", "Company: Acme", "Ann", "10.50", "Bob", "20.00",
          "Subtotal 30.5 in 2 rows", "Company: Zeta", "Иван", "1,234.56",
          "Subtotal 1234.56 in 1 rows",
          "Total 1265.06: One thousand two hundred sixty five dollars and 06 cents", "Page 1 of 1"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(expected))) << expected << "\n" << t.toStdString();
    EXPECT_EQ(pdfPages(r.text), 1);
    // The order checks place the first group's subtotal after its own header and before the next
    // group's header.
    EXPECT_LT(t.indexOf("Company: Acme"), t.indexOf("Subtotal 30.5"));
    EXPECT_LT(t.indexOf("Subtotal 30.5"), t.indexOf("Company: Zeta"));
}

} // namespace

TEST(ReportRender, GroupsSumsAndWordsOnSqlite)
{
    QTemporaryDir dir;
    platform::SqliteDatabase db;
    db.setDatabaseFile(dir.path() + "/data.db");
    ASSERT_TRUE(db.open());
    fillPeople(db, 0);
    checkPeople(db, dir.path());
}

TEST(ReportRender, GroupsSumsAndWordsOnMariaDb)
{
    REQUIRE_MYSQL_OR_SKIP(server);
    testsupport::ScratchMysqlDatabase scratch(*server);
    auto db = scratch.connect();
    ASSERT_TRUE(db);
    fillPeople(*db, 0);
    QTemporaryDir dir;
    checkPeople(*db, dir.path());
}

TEST(ReportRender, PagesBreakAndCountThemselves)
{
    testsupport::ScopedFormatSettings formats(pascal::FormatSettings::invariant());
    QTemporaryDir dir;
    platform::SqliteDatabase db;
    db.setDatabaseFile(dir.path() + "/data.db");
    ASSERT_TRUE(db.open());
    // The 120 extra rows all share one company and have amount 1, so that group's subtotal is 120
    // over 120 rows. The last id is 100 + 119 = 219.
    fillPeople(db, 120);
    const Rendered r = render(fixture("people.fr3"), &db, peopleQuery, dir.path());
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    const int pages = pdfPages(r.text);
    EXPECT_GE(pages, 3);
    // The extracted text separates pages with form feeds, so piece p - 1 is page p.
    const QStringList pageTexts = r.text.split(QLatin1Char('\f'));
    for (int p = 1; p <= pages; ++p) {
        const QString expected = QStringLiteral("Page %1 of %2").arg(p).arg(pages);
        EXPECT_TRUE(pageTexts[p - 1].contains(expected)) << expected.toStdString();
        // The page header repeats on every page.
        EXPECT_TRUE(pageTexts[p - 1].contains("People of everyone")) << p;
    }
    // The 120-row group spans pages, yet its subtotal is still counted over all of it.
    EXPECT_TRUE(squeezed(r.text).contains("Subtotal 120 in 120 rows"));
    EXPECT_TRUE(squeezed(r.text).contains("Person 219"));
}

TEST(ReportRender, LabelsFillTheColumnsOfALineFirst)
{
    const QByteArray xml =
        "<TfrxReport><TfrxReportPage Name=\"P\" LeftMargin=\"0\" TopMargin=\"0\">"
        "<TfrxMasterData Name=\"Labels\" Top=\"0\" Height=\"50\" DataSetName=\"Report\" "
        "Columns=\"3\" ColumnWidth=\"200\" ColumnGap=\"10\">"
        "<TfrxMemoView Name=\"L\" Left=\"0\" Top=\"0\" Width=\"190\" Height=\"40\" GapX=\"0\" "
        "GapY=\"0\" Text=\"[Report.&#34;n&#34;]\"/></TfrxMasterData></TfrxReportPage></TfrxReport>";
    reports::ReportData data;
    data.fields = {"n"};
    // Seven rows across three columns of 200 with a gap of 10 give x positions 0, 210 and 420.
    // Each line of labels is 50 high, so y is 0, 50 and then 100 for the seventh label alone.
    for (int i = 1; i <= 7; ++i)
        data.rows.push_back({i});
    reports::PreparedReport out;
    const QString error = prepareXml(xml, "labels.fr3", out, &data);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    QList<QPointF> at;
    for (const reports::DrawItem &item : out.pages[0].items)
        at << item.rect.topLeft();
    EXPECT_EQ(
        at, QList<QPointF>({{0, 0}, {210, 0}, {420, 0}, {0, 50}, {210, 50}, {420, 50}, {0, 100}}));
}

TEST(ReportRender, SubReportPrintsItsPageAfterItsBand)
{
    const QByteArray xml =
        "<TfrxReport><TfrxReportPage Name=\"Main\" LeftMargin=\"0\" TopMargin=\"0\">"
        "<TfrxReportTitle Name=\"T\" Top=\"0\" Height=\"40\">"
        "<TfrxMemoView Name=\"Head\" Left=\"0\" Top=\"0\" Width=\"300\" Height=\"20\" "
        "Text=\"Head\"/>"
        "<TfrxSubreport Name=\"Sub\" Left=\"50\" Top=\"20\" Width=\"300\" Height=\"20\" "
        "Page=\"Inner\"/>"
        "</TfrxReportTitle>"
        "<TfrxReportSummary Name=\"S\" Top=\"100\" Height=\"20\">"
        "<TfrxMemoView Name=\"End\" Left=\"0\" Top=\"0\" Width=\"300\" Height=\"20\" Text=\"End\"/>"
        "</TfrxReportSummary></TfrxReportPage>"
        "<TfrxReportPage Name=\"Inner\"><TfrxMasterData Name=\"Rows\" Top=\"0\" Height=\"20\" "
        "DataSetName=\"Report\"><TfrxMemoView Name=\"N\" Left=\"0\" Top=\"0\" Width=\"200\" "
        "Height=\"20\" GapX=\"0\" Text=\"Row [Report.&#34;n&#34;]\"/></TfrxMasterData>"
        "</TfrxReportPage></TfrxReport>";
    reports::ReportData data;
    data.fields = {"n"};
    data.rows.push_back({1});
    data.rows.push_back({2});
    reports::PreparedReport out;
    const QString error = prepareXml(xml, "sub.fr3", out, &data);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_EQ(out.pages.size(), 1); // the sub-report's page is no page of its own
    EXPECT_EQ(reports::pageTexts(out.pages[0]), QStringList({"Head", "Row 1", "Row 2", "End"}));
    for (const reports::DrawItem &item : out.pages[0].items)
        if (item.text == "Row 1") {
            // The sub-report object sits at left 50 and top 20 in the title band. The extra 1
            // matches the memo's vertical text gap, since only GapX is set to 0.
            EXPECT_EQ(item.rect.topLeft(), QPointF(50, 21));
        }
}

TEST(ReportRender, DataFlowsDownThePageColumnsBeforeTheNextPage)
{
    const QByteArray xml =
        "<TfrxReport><TfrxReportPage Name=\"P\" PaperWidth=\"210\" PaperHeight=\"297\" "
        "LeftMargin=\"0\" RightMargin=\"0\" TopMargin=\"0\" BottomMargin=\"0\" Columns=\"2\" "
        "ColumnWidth=\"100\"><TfrxMasterData Name=\"Rows\" Top=\"0\" Height=\"100\" "
        "DataSetName=\"Report\"><TfrxMemoView Name=\"N\" Left=\"0\" Top=\"0\" Width=\"200\" "
        "Height=\"20\" GapX=\"0\" GapY=\"0\" Text=\"[Report.&#34;n&#34;]\"/></TfrxMasterData>"
        "</TfrxReportPage></TfrxReport>";
    reports::ReportData data;
    data.fields = {"n"};
    for (int i = 1; i <= 30; ++i)
        data.rows.push_back({i});
    reports::PreparedReport out;
    const QString error = prepareXml(xml, "columns.fr3", out, &data);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    // 297 mm hold 11 rows of 100 pixels: 22 on the first page, 8 on the second.
    ASSERT_EQ(out.pages.size(), 2);
    const auto &first = out.pages[0].items;
    ASSERT_EQ(first.size(), 22);
    // The page's ColumnWidth is in millimetres, while item rectangles are in pixels.
    const double column = 100 * reports::pixelsPerMm;
    // The eleventh row, index 10, is the last one in the first column, at y = 10 × 100.
    EXPECT_EQ(first[10].rect.topLeft(), QPointF(0, 1000));
    // The twelfth row opens the second column at its top.
    EXPECT_EQ(first[11].text, "12");
    EXPECT_NEAR(first[11].rect.left(), column, 0.001);
    EXPECT_EQ(first[11].rect.top(), 0);
    // The second page holds the remaining 30 - 22 = 8 rows.
    EXPECT_EQ(out.pages[1].items.size(), 8);
}

// A memo taller than the room left: with AllowSplit its band starts in that room and goes on
// over the next pages; without it the band moves whole to the next page, and is split there
// only when it is taller than a whole page. Every line of the text prints once, in order.
TEST(ReportRender, TallMemosSplitAcrossPages)
{
    struct Case {
        bool allowSplit;
        int lines;
        bool firstLineOnFirstPage;
        int pages;
    };
    for (const Case c :
         {Case{true, 120, true, 3}, Case{false, 30, false, 2}, Case{false, 120, false, 3}}) {
        SCOPED_TRACE(testing::Message() << "AllowSplit " << c.allowSplit << ", " << c.lines);
        QTemporaryDir dir;
        const QString xml =
            QStringLiteral(
                "<TfrxReport><TfrxReportPage Name=\"P\">"
                "<TfrxReportTitle Name=\"T\" Top=\"0\" Height=\"600\"><TfrxMemoView Name=\"Head\" "
                "Width=\"300\" Height=\"20\" Text=\"Notes of everyone\"/></TfrxReportTitle>"
                "<TfrxMasterData Name=\"D\" Top=\"620\" Height=\"20\" DataSetName=\"Report\" "
                "Stretched=\"True\" AllowSplit=\"%1\"><TfrxMemoView Name=\"Notes\" Width=\"400\" "
                "Height=\"20\" StretchMode=\"smActualHeight\" Frame.Typ=\"15\" "
                "Text=\"[Report.&#34;notes&#34;]\"/></TfrxMasterData>"
                "<TfrxPageFooter Name=\"F\" Top=\"700\" Height=\"20\"><TfrxMemoView Name=\"N\" "
                "Width=\"300\" Height=\"20\" Text=\"Page [Page#]\"/></TfrxPageFooter>"
                "</TfrxReportPage></TfrxReport>")
                .arg(c.allowSplit ? "True" : "False");
        const QString path = dir.path() + "/split.fr3";
        testsupport::writeFile(dir.path(), "split.fr3", xml.toUtf8());
        platform::SqliteDatabase db;
        db.setDatabaseFile(dir.path() + "/data.db");
        ASSERT_TRUE(db.open());
        QStringList lines;
        for (int i = 1; i <= c.lines; ++i)
            lines << QStringLiteral("Line %1").arg(i, 3, 10, QLatin1Char('0'));
        ASSERT_TRUE(db.exec("CREATE TABLE t (notes TEXT)"));
        // The lines hold no quote characters, so they can go inside the SQL string literal as they
        // are.
        ASSERT_TRUE(db.exec("INSERT INTO t VALUES ('" + lines.join("\n") + "')"));
        const Rendered r = render(path, &db, "SELECT notes FROM t", dir.path());
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        // Empty pieces, such as one after a trailing form feed, are dropped so the count is of
        // real pages.
        const QStringList pages = r.text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
        ASSERT_EQ(pages.size(), c.pages) << r.text.toStdString();
        EXPECT_EQ(pages[0].contains("Line 001"), c.firstLineOnFirstPage) << r.text.toStdString();
        QStringList printed;
        static const QRegularExpression line("Line \\d{3}");
        for (int p = 0; p < pages.size(); ++p) {
            // The page footer must print on every page, continuation pages included.
            EXPECT_TRUE(pages[p].contains(QStringLiteral("Page %1").arg(p + 1))) << p;
            for (auto it = line.globalMatch(pages[p]); it.hasNext();)
                printed << it.next().captured();
        }
        // Collecting the matches page by page in order shows that no line is lost or printed twice
        // across page breaks.
        EXPECT_EQ(printed, lines);
    }
}

// An object below a memo that grows with its text moves down with it, unless it says
// smDontShift; the band grows to hold it.
TEST(ReportRender, ObjectsBelowAStretchedMemoMoveDown)
{
    const QByteArray xml =
        "<TfrxReport><TfrxReportPage Name=\"P\" LeftMargin=\"0\" TopMargin=\"0\">"
        "<TfrxMasterData Name=\"D\" Top=\"0\" Height=\"60\" RowCount=\"1\" Stretched=\"True\">"
        "<TfrxMemoView Name=\"Long\" Width=\"200\" Height=\"20\" GapX=\"0\" GapY=\"0\" "
        "StretchMode=\"smActualHeight\" Text=\"one&#13;&#10;two&#13;&#10;three&#13;&#10;four\"/>"
        "<TfrxMemoView Name=\"Below\" Top=\"30\" Width=\"200\" Height=\"20\" Text=\"below\"/>"
        "<TfrxMemoView Name=\"Fixed\" Left=\"210\" Top=\"30\" Width=\"100\" Height=\"20\" "
        "Text=\"aside\"/>"
        "<TfrxMemoView Name=\"Stays\" Top=\"40\" Left=\"0\" Width=\"50\" Height=\"10\" "
        "ShiftMode=\"smDontShift\" Text=\"stays\"/></TfrxMasterData>"
        "<TfrxMasterData Name=\"E\" Top=\"100\" Height=\"20\" RowCount=\"1\">"
        "<TfrxMemoView Name=\"Next\" Width=\"200\" Height=\"20\" Text=\"next\"/>"
        "</TfrxMasterData></TfrxReportPage></TfrxReport>";
    reports::PreparedReport out;
    const QString error = prepareXml(xml, "shift.fr3", out);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    double longBottom = 0;
    const QHash<QString, QRectF> at = textBoxes(out.pages[0], "one", &longBottom);
    // The memo's top is 0 and its gaps are 0, so its bottom minus its design height of 20 is how
    // far it grew.
    const double grown = longBottom - 20; // how much the first memo grew
    ASSERT_GT(grown, 20);
    EXPECT_NEAR(at["below"].top(), 30 + grown + 1, 0.01); // its text sits GapY below its top
    // "aside" starts at left 210, past the memo's width of 200, so it is not below the memo and
    // keeps 30 plus its gap of 1.
    EXPECT_NEAR(at["aside"].top(), 31, 0.01);
    // smDontShift keeps "stays" at 40 + 1 even though it lies under the growing memo.
    EXPECT_NEAR(at["stays"].top(), 41, 0.01);
    // The next band starts where band D ends, which is the bottom of "below": 30 + grown + 20. Its
    // memo text then sits one gap lower.
    EXPECT_NEAR(at["next"].top(), 30 + grown + 20 + 1, 0.01);
}

TEST(ReportRender, FormattingTagsOfMemosAreDrawnNotPrinted)
{
    struct Case {
        const char *text, *plain, *rich;
    };
    // plain is the text with tags removed and valid entities decoded. rich keeps only the known
    // formatting tags, in normalised form: lowercase, br for each break, s for strike, and a
    // colour name turned into hex. It drops a colour value that is not a colour, escapes other
    // tags and stray signs, and keeps unknown or zero character references as literal text.
    const Case cases[] = {
        {"<b>Total</b>: 5", "Total: 5", "<b>Total</b>: 5"},
        {"a<br>b<BR/>c\nd", "a\nb\nc\nd", "a<br>b<br>c<br>d"},
        {"<font color=\"#ff0000\">red</font> <FONT color=blue>blue</FONT>", "red blue",
         "<font color=\"#ff0000\">red</font> <font color=\"#0000ff\">blue</font>"},
        {"<font color=\"url(x)\">x</font>", "x", "<font>x</font>"},
        // Only the formatting tags count: other tags and stray signs are text.
        {"<ACME> & Sons &amp; <i>co</i>", "<ACME> & Sons & co",
         "&lt;ACME&gt; &amp; Sons &amp; <i>co</i>"},
        {"<img src=\"/etc/hosts\"><a href=x>y</a>", "<img src=\"/etc/hosts\"><a href=x>y</a>",
         "&lt;img src=&quot;/etc/hosts&quot;&gt;&lt;a href=x&gt;y&lt;/a&gt;"},
        {"x<sub>2</sub> &#169; &#xA9; &bogus; &#0;", "x2 \u00a9 \u00a9 &bogus; &#0;",
         "x<sub>2</sub> \u00a9 \u00a9 &amp;bogus; &amp;#0;"},
        {"<strike>old</strike> <u>new</u>", "old new", "<s>old</s> <u>new</u>"},
    };
    for (const Case &c : cases) {
        const reports::MemoHtml html = reports::memoHtml(QString::fromUtf8(c.text));
        EXPECT_EQ(html.plain, QString::fromUtf8(c.plain)) << c.text;
        EXPECT_EQ(html.rich, QString::fromUtf8(c.rich)) << c.text;
    }

    // In a template only memos that allow them take tags as formatting.
    const QByteArray xml =
        "<TfrxReport><TfrxReportPage Name=\"P\" LeftMargin=\"0\" TopMargin=\"0\">"
        "<TfrxReportTitle Name=\"T\" Top=\"0\" Height=\"60\">"
        "<TfrxMemoView Name=\"Html\" Width=\"300\" Height=\"20\" AllowHTMLTags=\"True\" "
        "Font.Height=\"-16\" Text=\"&#60;b&#62;Bold&#60;/b&#62; text\"/>"
        "<TfrxMemoView Name=\"Plain\" Top=\"30\" Width=\"300\" Height=\"20\" "
        "Text=\"&#60;b&#62;Bold&#60;/b&#62; text\"/>"
        "</TfrxReportTitle></TfrxReportPage></TfrxReport>";
    reports::PreparedReport out;
    const QString error = prepareXml(xml, "tags.fr3", out);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    QHash<QString, reports::DrawItem> byText;
    for (const reports::DrawItem &item : out.pages[0].items)
        byText.insert(item.text, item);
    // With AllowHTMLTags the item text is the plain words and richText holds the tags.
    ASSERT_TRUE(byText.contains("Bold text"));
    EXPECT_EQ(byText["Bold text"].richText, "<b>Bold</b> text");
    // Without it, the tags are the printed text and richText stays empty.
    ASSERT_TRUE(byText.contains("<b>Bold</b> text"));
    EXPECT_TRUE(byText["<b>Bold</b> text"].richText.isEmpty());
    // Drawn in its box with the bold word heavier than the same word drawn plain.
    QImage page(out.pages[0].size.toSize(), QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    reports::renderPage(painter, out.pages[0]);
    painter.end();
    // The lambda reads page through its reference capture, so whatever image page holds when it is
    // called is the one counted.
    auto ink = [&](const QRectF &box) {
        int dark = 0;
        for (int y = int(box.top()); y < int(box.bottom()); ++y)
            for (int x = int(box.left()); x < int(box.right()); ++x)
                dark += qGray(page.pixel(x, y)) < 128;
        return dark;
    };
    // A copy of the item whose rich text has no tags draws the same words in the same box, but not
    // bold.
    reports::DrawItem same = byText["Bold text"];
    same.richText = "Bold text";
    QImage plain(page.size(), QImage::Format_RGB32);
    plain.fill(Qt::white);
    QPainter plainPainter(&plain);
    reports::PreparedPage one;
    one.size = out.pages[0].size;
    one.items = {same};
    reports::renderPage(plainPainter, one);
    plainPainter.end();
    const QRectF box = byText["Bold text"].rect;
    const int bold = ink(box);
    // Assigning plain to page makes the next ink calls count the plain drawing in the same box.
    page = plain;
    // The bold drawing must have more than 20 extra dark pixels, and the plain one must have drawn
    // something at all.
    EXPECT_GT(bold, ink(box) + 20) << bold << " " << ink(box);
    EXPECT_GT(ink(box), 50);
    // The HTML export keeps the formatting; exports of text take the text without tags.
    QTemporaryDir dir;
    const QString path = dir.filePath("tags.html");
    QString written;
    ASSERT_TRUE(reports::exportHtml(out, path, &written)) << written.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray html = file.readAll();
    // The HTML export escapes the tags of the plain memo and writes the rich memo's tags as
    // markup.
    EXPECT_TRUE(html.contains(">&lt;b&gt;Bold&lt;/b&gt; text</div>")) << html.constData();
    EXPECT_TRUE(html.contains("><b>Bold</b> text</div>")) << html.constData();
}

TEST(ReportRender, PicturesComeFromTheFilesTheirLinksName)
{
    QTemporaryDir dir;
    // The template file is placed in the Report folder, so links can be resolved beside it in
    // Report and in the project folder above it.
    ASSERT_TRUE(QDir(dir.path()).mkpath("Report/photos"));
    auto picture = [&](const QString &path, QColor color, QSize size) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(color);
        ASSERT_TRUE(image.save(dir.filePath(path)));
    };
    picture("logo.png", Qt::red, QSize(40, 20));               // in the project folder
    picture("Report/photos/ann.png", Qt::blue, QSize(30, 30)); // beside the template
    // Fixed links (relative, and a path written on another system found by its name), a
    // link made by an expression, and one that leads nowhere.
    const QByteArray xml =
        "<TfrxReport><TfrxReportPage Name=\"P\" LeftMargin=\"0\" TopMargin=\"0\">"
        "<TfrxReportTitle Name=\"T\" Top=\"0\" Height=\"200\">"
        "<TfrxPictureView Name=\"Logo\" Width=\"40\" Height=\"20\" Stretched=\"False\" "
        "FileLink=\"logo.png\"/>"
        "<TfrxPictureView Name=\"Old\" Left=\"50\" Width=\"40\" Height=\"20\" Stretched=\"False\" "
        "FileLink=\"C:\\Apps\\Contacts\\logo.png\"/>"
        "<TfrxPictureView Name=\"Photo\" Top=\"50\" Width=\"30\" Height=\"30\" "
        "Stretched=\"False\" FileLink=\"[&#39;photos/&#39; + &#39;ann.png&#39;]\"/>"
        "<TfrxPictureView Name=\"None\" Top=\"100\" Width=\"30\" Height=\"30\" "
        "FileLink=\"absent.png\"/>"
        "</TfrxReportTitle></TfrxReportPage></TfrxReport>";
    reports::PreparedReport out;
    QStringList warnings;
    // No data set is given, and the warnings are kept to check the link that leads nowhere.
    const QString error =
        prepareXml(xml, dir.filePath("Report/links.fr3"), out, nullptr, &warnings);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    QList<std::pair<QSize, QRgb>> images;
    for (const reports::DrawItem &item : out.pages[0].items)
        if (item.kind == reports::DrawItem::Image)
            images.append({item.image.size(), item.image.pixel(0, 0)});
    // Logo and Old both resolve to the red logo, Old found by its file name alone. The expression
    // link resolves to the blue photo beside the template. The missing file gives no image, only a
    // warning. The size and the colour of the first pixel identify which file each image came
    // from.
    const QList<std::pair<QSize, QRgb>> expected = {{QSize(40, 20), qRgb(255, 0, 0)},
                                                    {QSize(40, 20), qRgb(255, 0, 0)},
                                                    {QSize(30, 30), qRgb(0, 0, 255)}};
    EXPECT_EQ(images, expected);
    EXPECT_TRUE(warnings.join("\n").contains("absent.png")) << warnings.join("\n").toStdString();
}

TEST(ReportRender, ObjectsThatShiftWhenOverlappedMoveOnlyOutOfTheWay)
{
    const QByteArray xml =
        "<TfrxReport><TfrxReportPage Name=\"P\" LeftMargin=\"0\" TopMargin=\"0\">"
        "<TfrxMasterData Name=\"D\" Top=\"0\" Height=\"300\" RowCount=\"1\" Stretched=\"True\">"
        "<TfrxMemoView Name=\"Long\" Width=\"200\" Height=\"20\" GapX=\"0\" GapY=\"0\" "
        "StretchMode=\"smActualHeight\" Text=\"one&#13;&#10;two&#13;&#10;three&#13;&#10;four\"/>"
        "<TfrxMemoView Name=\"Always\" Left=\"0\" Top=\"30\" Width=\"100\" Height=\"20\" "
        "GapY=\"0\" Text=\"always\"/>"
        "<TfrxMemoView Name=\"Near\" Left=\"110\" Top=\"40\" Width=\"90\" Height=\"10\" "
        "GapY=\"0\" ShiftMode=\"smWhenOverlapped\" Text=\"near\"/>"
        "<TfrxMemoView Name=\"Far\" Top=\"250\" Width=\"200\" Height=\"20\" GapY=\"0\" "
        "ShiftMode=\"smWhenOverlapped\" Text=\"far\"/>"
        "</TfrxMasterData></TfrxReportPage></TfrxReport>";
    reports::PreparedReport out;
    const QString error = prepareXml(xml, "overlap.fr3", out);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    double longBottom = 0;
    const QHash<QString, QRectF> at = textBoxes(out.pages[0], "one", &longBottom);
    ASSERT_GT(longBottom, 45); // it reaches into the ones below
    // "always" has the default shift mode, so it moves down by the whole growth of the memo above
    // it.
    EXPECT_NEAR(at["always"].top(), 30 + (longBottom - 20), 0.01);
    // "near" starts at left 110, under the memo, and at top 40, above the memo's new bottom. As
    // smWhenOverlapped it moves only as far as needed to clear the memo, to just under it.
    EXPECT_NEAR(at["near"].top(), longBottom, 0.01); // just under the grown memo
    EXPECT_NEAR(at["far"].top(), 250, 0.01);         // nothing reaches it
}
