// TStream, TMemoryStream, TStringStream and TFileStream.
#include "register.h"
#include "streams.h"

namespace pascal
{

namespace
{

void registerConstants(Engine &e)
{
    // These are the stream open modes and seek origins, all declared with the Word type. Each
    // soFromX name and its soX counterpart map to the same seek value, so both spellings behave
    // the same.
    const std::pair<const char *, int> consts[] = {
        {"fmCreate", FmCreate},
        {"fmOpenRead", FmOpenRead},
        {"fmOpenWrite", FmOpenWrite},
        {"fmOpenReadWrite", FmOpenReadWrite},
        {"fmShareCompat", FmShareCompat},
        {"fmShareExclusive", FmShareExclusive},
        {"fmShareDenyWrite", FmShareDenyWrite},
        {"fmShareDenyRead", FmShareDenyRead},
        {"fmShareDenyNone", FmShareDenyNone},
        {"soFromBeginning", SeekBeginning},
        {"soFromCurrent", SeekCurrent},
        {"soFromEnd", SeekEnd},
        {"soBeginning", SeekBeginning},
        {"soCurrent", SeekCurrent},
        {"soEnd", SeekEnd},
    };
    for (const auto &[name, value] : consts)
        e.addConst(QLatin1String(name), QStringLiteral("Word"), value);
}

void registerStream(Engine &e)
{
    // Every member works through StreamObject, so it applies to each descendant registered below.
    e.addClass(QStringLiteral("TStream"), QStringLiteral("TObject"))
        .addProperty(
            QStringLiteral("Position"), QStringLiteral("Int64"),
            [](Call &c) { c.setIntResult(selfAs<StreamObject>(c)->position()); },
            guarded([](Call &c) { selfAs<StreamObject>(c)->setPosition(c.intArg(0)); }))
        .addProperty(
            QStringLiteral("Size"), QStringLiteral("Int64"),
            [](Call &c) { c.setIntResult(selfAs<StreamObject>(c)->size()); },
            guarded([](Call &c) { selfAs<StreamObject>(c)->setSize(c.intArg(0)); }))
        .addMethod(QStringLiteral("function Seek(Offset: Int64; Origin: Word): Int64"),
                   guarded([](Call &c) {
                       // Origin is narrowed to int and passed to seek; the result is whatever seek
                       // returns.
                       c.setIntResult(selfAs<StreamObject>(c)->seek(c.intArg(0), int(c.intArg(1))));
                   }))
        .addMethod(QStringLiteral("function CopyFrom(Source: TStream; Count: Int64): Int64"),
                   guarded([](Call &c) {
                       auto *self = selfAs<StreamObject>(c);
                       // The source stream is fetched with needArg before copyFrom runs; Count is
                       // passed through unchanged.
                       auto &src = needArg<StreamObject>(c, 0);
                       c.setIntResult(self->copyFrom(src, c.intArg(1)));
                   }))
        // Read and Write treat the string as bytes, one character per byte (Latin-1), so
        // binary data goes through unchanged; ReadString and WriteString speak UTF-8.
        .addMethod(QStringLiteral("function Read(var Buffer: string; Count: Integer): Integer"),
                   guarded([](Call &c) {
                       // Buffer receives one character per byte read. The result is the length of
                       // what readBytes returned, not the requested Count.
                       QByteArray b = selfAs<StreamObject>(c)->readBytes(c.intArg(1));
                       c.setVar(0, QString::fromLatin1(b));
                       c.setIntResult(b.size());
                   }))
        .addMethod(QStringLiteral("function Write(const Buffer: string; Count: Integer): Integer"),
                   guarded([](Call &c) {
                       // Count is clamped to the range 0 to the string's length. So Write('abc',
                       // 10) hands 3 bytes to write, and a negative Count hands none. The result
                       // is what write reports.
                       QString s = c.stringArg(0);
                       QByteArray b =
                           s.left(std::clamp<qint64>(c.intArg(1), 0, s.size())).toLatin1();
                       c.setIntResult(selfAs<StreamObject>(c)->write(b.constData(), b.size()));
                   }))
        .addMethod(QStringLiteral("function ReadString(Count: Integer): string"),
                   guarded([](Call &c) {
                       // Count is a byte count. The bytes are decoded as UTF-8, so the string can
                       // hold fewer characters than Count.
                       QByteArray b = selfAs<StreamObject>(c)->readBytes(c.intArg(0));
                       c.setStringResult(QString::fromUtf8(b));
                   }))
        .addMethod(QStringLiteral("procedure WriteString(const S: string)"), guarded([](Call &c) {
                       // Writes the whole UTF-8 encoding of S; there is no count and no result.
                       selfAs<StreamObject>(c)->writeBytes(c.stringArg(0).toUtf8());
                   }));
}

// LoadFromFile, SaveToFile, LoadFromStream, SaveToStream and Clear of a memory stream.
void addMemoryMembers(HostClass cls)
{
    // Both file methods check file access before touching the file.
    cls.addMethod(
           QStringLiteral("procedure LoadFromFile(const FileName: string)"),
           guarded([](Call &c) {
               requireFileAccess(c);
               selfAs<MemoryStreamObject>(c)->loadFromFile(c.stringArg(0));
           }))
        .addMethod(
            QStringLiteral("procedure SaveToFile(const FileName: string)"),
            guarded([](Call &c) {
                requireFileAccess(c);
                selfAs<MemoryStreamObject>(c)->saveToFile(c.stringArg(0));
            }))
        .addMethod(QStringLiteral("procedure LoadFromStream(Stream: TStream)"),
                   guarded([](Call &c) {
                       // Rewinds the source and reads all of it before clearing self, so loading a
                       // stream into itself keeps its data. Self is left positioned at 0, and the
                       // source is left wherever readAll stops.
                       auto *self = selfAs<MemoryStreamObject>(c);
                       auto &src = needArg<StreamObject>(c, 0);
                       src.setPosition(0);
                       QByteArray b = src.readAll();
                       self->clear();
                       self->writeBytes(b);
                       self->setPosition(0);
                   }))
        .addMethod(QStringLiteral("procedure SaveToStream(Stream: TStream)"), guarded([](Call &c) {
                       // Writes the whole of self's data to the target, whatever self's Position
                       // is.
                       auto *self = selfAs<MemoryStreamObject>(c);
                       needArg<StreamObject>(c, 0).writeBytes(self->data());
                   }))
        .addMethod(QStringLiteral("procedure Clear"),
                   [](Call &c) { selfAs<MemoryStreamObject>(c)->clear(); });
}

void registerDescendants(Engine &e)
{
    // The class is kept in a variable so that addMemoryMembers can add to it after the
    // constructor. TStringStream inherits these members through TMemoryStream.
    HostClass mem = e.addClass(QStringLiteral("TMemoryStream"), QStringLiteral("TStream"));
    mem.addConstructor(QStringLiteral("constructor Create"),
                       [](Call &c) { c.setCreated(new MemoryStreamObject); });
    addMemoryMembers(mem);

    e.addClass(QStringLiteral("TStringStream"), QStringLiteral("TMemoryStream"))
        .addConstructor(QStringLiteral("constructor Create(const AString: string = '')"),
                        [](Call &c) {
                            // c.count() is the number of arguments passed; when there are none, an
                            // empty string is used.
                            c.setCreated(
                                new StringStreamObject(c.count() > 0 ? c.stringArg(0) : QString()));
                        })
        .addProperty(QStringLiteral("DataString"), QStringLiteral("string"), [](Call &c) {
            c.setStringResult(selfAs<StringStreamObject>(c)->dataString());
        });

    e.addClass(QStringLiteral("TFileStream"), QStringLiteral("TStream"))
        .addConstructor(QStringLiteral("constructor Create(const FileName: string; Mode: Word)"),
                        guarded([](Call &c) {
                            // The file stream is owned by the unique_ptr while open runs, so if
                            // open raises it is deleted. Only after open returns is it released to
                            // setCreated.
                            requireFileAccess(c);
                            auto obj = std::make_unique<FileStreamObject>();
                            obj->open(c.stringArg(0), int(c.intArg(1)));
                            c.setCreated(obj.release());
                        }))
        .addProperty(QStringLiteral("FileName"), QStringLiteral("string"),
                     [](Call &c) { c.setStringResult(selfAs<FileStreamObject>(c)->fileName()); });
}

} // namespace

void registerStreamClasses(Engine &e)
{
    // The constants come first, and TStream is registered before the classes that name it as their
    // parent.
    registerConstants(e);
    registerStream(e);
    registerDescendants(e);
}

} // namespace pascal
