/*
 * Emulates a Word automation object for Pascal scripts. WordApplication owns a list of open
 * documents, one of which is active, and each TWord member maps to one of its methods. Documents
 * are read from .docx or .odt packages through DocumentPackage and DocumentBody, or from text
 * files, and are written back as .docx, .odt or .txt with an atomic file write. Text operations
 * work on character positions in the body's text and move the document's selection when text lands
 * before it. Every operation reports failure through an error string, which wordHandlers raises
 * into the script.
 */
#include "WordDocuments.h"

#include "LibraryContext.h"

#include "store/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace script
{

namespace
{

// The error that active() reports whenever no document index is valid, for example before any
// document is opened, after Quit, or after the last document is closed.
const QString noDocument =
    QStringLiteral("This command is not available because no document is open.");

// Strips one trailing '\r', the final paragraph mark, so that copying a body's text into another
// body or a .txt file does not add an extra empty paragraph.
QString withoutFinalMark(QString text)
{
    if (text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    return text;
}

// Drops a UTF-8 byte order mark and decodes the data strictly as UTF-8. If any sequence is
// invalid, the whole data is decoded with the local 8-bit codec instead, so a file is never half
// one encoding and half the other.
QString decodeText(const QByteArray &bytes)
{
    QByteArray data = bytes;
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(data);
    if (!utf8.hasError())
        return text;
    return QString::fromLocal8Bit(data);
}

} // namespace

// Translates Word's caret codes: ^p becomes '\r', ^t a tab, ^l '\v', and ^^ a single caret. Any
// other caret, or a caret as the last character, is kept as it is. Example: "a^pb^x" becomes
// "a\rb^x".
QString wordSpecialCharacters(const QString &text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('^') || i + 1 >= text.size()) {
            out += text[i];
            continue;
        }
        const QChar next = text[i + 1];
        if (next == QLatin1Char('p'))
            out += QLatin1Char('\r');
        else if (next == QLatin1Char('t'))
            out += QLatin1Char('\t');
        else if (next == QLatin1Char('l'))
            out += QLatin1Char('\v');
        else if (next == QLatin1Char('^'))
            out += QLatin1Char('^');
        else {
            // For an unknown code only the caret is copied, and the following character gets its
            // own pass of the loop.
            out += text[i];
            continue;
        }
        // Skips the code letter that was just translated.
        ++i;
    }
    return out;
}

WordApplication::WordApplication(const QString &folder, QObject *parent)
    : QObject(parent), m_folder(folder)
{
}

WordApplication::~WordApplication() = default;

// Relative names resolve against the project folder through LibraryContext::localPath, using a
// context that carries only that folder. Spaces around the name are ignored.
QString WordApplication::resolve(const QString &fileName) const
{
    LibraryContext paths;
    paths.projectFolder = m_folder;
    return QDir::cleanPath(paths.localPath(fileName.trimmed()));
}

// The counter only grows, so names are not reused after a close: the first two new documents are
// Document1 and Document2.
QString WordApplication::newName()
{
    return QStringLiteral("Document%1").arg(++m_created);
}

// Chooses the reader by the file's content, not its extension. A ZIP signature means a package,
// RTF and OLE compound signatures are refused, and anything else is read as text. On failure doc
// may be partly filled, and every caller discards it.
bool WordApplication::load(const QString &path, WordDocument &doc, QString *error) const
{
    QFile file(path);
    if (!QFileInfo(path).isFile()) {
        *error =
            QStringLiteral("The file \"%1\" does not exist.").arg(QDir::toNativeSeparators(path));
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("The file \"%1\" cannot be read: %2")
                     .arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    const QByteArray bytes = file.readAll();
    QString why;
    // The package's main part becomes the body. A read or load failure is reported with the file's
    // name.
    if (bytes.startsWith("PK\x03\x04")) {
        if (!doc.package.read(bytes, &why) ||
            !doc.body.load(doc.package.part(doc.package.mainPart()), doc.package.format(), &why)) {
            *error = QStringLiteral("\"%1\": %2").arg(QFileInfo(path).fileName(), why);
            return false;
        }
        return true;
    }
    if (bytes.startsWith("{\\rtf") || bytes.startsWith("\xD0\xCF\x11\xE0")) {
        *error = QStringLiteral("The format of \"%1\" cannot be read here: documents are read from "
                                ".docx, .odt and text files.")
                     .arg(QFileInfo(path).fileName());
        return false;
    }
    // A text file: its lines become paragraphs.
    doc.package = DocumentPackage::blank(DocumentFormat::Docx);
    // A text file gets a blank .docx package, so SaveAs can later write it as .docx without a
    // conversion.
    doc.body.load(doc.package.part(doc.package.mainPart()), DocumentFormat::Docx, &why);
    QString text = decodeText(bytes);
    // One trailing line break is dropped so that it does not become an empty paragraph. Example:
    // "a\nb\n" is inserted as "a\nb".
    if (text.endsWith(QLatin1String("\r\n")))
        text.chop(2);
    else if (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    doc.body.insert(0, text);
    return true;
}

// A document opened from a file records its absolute path and name, so that saveAs can refuse to
// overwrite it while it is read-only. The new document becomes the active one.
bool WordApplication::open(const QString &fileName, bool readOnly, QString *error)
{
    auto doc = std::make_unique<WordDocument>();
    const QString path = resolve(fileName);
    if (!load(path, *doc, error))
        return false;
    doc->path = QFileInfo(path).absoluteFilePath();
    doc->name = QFileInfo(path).fileName();
    doc->readOnly = readOnly;
    m_documents.push_back(std::move(doc));
    m_active = int(m_documents.size()) - 1;
    return true;
}

// A blank document has no path until SaveAs gives it one.
bool WordApplication::addDocument(QString *error)
{
    auto doc = std::make_unique<WordDocument>();
    doc->package = DocumentPackage::blank(DocumentFormat::Docx);
    if (!doc->body.load(doc->package.part(doc->package.mainPart()), DocumentFormat::Docx, error))
        return false;
    doc->name = newName();
    m_documents.push_back(std::move(doc));
    m_active = int(m_documents.size()) - 1;
    return true;
}

// The template's content is loaded, but the path stays empty, so saving never treats the template
// file as this document's own file.
bool WordApplication::addTemplate(const QString &fileName, QString *error)
{
    auto doc = std::make_unique<WordDocument>();
    if (!load(resolve(fileName), *doc, error))
        return false;
    doc->name = newName(); // a new document, not the template itself
    m_documents.push_back(std::move(doc));
    m_active = int(m_documents.size()) - 1;
    return true;
}

// Script indices are 1-based, so the valid range is 1 to documentsCount() and the list index is
// index - 1.
bool WordApplication::documentName(int index, QString *name, QString *error) const
{
    if (index < 1 || index > documentsCount()) {
        *error = QStringLiteral("The requested member of the collection does not exist.");
        return false;
    }
    *name = m_documents[size_t(index - 1)]->name;
    return true;
}

bool WordApplication::activate(int index, QString *error)
{
    if (index < 1 || index > documentsCount()) {
        *error = QStringLiteral("The requested member of the collection does not exist.");
        return false;
    }
    m_active = index - 1;
    return true;
}

// Returns null and sets the error when m_active is outside the list, which is the case at -1.
WordDocument *WordApplication::active(QString *error) const
{
    if (m_active < 0 || m_active >= documentsCount()) {
        *error = noDocument;
        return nullptr;
    }
    return m_documents[size_t(m_active)].get();
}

bool WordApplication::activeText(QString *text, QString *error) const
{
    const WordDocument *doc = active(error);
    if (!doc)
        return false;
    *text = doc->body.text();
    return true;
}

// Clamps pos to [0, length - 1], so inserted text always lands before the final paragraph mark. A
// selection at or after pos moves by n, the count that insert returns. Example: with length 10,
// pos 50 becomes 9, and a selection at 9 becomes 9 + n. Always returns true, so callers can chain
// it with &&.
bool WordApplication::insertAt(WordDocument &doc, int pos, const QString &text)
{
    pos = qBound(0, pos, qMax(0, doc.body.length() - 1));
    const int n = doc.body.insert(pos, text);
    if (pos <= doc.selection)
        doc.selection += n;
    return true;
}

// Searches from the selection to the end of the document and reports through found whether
// anything was replaced. After each replacement the search resumes past the inserted text, so a
// replacement that contains the search text is not matched again. The guard caps the loop at one
// million replacements.
bool WordApplication::findAndReplace(const QString &findText, const QString &replaceText,
                                     bool replaceAll, bool *found, QString *error)
{
    WordDocument *doc = active(error);
    if (!doc)
        return false;
    *found = false;
    // The search text is cleaned with cleanDocumentText to match the body's text. An empty search
    // text succeeds with found left false.
    const QString what = cleanDocumentText(wordSpecialCharacters(findText));
    const QString with = wordSpecialCharacters(replaceText);
    if (what.isEmpty())
        return true;
    // From the selection on, to the end of the document, letter case not minding.
    int from = qBound(0, doc->selection, doc->body.length());
    for (int guard = 0; guard < 1000000; ++guard) {
        const int at = int(doc->body.text().indexOf(what, from, Qt::CaseInsensitive));
        if (at < 0)
            break;
        const int n = doc->body.replace(at, int(what.size()), with);
        *found = true;
        from = at + n;
        // A single replacement puts the selection after the new text, so the next call finds the
        // next occurrence.
        if (!replaceAll) {
            doc->selection = from;
            break;
        }
    }
    return true;
}

// A negative position is an error. A position past the end is clamped by insertAt.
bool WordApplication::insert(const QString &text, int pos, QString *error)
{
    WordDocument *doc = active(error);
    if (!doc)
        return false;
    if (pos < 0) {
        *error = QStringLiteral("The value %1 is out of range.").arg(pos);
        return false;
    }
    return insertAt(*doc, pos, text);
}

bool WordApplication::insertBefore(const QString &text, QString *error)
{
    WordDocument *doc = active(error);
    return doc && insertAt(*doc, 0, text);
}

bool WordApplication::insertAfter(const QString &text, QString *error)
{
    WordDocument *doc = active(error);
    // length - 1 is the position before the final paragraph mark.
    return doc && insertAt(*doc, doc->body.length() - 1, text);
}

// Loads the other file in full and inserts its text, without its final mark, at the selection. The
// selection then moves to the end of the inserted text, measured in cleaned characters and capped
// at length - 1.
bool WordApplication::insertFile(const QString &fileName, QString *error)
{
    WordDocument *doc = active(error);
    if (!doc)
        return false;
    WordDocument other;
    if (!load(resolve(fileName), other, error))
        return false;
    const int at = doc->selection;
    const QString text = withoutFinalMark(other.body.text());
    insertAt(*doc, at, text);
    doc->selection = qMin(at + int(cleanDocumentText(text).size()), doc->body.length() - 1);
    return true;
}

// Stores the bounds unchecked, in either order. Only the Range insert methods read them.
void WordApplication::setRange(int start, int end)
{
    m_rangeStart = start;
    m_rangeEnd = end;
}

bool WordApplication::rangeInsertBefore(const QString &text, QString *error)
{
    WordDocument *doc = active(error);
    // The lower bound is used, with negative values raised to 0. Later clamping is done by
    // insertAt.
    return doc && insertAt(*doc, qMax(0, qMin(m_rangeStart, m_rangeEnd)), text);
}

bool WordApplication::rangeInsertAfter(const QString &text, QString *error)
{
    WordDocument *doc = active(error);
    return doc && insertAt(*doc, qMax(0, qMax(m_rangeStart, m_rangeEnd)), text);
}

// The format follows the extension. .txt writes the text as UTF-8, with paragraph marks and '\v'
// line breaks as CRLF. For .docx, .docm and .odt the body goes into the main part and the package
// is serialized. On success the document takes the new path and name and is no longer read-only.
bool WordApplication::saveAs(const QString &fileName, QString *error)
{
    WordDocument *doc = active(error);
    if (!doc)
        return false;
    const QString path = resolve(fileName);
    const QString suffix = QFileInfo(path).suffix().toLower();
    // A read-only document may only be saved under another absolute path.
    if (doc->readOnly && QFileInfo(path).absoluteFilePath() == doc->path) {
        *error = QStringLiteral("\"%1\" was opened read-only: save it under another name.")
                     .arg(doc->name);
        return false;
    }
    QByteArray bytes;
    if (suffix == QLatin1String("txt")) {
        QString text = withoutFinalMark(doc->body.text());
        text.replace(QLatin1Char('\r'), QLatin1String("\r\n"));
        text.replace(QLatin1Char('\v'), QLatin1String("\r\n"));
        bytes = text.toUtf8();
    } else {
        DocumentFormat target;
        if (suffix == QLatin1String("docx") || suffix == QLatin1String("docm"))
            target = DocumentFormat::Docx;
        else if (suffix == QLatin1String("odt"))
            target = DocumentFormat::Odt;
        else {
            *error = QStringLiteral("Documents are saved as .docx, .odt or .txt files, not as "
                                    "\"%1\".")
                         .arg(QFileInfo(path).fileName());
            return false;
        }
        // A change of format rebuilds the document in a blank package of the target format with
        // only the text, and the selection is reset to 0.
        if (target != doc->package.format()) {
            // Another format keeps the text; the formatting belongs to the other format.
            DocumentPackage package = DocumentPackage::blank(target);
            DocumentBody body;
            if (!body.load(package.part(package.mainPart()), target, error))
                return false;
            body.insert(0, withoutFinalMark(doc->body.text()));
            doc->package = package;
            doc->body = body;
            doc->selection = 0;
        }
        doc->package.setPart(doc->package.mainPart(), doc->body.save());
        if (!doc->package.write(&bytes, error))
            return false;
    }
    if (!platform::writeFileAtomically(path, bytes, error))
        return false;
    doc->path = QFileInfo(path).absoluteFilePath();
    doc->name = QFileInfo(path).fileName();
    doc->readOnly = false;
    return true;
}

// After the active document is removed, the last remaining one becomes active, or none (-1) when
// the list is empty.
bool WordApplication::closeActive(QString *error)
{
    if (!active(error))
        return false;
    m_documents.erase(m_documents.begin() + m_active);
    m_active = int(m_documents.size()) - 1;
    return true;
}

// Drops every document without saving, and leaves no document active.
void WordApplication::quit()
{
    m_documents.clear();
    m_active = -1;
}

// Builds the TWord member table. The project folder is copied here, and each object that Create
// makes resolves file names against it.
std::vector<MemberHandler> wordHandlers(const LibraryContext &context)
{
    const QString folder = context.projectFolder;
    // Looks up the WordApplication behind the script's object, raising a script error when the
    // object is of another class.
    auto app = [](pascal::Call &c) -> WordApplication & {
        auto *w = qobject_cast<WordApplication *>(c.self());
        if (!w)
            c.raise(QStringLiteral("The object is not a TWord."));
        return *w;
    };
    // Runs an operation and raises its error into the script.
    auto run = [app](pascal::Call &c, auto &&operation) {
        QString error;
        if (!operation(app(c), &error))
            c.raise(error);
    };
    return {
        {"Create", [folder](pascal::Call &c) { c.setCreated(new WordApplication(folder)); }},
        {"Open",
         [run](pascal::Call &c) {
             run(c, [&](WordApplication &w, QString *e) {
                 // The second argument is optional. Without it the file opens writable.
                 return w.open(c.stringArg(0), c.count() > 1 && c.boolArg(1), e);
             });
         }},
        {"FindAndReplace",
         [run](pascal::Call &c) {
             bool found = false;
             run(c, [&](WordApplication &w, QString *e) {
                 // Without a third argument every occurrence is replaced.
                 return w.findAndReplace(c.stringArg(0), c.stringArg(1),
                                         c.count() < 3 || c.boolArg(2), &found, e);
             });
             // The script gets whether at least one occurrence was replaced.
             c.setBoolResult(found);
         }},
        {"AddDocument",
         [run](pascal::Call &c) {
             run(c, [](WordApplication &w, QString *e) { return w.addDocument(e); });
         }},
        {"AddTemplate",
         [run](pascal::Call &c) {
             run(c,
                 [&](WordApplication &w, QString *e) { return w.addTemplate(c.stringArg(0), e); });
         }},
        {"DocumentsCount", [app](pascal::Call &c) { c.setIntResult(app(c).documentsCount()); }},
        {"GetDocumentName",
         [run](pascal::Call &c) {
             QString name;
             run(c, [&](WordApplication &w, QString *e) {
                 return w.documentName(int(c.intArg(0)), &name, e);
             });
             c.setStringResult(name);
         }},
        {"ActivateDocument",
         [run](pascal::Call &c) {
             run(c,
                 [&](WordApplication &w, QString *e) { return w.activate(int(c.intArg(0)), e); });
         }},
        {"ActiveDocumentText",
         [run](pascal::Call &c) {
             QString text;
             run(c, [&](WordApplication &w, QString *e) { return w.activeText(&text, e); });
             c.setStringResult(text);
         }},
        {"Insert",
         [run](pascal::Call &c) {
             run(c, [&](WordApplication &w, QString *e) {
                 return w.insert(c.stringArg(0), int(c.intArg(1)), e);
             });
         }},
        {"InsertBefore",
         [run](pascal::Call &c) {
             run(c,
                 [&](WordApplication &w, QString *e) { return w.insertBefore(c.stringArg(0), e); });
         }},
        {"InsertAfter",
         [run](pascal::Call &c) {
             run(c,
                 [&](WordApplication &w, QString *e) { return w.insertAfter(c.stringArg(0), e); });
         }},
        {"InsertFile",
         [run](pascal::Call &c) {
             run(c,
                 [&](WordApplication &w, QString *e) { return w.insertFile(c.stringArg(0), e); });
         }},
        {"SetRange",
         [app](pascal::Call &c) { app(c).setRange(int(c.intArg(0)), int(c.intArg(1))); }},
        {"RangeInsertBefore",
         [run](pascal::Call &c) {
             run(c, [&](WordApplication &w, QString *e) {
                 return w.rangeInsertBefore(c.stringArg(0), e);
             });
         }},
        {"RangeInsertAfter",
         [run](pascal::Call &c) {
             run(c, [&](WordApplication &w, QString *e) {
                 return w.rangeInsertAfter(c.stringArg(0), e);
             });
         }},
        {"SaveAs",
         [run](pascal::Call &c) {
             run(c, [&](WordApplication &w, QString *e) { return w.saveAs(c.stringArg(0), e); });
         }},
        {"ActiveDocumentClose",
         [run](pascal::Call &c) {
             run(c, [](WordApplication &w, QString *e) { return w.closeActive(e); });
         }},
        {"Quit", [app](pascal::Call &c) { app(c).quit(); }},
    };
}

// Registers TWord with the handlers, against WordApplication's meta-object.
QStringList registerWord(pascal::Engine &engine, const LibraryContext &context)
{
    const std::vector<MemberHandler> handlers = wordHandlers(context);
    return registerClassMembers(engine, "TWord", handlers, &WordApplication::staticMetaObject);
}

} // namespace script
