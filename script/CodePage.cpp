/*
 * Converts between Unicode and a single-byte code page through iconv, after normalising the page
 * name to a "CP" form. Each conversion opens its own Converter for that call and works one
 * character at a time. A character the page lacks therefore costs only itself: "?" when encoding,
 * the raw byte read as Latin-1 when decoding. When iconv does not know the page, both directions
 * fall back to Latin-1.
 */
#include "CodePage.h"

#include <iconv.h>

#include <cerrno>

namespace script {

namespace {

// One conversion with iconv, character by character where it fails.
class Converter
{
public:
    // iconv_open returns iconv_t(-1) on failure, which valid tests; the destructor closes only a
    // valid handle.
    Converter(const QByteArray &to, const QByteArray &from)
        : m_cd(iconv_open(to.constData(), from.constData()))
    {
    }
    ~Converter()
    {
        if (valid())
            iconv_close(m_cd);
    }
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;

    bool valid() const { return m_cd != iconv_t(-1); }

    // Converts `in`; returns false at the first byte it cannot convert, with `consumed`
    // telling how far it came.
    bool convert(const char *in, size_t len, QByteArray &out, size_t &consumed)
    {
        char *src = const_cast<char *>(in);
        size_t left = len;
        while (left > 0) {
            char buffer[256];
            char *dst = buffer;
            size_t room = sizeof buffer;
            const size_t rc = iconv(m_cd, &src, &left, &dst, &room);
            out.append(buffer, qsizetype(dst - buffer));
            // E2BIG only means the 256-byte buffer is full; its contents were already appended, so
            // the loop goes on with the rest.
            if (rc == size_t(-1) && errno != E2BIG) {
                consumed = len - left;
                // Resets the conversion state so the next call starts clean.
                iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
                return false;
            }
        }
        consumed = len;
        return true;
    }

private:
    iconv_t m_cd;
};

} // namespace

CodePage::CodePage(const QString &name) : m_name(normalisedName(name)) {}

QString CodePage::normalisedName(const QString &name)
{
    // "windows-1251" gives "CP1251", " cp866 " gives "CP866", "1250" gives "CP1250", and an empty
    // name gives "CP1252".
    QString n = name.trimmed().toUpper();
    if (n.startsWith(QLatin1String("WINDOWS-")))
        n = n.mid(8);
    else if (n.startsWith(QLatin1String("CP")))
        n = n.mid(2);
    return QStringLiteral("CP") + (n.isEmpty() ? QStringLiteral("1252") : n);
}

bool CodePage::isValid() const
{
    return Converter(m_name.toLatin1(), "UTF-16LE").valid();
}

QByteArray CodePage::fromUnicode(const QString &text, bool *complete) const
{
    if (complete)
        *complete = true;
    Converter conv(m_name.toLatin1(), "UTF-16LE");
    if (!conv.valid()) {
        if (complete)
            for (const QChar c : text)
                if (c.unicode() > 0xFF)
                    *complete = false;
        return text.toLatin1();
    }
    QByteArray out;
    // Character by character, so that one the code page lacks becomes a single "?".
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate pair goes in one step so iconv sees the whole character; a lone high
        // surrogate at the end goes alone and becomes "?".
        qsizetype n = (text[i].isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        size_t consumed = 0;
        // Two bytes per UTF-16 code unit.
        if (!conv.convert(reinterpret_cast<const char *>(text.constData() + i), size_t(n) * 2, out,
                          consumed)) {
            out.append('?');
            if (complete)
                *complete = false;
        }
        i += n - 1;
    }
    return out;
}

QString CodePage::toUnicode(const QByteArray &bytes) const
{
    Converter conv("UTF-16LE", m_name.toLatin1());
    if (!conv.valid())
        return QString::fromLatin1(bytes);
    QString out;
    out.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        QByteArray utf16;
        size_t consumed = 0;
        // One byte at a time; a byte the page leaves undefined keeps its own value as a Latin-1
        // character.
        if (conv.convert(bytes.constData() + i, 1, utf16, consumed) && utf16.size() >= 2)
            out += QString::fromUtf16(reinterpret_cast<const char16_t *>(utf16.constData()),
                                      utf16.size() / 2);
        else
            out += QChar(uchar(bytes[i]));
    }
    return out;
}

} // namespace script
