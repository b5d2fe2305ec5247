#pragma once

// The binary property stream that templates keep in PropData attributes: older templates
// hold their data sets and variables there, pictures their graphic. It is the component
// stream of the desktop toolkit the templates come from: a property name as a short string,
// then a type byte and the value.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

namespace reports
{

struct StreamProperty;

struct StreamValue {
    enum Kind { Null, List, Scalar, Binary, Collection };
    Kind kind = Null;
    QVariant scalar;                         // numbers, strings, identifiers, booleans, sets
    QByteArray bytes;                        // Binary
    QList<StreamValue> items;                // List
    QList<QList<StreamProperty>> collection; // Collection: each item's properties
};

struct StreamProperty {
    QString name;
    StreamValue value;
};

// Reads properties until the data or a property ends; a damaged stream gives the properties
// read before the damage (never reads past the data).
QList<StreamProperty> readPropertyStream(const QByteArray &data);

// The data sets and variables of a template's root PropData: data set names, and variables
// as (name, value expression) pairs in their order.
struct PropDataLists {
    QStringList dataSetNames;
    QList<std::pair<QString, QString>> variables;
};
PropDataLists readRootPropData(const QString &hex);

// The bytes of the graphic that a picture's PropData holds (empty when there is none).
QByteArray pictureBytes(const QString &hex);

// A picture's PropData (upper-case hex) holding an encoded image: PNG and JPEG bytes are kept
// as they are, other formats are stored as PNG. Empty when the bytes are no picture.
QString picturePropData(const QByteArray &image);

} // namespace reports
