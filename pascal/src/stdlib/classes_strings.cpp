// TStrings and TStringList.
#include "register.h"
#include "streams.h"
#include "strings_object.h"

namespace pascal
{

namespace
{

// The object a TStrings member runs on; selfAs raises EInvalidCast when it is not a StringsObject.
StringsObject *self(Call &c)
{
    return selfAs<StringsObject>(c);
}

// Same as self but for the TStringList-only members, so calling them on another TStrings object
// raises EInvalidCast.
StringListObject *list(Call &c)
{
    return selfAs<StringListObject>(c);
}

// Script integers are 64-bit, so an index outside the int range goes to throwStringListIndex
// instead of being cast; int(4294967296) would wrap to 0 and quietly address the first item.
int index(Call &c, int i)
{
    qint64 v = c.intArg(i);
    if (v < INT32_MIN || v > INT32_MAX)
        throwStringListIndex(v);
    return int(v);
}

// A string property of TStrings.
void addText(HostClass &cls, const char *name, QString (StringsObject::*get)() const,
             void (StringsObject::*set)(const QString &))
{
    // The getter is left bare while the setter goes through guarded, so a StdError thrown by set
    // becomes a script exception; the member pointers let one helper build Text, CommaText and
    // DelimitedText.
    cls.addProperty(
        QLatin1String(name), QStringLiteral("string"),
        [get](Call &c) { c.setStringResult((self(c)->*get)()); },
        guarded([set](Call &c) { (self(c)->*set)(c.stringArg(0)); }));
}

void registerStrings(Engine &e)
{
    // Create raises "Abstract Error", so a script cannot build a bare TStrings and needs a
    // descendant such as TStringList.
    HostClass cls = e.addClass(QStringLiteral("TStrings"), QStringLiteral("TPersistent"));
    cls.addConstructor(QStringLiteral("constructor Create"), [](Call &c) {
        c.raise(QStringLiteral("Abstract Error"), QStringLiteral("Exception"));
    });
    // Append and Add share add, and Append drops the index it returns; every Integer index below
    // passes through index() before StringsObject sees it.
    cls.addMethod(QStringLiteral("function Add(const S: string): Integer"),
                  guarded([](Call &c) { c.setIntResult(self(c)->add(c.stringArg(0))); }))
        .addMethod(QStringLiteral("procedure Append(const S: string)"),
                   guarded([](Call &c) { self(c)->add(c.stringArg(0)); }))
        .addMethod(QStringLiteral("function AddObject(const S: string; AObject: TObject): Integer"),
                   guarded([](Call &c) { c.setIntResult(self(c)->add(c.stringArg(0), c.arg(1))); }))
        .addMethod(QStringLiteral("procedure Insert(Index: Integer; const S: string)"),
                   guarded([](Call &c) { self(c)->insert(index(c, 0), c.stringArg(1)); }))
        .addMethod(QStringLiteral("procedure InsertObject(Index: Integer; const S: string; "
                                  "AObject: TObject)"),
                   guarded([](Call &c) { self(c)->insert(index(c, 0), c.stringArg(1), c.arg(2)); }))
        .addMethod(QStringLiteral("procedure Delete(Index: Integer)"),
                   guarded([](Call &c) { self(c)->remove(index(c, 0)); }))
        .addMethod(QStringLiteral("procedure Clear"), guarded([](Call &c) { self(c)->clear(); }))
        .addMethod(QStringLiteral("procedure Exchange(Index1, Index2: Integer)"),
                   guarded([](Call &c) { self(c)->exchange(index(c, 0), index(c, 1)); }))
        .addMethod(QStringLiteral("procedure Move(CurIndex, NewIndex: Integer)"),
                   guarded([](Call &c) { self(c)->move(index(c, 0), index(c, 1)); }))
        .addMethod(QStringLiteral("function IndexOf(const S: string): Integer"),
                   guarded([](Call &c) { c.setIntResult(self(c)->indexOf(c.stringArg(0))); }))
        .addMethod(QStringLiteral("function IndexOfName(const Name: string): Integer"),
                   guarded([](Call &c) { c.setIntResult(self(c)->indexOfName(c.stringArg(0))); }))
        .addMethod(QStringLiteral("function IndexOfObject(AObject: TObject): Integer"),
                   guarded([](Call &c) { c.setIntResult(self(c)->indexOfObject(c.arg(0))); }))
        .addMethod(QStringLiteral("procedure AddStrings(Strings: TStrings)"), guarded([](Call &c) {
                       // self is fetched before the argument is checked, so a wrong receiver
                       // raises first; needArg then raises EAccessViolation on nil and
                       // EInvalidCast on a non-TStrings argument.
                       auto *s = self(c);
                       s->addStrings(needArg<StringsObject>(c, 0));
                   }))
        .addMethod(QStringLiteral("procedure BeginUpdate"),
                   guarded([](Call &c) { self(c)->beginUpdate(); }))
        .addMethod(QStringLiteral("procedure EndUpdate"),
                   guarded([](Call &c) { self(c)->endUpdate(); }))
        .addMethod(QStringLiteral("procedure LoadFromFile(const FileName: string)"),
                   guarded([](Call &c) {
                       // The access check runs before the file name is used, so with fileAccess
                       // off nothing on disk is touched and EFOpenError is raised.
                       requireFileAccess(c);
                       self(c)->loadFromFile(c.stringArg(0));
                   }))
        .addMethod(QStringLiteral("procedure SaveToFile(const FileName: string)"),
                   guarded([](Call &c) {
                       requireFileAccess(c);
                       self(c)->saveToFile(c.stringArg(0));
                   }))
        .addMethod(QStringLiteral("procedure LoadFromStream(Stream: TStream)"),
                   guarded([](Call &c) {
                       // The stream methods skip requireFileAccess because they work on a stream
                       // object the script already holds; the bytes pass between loadUtf8 and
                       // toUtf8.
                       auto *s = self(c);
                       s->loadUtf8(needArg<StreamObject>(c, 0).readAll());
                   }))
        .addMethod(QStringLiteral("procedure SaveToStream(Stream: TStream)"), guarded([](Call &c) {
                       auto *s = self(c);
                       needArg<StreamObject>(c, 0).writeBytes(s->toUtf8());
                   }))
        .addProperty(QStringLiteral("Count"), QStringLiteral("Integer"),
                     guarded([](Call &c) { c.setIntResult(self(c)->count()); }))
        .addDefaultProperty(QStringLiteral("Strings"), QStringLiteral("Integer"),
                            QStringLiteral("string"),
                            guarded([](Call &c) { c.setStringResult(self(c)->at(index(c, 0))); }),
                            guarded([](Call &c) { self(c)->set(index(c, 0), c.stringArg(1)); }))
        .addIndexProperty(
            QStringLiteral("Objects"), QStringLiteral("Integer"), QStringLiteral("TObject"),
            guarded([](Call &c) { setValueResult(c, self(c)->objectAt(index(c, 0))); }),
            guarded([](Call &c) { self(c)->setObjectAt(index(c, 0), c.arg(1)); }))
        .addIndexProperty(QStringLiteral("Names"), QStringLiteral("Integer"),
                          QStringLiteral("string"),
                          guarded([](Call &c) { c.setStringResult(self(c)->nameAt(index(c, 0))); }))
        .addIndexProperty(
            QStringLiteral("ValueFromIndex"), QStringLiteral("Integer"), QStringLiteral("string"),
            guarded([](Call &c) { c.setStringResult(self(c)->valueFromIndex(index(c, 0))); }),
            guarded([](Call &c) { self(c)->setValueFromIndex(index(c, 0), c.stringArg(1)); }))
        .addIndexProperty(
            QStringLiteral("Values"), QStringLiteral("string"), QStringLiteral("string"),
            guarded([](Call &c) { c.setStringResult(self(c)->value(c.stringArg(0))); }),
            guarded([](Call &c) { self(c)->setValue(c.stringArg(0), c.stringArg(1)); }));

    // Each call adds a read-write string property; only the setter is guarded.
    addText(cls, "Text", &StringsObject::text, &StringsObject::setText);
    addText(cls, "CommaText", &StringsObject::commaText, &StringsObject::setCommaText);
    addText(cls, "DelimitedText", &StringsObject::delimitedText, &StringsObject::setDelimitedText);

    // These setters assign public fields directly and are not guarded. charArg accepts a
    // one-character string or a numeric code, and an empty string stores a null QChar.
    cls.addProperty(
           QStringLiteral("Delimiter"), QStringLiteral("Char"),
           [](Call &c) { setCharResult(c, self(c)->format.delimiter); },
           [](Call &c) { self(c)->format.delimiter = charArg(c, 0); })
        .addProperty(
            QStringLiteral("QuoteChar"), QStringLiteral("Char"),
            [](Call &c) { setCharResult(c, self(c)->format.quoteChar); },
            [](Call &c) { self(c)->format.quoteChar = charArg(c, 0); })
        .addProperty(
            QStringLiteral("NameValueSeparator"), QStringLiteral("Char"),
            [](Call &c) { setCharResult(c, self(c)->nameValueSeparator); },
            [](Call &c) { self(c)->nameValueSeparator = charArg(c, 0); })
        .addProperty(
            QStringLiteral("StrictDelimiter"), QStringLiteral("Boolean"),
            [](Call &c) { c.setBoolResult(self(c)->format.strict); },
            [](Call &c) { self(c)->format.strict = c.boolArg(0); })
        .addProperty(
            QStringLiteral("LineBreak"), QStringLiteral("string"),
            [](Call &c) { c.setStringResult(self(c)->lineBreak); },
            [](Call &c) { self(c)->lineBreak = c.stringArg(0); });
}

void registerStringList(Engine &e)
{
    // Ordinals follow this list: dupIgnore 0, dupAccept 1, dupError 2. The Duplicates setter below
    // depends on that order.
    e.addEnum(QStringLiteral("TDuplicates"), QStringLiteral("dupIgnore, dupAccept, dupError"));
    // Only TStringList has a usable constructor; setCreated hands the new StringListObject to the
    // engine as the created instance.
    e.addClass(QStringLiteral("TStringList"), QStringLiteral("TStrings"))
        .addConstructor(QStringLiteral("constructor Create"),
                        [](Call &c) { c.setCreated(new StringListObject); })
        .addMethod(QStringLiteral("procedure Sort"), [](Call &c) { list(c)->sort(); })
        .addMethod(QStringLiteral("function Find(const S: string; var Index: Integer): Boolean"),
                   [](Call &c) {
                       // at starts at 0 and is written back to the var parameter Index whatever
                       // find returns, so the script always receives a value.
                       int at = 0;
                       c.setBoolResult(list(c)->find(c.stringArg(0), &at));
                       c.setVar(1, at);
                   })
        .addProperty(
            QStringLiteral("Sorted"), QStringLiteral("Boolean"),
            [](Call &c) { c.setBoolResult(list(c)->sorted()); },
            [](Call &c) { list(c)->setSorted(c.boolArg(0)); })
        .addProperty(
            QStringLiteral("CaseSensitive"), QStringLiteral("Boolean"),
            [](Call &c) { c.setBoolResult(list(c)->caseSensitive()); },
            [](Call &c) { list(c)->setCaseSensitive(c.boolArg(0)); })
        .addProperty(
            QStringLiteral("Duplicates"), QStringLiteral("TDuplicates"),
            [](Call &c) { c.setIntResult(int(list(c)->duplicates())); },
            [](Call &c) {
                // Ordinals other than 1 and 2 fall back to Ignore; for example 5 or -1 gives
                // Duplicates::Ignore and raises nothing.
                qint64 d = c.intArg(0);
                list(c)->setDuplicates(d == 1   ? Duplicates::Accept
                                       : d == 2 ? Duplicates::Error
                                                : Duplicates::Ignore);
            });
}

} // namespace

// TStrings goes first so that it already exists when TStringList names it as its ancestor.
void registerStringsClasses(Engine &e)
{
    registerStrings(e);
    registerStringList(e);
}

} // namespace pascal
