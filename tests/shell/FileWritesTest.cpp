// Files the program writes over existing ones: a full disk in the middle of any kind of write
// leaves the previous file whole and nothing cut under its name; the script functions that
// write, encrypt and export files keep what they were given and say when they fail.

#include "StartupHarness.h"
#include "TestSupport.h"

#include "reports/PreparedReport.h"
#include "reports/ReportOutput.h"
#include "reports/export/ReportExports.h"
#include "script/Archive.h"
#include "script/Rc5.h"
#include "script/ScriptHost.h"
#include "store/IniFile.h"
#include "store/RegistryStore.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <csignal>
#include <functional>
#include <sys/resource.h>

#include <gtest/gtest.h>

using testsupport::readFile;
using testsupport::writeFile;

namespace
{

// The size any file of this process may reach while a write runs, as a full disk would cut
// it; every write below produces more.
constexpr rlim_t Limit = 16 * 1024;

// Runs `write` with files limited to `limit` bytes. The signal the limit raises is ignored,
// so the write fails as on a full disk instead of ending the process.
bool withFullDisk(rlim_t limit, const std::function<bool()> &write)
{
    struct rlimit old = {};
    getrlimit(RLIMIT_FSIZE, &old);
    struct rlimit cut = old;
    cut.rlim_cur = limit;
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &cut);
    const bool ok = write();
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    return ok;
}

QByteArray noise(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &b : bytes)
        b = char(QRandomGenerator::global()->bounded(256));
    return bytes;
}

QString noiseText(qsizetype size)
{
    return QString::fromLatin1(noise(size / 2).toHex());
}

// Every name in a folder, hidden ones included.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

// A project with the real script host; without a script, its files are in its folder already.
struct ScriptedProject : StartupHarness {
    explicit ScriptedProject(const QByteArray &script, const QString &folder = QString())
        : StartupHarness(folder)
    {
        rt.setScriptHooks(nullptr);
        if (!script.isNull())
            writeProject(this->folder(), script);
    }
    static void writeProject(const QString &folder, const QByteArray &script)
    {
        writeFile(folder, "forms.xml", formsXml(true));
        writeFile(folder, "tables.ini", "[people]\n-name=TEXT\n");
        writeFile(folder, "Script/script.pas", script);
    }
    QVariant call(const QString &function, const QVariantList &args = {})
    {
        return mainForm->scriptHost()->engine()->callFunction(function, args);
    }
};

// Pages of many texts and a picture of noise, large in every export format.
reports::PreparedReport largeReport(int pages)
{
    reports::PreparedReport report{QStringLiteral("large"), {}};
    for (int p = 0; p < pages; ++p) {
        reports::PreparedPage page;
        page.size = QSizeF(794, 1123);
        for (int row = 0; row < 60; ++row)
            for (int column = 0; column < 8; ++column) {
                reports::DrawItem text;
                text.rect = QRectF(10 + column * 95, 10 + row * 18, 90, 16);
                text.text = noiseText(256);
                text.font = QFont(QStringLiteral("Sans"), 7);
                text.color = Qt::black;
                page.items << text;
            }
        QImage picture(240, 240, QImage::Format_RGB32);
        const QByteArray pixels = noise(240 * 240 * 4);
        for (int y = 0; y < 240; ++y)
            memcpy(picture.scanLine(y), pixels.constData() + y * 240 * 4, 240 * 4);
        reports::DrawItem image;
        image.kind = reports::DrawItem::Image;
        image.rect = QRectF(100, 100, 240, 240);
        image.image = picture;
        page.items << image;
        report.pages << page;
    }
    return report;
}

const QByteArray ExportScript = R"(
function ExportXml(Path: string): Boolean;
var ds: TDataSet;
begin
  SQLQuery('SELECT hex(randomblob(60000)) AS x', ds);
  Result := DataSetToXML(ds, Path);
  ds.Free;
end;
begin
end.
)";

} // namespace

TEST(FileWrites, AFullDiskLeavesThePreviousFileWholeInEveryKindOfWrite)
{
    QTemporaryDir dir;
    const QString sources = dir.filePath("sources");
    writeFile(sources, "big.bin", noise(200 * 1024));
    writeFile(sources, "sub/more.bin", noise(10 * 1024));
    const QString archive = dir.filePath("sources.arc");
    ASSERT_TRUE(script::Archive().compressDirectory(sources, archive, nullptr));

    // Pictures are written one file per page.
    const reports::PreparedReport report = largeReport(4), picture = largeReport(1);
    ScriptedProject xml(ExportScript);
    ASSERT_TRUE(xml.start().completed) << xml.ui.texts().join('|').toStdString();

    struct Case {
        QString what;
        QString target; // relative to the case's folder
        std::function<bool(const QString &folder)> write;
        // Files the write needs beside the target, made before it.
        std::function<void(const QString &folder)> prepare = {};
        rlim_t limit = Limit;
    };
    QList<Case> cases = {
        {"archive of a file", "out.arc",
         [&](const QString &f) {
             return script::Archive().compressFile(sources + "/big.bin", f + "/out.arc", nullptr);
         }},
        {"archive of a folder", "out.arc",
         [&](const QString &f) {
             return script::Archive().compressDirectory(sources, f + "/out.arc", nullptr);
         }},
        {"extracted file", "big.bin",
         [&](const QString &f) { return script::Archive().extract(archive, f, nullptr); },
         [](const QString &f) { writeFile(f, "sub/more.bin", "previous"); }},
        {"encrypted file", "secret.bin",
         [&](const QString &f) {
             return script::rc5ProcessFile(f + "/secret.bin", "key", "CP1252", true, nullptr);
         }},
        {"settings", "settings.ini",
         [&](const QString &f) {
             platform::IniFile ini(f + "/settings.ini");
             ini.setValue("Grids", "frmMain.grid.0", noiseText(100 * 1024));
             return ini.save();
         }},
        {"per-user values", "registry.ini",
         [&](const QString &f) {
             return platform::RegistryStore(f + "/registry.ini")
                 .writeString("Software\\QuorlinConfigs\\crm\\", "fordata", noiseText(100 * 1024));
         }},
        {"XML of a result set", "rows.xml",
         [&](const QString &f) { return xml.call("ExportXml", {f + "/rows.xml"}).toBool(); }},
        {"compiled script", "Script/script.dcu",
         [&](const QString &f) {
             ScriptedProject p(QByteArray(), f + u'/');
             p.rt.paths.Arguments = {"/debug"};
             p.start();
             return p.logged("user script: cannot write").isEmpty();
         },
         [](const QString &f) {
             ScriptedProject::writeProject(f, "const Big = '" + noiseText(100 * 1024).toLatin1() +
                                                  "';\nbegin ShowMessage(Big); end.\n");
         }},
    };
    using reports::OpenIn;
    for (OpenIn kind : {OpenIn::Excel, OpenIn::Word, OpenIn::Pdf, OpenIn::Html, OpenIn::Odt,
                        OpenIn::Ods, OpenIn::Jpeg, OpenIn::Tiff}) {
        const QString name = "report" + reports::exportExtension(kind);
        const reports::PreparedReport &r =
            kind == OpenIn::Jpeg || kind == OpenIn::Tiff ? picture : report;
        // A workbook keeps its texts small.
        cases.append({"export " + name,
                      name,
                      [&r, kind, name](const QString &f) {
                          return reports::exportReport(r, kind, f + u'/' + name, {}, nullptr);
                      },
                      {},
                      kind == OpenIn::Excel ? Limit / 4 : Limit});
    }

    for (const Case &c : cases) {
        SCOPED_TRACE(c.what.toStdString());
        QTemporaryDir caseDir;
        const QString folder = caseDir.path();
        const QString target = folder + u'/' + c.target;
        // The encrypted file is its own previous version, larger than the limit.
        const QByteArray previous =
            c.target == "secret.bin" ? noise(100 * 1024) : "the previous " + c.target.toUtf8();
        writeFile(folder, c.target, previous);
        if (c.prepare)
            c.prepare(folder);
        const QString targetFolder = QFileInfo(target).path();
        const QStringList before = entries(targetFolder);

        EXPECT_FALSE(withFullDisk(c.limit, [&] { return c.write(folder); }));
        EXPECT_EQ(readFile(target), previous);
        EXPECT_EQ(entries(targetFolder), before);

        // With room on the disk the same write replaces the file.
        EXPECT_TRUE(c.write(folder));
        EXPECT_NE(readFile(target), previous);
        EXPECT_EQ(entries(targetFolder), before);
    }
}

namespace
{

const QByteArray CipherScript = R"(
function Cipher(S, Key: string; Encrypt: Boolean): string;
begin
  try
    if Encrypt then Result := EncryptRC5(S, Key) else Result := DecryptRC5(S, Key);
  except
    Result := 'refused';
  end;
end;
function CipherFile(Path, Key: string; Encrypt: Boolean): string;
begin
  try
    if Encrypt then Result := BoolToStr(EncryptFileRC5(Path, Key), True)
    else Result := BoolToStr(DecryptFileRC5(Path, Key), True);
  except
    Result := 'refused';
  end;
end;
begin
end.
)";

} // namespace

// A file that is not there cannot be opened: an error, and no empty file made in its place.
TEST(FileWrites, EncryptingAMissingFileFailsAndMakesNoFile)
{
    ScriptedProject p(CipherScript);
    ASSERT_TRUE(p.start().completed) << p.ui.texts().join('|').toStdString();
    const QString missing = p.folder() + "missing.bin";
    for (bool encrypt : {true, false}) {
        EXPECT_EQ(p.call("CipherFile", {missing, "key", encrypt}).toString(), "refused");
        EXPECT_FALSE(QFile::exists(missing));
    }
    // A file that is there is processed in place and restored.
    writeFile(p.folder(), "data.bin", "0123456789abc");
    EXPECT_EQ(p.call("CipherFile", {p.folder() + "data.bin", "key", true}).toString(), "True");
    const QByteArray sealed = readFile(p.folder() + "data.bin");
    EXPECT_NE(sealed.left(8), "01234567");
    EXPECT_EQ(sealed.mid(8), "89abc");
    EXPECT_EQ(p.call("CipherFile", {p.folder() + "data.bin", "key", false}).toString(), "True");
    EXPECT_EQ(readFile(p.folder() + "data.bin"), "0123456789abc");
}

// Keys go through the project's code page; a key it cannot hold is refused, never folded
// into another key.
TEST(FileWrites, KeysUseTheProjectsCodePageAndAreNeverFolded)
{
    const QString text = "secret message!!";
    const QString key = QString::fromUtf8("пароль"), other = QString::fromUtf8("ЖЖЖЖЖЖ");
    {
        ScriptedProject p(CipherScript); // the default code page 1252 has no Cyrillic
        ASSERT_TRUE(p.start().completed);
        for (bool encrypt : {true, false})
            EXPECT_EQ(p.call("Cipher", {text, key, encrypt}).toString(), "refused");
        writeFile(p.folder(), "data.bin", "0123456789abcdef");
        EXPECT_EQ(p.call("CipherFile", {p.folder() + "data.bin", key, true}).toString(), "refused");
        EXPECT_EQ(readFile(p.folder() + "data.bin"), "0123456789abcdef");
        EXPECT_NE(p.call("Cipher", {text, "latin key", true}).toString(), text);
    }
    ScriptedProject p(CipherScript);
    p.write("settings.ini", "[Options]\nArchiveCodePage=1251\n");
    ASSERT_TRUE(p.start().completed);
    const QString sealed = p.call("Cipher", {text, key, true}).toString();
    EXPECT_NE(sealed, text);
    EXPECT_NE(sealed, "refused");
    EXPECT_EQ(p.call("Cipher", {sealed, key, false}).toString(), text);
    EXPECT_NE(p.call("Cipher", {sealed, other, false}).toString(), text);
}

// Field names that are no XML names and duplicates get encoded attribute names (the name
// itself stays in "fieldname"), blobs are written in hexadecimal, and a file that cannot be
// written gives False.
TEST(FileWrites, DataSetToXmlWritesWellFormedXmlThatAnXmlReaderReadsBack)
{
    ScriptedProject p(R"(
function Export(Path: string): Boolean;
var ds: TDataSet;
begin
  SQLExecute('CREATE TABLE IF NOT EXISTS t ("my name" TEXT, data BLOB, n INTEGER)');
  SQLExecute('INSERT INTO t VALUES (''a <b> & "c"'' || char(10) || ''d'', X''00FF3C26'', 7)');
  SQLQuery('SELECT "my name", data, count(*), n AS "1st", n AS "1st", n AS _xa FROM t', ds);
  Result := DataSetToXML(ds, Path);
  ds.Free;
end;
begin
end.
)");
    ASSERT_TRUE(p.start().completed) << p.ui.texts().join('|').toStdString();
    const QString path = p.folder() + "rows.xml";
    ASSERT_TRUE(p.call("Export", {path}).toBool());

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    QStringList fields;
    QXmlStreamAttributes row;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"FIELD")
            fields << xml.attributes().value("attrname").toString() + u'|' +
                          xml.attributes().value("fieldname").toString() + u'|' +
                          xml.attributes().value("fieldtype").toString();
        else if (xml.name() == u"ROW")
            row = xml.attributes();
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(fields, QStringList({"my_x0020_name|my name|string", "data||bin.hex",
                                   "count_x0028__x002A__x0029_|count(*)|string", "_x0031_st|1st|i8",
                                   "_x0031_st_1|1st|i8", "_x005F_xa|_xa|i8"}));
    EXPECT_EQ(row.value("my_x0020_name").toString(), "a <b> & \"c\"\nd");
    EXPECT_EQ(row.value("data").toString(), "00ff3c26");
    EXPECT_EQ(row.value("count_x0028__x002A__x0029_").toString(), "1");
    EXPECT_EQ(row.value("_x0031_st_1").toString(), "7");

    EXPECT_FALSE(p.call("Export", {p.folder() + "no/such/folder/rows.xml"}).toBool());
}
