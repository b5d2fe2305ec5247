/*
 * Checks QR symbols and linear barcodes by reading them back with the zbarimg decoder. The first
 * test encodes texts in each mode and checks two things for each: the symbol side (modules plus
 * quiet zone) and what the decoder reads from an enlarged picture. It also covers the light
 * margin, the blank result for text that is too long, and qrOutputSize. The second test prints one
 * QR image per data row, turns the PDF into pictures with pdftoppm and decodes each page. The
 * third prints three barcode kinds, then checks that text a kind cannot hold falls back to printed
 * text with a warning.
 */
#include "ReportTestSupport.h"

#include "reports/QrCode.h"

#include <QDir>

using namespace reports;

namespace
{

// What zbarimg reads from a picture file (one line per symbol), or an error text.
QString decode(const QString &imagePath)
{
    QProcess p;
    // With --raw the decoder writes only each symbol's data, one line per symbol, so callers
    // compare the output directly or split it on line breaks.
    p.start("zbarimg", {"--quiet", "--raw", imagePath});
    // On a timeout the helper returns an error text in place of data, so any comparison with an
    // expected value fails and shows it.
    if (!p.waitForFinished(60000))
        return "zbarimg did not finish";
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

QString decodeSymbol(const QrSymbol &symbol, const QString &dir)
{
    const QString path = dir + "/symbol.png";
    // Enlarging each module to six pixels gives the decoder clear edges. The file is overwritten
    // for every case in the same folder.
    qrImage(symbol).scaled(symbol.side * 6, symbol.side * 6).save(path);
    return decode(path);
}

} // namespace

TEST(QrCode, ModesQuietZoneAndTruncatedSize)
{
    QTemporaryDir dir;
    struct Case {
        const char *text;
        QrEncoding encoding;
        int margin;
        int side;          // modules plus quiet zone
        const char *reads; // what a decoder reads back
    } cases[] = {
        {"Quorlin", QrEncoding::Auto, 2, 21 + 4, "Quorlin"},
        // twenty digits fit the smallest symbol only in numeric mode
        {"12345678901234567890", QrEncoding::Auto, 2, 21 + 4, "12345678901234567890"},
        {"12345678901234567890", QrEncoding::Iso88591, 2, 25 + 4, "12345678901234567890"},
        {"HELLO WORLD 42", QrEncoding::Auto, 0, 21, "HELLO WORLD 42"},
        {"12a3", QrEncoding::Numeric, 2, 25, "123"},
        {"ab-CD", QrEncoding::Alphanumeric, 2, 25, "-CD"},
        {"Привет", QrEncoding::Auto, 2, 25, "Привет"},
        {"AЖB", QrEncoding::Iso88591, 2, 25, "AB"},
        {"Quorlin", QrEncoding::Auto, 200, 21 + 8, "Quorlin"}, // out of range: 4 modules
    };
    for (const Case &c : cases) {
        // With margin 2, side 21 + 4 is the smallest symbol plus two light modules on each side.
        // Characters the forced mode cannot hold are dropped, so "12a3" in numeric mode reads
        // "123" and "AЖB" in ISO 8859-1 reads "AB".
        const QrSymbol s = encodeQr(QString::fromUtf8(c.text), c.encoding, c.margin);
        EXPECT_EQ(s.side, c.side) << c.text;
        EXPECT_EQ(decodeSymbol(s, dir.path()), QString::fromUtf8(c.reads)) << c.text;
    }
    // The quiet zone is light.
    const QrSymbol s = encodeQr("Quorlin", QrEncoding::Auto, 2);
    // For every i, the first two lines along one axis and the last line along the other must be
    // light, because all of them lie inside the quiet zone of 2.
    for (int i = 0; i < s.side; ++i)
        EXPECT_FALSE(s.isDark(0, i) || s.isDark(1, i) || s.isDark(i, s.side - 1));
    EXPECT_TRUE(s.isDark(2, 2)); // the corner of a finder pattern
    // Too long for the largest symbol: a blank square of twice the quiet zone.
    const QrSymbol tooLong = encodeQr(QString(3000, 'x'), QrEncoding::Auto, 2);
    // With no symbol modules, the side is just the two quiet zones: 2 + 2 = 4.
    EXPECT_EQ(tooLong.side, 4);
    EXPECT_FALSE(tooLong.dark.contains(1));
    // Each expected value equals the side times both factors: 29 × 1.5 × 2 = 87 and 25 × 1.0 × 2 =
    // 50.
    EXPECT_EQ(qrOutputSize(29, 1.5, 2.0), 87);
    EXPECT_EQ(qrOutputSize(25, 1.0, 2.0), 50);
}

TEST(QrCode, EachRecordPrintsItsOwnValueThatADecoderReadsBack)
{
    QTemporaryDir dir;
    platform::SqliteDatabase db;
    db.setDatabaseFile(dir.path() + "/data.db");
    ASSERT_TRUE(db.open());
    ASSERT_TRUE(db.exec("CREATE TABLE t (id INTEGER PRIMARY KEY, code TEXT)"));
    // Two rows are inserted, and the fixture prints one page per record, so the two pages below
    // hold one symbol each.
    ASSERT_TRUE(
        db.exec("INSERT INTO t (code) VALUES ('INV-2024-0001'), ('https://example.org/x?id=7')"));
    const reporttest::Rendered r = reporttest::render(reporttest::fixture("qr.fr3"), &db,
                                                      "SELECT code FROM t ORDER BY id", dir.path());
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    ASSERT_EQ(r.prepared.pages.size(), 2);
    // Version 1 with a quiet zone of 2, 4 pixels per module: (21 + 4) x 4.
    bool found = false;
    for (const DrawItem &item : r.prepared.pages[0].items)
        if (item.kind == DrawItem::Image) {
            EXPECT_EQ(item.rect.size(), QSizeF(100, 100));
            found = true;
        }
    EXPECT_TRUE(found);
    QProcess raster;
    // At 200 dots per inch each module has enough pixels for the decoder. pdftoppm adds a page
    // number after the prefix, so sorting the names keeps page order.
    raster.start("pdftoppm", {"-r", "200", "-png", r.pdf, dir.path() + "/page"});
    ASSERT_TRUE(raster.waitForFinished(60000));
    const QStringList pngs = QDir(dir.path()).entryList({"page*.png"}, QDir::Files, QDir::Name);
    ASSERT_EQ(pngs.size(), 2);
    EXPECT_EQ(decode(dir.path() + "/" + pngs[0]), "INV-2024-0001");
    EXPECT_EQ(decode(dir.path() + "/" + pngs[1]), "https://example.org/x?id=7");
}

TEST(Barcode, UsualKindsReadBackByADecoder)
{
    QTemporaryDir dir;
    const QString xml =
        "<TfrxReport><TfrxReportPage Name=\"P\"><TfrxReportTitle Name=\"T\" Top=\"0\" "
        "Height=\"400\">"
        "<TfrxBarCodeView Name=\"B1\" Left=\"20\" Top=\"0\" Width=\"300\" Height=\"80\" "
        "BarType=\"bcCode128\" Zoom=\"2\" Expression=\"'ORV-' + IntToStr(2024)\" Text=\"x\"/>"
        "<TfrxBarCodeView Name=\"B2\" Left=\"20\" Top=\"130\" Width=\"300\" Height=\"80\" "
        "BarType=\"bcCodeEAN13\" Zoom=\"2\" Text=\"590123412345\"/>"
        "<TfrxBarCodeView Name=\"B3\" Left=\"20\" Top=\"260\" Width=\"300\" Height=\"80\" "
        "BarType=\"bcCode39\" Zoom=\"2\" Text=\"ABC-123\"/>"
        "</TfrxReportTitle></TfrxReportPage></TfrxReport>";
    Template t;
    ReportModel m;
    QString error;
    ASSERT_TRUE(readTemplate(xml.toUtf8(), "bars.fr3", t, &error) && buildReportModel(t, m, &error))
        << error.toStdString();
    ReportEngine engine(m, nullptr);
    PreparedReport out;
    ASSERT_TRUE(engine.prepare(out, &error)) << error.toStdString();
    EXPECT_TRUE(engine.warnings().isEmpty()) << engine.warnings().join("\n").toStdString();
    ASSERT_TRUE(exportPdf(out, dir.path() + "/bars.pdf", &error));
    QProcess raster;
    // -singlefile writes only the first page, as bars.png with no page number, so all three
    // barcodes must fit on that page.
    raster.start("pdftoppm", {"-r", "300", "-png", "-singlefile", dir.path() + "/bars.pdf",
                              dir.path() + "/bars"});
    ASSERT_TRUE(raster.waitForFinished(60000));
    // The decoder reports symbols in its own order, so the lines are sorted before they are
    // compared.
    QStringList read = decode(dir.path() + "/bars.png").split('\n');
    read.sort();
    // The EAN-13 text has 12 digits but the decoded value has 13, so the printed code includes a
    // computed check digit.
    EXPECT_EQ(read, QStringList({"5901234123457", "ABC-123", "ORV-2024"}));
    // Text no kind can hold is printed as text, with a warning naming the object.
    const QString bad = QString(xml).replace("590123412345", "not digits");
    ASSERT_TRUE(readTemplate(bad.toUtf8(), "bars.fr3", t, &error) &&
                buildReportModel(t, m, &error));
    ReportEngine again(m, nullptr);
    ASSERT_TRUE(again.prepare(out, &error)) << error.toStdString();
    ASSERT_EQ(again.warnings().size(), 1);
    EXPECT_TRUE(again.warnings()[0].contains("object B2")) << again.warnings()[0].toStdString();
    // The replaced text must appear on the page as ordinary text in place of the bars.
    EXPECT_TRUE(pageTexts(out.pages[0]).contains("not digits"));
}
