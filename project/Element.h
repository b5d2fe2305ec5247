#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace project {

// One element of forms.xml with its attributes in document order and its child elements.
struct Element {
    QString name;
    QList<QPair<QString, QString>> attributes;
    QList<Element> children;
    qint64 line = 0;

    // Attribute names are matched exactly; a missing attribute reads as the empty text.
    bool has(const QString &attribute) const;
    QString value(const QString &attribute) const;
};

// Parses a whole forms.xml text. False with `error` ("line:column: message") when the text is
// not well-formed XML.
bool ParseElements(const QByteArray &xml, Element &root, QString *error);

} // namespace project
