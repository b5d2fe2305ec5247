/*
 * Turns XML text into a tree of Element values and answers attribute lookups on one element.
 * ParseElements streams tokens from QXmlStreamReader and keeps a stack of pointers to the open
 * elements. Each start tag becomes the last child of the innermost open element, or the root when
 * nothing is open, and each end tag pops the stack. has and value scan the attribute pairs in
 * order, so the first pair with a matching name decides.
 */
#include "project/Element.h"

#include <QXmlStreamReader>

namespace project {

bool Element::has(const QString &attribute) const
{
    for (const auto &a : attributes)
        if (a.first == attribute)
            return true;
    return false;
}

QString Element::value(const QString &attribute) const
{
    for (const auto &a : attributes)
        if (a.first == attribute)
            return a.second;
    return QString();
}

bool ParseElements(const QByteArray &xml, Element &root, QString *error)
{
    QXmlStreamReader reader(xml);
    // Only the last child of each open element sits on this stack, and appends go only to the
    // innermost open element's list, whose other members are already closed, so the appends never
    // move an element a stored pointer refers to.
    QList<Element *> stack;
    bool haveRoot = false;
    // Deeply nested hostile files must not exhaust the stack of the recursive walk later.
    constexpr qsizetype MaxDepth = 256;
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            Element *element;
            if (stack.isEmpty()) {
                if (haveRoot)
                    break; // a second root is reported by the reader as an error
                // Resetting root drops anything the caller left in it, so a reused Element starts
                // empty.
                root = Element();
                element = &root;
                haveRoot = true;
            } else {
                // The root counts as one level, so elements at depth 256 still open and a child at
                // depth 257 fails.
                if (stack.size() >= MaxDepth) {
                    if (error)
                        *error = QStringLiteral("%1:%2: elements nested too deeply")
                                     .arg(reader.lineNumber())
                                     .arg(reader.columnNumber());
                    return false;
                }
                stack.last()->children.append(Element());
                element = &stack.last()->children.last();
            }
            element->name = reader.name().toString();
            // The line number is kept so later checks, such as checkNames, can point at the
            // element in their messages.
            element->line = reader.lineNumber();
            for (const QXmlStreamAttribute &a : reader.attributes())
                element->attributes.append({a.qualifiedName().toString(), a.value().toString()});
            stack.append(element);
        } else if (token == QXmlStreamReader::EndElement) {
            if (!stack.isEmpty())
                stack.removeLast();
        }
    }
    if (reader.hasError()) {
        if (error)
            *error = QStringLiteral("%1:%2: %3")
                         .arg(reader.lineNumber())
                         .arg(reader.columnNumber())
                         .arg(reader.errorString());
        return false;
    }
    // This catches input where the loop ends without a reader error but no start tag was ever
    // seen.
    if (!haveRoot) {
        if (error)
            *error = QStringLiteral("1:1: the document holds no element");
        return false;
    }
    return true;
}

} // namespace project
