/*
 * Exports prepared reports to each OpenIn format through reports::exportReport and
 * reports::exportPictures, then checks the written files as the Python reader sees them. Reports
 * come from three builders: samplePages renders the people.fr3 fixture over a SQLite table, while
 * valuePages and lookPages place DrawItems by hand to probe value typing, merging, borders and
 * formats. Each Export test gets its own temporary folder and invariant format settings. The later
 * tests make writing fail (a missing folder, a file in place of a folder, a file size limit) and
 * check that the error names the path and that nothing new, or only the old file, remains.
 */
#include "ExportReader.h"
#include "ReportTestSupport.h"

#include "db/SqliteDatabase.h"
#include "reports/export/ReportExports.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <csignal>
#include <sys/resource.h>

using reports::OpenIn;

namespace
{

// Compact JSON cut to 3000 characters so failure messages stay readable.
QString dump(const QJsonObject &o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)).left(3000);
}

// The people list of the fixtures over three rows: two companies, a Cyrillic name, a picture,
// a rule and page numbers.
reports::PreparedReport samplePages(const QString &dir)
{
    // The database is created in dir, so it counts among that folder's files when the every-format
    // test tallies them.
    platform::SqliteDatabase db;
    db.setDatabaseFile(dir + "/people.db");
    EXPECT_TRUE(db.open());
    EXPECT_TRUE(db.exec("CREATE TABLE people (name TEXT, company TEXT, amount REAL)"));
    EXPECT_TRUE(db.exec("INSERT INTO people VALUES ('Ann', 'Acme', 10.5), ('Bob', 'Acme', 20), "
                        "('Иван', 'Zeta', 1234.56)"));
    // Ordered by company then name, so Acme's Ann and Bob (10.5 + 20 = 30.5) come before Zeta's
    // Иван.
    const auto r = reporttest::render(reporttest::fixture("people.fr3"), &db,
                                      "SELECT name, company, amount FROM people ORDER BY company, "
                                      "name",
                                      dir);
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value;
    // a failed render still returns r.prepared.
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    return r.prepared;
}

// Fails each test at once when its temporary folder could not be made.
class Export : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QTemporaryDir m_dir;
    // Built with the invariant format settings for the test's lifetime, so the expected number and
    // date texts do not depend on the machine.
    testsupport::ScopedFormatSettings m_formats{pascal::FormatSettings::invariant()};
};

TEST_F(Export, SampleReportReadsBackInEveryFormat)
{
    const reports::PreparedReport report = samplePages(m_dir.path());
    // One page only, which every "pages" count of 1 below relies on.
    ASSERT_EQ(report.pages.size(), 1);
    struct Case {
        OpenIn kind;
        std::function<void(const QJsonObject &)> check;
    };
    // Used for the text formats: titles, group header, names, subtotal and page number must all
    // appear.
    auto textHasAll = [](const QString &text) {
        for (const char *expected : {"People of everyone", "Company: Acme", "Ann", "Bob", "Иван",
                                     "Subtotal 30.5 in 2 rows", "Page 1 of 1"})
            EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n"
                                                                    << text.toStdString();
    };
    // Shared by both spreadsheet formats, whose number cells are typed "number" or "float".
    auto sheetHasAll = [](const QJsonObject &sheet) {
        const QJsonObject ann = reporttest::findCell(sheet, "Ann");
        ASSERT_FALSE(ann.isEmpty()) << dump(sheet).toStdString();
        for (const QJsonValue &c : sheet["cells"].toArray()) {
            // The amount printed right of the name lands in the same row, as a number.
            const QJsonObject cell = c.toObject();
            if (cell["row"] == ann["row"] && cell["col"].toInt() > ann["col"].toInt() &&
                cell["type"] != "blank") {                    // blanks: covered by a merged cell
                const QString type = cell["type"].toString(); // the workbook's, the sheet's
                EXPECT_TRUE(type == "number" || type == "float") << type.toStdString();
                EXPECT_DOUBLE_EQ(cell["value"].toVariant().toDouble(), 10.5);
            }
        }
        // Prefers the numeric cell; if 1234.56 was written as text, looks for its string form
        // instead.
        const QJsonObject big = reporttest::findCell(sheet, 1234.56).isEmpty()
                                    ? reporttest::findCell(sheet, "1234.56")
                                    : reporttest::findCell(sheet, 1234.56);
        ASSERT_FALSE(big.isEmpty()) << dump(sheet).toStdString();
        // A numeric cell carries the display format; a text cell must show the grouped text.
        if (big.contains("format"))
            EXPECT_EQ(big["format"], "#,##0.00");
        else
            EXPECT_EQ(big["text"], "1,234.56");
        EXPECT_FALSE(reporttest::findCell(sheet, "Иван").isEmpty());
        EXPECT_FALSE(reporttest::findCell(sheet, "Company: Zeta").isEmpty());
    };
    const QList<Case> cases = {
        {OpenIn::Excel, sheetHasAll},
        {OpenIn::Ods, sheetHasAll},
        {OpenIn::Word,
         [&](const QJsonObject &o) {
             textHasAll(o["text"].toString());
             EXPECT_EQ(o["pages"], 1);
             EXPECT_EQ(o["pictures"], 1);
             // The list's rows are rows of one table, the room between groups an empty row.
             const QJsonArray rows = o["rows"].toArray();
             ASSERT_EQ(rows.size(), 4) << dump(o).toStdString();
             // Columns are the name, an empty middle cell and the amount with two decimals.
             EXPECT_EQ(rows[0], QJsonArray({"Ann", "", "10.50"}));
             EXPECT_EQ(rows[1], QJsonArray({"Bob", "", "20.00"}));
             EXPECT_EQ(rows[2], QJsonArray({""}));
             EXPECT_EQ(rows[3], QJsonArray({"Иван", "", "1,234.56"}));
         }},
        {OpenIn::Html,
         [&](const QJsonObject &o) {
             textHasAll(o["text"].toString());
             EXPECT_EQ(o["pages"], 1);
             EXPECT_EQ(o["pictures"], 1);
         }},
        {OpenIn::Odt,
         [&](const QJsonObject &o) {
             QString all;
             for (const QJsonValue &t : o["texts"].toArray())
                 all += t.toString() + "\n";
             textHasAll(all);
             EXPECT_EQ(o["pages"], 1);
             EXPECT_EQ(o["pictures"], 1);
             // The report's rule line must come through as at least one line.
             EXPECT_GE(o["lines"].toInt(), 1);
         }},
        {OpenIn::Jpeg,
         [](const QJsonObject &o) {
             EXPECT_EQ(o["pages"][0]["width"], 1240); // A4 at 150 dots per inch
             EXPECT_EQ(o["pages"][0]["height"], 1754);
         }},
        {OpenIn::Tiff,
         [](const QJsonObject &o) {
             ASSERT_EQ(o["pages"].toArray().size(), 1);
             EXPECT_EQ(o["pages"][0]["width"], 1240);
             EXPECT_EQ(o["pages"][0]["dpi"], 150);
         }},
    };
    for (const Case &c : cases) {
        // exportExtension gives each kind's suffix, so the reader gets a path it recognises.
        const QString path = m_dir.path() + "/out" + reports::exportExtension(c.kind);
        SCOPED_TRACE(path.toStdString());
        QString error;
        reports::PictureSettings pictures;
        // TIFF writes one file of pages; the other kinds split pages into files, which with one
        // page still gives one file.
        pictures.separateFiles = c.kind != OpenIn::Tiff;
        ASSERT_TRUE(reports::exportReport(report, c.kind, path, pictures, &error))
            << error.toStdString();
        const QJsonObject read = reporttest::readExport(path);
        ASSERT_FALSE(read.contains("error")) << read["error"].toString().toStdString();
        c.check(read);
    }
    // Nothing but the outputs and the database is left in the folder.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 9);
}

// Two pages of hand-placed texts: the kinds of values and how pages stack.
reports::PreparedReport valuePages()
{
    reports::PreparedReport report;
    report.name = "values.fr3";
    // Two rows of six texts, each on its own page, probing how texts are typed: leading zeros,
    // grouped numbers, negatives, dates, formula-like text, exponent form, too many digits and an
    // impossible date.
    const QStringList texts[2] = {
        {"Code", "007", "1,234.50", "-3", "12/31/2024", "=1+2"},
        {"Next", "2/29/2024 13:05", "1.5e3", "12345678901234567", "4", "2/30/2024"}};
    for (const QStringList &row : texts) {
        reports::PreparedPage page;
        page.size = QSizeF(794, 1123);
        for (int i = 0; i < row.size(); ++i) {
            reports::DrawItem item;
            item.text = row[i];
            // Texts sit in 100-pixel steps; the third is nudged 1.5 pixels to show it still lands
            // in its column.
            item.rect = QRectF(40 + 100 * i + (i == 2 ? 1.5 : 0), 50, 90, 20);
            item.font.setPixelSize(13);
            // Only the first text of each page is bold.
            item.font.setBold(i == 0);
            page.items.append(item);
        }
        report.pages.append(page);
    }
    return report;
}

TEST_F(Export, SpreadsheetsKeepNumbersAndDatesAsValuesAndStackPages)
{
    const reports::PreparedReport report = valuePages();
    struct Expected {
        int row, col;
        const char *xlsxType; // ods types: number is "float", text is "string"
        QVariant value;
        const char *format = ""; // shown as the text showed it
    };
    const QList<Expected> expected = {
        {0, 0, "text", "Code"},
        {0, 1, "text", "007"},                // leading zero: a code, not a number
        {0, 2, "number", 1234.5, "#,##0.00"}, // snapped into the column despite 1.5 pixels
        {0, 3, "number", -3.0, "0"},
        {0, 4, "date", "2024-12-31", "m/d/yyyy"},
        {0, 5, "text", "=1+2"}, // never a formula
        {1, 0, "text", "Next"}, // the second page continues below the first
        {1, 1, "date", "2024-02-29T13:05:00", "m/d/yyyy hh:mm"},
        {1, 2, "text", "1.5e3"},
        {1, 3, "text", "12345678901234567"}, // beyond a double's digits
        {1, 4, "number", 4.0, "0"},
        {1, 5, "text", "2/30/2024"}, // no such day
    };
    // The same report goes to both sheet formats; the expected xlsx type names are mapped to their
    // ods names before comparing.
    for (OpenIn kind : {OpenIn::Excel, OpenIn::Ods}) {
        const QString path = m_dir.path() + "/values" + reports::exportExtension(kind);
        SCOPED_TRACE(path.toStdString());
        QString error;
        ASSERT_TRUE(reports::exportReport(report, kind, path, {}, &error)) << error.toStdString();
        const QJsonObject sheet = reporttest::readExport(path);
        const QJsonArray cells = sheet["cells"].toArray();
        ASSERT_EQ(cells.size(), expected.size()) << dump(sheet).toStdString();
        for (qsizetype i = 0; i < cells.size(); ++i) {
            const QJsonObject cell = cells[i].toObject();
            const Expected &e = expected[i];
            SCOPED_TRACE(e.value.toString().toStdString());
            EXPECT_EQ(cell["row"].toInt(), e.row);
            EXPECT_EQ(cell["col"].toInt(), e.col);
            QString type = QString::fromLatin1(e.xlsxType);
            if (kind == OpenIn::Ods)
                type = type == "number" ? "float" : type == "text" ? "string" : type;
            EXPECT_EQ(cell["type"].toString(), type);
            // Numbers compare as doubles and text as strings; ods dates compare as strings too,
            // while an xlsx date's stored value is left unchecked.
            if (type == "number" || type == "float") {
                EXPECT_DOUBLE_EQ(cell["value"].toVariant().toDouble(), e.value.toDouble());
            } else if (type == "text" || type == "string" || kind == OpenIn::Ods) {
                EXPECT_EQ(cell["value"].toString(), e.value.toString());
            }
            // Text cells expect an empty format, the Expected default.
            EXPECT_EQ(cell["format"].toString(), QString::fromLatin1(e.format));
            if (kind == OpenIn::Excel) {
                EXPECT_FALSE(cell["formula"].toBool());
            }
        }
    }
}

// A title over three columns, a framed and filled label two rows tall, and values printed
// through display formats.
reports::PreparedReport lookPages()
{
    reports::PreparedPage page;
    page.size = QSizeF(794, 1123);
    // Returns a pointer into page.items so the caller can restyle the item just added; each caller
    // does so before the next append, which may move it.
    auto text = [&](const QString &t, const QRectF &r, int flags = Qt::AlignLeft) {
        reports::DrawItem item;
        item.text = t;
        item.rect = r;
        item.font = QFont("Arial");
        item.font.setPixelSize(13);
        item.color = Qt::black;
        item.flags = flags;
        page.items.append(item);
        return &page.items.last();
    };
    auto line = [&](QPointF a, QPointF b) {
        reports::DrawItem l;
        l.kind = reports::DrawItem::Line;
        l.line = QLineF(a, b);
        l.color = Qt::blue;
        l.penWidth = 2;
        page.items.append(l);
    };
    reports::DrawItem *title = text("Sales", QRectF(40, 20, 500, 30), Qt::AlignHCenter);
    title->font.setBold(true);
    title->font.setPixelSize(20);
    reports::DrawItem back;
    back.kind = reports::DrawItem::Rect;
    // The filled rectangle sits 2 pixels outside the Region box on each side (38..192 by 58..102),
    // so it becomes that cell's yellow fill.
    back.rect = QRectF(38, 58, 154, 44);
    back.fill = QColor(255, 255, 0);
    page.items.append(back);
    // Region is 40 pixels tall, reaching over the two 18-pixel rows of Amount and the value below
    // it, hence its two-row merge.
    text("Region", QRectF(40, 60, 150, 40), Qt::AlignLeft | Qt::AlignVCenter);
    // Lines along the rectangle's left and bottom edges become the Region cell's medium left and
    // bottom borders.
    line(QPointF(38, 58), QPointF(38, 102));   // left
    line(QPointF(38, 102), QPointF(192, 102)); // bottom
    reports::DrawItem *amount = text("Amount", QRectF(200, 60, 150, 18), Qt::AlignRight);
    amount->font.setItalic(true);
    amount->color = Qt::red;
    text("Date", QRectF(360, 60, 150, 18));
    // The printed text comes from value through valueFormat; the sheet should hold 1234.5 with an
    // equivalent number format.
    reports::DrawItem *money = text("R$ 1,234.50", QRectF(200, 80, 150, 18), Qt::AlignRight);
    money->value = 1234.5;
    money->valueFormat = "R$ %2.2n";
    reports::DrawItem *day = text("01.03.2024", QRectF(360, 80, 150, 18));
    day->value = QDateTime(QDate(2024, 3, 1), QTime(0, 0));
    day->valueFormat = "dd.mm.yyyy";
    reports::PreparedReport report;
    report.name = "looks.fr3";
    report.pages.append(page);
    return report;
}

TEST_F(Export, SpreadsheetsMergeCoveredCellsAndKeepLooksAndDisplayFormats)
{
    const reports::PreparedReport report = lookPages();
    struct Expected {
        const char *text;
        int row, col, rows, cols;
        const char *type; // xlsx
        QJsonValue value;
        const char *format;
        bool bold;
        const char *color, *fill, *align;
        QJsonObject sides;
    };
    // Sales spans three columns because its box (x 40..540) covers the columns starting at 40, 200
    // and 360.
    const QList<Expected> expected = {
        {"Sales", 0, 0, 1, 3, "text", "Sales", "", true, nullptr, nullptr, "center", {}},
        {"Region", 1, 0, 2, 1, "text", "Region", "", false, nullptr, "FFFFFF00", "left",
         QJsonObject{{"left", "medium"}, {"bottom", "medium"}}},
        {"Amount", 1, 1, 1, 1, "text", "Amount", "", false, "FFFF0000", nullptr, "right", {}},
        {"Date", 1, 2, 1, 1, "text", "Date", "", false, nullptr, nullptr, "left", {}},
        {"R$ 1,234.50",
         2,
         1,
         1,
         1,
         "number",
         1234.5,
         "\"R$ \"#,##0.00",
         false,
         nullptr,
         nullptr,
         "right",
         {}},
        {"01.03.2024",
         2,
         2,
         1,
         1,
         "date",
         QJsonValue(),
         "dd.mm.yyyy",
         false,
         nullptr,
         nullptr,
         "left",
         {}},
    };
    const QString xlsx = m_dir.path() + "/looks.xlsx";
    QString error;
    ASSERT_TRUE(reports::exportReport(report, OpenIn::Excel, xlsx, {}, &error))
        << error.toStdString();
    const QJsonObject book = reporttest::readExport(xlsx);
    ASSERT_FALSE(book.contains("error")) << book["error"].toString().toStdString();
    // Two merges: Sales across three columns and Region down two rows.
    EXPECT_EQ(book["merges"], 2);
    QList<QJsonObject> written;
    // Blank cells covered by merges are dropped, leaving the six written cells in order.
    for (const QJsonValue &c : book["cells"].toArray())
        if (c["type"] != "blank")
            written.append(c.toObject());
    ASSERT_EQ(written.size(), expected.size()) << dump(book).toStdString();
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const Expected &e = expected[i];
        const QJsonObject &cell = written[i];
        SCOPED_TRACE(e.text);
        EXPECT_EQ(cell["row"], e.row);
        EXPECT_EQ(cell["col"], e.col);
        EXPECT_EQ(cell["span"], QJsonArray({e.rows, e.cols}));
        EXPECT_EQ(cell["type"], e.type);
        // The date's stored value is not compared, only its type and format.
        if (!e.value.isNull()) {
            EXPECT_EQ(cell["value"], e.value);
        }
        EXPECT_EQ(cell["format"], e.format);
        EXPECT_EQ(cell["bold"], e.bold);
        EXPECT_EQ(cell["font"], "Arial");
        // Pixels become points at 0.75: 20 px gives 15 and 13 px gives 9.75, which comes back as
        // 10.
        EXPECT_EQ(cell["size"], e.bold ? 15 : 10); // 20 and 13 pixels
        EXPECT_EQ(cell["color"], e.color ? QJsonValue(e.color) : QJsonValue());
        EXPECT_EQ(cell["fill"], e.fill ? QJsonValue(e.fill) : QJsonValue());
        EXPECT_EQ(cell["align"], e.align ? QJsonValue(e.align) : QJsonValue());
        EXPECT_EQ(cell["sides"], e.sides);
    }
    // Region is centred vertically by its flags; Amount, aligned right only, sits at the top.
    EXPECT_EQ(written[1]["valign"], "center");
    EXPECT_EQ(written[2]["valign"], "top");
    EXPECT_EQ(written[0]["height"], 30);                       // points: 40 pixels to the next row
    EXPECT_EQ(written[4]["height"], 13.5);                     // the last row: as tall as its texts
    // The Sales column runs from x=40 to the next column at 200, so 160 pixels.
    EXPECT_NEAR(written[0]["width"].toDouble(), 160 / 7.0, 1); // characters of 7 pixels

    // The OpenDocument sheet merges the same cells.
    const QString ods = m_dir.path() + "/looks.ods";
    ASSERT_TRUE(reports::exportReport(report, OpenIn::Ods, ods, {}, &error)) << error.toStdString();
    const QJsonObject sheet = reporttest::readExport(ods);
    ASSERT_FALSE(sheet.contains("error")) << sheet["error"].toString().toStdString();
    const QJsonArray cells = sheet["cells"].toArray();
    ASSERT_EQ(cells.size(), expected.size()) << dump(sheet).toStdString();
    for (qsizetype i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].text);
        EXPECT_EQ(cells[i]["row"], expected[i].row);
        EXPECT_EQ(cells[i]["col"], expected[i].col);
        EXPECT_EQ(cells[i]["span"], QJsonArray({expected[i].rows, expected[i].cols}));
        // Shown through data styles that say what the workbook's number formats say.
        EXPECT_EQ(cells[i]["format"], expected[i].format);
    }
    // Ods values come back as strings: the number as 1234.5, the date in ISO form.
    EXPECT_EQ(cells[4]["value"], "1234.5");
    EXPECT_EQ(cells[5]["value"], "2024-03-01");
    // Three covered cells: two beside Sales and one below Region.
    EXPECT_EQ(sheet["covered"], 3);
}

TEST_F(Export, OpenDocumentSheetsShowValuesThroughTheWorkbooksNumberFormats)
{
    struct Case {
        QVariant value;
        const char *displayFormat; // as the report printed it
        const char *format;        // the workbook's number format, and the data style's
    };
    const QDateTime when(QDate(2024, 3, 1), QTime(14, 5, 9));
    // Each case pairs a report display format with the expected number format: %2.2n becomes
    // grouped with two decimals, %2.3e an exponent, literal text is quoted, and nn becomes mm for
    // minutes.
    const Case cases[] = {
        {1234.5, "%2.2n", "#,##0.00"},
        {0.5, "%2.3e", "0.00E+00"},
        {7.0, "%3.0f", "0"},
        {3.14159, "#,##0.0#", "#,##0.0#"},
        {7.25, "Total: %2.1f EUR", "\"Total: \"0.0\" EUR\""},
        {when, "dd.mm.yyyy hh:nn:ss", "dd.mm.yyyy hh:mm:ss"},
        {when, "mmmm d, yyyy", "mmmm d, yyyy"},
        {when, "ddd d mmm yy h:nn am/pm", "ddd d mmm yy h:mm AM/PM"},
    };
    reports::PreparedPage page;
    page.size = QSizeF(794, 1123);
    for (int i = 0; i < int(std::size(cases)); ++i) {
        reports::DrawItem item;
        item.text = QStringLiteral("shown %1").arg(i);
        // Stacked 30 pixels apart in one column, so the cells come back in case order.
        item.rect = QRectF(40, 40 + 30 * i, 300, 20);
        item.value = cases[i].value;
        item.valueFormat = cases[i].displayFormat;
        page.items.append(item);
    }
    reports::PreparedReport report;
    report.name = "formats.fr3";
    report.pages.append(page);
    for (OpenIn kind : {OpenIn::Excel, OpenIn::Ods}) {
        const QString path = m_dir.path() + "/formats" + reports::exportExtension(kind);
        SCOPED_TRACE(path.toStdString());
        QString error;
        ASSERT_TRUE(reports::exportReport(report, kind, path, {}, &error)) << error.toStdString();
        const QJsonObject sheet = reporttest::readExport(path);
        const QJsonArray cells = sheet["cells"].toArray();
        ASSERT_EQ(cells.size(), qsizetype(std::size(cases))) << dump(sheet).toStdString();
        for (qsizetype i = 0; i < cells.size(); ++i)
            EXPECT_EQ(cells[i]["format"].toString(), QString::fromLatin1(cases[i].format))
                << cases[i].displayFormat;
    }
}

TEST_F(Export, OpenDocumentTextKeepsPolygonsAndTurnedTexts)
{
    reports::PreparedPage page;
    page.size = QSizeF(794, 1123);
    reports::DrawItem triangle;
    triangle.kind = reports::DrawItem::Polygon;
    triangle.polygon = QPolygonF({QPointF(100, 100), QPointF(200, 200), QPointF(0, 200)});
    triangle.color = Qt::black;
    triangle.fill = Qt::green;
    page.items.append(triangle);
    struct Case {
        const char *text;
        int rotation;
        QRectF box; // on the page, pixels
    };
    const Case cases[] = {
        {"upright", 0, QRectF(300, 100, 200, 20)},
        {"up", 90, QRectF(300, 200, 20, 200)},    // reads bottom to top
        {"down", 270, QRectF(400, 200, 20, 200)}, // reads top to bottom
    };
    for (const Case &c : cases) {
        reports::DrawItem t;
        t.text = c.text;
        t.rotation = qint16(c.rotation);
        t.rect = c.box;
        t.font.setPixelSize(13);
        page.items.append(t);
    }
    reports::PreparedReport report;
    report.pages.append(page);
    const QString path = m_dir.path() + "/shapes.odt";
    QString error;
    ASSERT_TRUE(reports::exportReport(report, OpenIn::Odt, path, {}, &error))
        << error.toStdString();
    const QJsonObject read = reporttest::readExport(path);
    ASSERT_FALSE(read.contains("error")) << read["error"].toString().toStdString();
    // The reader lists one entry per polygon; the single triangle gives its three points.
    EXPECT_EQ(read["polygons"], QJsonArray({3}));
    // Pixels to centimetres at 96 per inch, kept to two decimals: 300 px is 300 * 254 / 96 =
    // 793.75, rounded to 794, so 7.94 cm.
    auto cm = [](double pixels) { return std::round(pixels * 254 / 96) / 100; };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const QJsonArray box = read["boxes"][c.text].toArray();
        // Each box holds left, top, right and bottom in centimetres plus the rotation; turned
        // texts must still cover their rectangle on the page.
        ASSERT_EQ(box.size(), 5) << dump(read).toStdString();
        EXPECT_NEAR(box[0].toDouble(), cm(c.box.left()), 0.011);
        EXPECT_NEAR(box[1].toDouble(), cm(c.box.top()), 0.011);
        EXPECT_NEAR(box[2].toDouble(), cm(c.box.right()), 0.011);
        EXPECT_NEAR(box[3].toDouble(), cm(c.box.bottom()), 0.011);
        EXPECT_EQ(box[4].toInt(), c.rotation);
    }
}

TEST_F(Export, PicturesOnePerPageOrOneFileOfPages)
{
    const reports::PreparedReport report = valuePages();
    reports::PictureSettings settings;
    // At 72 dots per inch the 794 by 1123 page scales by 0.75 to 596 by 842 pixels.
    settings.dpi = 72;
    settings.separateFiles = false;
    QString error;
    QStringList written;
    const QString tiff = m_dir.path() + "/pages.tif";
    // written collects every file the export produced.
    ASSERT_TRUE(reports::exportPictures(report, tiff, "TIFF", settings, &error, &written))
        << error.toStdString();
    EXPECT_EQ(written, QStringList{tiff});
    const QJsonObject read = reporttest::readExport(tiff);
    ASSERT_EQ(read["pages"].toArray().size(), 2) << dump(read).toStdString();
    EXPECT_EQ(read["pages"][1]["width"], 596); // A4 at 72 dots per inch
    EXPECT_EQ(read["pages"][1]["height"], 842);
    EXPECT_EQ(read["pages"][1]["dpi"], 72);

    // Separate files: the first keeps the chosen name and later pages get _N before the extension.
    settings.separateFiles = true;
    written.clear();
    const QString jpeg = m_dir.path() + "/page.jpg";
    ASSERT_TRUE(reports::exportPictures(report, jpeg, "JPEG", settings, &error, &written));
    EXPECT_EQ(written, QStringList({jpeg, m_dir.path() + "/page_2.jpg"}));
    EXPECT_EQ(reporttest::readExport(written[1])["pages"][0]["height"], 842);
    // One JPEG of both pages, one below the other.
    settings.separateFiles = false;
    written.clear();
    ASSERT_TRUE(reports::exportPictures(report, m_dir.path() + "/all.jpg", "JPEG", settings, &error,
                                        &written));
    // One JPEG of both pages keeps the width and doubles the height.
    EXPECT_EQ(QImage(written.value(0)).size(), QSize(596, 2 * 842));
}

TEST_F(Export, FolderThatCannotBeWrittenIsNamedAndLeavesNothing)
{
    const reports::PreparedReport report = valuePages();
    // A plain file where the second folder should be makes a path that cannot be created.
    testsupport::writeFile(m_dir.path(), "plain-file", "x");
    for (const QString &folder : {m_dir.path() + "/absent", m_dir.path() + "/plain-file"}) {
        for (OpenIn kind : {OpenIn::Excel, OpenIn::Word, OpenIn::Odt, OpenIn::Ods, OpenIn::Html,
                            OpenIn::Jpeg, OpenIn::Tiff, OpenIn::Pdf}) {
            const QString path = folder + "/out" + reports::exportExtension(kind);
            QString error;
            EXPECT_FALSE(reports::exportReport(report, kind, path, {}, &error));
            // The message may name either the file or its folder.
            EXPECT_TRUE(error.contains(path) || error.contains(folder)) << error.toStdString();
            EXPECT_FALSE(QFile::exists(path));
        }
    }
}

TEST_F(Export, FullDiskKeepsThePreviousFileWhole)
{
    // A big report and a file size limit stand in for a disk that fills up.
    reports::PreparedReport report;
    // Forty pages of fifty rows, so every listed format outgrows the 4096-byte limit set below.
    for (int p = 0; p < 40; ++p) {
        reports::PreparedPage page;
        page.size = QSizeF(794, 1123);
        for (int i = 0; i < 50; ++i) {
            reports::DrawItem item;
            item.text = QStringLiteral("Row %1 of page %2 with some words").arg(i).arg(p);
            item.rect = QRectF(40, 40 + 20 * i, 400, 20);
            page.items.append(item);
        }
        report.pages.append(page);
    }
    // SIGXFSZ is ignored so a write past the limit fails with an error instead of ending the
    // process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    for (OpenIn kind : {OpenIn::Excel, OpenIn::Word, OpenIn::Odt, OpenIn::Ods, OpenIn::Html}) {
        const QString path = m_dir.path() + "/full" + reports::exportExtension(kind);
        testsupport::writeFile(m_dir.path(), "full" + reports::exportExtension(kind), "before");
        rlimit small = old;
        small.rlim_cur = 4096;
        setrlimit(RLIMIT_FSIZE, &small);
        QString error;
        const bool ok = reports::exportReport(report, kind, path, {}, &error);
        // The limit is lifted right after the export so the test's own file reads are not cut
        // short.
        setrlimit(RLIMIT_FSIZE, &old);
        EXPECT_FALSE(ok) << path.toStdString();
        EXPECT_TRUE(error.contains(path)) << error.toStdString();
        // The earlier content survives, so the export must not write into the target in place.
        EXPECT_EQ(testsupport::readFile(path), "before");
    }
    std::signal(SIGXFSZ, oldHandler);
    // Only the five "before" files remain, so no partial output was left behind.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 5);
}

} // namespace

TEST_F(Export, RtfAndOdtKeepTheFormattingOfTextsWithTags)
{
    reports::PreparedPage page;
    page.size = QSizeF(794, 1123);
    reports::DrawItem item;
    // text is the plain form; richText carries the tags and entities, which the exports turn back
    // into <x> & y.
    item.text = "Bold and red\nnext <x> & y";
    item.richText = "<b>Bold</b> and <font color=\"#ff0000\">red</font><br>next &lt;x&gt; &amp; y";
    item.rect = QRectF(40, 40, 300, 40);
    item.font = QFont("Arial");
    item.font.setPixelSize(13);
    item.color = Qt::black;
    page.items.append(item);
    reports::PreparedReport report;
    report.name = "rich.fr3";
    report.pages.append(page);
    const QString path = m_dir.path() + "/rich.rtf";
    QString error;
    ASSERT_TRUE(reports::exportReport(report, OpenIn::Word, path, {}, &error))
        << error.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray rtf = file.readAll();
    // Switched on and off around the word, the colour table holding red.
    EXPECT_TRUE(rtf.contains("\\b Bold\\b0  and \\cf")) << rtf.constData();
    EXPECT_TRUE(rtf.contains("\\red255\\green0\\blue0;")) << rtf.constData();
    EXPECT_TRUE(rtf.contains("red\\line ")) << rtf.constData();
    EXPECT_TRUE(rtf.contains("\\cf1 next <x> & y\\par")) << rtf.constData(); // black again
    // A reader sees the text without tags.
    const QJsonObject read = reporttest::readExport(path);
    // The reader sees the plain text with its line break and decoded entities.
    EXPECT_TRUE(read["text"].toString().contains("Bold and red\nnext <x> & y"))
        << read["text"].toString().toStdString();

    // The text document: a paragraph a line, the formatted words as spans.
    const QString odt = m_dir.path() + "/rich.odt";
    ASSERT_TRUE(reports::exportReport(report, OpenIn::Odt, odt, {}, &error)) << error.toStdString();
    const QJsonObject doc = reporttest::readExport(odt);
    EXPECT_EQ(doc["texts"].toArray(), QJsonArray({"Bold and red\nnext <x> & y"}))
        << dump(doc).toStdString();
    // Each formatted run becomes a span recorded as word|style.
    EXPECT_EQ(doc["spans"].toArray(), QJsonArray({"Bold|bold", "red|#ff0000"}))
        << dump(doc).toStdString();
}
