// Writing and reading the compiled form of a program.
//
// The compiled form is the program pre-lexed: the tokens the compiler was given, in order,
// with included files and used units inline, so that loading it needs no source file and
// compiles to exactly the program that the source gave. Names are resolved while loading,
// against the classes and routines that the loading engine's host has registered.
//
// Layout (numbers little-endian; a varint is an unsigned LEB128 number of at most 10 bytes;
// a zigzag varint is a signed number n written as the varint 2n when n >= 0, -2n-1 when
// n < 0; a text is a varint count of UTF-16 code units followed by the units, 2 bytes each):
//
//   magic      8 bytes "PASCOMP" followed by 0x1A
//   version    4 bytes, the format version (1)
//   files      varint count (at least 1), then each file name as a text; a position's file
//              index refers to this table, entry 0 is the main script
//   units      varint count, then for each unit file the compiler opened, in order: varint
//              number of tokens delivered before it was opened, its path as a text
//   texts      varint count, then each distinct text of identifiers, strings and symbols
//   tokens     varint count, then each token:
//                1 byte kind: 0 end of input, 1 identifier, 2 integer, 3 real, 4 string,
//                             5 symbol
//                zigzag varint line as the change from the previous token's line (the
//                first token's from 0), varint column, varint file index
//                identifier, string, symbol: varint index into texts; integer: zigzag
//                varint; real: 8 bytes IEEE 754 double
//   checksum   32 bytes, SHA-256 of everything before it
//
// Reading checks the magic, then the version, then the checksum, then every count against
// the bytes that remain, so a damaged or foreign file is refused before anything big is
// allocated.
#include "engine_impl.h"

#include <QCryptographicHash>
#include <QFileDevice>
#include <QHash>
#include <QIODevice>
#include <QSet>
#include <QtEndian>
#include <cstring>

namespace pascal
{

namespace
{

constexpr char formMagic[8] = {'P', 'A', 'S', 'C', 'O', 'M', 'P', 0x1A};
constexpr quint32 formVersion = 1;
constexpr int checksumSize = 32;
constexpr qint64 maxFormSize = 256 * 1024 * 1024;

bool isValidSymbol(const QString &s)
{
    static const QSet<QString> symbols = {":=", "<=", ">=", "<>", "..", "+", "-", "*",
                                          "/",  "=",  "<",  ">",  "(",  ")", "[", "]",
                                          ".",  ",",  ";",  ":",  "^",  "@"};
    return symbols.contains(s);
}

bool isValidIdentifier(const QString &s)
{
    if (s.isEmpty() || !(s[0].isLetter() || s[0] == '_'))
        return false;
    for (QChar c : s)
        if (!c.isLetterOrNumber() && c != '_')
            return false;
    return true;
}

class Writer
{
public:
    void bytes(const char *p, qsizetype n) { out_.append(p, n); }
    void varint(quint64 v)
    {
        do {
            char b = char(v & 0x7F);
            v >>= 7;
            if (v)
                b = char(b | 0x80);
            out_.append(b);
        } while (v);
    }
    // Small numbers of either sign in few bytes: n >= 0 as 2n, n < 0 as -2n-1.
    void zigzag(int64_t v) { varint((quint64(v) << 1) ^ quint64(v >> 63)); }
    void u32(quint32 v)
    {
        char b[4];
        qToLittleEndian(v, b);
        bytes(b, 4);
    }
    void u64(quint64 v)
    {
        char b[8];
        qToLittleEndian(v, b);
        bytes(b, 8);
    }
    void text(const QString &s)
    {
        varint(quint64(s.size()));
        qsizetype at = out_.size();
        out_.resize(at + s.size() * 2);
        qToLittleEndian<quint16>(s.constData(), s.size(), out_.data() + at);
    }
    QByteArray &result() { return out_; }

private:
    QByteArray out_;
};

// Reads the body; the first failure is kept and every later read returns zeroes.
class Reader
{
public:
    Reader(const char *p, qsizetype n) : p_(p), end_(p + n) {}
    qsizetype remaining() const { return end_ - p_; }
    bool failed() const { return !problem.isEmpty(); }
    void fail(const QString &why)
    {
        if (problem.isEmpty())
            problem = why;
        p_ = end_;
    }
    quint64 varint()
    {
        quint64 v = 0;
        for (int shift = 0; shift < 70; shift += 7) {
            if (p_ == end_) {
                fail(QStringLiteral("it ends too early"));
                return 0;
            }
            auto b = quint8(*p_++);
            if (shift == 63 && b > 1) {
                fail(QStringLiteral("a number is too big"));
                return 0;
            }
            v |= quint64(b & 0x7F) << shift;
            if (!(b & 0x80))
                return v;
        }
        fail(QStringLiteral("a number is too big"));
        return 0;
    }
    // A varint that must not exceed max.
    quint64 bounded(quint64 max, const char *what)
    {
        quint64 v = varint();
        if (v > max) {
            fail(QStringLiteral("%1 is out of range").arg(QLatin1String(what)));
            return 0;
        }
        return v;
    }
    // A count of items of at least minBytes each that must fit into what remains after it.
    qsizetype count(qsizetype minBytes, const char *what)
    {
        quint64 v = varint();
        if (v > quint64(remaining() / minBytes)) {
            fail(QStringLiteral("%1 is out of range").arg(QLatin1String(what)));
            return 0;
        }
        return qsizetype(v);
    }
    int64_t zigzag()
    {
        quint64 v = varint();
        return int64_t(v >> 1) ^ -int64_t(v & 1);
    }
    quint8 u8()
    {
        if (remaining() < 1) {
            fail(QStringLiteral("it ends too early"));
            return 0;
        }
        return quint8(*p_++);
    }
    quint64 u64()
    {
        if (remaining() < 8) {
            fail(QStringLiteral("it ends too early"));
            return 0;
        }
        quint64 v = qFromLittleEndian<quint64>(p_);
        p_ += 8;
        return v;
    }
    QString text()
    {
        qsizetype n = count(2, "a text length");
        QString s(n, Qt::Uninitialized);
        qFromLittleEndian<quint16>(p_, n, s.data());
        p_ += n * 2;
        return s;
    }

    QString problem;

private:
    const char *p_;
    const char *end_;
};

QString damaged(const QString &why)
{
    return QStringLiteral("The compiled script is damaged: %1").arg(why);
}

// Reads the whole device, refusing more than maxFormSize bytes.
bool readDevice(QIODevice *in, QByteArray *bytes, QString *problem)
{
    if (!in || !in->isReadable()) {
        *problem = QStringLiteral("The compiled script cannot be read");
        return false;
    }
    char chunk[64 * 1024];
    for (;;) {
        qint64 n = in->read(chunk, sizeof chunk);
        if (n < 0) {
            *problem =
                QStringLiteral("The compiled script cannot be read: %1").arg(in->errorString());
            return false;
        }
        if (n == 0)
            return true;
        if (bytes->size() + n > maxFormSize) {
            *problem = QStringLiteral("The file is too big for a compiled script");
            return false;
        }
        bytes->append(chunk, qsizetype(n));
    }
}

} // namespace

QByteArray CompiledForm::encode(const QStringList &programFileNames) const
{
    QHash<QString, quint64> textIndex;
    QStringList texts;
    for (const Token &t : tape.tokens) {
        if (t.type == TT::Ident || t.type == TT::Str || t.type == TT::Sym) {
            if (!textIndex.contains(t.text)) {
                textIndex.insert(t.text, quint64(texts.size()));
                texts.append(t.text);
            }
        }
    }
    Writer w;
    w.bytes(formMagic, sizeof formMagic);
    w.u32(formVersion);
    w.varint(quint64(programFileNames.size()));
    for (const QString &f : programFileNames)
        w.text(f);
    w.varint(tape.units.size());
    for (const TokenTape::Unit &u : tape.units) {
        w.varint(u.at);
        w.text(u.path);
    }
    w.varint(quint64(texts.size()));
    for (const QString &t : texts)
        w.text(t);
    w.varint(tape.tokens.size());
    int64_t line = 0;
    for (const Token &t : tape.tokens) {
        const char kind = char(t.type);
        w.bytes(&kind, 1);
        const int64_t change = int64_t(std::max(t.pos.line, 0)) - line;
        line += change;
        w.zigzag(change);
        w.varint(quint64(std::max<int>(t.pos.col, 0)));
        w.varint(quint64(std::max<int>(t.pos.file, 0)));
        switch (t.type) {
        case TT::End:
            break;
        case TT::Int:
            w.zigzag(t.ival);
            break;
        case TT::Real: {
            quint64 bits;
            static_assert(sizeof bits == sizeof t.rval);
            std::memcpy(&bits, &t.rval, sizeof bits);
            w.u64(bits);
            break;
        }
        case TT::Ident:
        case TT::Str:
        case TT::Sym:
            w.varint(textIndex.value(t.text));
            break;
        }
    }
    QByteArray &out = w.result();
    out.append(QCryptographicHash::hash(out, QCryptographicHash::Sha256));
    return out;
}

QString CompiledForm::decode(const QByteArray &bytes)
{
    const qsizetype magicSize = sizeof formMagic;
    const QByteArray magic(formMagic, magicSize);
    if (!bytes.startsWith(magic)) {
        if (bytes.size() < magicSize && magic.startsWith(bytes))
            return damaged(QStringLiteral("it ends too early"));
        return QStringLiteral("The file is not a compiled script");
    }
    if (bytes.size() < magicSize + 4)
        return damaged(QStringLiteral("it ends too early"));
    quint32 version = qFromLittleEndian<quint32>(bytes.constData() + magicSize);
    if (version > formVersion)
        return QStringLiteral("The compiled script was written by a newer version (format %1; "
                              "this engine reads format %2)")
            .arg(version)
            .arg(formVersion);
    if (version == 0)
        return damaged(QStringLiteral("its format version is 0"));
    if (bytes.size() < magicSize + 4 + checksumSize)
        return damaged(QStringLiteral("it ends too early"));
    const qsizetype bodyEnd = bytes.size() - checksumSize;
    if (QCryptographicHash::hash(QByteArrayView(bytes.constData(), bodyEnd),
                                 QCryptographicHash::Sha256) !=
        QByteArrayView(bytes.constData() + bodyEnd, checksumSize))
        return damaged(QStringLiteral("its checksum does not match"));

    Reader r(bytes.constData() + magicSize + 4, bodyEnd - magicSize - 4);
    fileNames.clear();
    tape = TokenTape();
    const qsizetype files = r.count(1, "the number of files");
    if (files == 0 && !r.failed())
        r.fail(QStringLiteral("it names no script file"));
    for (qsizetype i = 0; i < files && !r.failed(); ++i)
        fileNames.append(r.text());
    const quint64 maxFile = quint64(std::clamp<qsizetype>(files - 1, 0, 32767));

    const qsizetype units = r.count(2, "the number of units");
    tape.units.reserve(size_t(units));
    for (qsizetype i = 0; i < units && !r.failed(); ++i) {
        TokenTape::Unit u;
        u.at = size_t(r.varint());
        u.path = r.text();
        if (i > 0 && u.at < tape.units.back().at)
            r.fail(QStringLiteral("its units are out of order"));
        tape.units.push_back(std::move(u));
    }

    // Each text is checked once for what the tokens may use it as.
    struct Text {
        QString text, lower;
        bool identifier, symbol;
    };
    std::vector<Text> texts;
    const qsizetype textCount = r.count(1, "the number of texts");
    for (qsizetype i = 0; i < textCount && !r.failed(); ++i) {
        QString t = r.text();
        QString lower = t.toLower();
        const bool identifier = isValidIdentifier(t), symbol = isValidSymbol(t);
        texts.push_back({std::move(t), std::move(lower), identifier, symbol});
    }
    auto text = [&](bool Text::*allowed, const char *what) -> const Text * {
        quint64 i = r.varint();
        if (i >= texts.size()) {
            r.fail(QStringLiteral("a text index is out of range"));
            return nullptr;
        }
        if (allowed && !(texts[i].*allowed)) {
            r.fail(QStringLiteral("%1 is malformed").arg(QLatin1String(what)));
            return nullptr;
        }
        return &texts[i];
    };

    const qsizetype tokens = r.count(4, "the number of tokens");
    tape.tokens.reserve(size_t(tokens));
    int64_t line = 0;
    for (qsizetype i = 0; i < tokens && !r.failed(); ++i) {
        Token t;
        quint8 kind = r.u8();
        const int64_t change = r.zigzag();
        if (change >= -int64_t(INT32_MAX) && change <= INT32_MAX)
            line += change;
        else
            line = -1;
        if (line < 0 || line > INT32_MAX)
            r.fail(QStringLiteral("a line number is out of range"));
        t.pos.line = int32_t(line);
        t.pos.col = int16_t(r.bounded(32767, "a column number"));
        t.pos.file = int16_t(r.bounded(maxFile, "a file index"));
        const Text *x = nullptr;
        switch (kind) {
        case quint8(TT::End):
            t.type = TT::End;
            break;
        case quint8(TT::Ident):
            t.type = TT::Ident;
            if ((x = text(&Text::identifier, "an identifier"))) {
                t.text = x->text;
                t.lower = x->lower;
            }
            break;
        case quint8(TT::Int):
            t.type = TT::Int;
            t.ival = r.zigzag();
            break;
        case quint8(TT::Real): {
            t.type = TT::Real;
            quint64 bits = r.u64();
            std::memcpy(&t.rval, &bits, sizeof bits);
            break;
        }
        case quint8(TT::Str):
            t.type = TT::Str;
            if ((x = text(nullptr, "a string")))
                t.text = x->text;
            break;
        case quint8(TT::Sym):
            t.type = TT::Sym;
            if ((x = text(&Text::symbol, "a symbol")))
                t.text = x->text;
            break;
        default:
            r.fail(QStringLiteral("a token is of an unknown kind"));
        }
        tape.tokens.push_back(std::move(t));
    }
    if (!r.failed() && r.remaining() != 0)
        r.fail(QStringLiteral("there are bytes after its tokens"));
    if (!r.failed() && !tape.units.empty() && tape.units.back().at > tape.tokens.size())
        r.fail(QStringLiteral("a unit lies beyond its tokens"));
    if (r.failed()) {
        fileNames.clear();
        tape = TokenTape();
        return damaged(r.problem);
    }
    return QString();
}

bool Engine::saveCompiled(QIODevice *out)
{
    if (!d->program || !out || !out->isWritable())
        return false;
    QByteArray bytes = d->compiled.encode(d->program->fileNames);
    return out->write(bytes) == bytes.size();
}

bool Engine::loadCompiled(QIODevice *in)
{
    d->error = ErrorInfo();
    d->program.reset();
    d->compiled = CompiledForm();
    QString source = in ? in->objectName() : QString();
    if (auto *file = qobject_cast<QFileDevice *>(in))
        source = file->fileName();
    QByteArray bytes;
    QString problem;
    CompiledForm form;
    if (readDevice(in, &bytes, &problem))
        problem = form.decode(bytes);
    if (!problem.isEmpty()) {
        d->error = ErrorInfo{ErrorInfo::Kind::Compile, problem, source, 0, 0, {}};
        return false;
    }
    // The recorded tokens are compiled again, exactly as the source was.
    form.tape.replay = true;
    const QString mainFile = form.fileNames.value(0);
    d->compiled = std::move(form);
    return compile(QString(), mainFile);
}

} // namespace pascal
