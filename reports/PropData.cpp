/*
 * Reads and writes the binary property streams that report data carries as hexadecimal text.
 * StreamReader walks a little-endian stream of named, typed values into StreamProperty trees, each
 * value starting with one of the type bytes below, and readPropertyStream runs it from the top.
 * readRootPropData flattens the Datasets and Variables properties into lists through
 * collectRecords, which accepts both collection items and attribute strings. pictureBytes takes
 * the image out of a Data property, and picturePropData builds such a stream from image bytes in
 * the layout pictureBytes reads.
 */
#include "reports/PropData.h"

#include <QBuffer>
#include <QImage>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <cmath>
#include <cstring>

namespace reports
{

namespace
{

enum ValueType : quint8 {
    vaNull = 0,
    vaList = 1,
    vaInt8 = 2,
    vaInt16 = 3,
    vaInt32 = 4,
    vaExtended = 5,
    vaString = 6,
    vaIdent = 7,
    vaFalse = 8,
    vaTrue = 9,
    vaBinary = 10,
    vaSet = 11,
    vaLString = 12,
    vaNil = 13,
    vaCollection = 14,
    vaSingle = 15,
    vaCurrency = 16,
    vaDate = 17,
    vaWString = 18,
    vaInt64 = 19,
    vaUTF8String = 20,
    vaDouble = 21,
};

class StreamReader
{
public:
    // Only a reference to the bytes is kept, so the array must outlive the reader; m_at is the
    // read position that every method advances.
    explicit StreamReader(const QByteArray &data) : m_data(data) {}

    bool atEnd() const { return m_at >= m_data.size(); }

    bool byte(quint8 &b)
    {
        if (m_at >= m_data.size())
            return false;
        b = quint8(m_data[m_at++]);
        return true;
    }

    bool peek(quint8 &b) const
    {
        if (m_at >= m_data.size())
            return false;
        b = quint8(m_data[m_at]);
        return true;
    }

    bool raw(qsizetype n, QByteArray &out)
    {
        // The length test subtracts from the size instead of adding to m_at, so a huge length
        // cannot overflow. A negative length, such as a 32-bit count read as -1, fails here.
        if (n < 0 || n > m_data.size() - m_at)
            return false;
        out = m_data.mid(m_at, n);
        m_at += n;
        return true;
    }

    template <typename T> bool little(T &value)
    {
        QByteArray b;
        if (!raw(sizeof(T), b))
            return false;
        std::memcpy(&value, b.constData(), sizeof(T)); // the stream is little-endian, as we are
        return true;
    }

    bool shortString(QString &out)
    {
        quint8 n;
        QByteArray b;
        if (!byte(n) || !raw(n, b))
            return false;
        // A short string is a byte count from 0 to 255, followed by Latin-1 text.
        out = QString::fromLatin1(b);
        return true;
    }

    // One value after its type byte; depth bounds nested lists against hostile data.
    bool value(StreamValue &v, int depth)
    {
        quint8 type;
        if (depth > 32 || !byte(type))
            return false;
        // The value is reset before reading, so a reused StreamValue carries nothing over; on
        // failure it may still hold part of what was read.
        v = StreamValue();
        v.kind = StreamValue::Scalar;
        switch (type) {
        case vaNull:
        case vaNil:
            v.kind = StreamValue::Null;
            return true;
        case vaFalse:
        case vaTrue:
            v.scalar = type == vaTrue;
            return true;
        case vaInt8: {
            qint8 x;
            // The comma expression stores the number only when it was read, and still returns the
            // result of the read.
            return little(x) && (v.scalar = int(x), true);
        }
        case vaInt16: {
            qint16 x;
            return little(x) && (v.scalar = int(x), true);
        }
        case vaInt32: {
            qint32 x;
            return little(x) && (v.scalar = int(x), true);
        }
        case vaInt64: {
            qint64 x;
            return little(x) && (v.scalar = x, true);
        }
        case vaSingle: {
            float x;
            return little(x) && (v.scalar = double(x), true);
        }
        case vaDouble:
        case vaDate: {
            double x;
            return little(x) && (v.scalar = x, true);
        }
        case vaCurrency: {
            qint64 x;
            // Currency is an integer count of ten-thousandths, so 12345 becomes 1.2345.
            return little(x) && (v.scalar = double(x) / 10000.0, true);
        }
        case vaExtended: {
            // 80-bit: 64-bit mantissa with an explicit integer bit, 15-bit exponent, sign.
            quint64 mantissa;
            quint16 signExponent;
            if (!little(mantissa) || !little(signExponent))
                return false;
            const int exponent = signExponent & 0x7FFF;
            // The value is the mantissa times two to the power of the exponent, less the bias
            // 16383 and the 63 fraction bits. Exponent 16383 with only the top mantissa bit set
            // gives 2^63 × 2^-63 = 1.0.
            double x = exponent == 0 && mantissa == 0
                           ? 0.0
                           : std::ldexp(double(mantissa), exponent - 16383 - 63);
            if (signExponent & 0x8000)
                x = -x;
            v.scalar = x;
            return true;
        }
        case vaString:
        case vaIdent: {
            QString s;
            return shortString(s) && (v.scalar = s, true);
        }
        case vaLString:
        case vaUTF8String: {
            qint32 n;
            QByteArray b;
            if (!little(n) || !raw(n, b))
                return false;
            v.scalar = type == vaUTF8String ? QString::fromUtf8(b) : QString::fromLatin1(b);
            return true;
        }
        case vaWString: {
            qint32 n;
            QByteArray b;
            // The count is in UTF-16 units; bounding it by 2^29 keeps its doubling to a byte count
            // within range.
            if (!little(n) || n < 0 || n > (1 << 29) || !raw(qsizetype(n) * 2, b))
                return false;
            v.scalar = QString::fromUtf16(reinterpret_cast<const char16_t *>(b.constData()), n);
            return true;
        }
        case vaBinary: {
            qint32 n;
            return little(n) && raw(n, v.bytes) && (v.kind = StreamValue::Binary, true);
        }
        case vaSet: {
            QStringList names;
            for (;;) {
                QString s;
                if (!shortString(s))
                    return false;
                if (s.isEmpty())
                    break;
                names << s;
            }
            // A set is stored as a QStringList of its member names, read up to an empty name.
            v.scalar = names;
            return true;
        }
        case vaList:
            v.kind = StreamValue::List;
            for (;;) {
                quint8 next;
                // A list ends at a null type byte, which is read with peek and consumed here.
                // Running out of data before that byte fails the whole value.
                if (!peek(next))
                    return false;
                if (next == vaNull) {
                    ++m_at;
                    return true;
                }
                StreamValue item;
                if (!value(item, depth + 1))
                    return false;
                v.items.append(std::move(item));
            }
        case vaCollection:
            v.kind = StreamValue::Collection;
            for (;;) {
                quint8 next;
                if (!byte(next))
                    return false;
                if (next == vaNull)
                    return true;
                // An item may start with an integer giving its order. That integer is read and
                // dropped, and a list marker must follow, then the item's properties.
                if (next == vaInt8 || next == vaInt16 || next == vaInt32) {
                    --m_at; // the item's order number comes first
                    StreamValue order;
                    if (!value(order, depth + 1) || !byte(next))
                        return false;
                }
                if (next != vaList)
                    return false;
                QList<StreamProperty> item;
                if (!properties(item, depth + 1))
                    return false;
                v.collection.append(std::move(item));
            }
        default:
            return false;
        }
    }

    // Properties up to an empty name (or the end of the data at the top level).
    bool properties(QList<StreamProperty> &out, int depth)
    {
        for (;;) {
            // Only the top level may end at the end of the data; nested property lists need their
            // empty name.
            if (depth == 0 && atEnd())
                return true;
            StreamProperty p;
            if (!shortString(p.name))
                return false;
            if (p.name.isEmpty())
                return true;
            // A value that fails to read stops the list: properties read before it stay in out,
            // and the failed one is not added.
            if (!value(p.value, depth)) {
                return false;
            }
            out.append(std::move(p));
        }
    }

private:
    const QByteArray &m_data;
    qsizetype m_at = 0;
};

// Attribute texts such as ` DataSet="x" DataSetName="y"` (separated by blanks or NULs).
QList<std::pair<QString, QString>> attributesOf(QString text)
{
    // NUL separators become blanks, so the text reads as the attributes of a dummy element.
    text.replace(QChar(0), QLatin1Char(' '));
    QList<std::pair<QString, QString>> out;
    QXmlStreamReader xml(QStringLiteral("<i ") + text + QStringLiteral("/>"));
    // When the reader finds no start element, the list stays empty.
    if (xml.readNextStartElement())
        for (const QXmlStreamAttribute &a : xml.attributes())
            out.append({a.name().toString(), a.value().toString()});
    return out;
}

// Every group of named values a list holds, whichever of the stream's forms it takes: items
// that are collections of properties, or strings of attributes.
void collectRecords(const StreamValue &v, QList<QList<std::pair<QString, QString>>> &records,
                    int depth = 0)
{
    // Depth is bounded, like the stream reader's.
    if (depth > 8)
        return;
    // A string counts only when it holds attributes; other scalars add nothing.
    if (v.kind == StreamValue::Scalar && v.scalar.typeId() == QMetaType::QString) {
        const auto attributes = attributesOf(v.scalar.toString());
        if (!attributes.isEmpty())
            records.append(attributes);
    } else if (v.kind == StreamValue::List) {
        for (const StreamValue &item : v.items)
            collectRecords(item, records, depth + 1);
    } else if (v.kind == StreamValue::Collection) {
        for (const QList<StreamProperty> &item : v.collection) {
            QList<std::pair<QString, QString>> record;
            for (const StreamProperty &p : item)
                record.append({p.name, p.value.kind == StreamValue::Null
                                           ? QString()
                                           : p.value.scalar.toString()});
            records.append(record);
        }
    }
}

QString valueOf(const QList<std::pair<QString, QString>> &record, const char *name)
{
    // The first key that matches in any letter case wins; a missing key gives a null string.
    for (const auto &[key, value] : record)
        if (key.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return value;
    return QString();
}

} // namespace

QList<StreamProperty> readPropertyStream(const QByteArray &data)
{
    QList<StreamProperty> out;
    StreamReader reader(data);
    // The parse result is ignored, so the properties read before any failure are still used.
    reader.properties(out, 0);
    return out;
}

PropDataLists readRootPropData(const QString &hex)
{
    PropDataLists lists;
    for (const StreamProperty &p : readPropertyStream(QByteArray::fromHex(hex.toLatin1()))) {
        QList<QList<std::pair<QString, QString>>> records;
        collectRecords(p.value, records);
        if (p.name.compare(QLatin1String("Datasets"), Qt::CaseInsensitive) == 0) {
            for (const auto &r : records) {
                // DataSetName is preferred, and DataSet is used only when that is missing or
                // empty; records with neither are skipped.
                QString name = valueOf(r, "DataSetName");
                if (name.isEmpty())
                    name = valueOf(r, "DataSet");
                if (!name.isEmpty())
                    lists.dataSetNames << name;
            }
        } else if (p.name.compare(QLatin1String("Variables"), Qt::CaseInsensitive) == 0) {
            for (const auto &r : records) {
                // A variable needs a name, but its value may be empty.
                const QString name = valueOf(r, "Name");
                if (!name.isEmpty())
                    lists.variables.append({name, valueOf(r, "Value")});
            }
        }
    }
    return lists;
}

QByteArray pictureBytes(const QString &hex)
{
    QByteArray data;
    for (const StreamProperty &p : readPropertyStream(QByteArray::fromHex(hex.toLatin1())))
        if (p.name == QLatin1String("Data") && p.value.kind == StreamValue::Binary)
            data = p.value.bytes;
    if (data.isEmpty())
        return {};
    // The graphic's class name (a short string), then what that class writes: the file's own
    // bytes, for some classes after a size.
    const int nameLength = quint8(data[0]);
    // A name length past the end leaves graphic empty, and the function then returns an empty
    // array.
    const QByteArray graphic = data.mid(1 + nameLength);
    static const QByteArray signatures[] = {QByteArray("\x89PNG", 4), QByteArray("\xFF\xD8", 2),
                                            QByteArray("BM"), QByteArray("GIF8")};
    // The first nine offsets are tried in order for a known image signature, so a size prefix such
    // as the JPEG class's four bytes is skipped. Without a match, the bytes after the class name
    // are returned as they are.
    for (qsizetype skip = 0; skip <= 8 && skip < graphic.size(); ++skip)
        for (const QByteArray &s : signatures)
            if (graphic.mid(skip, s.size()) == s)
                return graphic.mid(skip);
    return graphic;
}

QString picturePropData(const QByteArray &image)
{
    QByteArray graphic;
    QByteArray className;
    if (image.startsWith("\x89PNG")) {
        className = "TPngImage";
        graphic = image;
    } else if (image.startsWith("\xFF\xD8")) {
        // The JPEG class writes the size of its data before it.
        className = "TJPEGImage";
        // The size is written little-endian, so 1000 bytes give E8 03 00 00.
        const quint32 size = quint32(image.size());
        for (int i = 0; i < 4; ++i)
            graphic.append(char((size >> (8 * i)) & 0xFF));
        graphic += image;
    } else {
        // Any other format Qt can read is re-encoded as PNG. One it cannot read, or a failed
        // encoding, gives an empty string.
        const QImage decoded = QImage::fromData(image);
        if (decoded.isNull())
            return QString();
        QBuffer buffer(&graphic);
        buffer.open(QIODevice::WriteOnly);
        if (!decoded.save(&buffer, "PNG"))
            return QString();
        className = "TPngImage";
    }
    // The stream holds one binary property "Data": the graphic's class name, then its bytes.
    QByteArray data;
    // The class name's length goes in one byte, matching the short string that pictureBytes reads.
    data.append(char(className.size()));
    data += className;
    data += graphic;
    // The property name "Data" is written as a short string, then the binary type byte, whose
    // value matches vaBinary.
    QByteArray stream("\x04"
                      "Data\x0A");
    // Next come the 32-bit little-endian length and the data. No empty name closes the list, which
    // the top-level reader accepts because it stops at the end of the data.
    const quint32 length = quint32(data.size());
    for (int i = 0; i < 4; ++i)
        stream.append(char((length >> (8 * i)) & 0xFF));
    stream += data;
    // The result is uppercase hexadecimal, the form pictureBytes takes.
    return QString::fromLatin1(stream.toHex().toUpper());
}

} // namespace reports
