/*
 * Turns the main XML part of a .docx or .odt into a flat, Word-like character stream and edits it
 * in place. load parses the XML, records the root's namespace prefixes and turns tab, break and
 * OpenDocument space elements into plain characters. rebuild then indexes every body paragraph as
 * text-node segments with character offsets, counting one extra mark character per paragraph,
 * which text() shows as '\r'. insert, remove and replace edit text nodes through those offsets and
 * split or join paragraph elements, rebuilding after each change so offsets stay current. save
 * turns the characters back into elements in a copy.
 */
#include "WordText.h"

#include <QHash>
#include <QRegularExpression>

#include <functional>

#include <algorithm>

namespace script
{

namespace
{

const QString wNs = QStringLiteral("http://schemas.openxmlformats.org/wordprocessingml/2006/main");
const QString w14Ns = QStringLiteral("http://schemas.microsoft.com/office/word/2010/wordml");
const QString mcNs = QStringLiteral("http://schemas.openxmlformats.org/markup-compatibility/2006");
const QString textNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0");
const QString officeNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
const QString drawNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:drawing:1.0");
const QString xmlNs = QStringLiteral("http://www.w3.org/XML/1998/namespace");

// Fallback prefixes used when the root element does not declare a namespace. An unknown namespace
// gives an empty prefix, so its names are matched unprefixed.
QString defaultPrefix(const QString &ns)
{
    static const QHash<QString, QString> prefixes = {
        {wNs, QStringLiteral("w")},           {w14Ns, QStringLiteral("w14")},
        {mcNs, QStringLiteral("mc")},         {textNs, QStringLiteral("text")},
        {officeNs, QStringLiteral("office")}, {drawNs, QStringLiteral("draw")},
        {xmlNs, QStringLiteral("xml")}};
    return prefixes.value(ns);
}

} // namespace

// The documents are read without namespace processing, so that they are written back with
// their namespace declarations where they were (Qt would move them onto every element, and
// drop the ones that markup-compatibility attributes name). Names are matched through the
// prefixes the root element declares.
QString DocumentBody::q(const QString &ns, const QString &localName) const
{
    // Example: if the root declares xmlns:w for wNs, q(wNs, "p") is "w:p"; a default xmlns maps to
    // an empty prefix, giving plain "p".
    const QString prefix = m_prefixes.value(ns, defaultPrefix(ns));
    return prefix.isEmpty() ? localName : prefix + QLatin1Char(':') + localName;
}

bool DocumentBody::is(const QDomNode &n, const QString &ns, const char *localName) const
{
    return n.isElement() && n.nodeName() == q(ns, QLatin1String(localName));
}

// With an empty prefix, any name without a colon counts as being in the namespace; otherwise the
// name must start with "prefix:".
bool DocumentBody::inNamespace(const QDomNode &n, const QString &ns) const
{
    const QString prefix = m_prefixes.value(ns, defaultPrefix(ns));
    const QString name = n.nodeName();
    return prefix.isEmpty() ? !name.contains(QLatin1Char(':'))
                            : name.startsWith(prefix + QLatin1Char(':'));
}

// Everything after the last colon, e.g. "w:t" gives "t"; a name without a colon is returned whole.
QString DocumentBody::localName(const QDomNode &n)
{
    return n.nodeName().section(QLatin1Char(':'), -1);
}

// Descendants with the qualified name, in document order. They are copied into a QList so that
// callers can replace the found elements while looping over them.
QList<QDomElement> DocumentBody::elementsNamed(const QDomNode &root, const QString &ns,
                                               const char *localName) const
{
    QList<QDomElement> result;
    const QString name = q(ns, QLatin1String(localName));
    const QDomNodeList list = root.isDocument() ? root.toDocument().elementsByTagName(name)
                                                : root.toElement().elementsByTagName(name);
    for (int i = 0; i < list.size(); ++i)
        result << list.at(i).toElement();
    return result;
}

// For OpenDocument, only an office:text whose parent is office:body counts as the body.
QDomElement DocumentBody::findBody() const
{
    if (m_format == DocumentFormat::Docx) {
        const QList<QDomElement> bodies = elementsNamed(m_doc, wNs, "body");
        return bodies.isEmpty() ? QDomElement() : bodies.first();
    }
    for (const QDomElement &t : elementsNamed(m_doc, officeNs, "text"))
        if (is(t.parentNode(), officeNs, "body"))
            return t;
    return QDomElement();
}

namespace
{
// The XML reader drops text that is only white space, which in a document is content (a
// run holding one space between two differently formatted words). Such text is carried
// through the reader as private-use characters and turned back afterwards.
constexpr ushort protectedBase = 0xE000;

// Only text that lies between a '>' and the next '<' and is made wholly of spaces, tabs, CR or LF
// is protected. Text mixed with other characters is kept by the reader anyway. The prolog before
// the root element (declarations, comments, doctype) is copied unchanged. Input with no tag after
// the root start is returned as it is.
QByteArray protectWhitespace(const QByteArray &xml)
{
    qsizetype root = 0;
    // Skips each '<' that opens a processing instruction or a '!' construct, so root ends at the
    // root element's '<'.
    while ((root = xml.indexOf('<', root)) >= 0 && root + 1 < xml.size() &&
           (xml[root + 1] == '?' || xml[root + 1] == '!'))
        ++root;
    const qsizetype last = xml.lastIndexOf('<');
    if (root < 0 || last <= root)
        return xml;
    QByteArray out = xml.left(root);
    out.reserve(xml.size() + xml.size() / 8);
    for (qsizetype i = root; i < xml.size(); ++i) {
        out += xml[i];
        if (xml[i] != '>' || i >= last)
            continue;
        qsizetype j = i + 1;
        while (j < last && (xml[j] == ' ' || xml[j] == '\t' || xml[j] == '\r' || xml[j] == '\n'))
            ++j;
        // No white space directly after '>', or white space followed by other text, is left alone.
        if (j == i + 1 || xml[j] != '<')
            continue;
        // Each protected byte becomes three UTF-8 bytes in the output.
        for (qsizetype k = i + 1; k < j; ++k)
            out += QString(QChar(ushort(protectedBase + uchar(xml[k])))).toUtf8();
        // Resumes at the '<' that ends the white space, so those bytes are not copied a second
        // time.
        i = j - 1;
    }
    return out;
}

// Recursively turns the four protected characters in every text node back into the white space
// they stand for; other private-use characters are left as they are.
void restoreWhitespace(QDomNode node)
{
    for (QDomNode n = node.firstChild(); !n.isNull(); n = n.nextSibling()) {
        if (n.isText()) {
            QDomText t = n.toText();
            QString data = t.data();
            bool changed = false;
            for (QChar &c : data)
                if (c.unicode() == protectedBase + ' ' || c.unicode() == protectedBase + '\t' ||
                    c.unicode() == protectedBase + '\r' || c.unicode() == protectedBase + '\n') {
                    c = QChar(ushort(c.unicode() - protectedBase));
                    changed = true;
                }
            if (changed)
                t.setData(data);
        } else if (n.isElement()) {
            restoreWhitespace(n);
        }
    }
}

} // namespace

// Brings script text into the stream's convention: "\r\n" and a lone '\n' become a single '\r'
// paragraph mark, tab and '\v' (line break) are kept, and other control characters, U+FFFE and
// U+FFFF are dropped. Example: "a\r\nb\n" becomes "a\rb\r".
QString cleanDocumentText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\r')) {
            out += QLatin1Char('\r');
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('\n')) {
            out += QLatin1Char('\r');
        } else if (c == QLatin1Char('\t') || c == QLatin1Char('\v')) {
            out += c;
        } else if (c.unicode() >= 0x20 && c.unicode() != 0xFFFE && c.unicode() != 0xFFFF) {
            out += c;
        }
    }
    return out;
}

// Parsing without namespace processing keeps prefixed names as they are written. Prefixes are read
// from the root before findBody, since every name lookup goes through q. Normalising happens
// before rebuild so that segments point at the final text nodes.
bool DocumentBody::load(const QByteArray &xml, DocumentFormat format, QString *error)
{
    m_format = format;
    QString message;
    int line = 0;
    int column = 0;
    if (!m_doc.setContent(protectWhitespace(xml), false, &message, &line, &column)) {
        *error = QStringLiteral("The document's XML is damaged (line %1, column %2: %3).")
                     .arg(line)
                     .arg(column)
                     .arg(message);
        return false;
    }
    restoreWhitespace(m_doc);
    m_prefixes.clear();
    const QDomNamedNodeMap attributes = m_doc.documentElement().attributes();
    for (int i = 0; i < attributes.count(); ++i) {
        const QDomAttr a = attributes.item(i).toAttr();
        if (a.name() == QLatin1String("xmlns"))
            m_prefixes.insert(a.value(), QString());
        else if (a.name().startsWith(QLatin1String("xmlns:")))
            m_prefixes.insert(a.value(), a.name().mid(6));
    }
    if (findBody().isNull()) {
        *error = QStringLiteral("The document has no body text.");
        return false;
    }
    normaliseOnLoad();
    rebuild();
    return true;
}

// OpenDocument headings count as paragraphs, each with its own mark.
bool DocumentBody::isParagraph(const QDomElement &e) const
{
    if (m_format == DocumentFormat::Docx)
        return is(e, wNs, "p");
    return is(e, textNs, "p") || is(e, textNs, "h");
}

// Elements whose text is not body text: markup-compatibility wrappers, drawings, text boxes,
// deleted text, field codes and property elements in .docx; drawings, annotations, notes and
// tracked changes in .odt. Neither rebuild nor collectText descends into them.
bool DocumentBody::skipsText(const QDomElement &e) const
{
    if (m_format == DocumentFormat::Docx) {
        if (inNamespace(e, mcNs))
            return true;
        static const QStringList skipped = {
            QStringLiteral("txbxContent"), QStringLiteral("drawing"), QStringLiteral("pict"),
            QStringLiteral("object"),      QStringLiteral("delText"), QStringLiteral("instrText"),
            QStringLiteral("pPr"),         QStringLiteral("rPr"),     QStringLiteral("fldData")};
        return inNamespace(e, wNs) && skipped.contains(localName(e));
    }
    if (inNamespace(e, drawNs))
        return true;
    if (inNamespace(e, officeNs))
        return localName(e).startsWith(QLatin1String("annotation"));
    return inNamespace(e, textNs) && (localName(e) == QLatin1String("note") ||
                                      localName(e) == QLatin1String("tracked-changes"));
}

// In .docx only text directly inside w:t is collected. Nested paragraphs are not entered, so their
// text does not join this paragraph. Each segment's start is relative to the paragraph.
void DocumentBody::collectText(const QDomNode &node, Paragraph &p) const
{
    for (QDomNode n = node.firstChild(); !n.isNull(); n = n.nextSibling()) {
        if (n.isText()) {
            if (m_format == DocumentFormat::Docx && !is(node, wNs, "t"))
                continue;
            Segment s;
            s.node = n.toText();
            s.start = p.length;
            s.length = int(s.node.data().size());
            p.length += s.length;
            p.segments << s;
        } else if (n.isElement()) {
            const QDomElement e = n.toElement();
            if (!skipsText(e) && !isParagraph(e))
                collectText(e, p);
        }
    }
}

// Offsets run through the whole body with one mark after each paragraph. For paragraphs "ab" and
// "c", starts are 0 and 3, and length() is 5.
void DocumentBody::rebuild()
{
    m_paragraphs.clear();
    int at = 0;
    // Paragraphs in document order; those nested in another (text boxes) are not the body's.
    std::function<void(const QDomNode &)> walk = [&](const QDomNode &node) {
        for (QDomNode n = node.firstChild(); !n.isNull(); n = n.nextSibling()) {
            if (!n.isElement())
                continue;
            const QDomElement e = n.toElement();
            if (isParagraph(e)) {
                Paragraph p;
                p.element = e;
                p.start = at;
                collectText(e, p);
                at += p.length + 1;
                m_paragraphs << p;
            } else if (!skipsText(e)) {
                walk(e);
            }
        }
    };
    walk(findBody());
}

// In .docx, w:tab becomes '\t', and w:cr and a w:br without a type or of type textWrapping become
// '\v'. Each becomes its own w:t, and only inside a run; page and column breaks stay elements.
// load rebuilds afterwards.
void DocumentBody::normaliseOnLoad()
{
    const QDomElement body = findBody();
    if (m_format == DocumentFormat::Docx) {
        // Tabs and line breaks inside runs become characters of the run's text; saving
        // turns them back into elements.
        auto toText = [this](const QDomElement &e, const QString &text) {
            if (!is(e.parentNode(), wNs, "r"))
                return;
            QDomElement t = m_doc.createElement(q(wNs, QStringLiteral("t")));
            t.appendChild(m_doc.createTextNode(text));
            e.parentNode().replaceChild(t, e);
        };
        for (const QDomElement &e : elementsNamed(body, wNs, "tab"))
            toText(e, QStringLiteral("\t"));
        for (const QDomElement &e : elementsNamed(body, wNs, "cr"))
            toText(e, QStringLiteral("\v"));
        for (const QDomElement &e : elementsNamed(body, wNs, "br")) {
            const QString type = e.attribute(q(wNs, QStringLiteral("type")));
            if (type.isEmpty() || type == QLatin1String("textWrapping"))
                toText(e, QStringLiteral("\v"));
        }
        return;
    }
    // OpenDocument: white space in text collapses; spaces, tabs and line breaks that count
    // are elements, which become characters here.
    static const QRegularExpression space(QStringLiteral("[ \\t\\r\\n]+"));
    rebuild();
    for (Paragraph &p : m_paragraphs)
        for (Segment &s : p.segments)
            s.node.setData(s.node.data().replace(space, QStringLiteral(" ")));
    auto replaceBy = [this](const QDomElement &e, const QString &text) {
        e.parentNode().replaceChild(m_doc.createTextNode(text), e);
    };
    for (const QDomElement &e : elementsNamed(body, textNs, "s")) {
        // The repeat count is clamped to 1..10000, e.g. c="3" gives three spaces and a missing c
        // gives one.
        const int count = qBound(
            1, e.attribute(q(textNs, QStringLiteral("c")), QStringLiteral("1")).toInt(), 10000);
        replaceBy(e, QString(count, QLatin1Char(' ')));
    }
    for (const QDomElement &e : elementsNamed(body, textNs, "tab"))
        replaceBy(e, QStringLiteral("\t"));
    for (const QDomElement &e : elementsNamed(body, textNs, "line-break"))
        replaceBy(e, QStringLiteral("\v"));
    // Merges the adjacent text nodes left by the replacements, so the next rebuild sees fewer
    // segments.
    body.toElement().normalize();
}

// Works on a deep copy so the live document keeps its characters and offsets. The copy is rebuilt
// to get segments that point into it.
QByteArray DocumentBody::save() const
{
    DocumentBody copy;
    copy.m_format = m_format;
    copy.m_doc = m_doc.cloneNode(true).toDocument();
    copy.m_prefixes = m_prefixes;
    copy.rebuild();
    QDomDocument &doc = copy.m_doc;

    if (m_format == DocumentFormat::Docx) {
        for (const Paragraph &p : copy.m_paragraphs)
            for (const Segment &s : p.segments) {
                const QString data = s.node.data();
                if (!data.contains(QLatin1Char('\t')) && !data.contains(QLatin1Char('\v')))
                    continue;
                // A w:t holding "a\tb" is replaced by w:t "a", w:tab and w:t "b" in the same run.
                // Each piece is marked to preserve its spaces.
                QDomElement t = s.node.parentNode().toElement();
                QDomNode run = t.parentNode();
                QString piece;
                auto flush = [&] {
                    if (piece.isEmpty())
                        return;
                    QDomElement part = doc.createElement(q(wNs, QStringLiteral("t")));
                    part.setAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
                    part.appendChild(doc.createTextNode(piece));
                    run.insertBefore(part, t);
                    piece.clear();
                };
                for (QChar c : data) {
                    if (c == QLatin1Char('\t') || c == QLatin1Char('\v')) {
                        flush();
                        run.insertBefore(doc.createElement(q(wNs, c == QLatin1Char('\t')
                                                                      ? QStringLiteral("tab")
                                                                      : QStringLiteral("br"))),
                                         t);
                    } else {
                        piece += c;
                    }
                }
                flush();
                run.removeChild(t);
            }
        return doc.toByteArray(-1);
    }

    for (const Paragraph &p : copy.m_paragraphs) {
        auto element = [&](const char *name) {
            return doc.createElement(q(textNs, QLatin1String(name)));
        };
        // A space is written as text:s when it opens the paragraph or follows a tab, a line break
        // or another space. "a  b" becomes "a ", text:s, "b", and three leading spaces become one
        // text:s with c="3". The flag carries across segments of the paragraph.
        bool afterSpace = true; // a paragraph's leading spaces would be dropped by readers
        for (const Segment &s : p.segments) {
            const QString data = s.node.data();
            QList<QDomNode> pieces;
            QString text;
            bool changed = false;
            for (qsizetype i = 0; i < data.size(); ++i) {
                const QChar c = data[i];
                if (c == QLatin1Char(' ') && afterSpace) {
                    int n = 0;
                    while (i < data.size() && data[i] == QLatin1Char(' ')) {
                        ++n;
                        ++i;
                    }
                    --i;
                    if (!text.isEmpty())
                        pieces << doc.createTextNode(text);
                    text.clear();
                    QDomElement sp = element("s");
                    if (n > 1)
                        sp.setAttribute(q(textNs, QStringLiteral("c")), QString::number(n));
                    pieces << sp;
                    changed = true;
                } else if (c == QLatin1Char('\t') || c == QLatin1Char('\v')) {
                    if (!text.isEmpty())
                        pieces << doc.createTextNode(text);
                    text.clear();
                    pieces << element(c == QLatin1Char('\t') ? "tab" : "line-break");
                    afterSpace = true;
                    changed = true;
                } else {
                    text += c;
                    afterSpace = c == QLatin1Char(' ');
                }
            }
            // Segments with nothing to convert keep their original text node.
            if (!changed)
                continue;
            if (!text.isEmpty())
                pieces << doc.createTextNode(text);
            QDomNode parent = s.node.parentNode();
            for (const QDomNode &piece : pieces)
                parent.insertBefore(piece, s.node);
            parent.removeChild(s.node);
        }
    }
    return doc.toByteArray(-1);
}

QString DocumentBody::text() const
{
    QString out;
    for (const Paragraph &p : m_paragraphs) {
        for (const Segment &s : p.segments)
            out += s.node.data();
        out += QLatin1Char('\r');
    }
    return out;
}

// Includes the final paragraph's mark; an empty body has length 0.
int DocumentBody::length() const
{
    if (m_paragraphs.isEmpty())
        return 0;
    const Paragraph &last = m_paragraphs.last();
    return last.start + last.length + 1;
}

QStringList DocumentBody::paragraphs() const
{
    QStringList out;
    for (const Paragraph &p : m_paragraphs) {
        QString text;
        for (const Segment &s : p.segments)
            text += s.node.data();
        out << text;
    }
    return out;
}

// A position equal to start + length is that paragraph's mark and belongs to it. Positions past
// the end give the last paragraph; an empty body gives -1.
int DocumentBody::paragraphAt(int pos) const
{
    for (int i = 0; i < m_paragraphs.size(); ++i)
        if (pos <= m_paragraphs[i].start + m_paragraphs[i].length)
            return i;
    return int(m_paragraphs.size()) - 1;
}

// In .docx, xml:space="preserve" on the enclosing w:t keeps leading and trailing spaces.
void DocumentBody::markPreserved(const QDomText &node) const
{
    if (m_format != DocumentFormat::Docx)
        return;
    QDomElement t = node.parentNode().toElement();
    t.setAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
}

// In .odt the text node is appended straight to the paragraph. In .docx a new run goes at the end
// of the paragraph, with a copy of the paragraph mark's run properties minus its revision markers.
// Only direct children of that copy are removed.
QDomText DocumentBody::newTextNode(Paragraph &p)
{
    QDomText text = m_doc.createTextNode(QString());
    if (m_format == DocumentFormat::Odt) {
        p.element.appendChild(text);
        return text;
    }
    QDomElement run = m_doc.createElement(q(wNs, QStringLiteral("r")));
    // A run typed into an empty paragraph looks like its paragraph mark.
    const QDomElement pPr = p.element.firstChildElement(q(wNs, QStringLiteral("pPr")));
    const QDomElement markProperties =
        pPr.isNull() ? QDomElement() : pPr.firstChildElement(q(wNs, QStringLiteral("rPr")));
    if (!markProperties.isNull()) {
        QDomElement rPr = markProperties.cloneNode(true).toElement();
        for (const char *name : {"ins", "del", "moveFrom", "moveTo", "rPrChange"})
            for (const QDomElement &e : elementsNamed(rPr, wNs, name))
                if (e.parentNode() == rPr)
                    rPr.removeChild(e);
        run.appendChild(rPr);
    }
    QDomElement t = m_doc.createElement(q(wNs, QStringLiteral("t")));
    t.appendChild(text);
    run.appendChild(t);
    p.element.appendChild(run);
    return text;
}

// Picks the text node to extend. With joinFollowing, the segment containing offset, or starting at
// it, is preferred, so the text takes the formatting of what follows. Otherwise it is the last
// segment that starts before offset and reaches it, i.e. the preceding text. Failing both, a
// segment starting exactly at offset is used, else a new node. Example: segments "ab" (0-2) and
// "cd" (2-4) at offset 2: joinFollowing inserts at the front of "cd"; otherwise at the end of
// "ab".
void DocumentBody::insertPlain(int index, int offset, const QString &text, bool joinFollowing)
{
    if (text.isEmpty())
        return;
    Paragraph &p = m_paragraphs[index];
    const Segment *target = nullptr;
    if (joinFollowing)
        for (const Segment &s : p.segments)
            if (s.start <= offset && offset < s.start + s.length) {
                target = &s;
                break;
            }
    if (!target)
        for (const Segment &s : p.segments)
            if (s.start < offset && offset <= s.start + s.length)
                target = &s;
    if (!target)
        for (const Segment &s : p.segments)
            if (s.start == offset) {
                target = &s;
                break;
            }
    if (target) {
        QDomText node = target->node;
        node.insertData(offset - target->start, text);
        markPreserved(node);
    } else {
        QDomText node = newTextNode(p);
        node.setData(text);
        markPreserved(node);
    }
    rebuild();
}

// In .docx the clone also gets deep copies of the element's w:*Pr property children, so both
// halves keep their formatting. For a paragraph the section properties are removed from the
// original's w:pPr; the clone keeps them. Paragraph and OpenDocument identifiers are removed from
// the clone only.
QDomElement DocumentBody::shallowClone(const QDomElement &e) const
{
    QDomElement clone = e.cloneNode(false).toElement();
    if (m_format == DocumentFormat::Docx) {
        for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
            if (inNamespace(c, wNs) && localName(c).endsWith(QLatin1String("Pr")))
                clone.appendChild(c.cloneNode(true));
        if (isParagraph(e)) {
            // The section ends with the later half; identifiers must stay unique.
            const QDomElement pPr = e.firstChildElement(q(wNs, QStringLiteral("pPr")));
            const QDomElement sectPr =
                pPr.isNull() ? QDomElement()
                             : pPr.firstChildElement(q(wNs, QStringLiteral("sectPr")));
            if (!sectPr.isNull())
                pPr.toElement().removeChild(sectPr);
            clone.removeAttribute(q(w14Ns, QStringLiteral("paraId")));
            clone.removeAttribute(q(w14Ns, QStringLiteral("textId")));
        }
    } else {
        clone.removeAttribute(QStringLiteral("xml:id"));
        clone.removeAttribute(q(textNs, QStringLiteral("id")));
    }
    return clone;
}

// The cut is the first segment that offset falls strictly inside, whose text node is split, or
// else the first non-empty segment at or after offset. With no cut the second paragraph gets only
// the cloned properties.
void DocumentBody::splitParagraph(int index, int offset)
{
    const Paragraph &p = m_paragraphs[index];
    QDomNode cut;
    for (const Segment &s : p.segments) {
        if (s.start < offset && offset < s.start + s.length) {
            // Split by hand: QDomText::splitText leaks the node it creates.
            QDomText node = s.node.toText();
            const int at = offset - s.start;
            QDomText tail = node.ownerDocument().createTextNode(node.data().mid(at));
            node.setData(node.data().left(at));
            node.parentNode().insertAfter(tail, node);
            cut = tail;
            break;
        }
        if (s.start >= offset && s.length > 0) {
            cut = s.node;
            break;
        }
    }
    QDomElement paragraph = p.element;
    QDomElement second = shallowClone(paragraph);
    // Everything from the cut on moves into copies of its containers (runs, spans, links),
    // which follow the originals.
    QDomNode node = cut;
    // Example: <p><r><t>abcd</t></r></p> split at 2 leaves "ab" in the t. A clone of t takes "cd"
    // and follows t; a clone of r takes that clone and follows r. The r clone, a child of the
    // paragraph, then moves into second.
    while (!node.isNull() && node.parentNode() != paragraph) {
        QDomElement parent = node.parentNode().toElement();
        QDomElement clone = shallowClone(parent);
        for (QDomNode n = node; !n.isNull();) {
            const QDomNode next = n.nextSibling();
            clone.appendChild(n);
            n = next;
        }
        parent.parentNode().insertAfter(clone, parent);
        node = clone;
    }
    for (QDomNode n = node; !n.isNull();) {
        const QDomNode next = n.nextSibling();
        second.appendChild(n);
        n = next;
    }
    paragraph.parentNode().insertAfter(second, paragraph);
    rebuild();
}

// b's children move to the end of a, except a .docx w:pPr, so the joined paragraph keeps a's
// properties. The caller rebuilds afterwards.
void DocumentBody::joinWithNext(int index)
{
    QDomElement a = m_paragraphs[index].element;
    QDomElement b = m_paragraphs[index + 1].element;
    if (a.parentNode() != b.parentNode())
        return; // paragraphs of different cells or frames stay apart
    for (QDomNode n = b.firstChild(); !n.isNull();) {
        const QDomNode next = n.nextSibling();
        if (!(m_format == DocumentFormat::Docx && is(n, wNs, "pPr")))
            a.appendChild(n);
        n = next;
    }
    b.parentNode().removeChild(b);
}

// Returns the length of the cleaned text, marks included, or 0 with nothing changed. An empty body
// first gets a paragraph, in .docx placed before the closing w:sectPr. pos is clamped to at most
// the last mark. Example: "x\ry" at 1 in "ab" makes "axb", splits after "ax", and puts "y" at the
// start of "b", returning 3.
int DocumentBody::insert(int pos, const QString &text, bool joinFollowing)
{
    const QString clean = cleanDocumentText(text);
    if (clean.isEmpty())
        return 0;
    if (m_paragraphs.isEmpty()) {
        QDomElement body = findBody();
        QDomElement p = m_doc.createElement(
            q(m_format == DocumentFormat::Docx ? wNs : textNs, QStringLiteral("p")));
        const QDomElement sectPr = body.lastChildElement(q(wNs, QStringLiteral("sectPr")));
        if (m_format == DocumentFormat::Docx && !sectPr.isNull())
            body.insertBefore(p, sectPr);
        else
            body.appendChild(p);
        rebuild();
    }
    pos = std::clamp(pos, 0, length() - 1);
    int index = paragraphAt(pos);
    int offset = pos - m_paragraphs[index].start;
    const QStringList pieces = clean.split(QLatin1Char('\r'));
    insertPlain(index, offset, pieces[0], joinFollowing);
    offset += int(pieces[0].size());
    for (int k = 1; k < pieces.size(); ++k) {
        splitParagraph(index, offset);
        ++index;
        insertPlain(index, 0, pieces[k], false);
        offset = int(pieces[k].size());
    }
    return int(clean.size());
}

// The range is clamped so the final mark always stays. Text is deleted from every overlapping
// segment, and each paragraph whose mark lies in the range is joined with the next. Joining from
// the last one backward keeps the earlier indexes valid. Example: on "ab\rcd\r", remove(1, 3)
// deletes "b", the mark and "c", leaving "ad".
void DocumentBody::remove(int pos, int count)
{
    const int from = qMax(0, pos);
    const int to = qMin(pos + qMax(0, count), length() - 1); // the last mark stays
    if (to <= from)
        return;
    QList<int> marks;
    for (int i = 0; i < m_paragraphs.size(); ++i) {
        const Paragraph &p = m_paragraphs[i];
        for (const Segment &s : p.segments) {
            const int a = qMax(from, p.start + s.start);
            const int b = qMin(to, p.start + s.start + s.length);
            if (a < b) {
                QDomText node = s.node;
                node.deleteData(a - p.start - s.start, b - a);
            }
        }
        const int mark = p.start + p.length;
        if (mark >= from && mark < to)
            marks << i;
    }
    for (auto it = marks.crbegin(); it != marks.crend(); ++it)
        joinWithNext(*it);
    rebuild();
}

// The new text goes in first with joinFollowing, so it takes the formatting of the text it
// replaces; the old text, now after it, is then removed. Example: replace(0, 2, "xy") on "ab"
// gives "xyab", then "xy".
int DocumentBody::replace(int pos, int count, const QString &with)
{
    const int inserted = insert(pos, with, true);
    remove(pos + inserted, count);
    return inserted;
}

} // namespace script
