#pragma once

// The text of a word-processing document's body (WordprocessingML or OpenDocument text) as
// one string that can be searched and edited in place: each paragraph's characters followed
// by "\r", a tab as "\t", a line break as "\v". Edits change the text nodes of the XML, so
// the runs, spans and paragraph properties around them stay as they were.

#include <QByteArray>
#include <QDomDocument>
#include <QHash>
#include <QList>
#include <QString>

namespace script
{

enum class DocumentFormat { Docx, Odt };

class DocumentBody
{
public:
    // The main XML part (word/document.xml or content.xml).
    bool load(const QByteArray &xml, DocumentFormat format, QString *error);
    QByteArray save() const;
    DocumentFormat format() const { return m_format; }

    QString text() const;
    int length() const;
    QStringList paragraphs() const;

    // Inserts at pos (0..length()-1, clamped; the final paragraph mark stays last). "\r",
    // "\n" and "\r\n" start new paragraphs, "\v" is a line break; other control characters
    // are dropped. With joinFollowing the text takes the formatting of the character at pos
    // rather than of the one before it. Returns the number of characters inserted.
    int insert(int pos, const QString &text, bool joinFollowing = false);
    // Removes count characters from pos; removed paragraph marks join paragraphs.
    void remove(int pos, int count);
    // Replaces count characters at pos, the new text formatted as the first one replaced.
    int replace(int pos, int count, const QString &with);

private:
    struct Segment {
        QDomText node;
        int start = 0; // within the paragraph
        int length = 0;
    };
    struct Paragraph {
        QDomElement element;
        QList<Segment> segments;
        int start = 0; // within the document text
        int length = 0;
    };

    QString q(const QString &ns, const QString &localName) const;
    bool is(const QDomNode &n, const QString &ns, const char *localName) const;
    bool inNamespace(const QDomNode &n, const QString &ns) const;
    static QString localName(const QDomNode &n);
    QList<QDomElement> elementsNamed(const QDomNode &root, const QString &ns,
                                     const char *localName) const;
    QDomElement findBody() const;
    void normaliseOnLoad();
    void rebuild();
    void collectText(const QDomNode &node, Paragraph &p) const;
    bool isParagraph(const QDomElement &e) const;
    bool skipsText(const QDomElement &e) const;
    int paragraphAt(int pos) const;
    QDomText newTextNode(Paragraph &p);
    void insertPlain(int index, int offset, const QString &text, bool joinFollowing);
    void splitParagraph(int index, int offset);
    void joinWithNext(int index);
    QDomElement shallowClone(const QDomElement &e) const;
    void markPreserved(const QDomText &node) const;

    QDomDocument m_doc;
    QHash<QString, QString> m_prefixes; // namespace -> prefix declared on the root
    DocumentFormat m_format = DocumentFormat::Docx;
    QList<Paragraph> m_paragraphs;
};

// Text to insert as the body understands it: paragraph breaks as "\r", no control characters
// other than "\t", "\v" and "\r".
QString cleanDocumentText(const QString &text);

} // namespace script
