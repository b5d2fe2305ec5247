/*
 * Checks the WordApplication document model against small template packages built in memory: a
 * Word and an OpenDocument text with the same three paragraphs, whose text reads the same in both.
 * Each test writes a package into the fixture's temporary folder and opens or adds it as a
 * document. It then edits it through search, insertion, file and document-list calls, and compares
 * the active text against expected strings, with \r ending each paragraph and \t for a tab. Saved
 * files are unzipped again to check the XML of the main part, the untouched parts and the package
 * metadata, and are reopened to compare text. Scripts reach the same model through the registered
 * TWord type, and a seeded random run holds DocumentBody to a plain string.
 */
#include "LibraryContext.h"
#include "WordDocuments.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <pascal/engine.h>

#include <gtest/gtest.h>

using namespace script;

namespace
{

// The placeholder {NAME} is split over two bold runs, and the heading paragraph carries a style
// and a w14 paragraph id, so the tests can see whether replacing and splitting keep run and
// paragraph properties.
const QByteArray docxBody =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\"><w:body>"
    "<w:p w14:paraId=\"1A2B3C4D\"><w:pPr><w:pStyle w:val=\"Heading1\"/></w:pPr>"
    "<w:r><w:t>Contract {NUM}</w:t></w:r></w:p>"
    // A run of one space: white space that the XML reader must not drop.
    "<w:p><w:r><w:t>Dear</w:t></w:r><w:r><w:t xml:space=\"preserve\"> </w:t></w:r>"
    "<w:r><w:rPr><w:b/></w:rPr><w:t>{NA</w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t>ME}</w:t></w:r>"
    "<w:r><w:t>,</w:t><w:tab/><w:t>you owe {SUM} and {SUM}.</w:t></w:r></w:p>"
    "<w:p/><w:sectPr/></w:body></w:document>";

// The same text in OpenDocument form: spans take the place of runs, the heading is a text:h, and
// the last paragraph is empty as in the Word body.
const QByteArray odtBody =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
    "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:version=\"1.2\">"
    "<office:body><office:text>"
    "<text:h text:style-name=\"H1\" text:outline-level=\"1\">Contract {NUM}</text:h>"
    "<text:p text:style-name=\"P1\">Dear <text:span text:style-name=\"Bold\">{NA</text:span>"
    "<text:span text:style-name=\"Bold\">ME}</text:span>,<text:tab/>you owe {SUM} and "
    "{SUM}.</text:p><text:p/></office:text></office:body></office:document-content>";

// Three paragraphs, the last one empty, each ending in \r: the text that both bodies must read as.
const QString fixtureText =
    QStringLiteral("Contract {NUM}\rDear {NAME},\tyou owe {SUM} and {SUM}.\r\r");

// Zips the main part with package metadata marked as a template and a styles part that a saved
// file must carry unchanged. The OpenDocument mimetype entry is placed second, so the save test
// can see it moved to the front.
QByteArray package(DocumentFormat format)
{
    QList<ZipEntry> entries;
    if (format == DocumentFormat::Docx) {
        entries = {
            {QStringLiteral("[Content_Types].xml"),
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
             "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Override "
             "PartName=\"/word/document.xml\" ContentType=\"application/"
             "vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml\"/></Types>"},
            {QStringLiteral("_rels/.rels"),
             "<?xml version=\"1.0\"?><Relationships "
             "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
             "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
             "2006/relationships/officeDocument\" Target=\"/word/document.xml\"/></Relationships>"},
            {QStringLiteral("word/document.xml"), docxBody},
            {QStringLiteral("word/styles.xml"), "<styles-kept/>"},
        };
    } else {
        entries = {
            {QStringLiteral("META-INF/manifest.xml"), "<manifest/>"},
            {QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.text-template"},
            {QStringLiteral("content.xml"), odtBody},
            {QStringLiteral("styles.xml"), "<styles-kept/>"},
        };
    }
    QByteArray bytes;
    QString error;
    // A failed write only records a non-fatal failure, so the caller may get empty bytes and fail
    // later on them.
    EXPECT_TRUE(writeZip(entries, &bytes, &error)) << error.toStdString();
    return bytes;
}

QList<ZipEntry> entriesOf(const QString &path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QList<ZipEntry> entries;
    QString error;
    // Failures here are non-fatal, so an unreadable file yields an empty list instead of stopping
    // the test.
    EXPECT_TRUE(readZip(f.readAll(), &entries, &error)) << error.toStdString();
    return entries;
}

QByteArray partOf(const QString &path, const QString &name)
{
    for (const ZipEntry &e : entriesOf(path))
        if (e.name == name)
            return e.data;
    // A part that is absent gives an empty array, which the callers' comparisons then reject.
    return QByteArray();
}

bool wellFormed(const QByteArray &xml)
{
    QXmlStreamReader r(xml);
    // Only reading to the end makes the reader report a syntax error found anywhere in the
    // document.
    while (!r.atEnd())
        r.readNext();
    return !r.hasError();
}

struct Format {
    const char *name;
    DocumentFormat format;
    const char *suffix;
    const char *mainPart;
};

// Tests loop over both rows so each behaviour is checked in both formats; mainPart names the zip
// entry holding the body text.
const Format formats[] = {
    {"docx", DocumentFormat::Docx, "docx", "word/document.xml"},
    {"odt", DocumentFormat::Odt, "odt", "content.xml"},
};

class Word : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString writeTemplate(const Format &f)
    {
        // Each call overwrites the same template.<suffix>, so a test may call it again to get a
        // fresh, unedited copy.
        const QString path = dir.filePath(QStringLiteral("template.") + f.suffix);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(package(f.format));
        return path;
    }
    QString text(WordApplication &w)
    {
        QString t, e;
        // A failure is non-fatal: the empty string comes back and the caller's comparison fails
        // instead.
        EXPECT_TRUE(w.activeText(&t, &e)) << e.toStdString();
        return t;
    }
    QTemporaryDir dir;
    // Shared by every call in a test; each call that fails is expected to fill it.
    QString error;
};

TEST_F(Word, FindAndReplaceKeepsTheFormattingOfTheReplacedText)
{
    for (const Format &f : formats) {
        SCOPED_TRACE(f.name);
        WordApplication w(dir.path());
        ASSERT_TRUE(w.addTemplate(writeTemplate(f), &error)) << error.toStdString();
        EXPECT_EQ(text(w), fixtureText);

        bool found = false;
        // The placeholder spans two runs; letter case does not matter, as in the word processor.
        ASSERT_TRUE(w.findAndReplace(QStringLiteral("{name}"), QStringLiteral("Иван  Петров"), true,
                                     &found, &error));
        EXPECT_TRUE(found);
        // With the third argument false only the first {SUM} is replaced, as the next text check
        // shows.
        ASSERT_TRUE(w.findAndReplace(QStringLiteral("{SUM}"), QStringLiteral("100"), false, &found,
                                     &error));
        EXPECT_TRUE(found);
        EXPECT_EQ(text(w), QStringLiteral("Contract {NUM}\rDear Иван  Петров,\tyou owe 100 and "
                                          "{SUM}.\r\r"));
        // Replacing one goes on after the last replacement.
        ASSERT_TRUE(w.findAndReplace(QStringLiteral("{SUM}"), QStringLiteral("200"), false, &found,
                                     &error));
        EXPECT_TRUE(found);
        ASSERT_TRUE(w.findAndReplace(QStringLiteral("{SUM}"), QStringLiteral("300"), false, &found,
                                     &error));
        // Both occurrences are already replaced, so nothing is found and the text stays as it was.
        EXPECT_FALSE(found);
        // {NUM} is still in the heading, but the search runs from the selection left by the last
        // replacement and does not come back to it, so the text below is unchanged.
        ASSERT_TRUE(
            w.findAndReplace(QStringLiteral("{NUM}"), QStringLiteral("7^p"), true, &found, &error));
        EXPECT_FALSE(found); // before the selection
        EXPECT_EQ(text(w), QStringLiteral("Contract {NUM}\rDear Иван  Петров,\tyou owe 100 and "
                                          "200.\r\r"));

        const QString saved = dir.filePath(QStringLiteral("letter.") + f.suffix);
        ASSERT_TRUE(w.saveAs(saved, &error)) << error.toStdString();
        QString name;
        // After saveAs the document takes the file name of the new path.
        ASSERT_TRUE(w.documentName(1, &name, &error));
        EXPECT_EQ(name, QStringLiteral("letter.") + f.suffix);
        const QByteArray xml = partOf(saved, QString::fromLatin1(f.mainPart));
        EXPECT_TRUE(wellFormed(xml)) << xml.toStdString();
        if (f.format == DocumentFormat::Docx) {
            // The whole replacement lands in the first matched run and keeps its bold property;
            // the double space needs xml:space="preserve" to survive a reload.
            EXPECT_TRUE(
                xml.contains("<w:b/></w:rPr><w:t xml:space=\"preserve\">Иван  Петров</w:t>"))
                << xml.toStdString();
            // The run after the placeholder, with its tab, is left as it was.
            EXPECT_TRUE(xml.contains("<w:t>,</w:t><w:tab/>")) << xml.toStdString();
            // Namespace declarations stay on the root, where compatibility attributes need them.
            // The attributes of a DOM element come back in no fixed order.
            const QByteArray root = docxBody.mid(
                docxBody.indexOf("<w:document"),
                docxBody.indexOf("<w:body>") - docxBody.indexOf("<w:document"));
            const qsizetype savedStart = xml.indexOf("<w:document");
            const QByteArray savedRoot =
                xml.mid(savedStart, xml.indexOf('>', savedStart) - savedStart + 1);
            // root.mid(11) drops the "<w:document" tag name, which is 11 characters; splitting on
            // spaces then yields each attribute, the last one carrying the closing '>' that is
            // chopped. This works because no attribute value here holds a space.
            for (QByteArray attribute : root.mid(11).split(' ')) {
                attribute = attribute.trimmed();
                if (attribute.endsWith('>'))
                    attribute.chop(1);
                if (!attribute.isEmpty()) {
                    EXPECT_TRUE(savedRoot.contains(attribute)) << savedRoot.toStdString();
                }
            }
            // Exactly the two declarations of the root: none is repeated on an inner element.
            EXPECT_EQ(xml.count("xmlns:"), 2);
            // Saving turns the template into a document, so the template content type is replaced.
            EXPECT_TRUE(partOf(saved, QStringLiteral("[Content_Types].xml"))
                            .contains("wordprocessingml.document.main+xml"));
        } else {
            // OpenDocument collapses runs of spaces, so the second of the two spaces is written as
            // <text:s/>.
            EXPECT_TRUE(xml.contains("<text:span text:style-name=\"Bold\">Иван <text:s/>Петров"
                                     "</text:span>"))
                << xml.toStdString();
            EXPECT_TRUE(xml.contains(",<text:tab/>you owe 100")) << xml.toStdString();
            const QList<ZipEntry> entries = entriesOf(saved);
            ASSERT_FALSE(entries.isEmpty());
            // The mimetype entry, second in the template, must now come first, and it names a text
            // document rather than a template.
            EXPECT_EQ(entries[0].name, QStringLiteral("mimetype"));
            EXPECT_EQ(entries[0].data, "application/vnd.oasis.opendocument.text");
        }
        // Parts the model does not edit are copied byte for byte.
        EXPECT_EQ(
            partOf(saved, QString::fromLatin1(f.format == DocumentFormat::Docx ? "word/styles.xml"
                                                                               : "styles.xml")),
            "<styles-kept/>");

        // Reading the saved file back must give the text the editing session ended with.
        WordApplication again(dir.path());
        ASSERT_TRUE(again.open(saved, false, &error)) << error.toStdString();
        EXPECT_EQ(text(again), text(w));
    }
}

TEST_F(Word, InsertsAtPositionsAndRanges)
{
    struct Case {
        const char *name;
        std::function<bool(WordApplication &, QString *)> edit;
        QString expected;
    };
    // Position 9 is just after "Contract "; without setRange the range starts at 0; "\r\n", "\n"
    // and "\r" each become one paragraph break.
    const Case cases[] = {
        {"at a position",
         [](WordApplication &w, QString *e) { return w.insert(QStringLiteral("No. "), 9, e); },
         QStringLiteral("Contract No. {NUM}\rDear")},
        {"before",
         [](WordApplication &w, QString *e) { return w.insertBefore(QStringLiteral(">> "), e); },
         QStringLiteral(">> Contract {NUM}\rDear")},
        {"range before without SetRange",
         [](WordApplication &w, QString *e) { return w.rangeInsertBefore(QStringLiteral("A"), e); },
         QStringLiteral("AContract {NUM}\rDear")},
        {"range",
         [](WordApplication &w, QString *e) {
             // Range 9..14 covers "{NUM}". Inserting "[" at 9 moves "}" from index 13 to 14, but
             // the range end stays 14, so "]" goes in before "}", giving "Contract [{NUM]}".
             w.setRange(9, 14);
             return w.rangeInsertBefore(QStringLiteral("["), e) &&
                    w.rangeInsertAfter(QStringLiteral("]"), e);
         },
         QStringLiteral("Contract [{NUM]}\rDear")},
        {"new paragraphs",
         [](WordApplication &w, QString *e) { return w.insert(QStringLiteral("A\r\nB\nC"), 8, e); },
         QStringLiteral("ContractA\rB\rC {NUM}\rDear")},
    };
    for (const Format &f : formats)
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(f.name) + ": " + c.name);
            WordApplication w(dir.path());
            ASSERT_TRUE(w.open(writeTemplate(f), true, &error)) << error.toStdString();
            ASSERT_TRUE(c.edit(w, &error)) << error.toStdString();
            EXPECT_TRUE(text(w).startsWith(c.expected)) << text(w).toStdString();
            // No edit reaches the tail of the document.
            EXPECT_TRUE(text(w).endsWith(QStringLiteral("{SUM}.\r\r")));
        }

    // Split paragraphs keep their paragraph properties on both sides.
    WordApplication w(dir.path());
    ASSERT_TRUE(w.open(writeTemplate(formats[0]), false, &error));
    // A "\r" at 8 splits the heading after "Contract"; insertAfter then fills the empty last
    // paragraph instead of adding a new one.
    ASSERT_TRUE(w.insert(QStringLiteral("\r"), 8, &error));
    ASSERT_TRUE(w.insertAfter(QStringLiteral("The end"), &error));
    EXPECT_EQ(text(w), QStringLiteral("Contract\r {NUM}\rDear {NAME},\tyou owe {SUM} and {SUM}.\r"
                                      "The end\r"));
    const QString saved = dir.filePath(QStringLiteral("split.docx"));
    ASSERT_TRUE(w.saveAs(saved, &error)) << error.toStdString();
    const QByteArray xml = partOf(saved, QStringLiteral("word/document.xml"));
    // Both halves keep Heading1, but only one of them carries the w14 paragraph id.
    EXPECT_EQ(xml.count("<w:pStyle w:val=\"Heading1\"/>"), 2) << xml.toStdString();
    EXPECT_EQ(xml.count("w14:paraId"), 1);
}

TEST_F(Word, KeepsTrackOfOpenDocuments)
{
    WordApplication w(dir.path());
    QString name;
    // With no document open there is no active text, and the call says why.
    EXPECT_FALSE(w.activeText(&name, &error));
    EXPECT_FALSE(error.isEmpty());
    writeTemplate(formats[0]);
    writeTemplate(formats[1]);
    // Relative names resolve against the folder given to the constructor.
    ASSERT_TRUE(w.open(QStringLiteral("template.docx"), false, &error)) << error.toStdString();
    ASSERT_TRUE(w.addDocument(&error));
    ASSERT_TRUE(w.addTemplate(QStringLiteral("template.odt"), &error));
    EXPECT_EQ(w.documentsCount(), 3);
    QStringList names;
    for (int i = 1; i <= 3; ++i) {
        ASSERT_TRUE(w.documentName(i, &name, &error));
        names << name;
    }
    // A blank document and one added from a template both get generated names, numbered in the
    // order they were added.
    EXPECT_EQ(names, (QStringList{QStringLiteral("template.docx"), QStringLiteral("Document1"),
                                  QStringLiteral("Document2")}));
    EXPECT_FALSE(w.documentName(4, &name, &error));
    EXPECT_EQ(error, QStringLiteral("The requested member of the collection does not exist."));

    ASSERT_TRUE(w.activate(2, &error));
    // A blank document is one empty paragraph.
    EXPECT_EQ(text(w), QStringLiteral("\r"));
    ASSERT_TRUE(w.insertAfter(QStringLiteral("Hello"), &error));
    // A document saved in the other format keeps its text.
    ASSERT_TRUE(w.saveAs(QStringLiteral("hello.odt"), &error)) << error.toStdString();
    ASSERT_TRUE(w.documentName(2, &name, &error));
    EXPECT_EQ(name, QStringLiteral("hello.odt"));
    // An extension the model cannot write is refused.
    EXPECT_FALSE(w.saveAs(QStringLiteral("hello.doc"), &error));
    ASSERT_TRUE(w.closeActive(&error));
    EXPECT_EQ(w.documentsCount(), 2);
    EXPECT_EQ(text(w), fixtureText); // the last one is active again

    ASSERT_TRUE(w.open(QStringLiteral("hello.odt"), false, &error)) << error.toStdString();
    EXPECT_EQ(text(w), QStringLiteral("Hello\r"));
    // Another file's text goes where the selection is.
    QFile txt(dir.filePath(QStringLiteral("lines.txt")));
    ASSERT_TRUE(txt.open(QIODevice::WriteOnly));
    txt.write("one\r\ntwo\r\n");
    txt.close();
    // Each file's text goes in at the selection; the expected text has the plain-text lines, then
    // the template's text, then the Hello paragraph that was already there.
    ASSERT_TRUE(w.insertFile(QStringLiteral("lines.txt"), &error)) << error.toStdString();
    ASSERT_TRUE(w.insertFile(QStringLiteral("template.odt"), &error)) << error.toStdString();
    EXPECT_EQ(text(w), QStringLiteral("one\rtwoContract {NUM}\rDear {NAME},\tyou owe {SUM} and "
                                      "{SUM}.\rHello\r"));
    EXPECT_FALSE(w.insertFile(QStringLiteral("missing.docx"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("does not exist")));

    // A document opened read-only is saved only under another name.
    ASSERT_TRUE(w.open(QStringLiteral("template.docx"), true, &error));
    EXPECT_FALSE(w.saveAs(QStringLiteral("template.docx"), &error));
    EXPECT_TRUE(w.saveAs(QStringLiteral("copy.txt"), &error)) << error.toStdString();
    QFile copy(dir.filePath(QStringLiteral("copy.txt")));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    // Plain text turns each \r into \r\n but drops the final paragraph mark, so the trailing
    // "{SUM}.\r\r" ends the file as "{SUM}.\r\n".
    EXPECT_EQ(copy.readAll(), "Contract {NUM}\r\nDear {NAME},\tyou owe {SUM} and {SUM}.\r\n");

    w.quit();
    // quit closes every open document.
    EXPECT_EQ(w.documentsCount(), 0);
}

TEST_F(Word, DamagedFilesAreErrors)
{
    struct Case {
        const char *name;
        QByteArray content;
    };
    // A zip signature with no archive behind it, a short header that is no zip, and a valid
    // package whose main part is renamed; the same-length replacement keeps the archive's size and
    // offsets.
    const Case cases[] = {
        {"bad.docx", "PK\x03\x04 this is no zip"},
        {"old.doc", QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)},
        {"other.zip",
         package(DocumentFormat::Docx).replace("word/document.xml", "word/xocument.xml")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile f(dir.filePath(QString::fromLatin1(c.name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.content);
        f.close();
        WordApplication w(dir.path());
        EXPECT_FALSE(w.open(QString::fromLatin1(c.name), false, &error));
        EXPECT_FALSE(error.isEmpty());
        // A failed open adds no document to the list.
        EXPECT_EQ(w.documentsCount(), 0);
    }
}

TEST_F(Word, ScriptsFillATemplate)
{
    writeTemplate(formats[0]);
    LibraryContext context;
    context.projectFolder = dir.path();
    pascal::Engine engine;
    registerLibraryTypes(engine);
    // Each name the registration could not bind comes back as one error line.
    const QStringList errors = registerWord(engine, context);
    ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    QString out;
    engine.setOutputHandler([&out](const QString &s) { out += s; });
    ASSERT_TRUE(engine.compile(QStringLiteral(
        "var W: TWord;\n"
        "begin\n"
        "  W := TWord.Create;\n"
        "  W.AddTemplate('template.docx');\n"
        "  Write(W.FindAndReplace('{NUM}', '42'), ' ', W.FindAndReplace('{none}', 'x'));\n"
        "  W.FindAndReplace('{SUM}', '5');\n"
        "  W.SaveAs('out\\contract.docx');\n"
        "  Write(' ', W.DocumentsCount, ' ', W.GetDocumentName(1));\n"
        "  try W.GetDocumentName(3) except Write(' raised') end;\n"
        "  W.ActiveDocumentClose;\n"
        "  W.Quit;\n"
        "  W.Free;\n"
        "end.")))
        << engine.error().message.toStdString();
    // The script saves into out, so the folder must exist before execute runs.
    QDir(dir.path()).mkdir(QStringLiteral("out"));
    ASSERT_TRUE(engine.execute()) << engine.error().message.toStdString();
    // Found and not found print as TRUE and FALSE, and GetDocumentName(3) with only one document
    // raises an exception that the script catches.
    EXPECT_EQ(out, QStringLiteral("TRUE FALSE 1 contract.docx raised"));
    WordApplication check;
    ASSERT_TRUE(check.open(dir.filePath(QStringLiteral("out/contract.docx")), false, &error))
        << error.toStdString();
    // The script's two-argument FindAndReplace replaced both {SUM}, and the backslash in the
    // script's path led to out/contract.docx.
    EXPECT_EQ(text(check), QStringLiteral("Contract 42\rDear {NAME},\tyou owe 5 and 5.\r\r"));
}

TEST_F(Word, EditsAgreeWithAPlainTextModel)
{
    // Random edits (a fixed seed) applied to a document and to a string must give the same
    // text, and the saved document must read back as that text.
    const QString pieces[] = {QStringLiteral("x"),      QStringLiteral("Щ "),
                              QStringLiteral("\t"),     QStringLiteral("a\rb"),
                              QStringLiteral("  "),     QStringLiteral("\v"),
                              QStringLiteral("{NAME}"), QString()};
    for (const Format &f : formats) {
        SCOPED_TRACE(f.name);
        QList<ZipEntry> entries;
        ASSERT_TRUE(readZip(package(f.format), &entries, &error));
        DocumentBody body;
        ASSERT_TRUE(
            body.load(f.format == DocumentFormat::Docx ? docxBody : odtBody, f.format, &error));
        QString model = fixtureText;
        // A fixed seed makes a failing step repeat on every run.
        QRandomGenerator random(42);
        for (int step = 0; step < 300; ++step) {
            const int length = int(model.size());
            // pos runs from -1 to length and goes to the body unclamped; at clamps it to
            // 0..length-1, so the model never inserts after the final paragraph mark. With length
            // 50, pos -1 gives at 0 and pos 50 gives at 49, just before the last \r.
            const int pos = int(random.bounded(length + 2)) - 1;
            const QString piece = pieces[random.bounded(int(std::size(pieces)))];
            const int count = int(random.bounded(4));
            const int kind = int(random.bounded(3));
            const int at = qBound(0, pos, length - 1);
            if (kind == 0) {
                body.insert(pos, piece);
                model.insert(at, piece);
            } else if (kind == 1) {
                body.remove(pos, count);
                // The removal stops before the final mark: with length 50, pos 48 and count 3, to
                // is min(51, 49) = 49, so only one character goes.
                const int from = qMax(0, pos);
                const int to = qMin(pos + count, length - 1);
                if (to > from)
                    model.remove(from, to - from);
            } else {
                // The model inserts the piece, then removes up to count characters after it, again
                // sparing the final paragraph mark.
                body.replace(at, count, piece);
                model.insert(at, piece);
                const int to = qMin(at + int(piece.size()) + count, int(model.size()) - 1);
                if (to > at + piece.size())
                    model.remove(at + piece.size(), to - at - piece.size());
            }
            ASSERT_EQ(body.text(), model) << "step " << step;
            // Every 25 steps the saved main part is loaded into a fresh body and must read as the
            // model.
            if (step % 25 == 0) {
                DocumentBody again;
                ASSERT_TRUE(again.load(body.save(), f.format, &error)) << error.toStdString();
                ASSERT_EQ(again.text(), model) << "step " << step;
            }
        }
    }
}

} // namespace
