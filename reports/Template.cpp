/*
 * Turns report template bytes into a TemplateNode tree and back. readTemplate decodes the bytes
 * leniently, walks them with a stream reader that keeps a stack of open elements, and returns a
 * tree whose root must be TfrxReport. writeTemplate walks the same tree depth-first to produce
 * indented XML. The node accessors read an attribute as a string, number, integer or boolean, and
 * return the caller's default when the attribute is missing or does not parse. Attribute lookup is
 * by exact name, and the first match wins.
 */
#include "reports/Template.h"

#include "store/AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>

namespace reports
{

bool TemplateNode::has(const QString &name) const
{
    for (const auto &a : attributes)
        if (a.first == name)
            return true;
    return false;
}

QString TemplateNode::attribute(const QString &name, const QString &fallback) const
{
    for (const auto &a : attributes)
        if (a.first == name)
            return a.second;
    return fallback;
}

// Keeps attribute order: an existing name is replaced where it stands, and a new one goes at the
// end.
void TemplateNode::setAttribute(const QString &name, const QString &value)
{
    for (auto &a : attributes)
        if (a.first == name) {
            a.second = value;
            return;
        }
    attributes.append({name, value});
}

void TemplateNode::removeAttribute(const QString &name)
{
    // Drops every attribute with that name, not only the first.
    attributes.removeIf([&](const auto &a) { return a.first == name; });
}

// A decimal comma is taken as a point, so "6,6E-7" parses as 6.6e-7. Text that does not parse, or
// that gives infinity or NaN, yields 0 with *ok false. A mix such as "1.234,5" becomes "1.234.5"
// and fails.
double parseTemplateNumber(const QString &text, bool *ok)
{
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool good = false;
    double v = t.toDouble(&good);
    if (!good || !std::isfinite(v))
        v = 0, good = false;
    if (ok)
        *ok = good;
    return v;
}

// An attribute that is present but does not parse also gives the fallback, not 0.
double TemplateNode::number(const QString &name, double fallback) const
{
    if (!has(name))
        return fallback;
    bool ok = false;
    const double v = parseTemplateNumber(attribute(name), &ok);
    return ok ? v : fallback;
}

int TemplateNode::integer(const QString &name, int fallback) const
{
    if (!has(name))
        return fallback;
    // Values outside the int range give the fallback. Others are truncated toward zero, so "3,7"
    // gives 3 and "-2,9" gives -2.
    const double v = number(name, fallback);
    if (!std::isfinite(v) || v > 2147483647.0 || v < -2147483648.0)
        return fallback;
    return int(v);
}

bool TemplateNode::boolean(const QString &name, bool fallback) const
{
    if (!has(name))
        return fallback;
    const QString v = attribute(name).trimmed();
    if (v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (v.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    // Other text that parses as a number is true when nonzero: "2,5" is true and "0" is false.
    // Text such as "yes" gives the fallback.
    bool ok = false;
    const double n = parseTemplateNumber(v, &ok);
    return ok ? n != 0 : fallback;
}

const TemplateNode *TemplateNode::child(const QString &className) const
{
    for (const TemplateNode &c : children)
        if (c.className == className)
            return &c;
    return nullptr;
}

namespace
{

// Valid UTF-8 sequences decode as such; any other byte stands for its Latin-1 character.
QString decodeLenient(const QByteArray &bytes)
{
    QString out;
    out.reserve(bytes.size());
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    // A leading UTF-8 byte order mark is skipped.
    if (n >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF)
        i = 3;
    while (i < n) {
        const unsigned char c = p[i];
        // The lead byte gives the sequence length. A length of 0 marks a continuation byte or an
        // invalid lead byte, which falls through to the Latin-1 path below.
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        bool good = len > 0 && i + len <= n;
        for (int k = 1; good && k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                good = false;
            else
                cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        // Overlong forms, values past U+10FFFF and surrogate code points are rejected. Each of
        // their bytes is then kept as its own Latin-1 character, so a lone 0xE9 byte becomes é.
        if (good &&
            ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) ||
             (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF)))
            good = false;
        if (!good) {
            out.append(QChar(c));
            ++i;
            continue;
        }
        // Code points above U+FFFF need a UTF-16 surrogate pair.
        if (cp >= 0x10000) {
            out.append(QChar::highSurrogate(cp));
            out.append(QChar::lowSurrogate(cp));
        } else {
            out.append(QChar(char16_t(cp)));
        }
        i += len;
    }
    // The reader works on text now; an encoding named in the declaration no longer applies.
    if (out.startsWith(QLatin1String("<?xml"))) {
        // Everything up to the first "?>" is removed, the whole declaration included.
        const qsizetype end = out.indexOf(QLatin1String("?>"));
        if (end > 0)
            out.remove(0, end + 2);
    }
    return out;
}

constexpr int maxDepth = 200;

} // namespace

bool readTemplate(const QByteArray &bytes, const QString &fileName, Template &out, QString *error)
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = QStringLiteral("Report template %1: %2").arg(fileName, why);
        return false;
    };
    if (bytes.trimmed().isEmpty())
        return fail(QStringLiteral("the file is empty"));
    QXmlStreamReader xml(decodeLenient(bytes));
    // Names are kept as written, prefixes included, so that writing them back gives the same
    // document whatever namespaces it declares.
    xml.setNamespaceProcessing(false);
    // Pointers to the open elements, innermost last. They stay valid because only the innermost
    // element's children list grows, and none of its children is on the stack at that moment.
    QList<TemplateNode *> stack;
    TemplateNode root;
    bool haveRoot = false;
    // Character data that is only whitespace (indentation) is ignored, so a template read and
    // written back gets the writer's own indentation. Other text inside one element is
    // concatenated into its text field.
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            TemplateNode *node;
            if (stack.isEmpty()) {
                if (haveRoot)
                    return fail(QStringLiteral("more than one root element"));
                haveRoot = true;
                node = &root;
            } else {
                // The count includes the root, so at most 200 nested levels are accepted.
                if (stack.size() >= maxDepth)
                    return fail(QStringLiteral("elements nested too deeply"));
                stack.last()->children.append(TemplateNode());
                node = &stack.last()->children.last();
            }
            node->className = xml.qualifiedName().toString();
            const auto attrs = xml.attributes();
            node->attributes.reserve(attrs.size());
            for (const auto &a : attrs)
                node->attributes.append({a.qualifiedName().toString(), a.value().toString()});
            stack.append(node);
        } else if (token == QXmlStreamReader::EndElement) {
            if (!stack.isEmpty())
                stack.removeLast();
        } else if (token == QXmlStreamReader::Characters && !xml.isWhitespace()) {
            if (!stack.isEmpty())
                stack.last()->text += xml.text();
        }
    }
    if (xml.hasError())
        return fail(QStringLiteral("not a well-formed XML document (line %1, column %2: %3)")
                        .arg(xml.lineNumber())
                        .arg(xml.columnNumber())
                        .arg(xml.errorString()));
    if (!haveRoot)
        return fail(QStringLiteral("the file is empty"));
    // The root's name is compared with its prefix, as written, because namespace processing is
    // off.
    if (root.className != QLatin1String("TfrxReport"))
        return fail(QStringLiteral("the root element is %1, not a report (TfrxReport)")
                        .arg(root.className));
    out.root = std::move(root);
    out.fileName = fileName;
    return true;
}

// A file that cannot be opened fails with the device's error string, in the same message format
// readTemplate uses.
bool loadTemplateFile(const QString &path, Template &out, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Report template %1: %2").arg(path, f.errorString());
        return false;
    }
    return readTemplate(f.readAll(), path, out, error);
}

namespace
{

// The element's text is written before its children, so text that stood between child elements
// comes out as one block ahead of them.
void writeNode(QXmlStreamWriter &w, const TemplateNode &node)
{
    w.writeStartElement(node.className);
    for (const auto &a : node.attributes)
        w.writeAttribute(a.first, a.second);
    if (!node.text.isEmpty())
        w.writeCharacters(node.text);
    for (const TemplateNode &c : node.children)
        writeNode(w, c);
    w.writeEndElement();
}

} // namespace

QByteArray writeTemplate(const Template &report)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(2);
    // Declares version 1.0 with standalone="no". Auto-formatting indents each level by two spaces.
    w.writeStartDocument(QStringLiteral("1.0"), false);
    writeNode(w, report.root);
    w.writeEndDocument();
    return out;
}

bool saveTemplateFile(const Template &report, const QString &path, QString *error)
{
    return platform::writeFileAtomically(path, writeTemplate(report), error);
}

} // namespace reports
