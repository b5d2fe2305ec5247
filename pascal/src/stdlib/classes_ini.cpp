// TCustomIniFile, TIniFile and TMemIniFile.
#include "convert.h"
#include "ini_file.h"
#include "register.h"
#include "strings_object.h"

namespace pascal
{

namespace
{

// Fetches self as an IniFileObject. Every member added below goes through this, so TIniFile and
// TMemIniFile share one implementation.
IniFileObject *ini(Call &c)
{
    return selfAs<IniFileObject>(c);
}

// Fills the TStrings argument i with items (cleared first).
void fill(Call &c, int i, const QStringList &items)
{
    // Argument i is fetched through needArg as a StringsObject, and its whole contents are
    // replaced by items.
    needArg<StringsObject>(c, i).setStrings(items);
}

void addMembers(HostClass cls)
{
    // These members go on TCustomIniFile, so both descendants inherit them. The reads and
    // existence checks are not wrapped in guarded; the writes and section methods are.
    cls.addProperty(QStringLiteral("FileName"), QStringLiteral("string"),
                    [](Call &c) { c.setStringResult(ini(c)->fileName()); })
        .addMethod(
            QStringLiteral("function ReadString(const Section, Ident, Default: string): string"),
            [](Call &c) {
                c.setStringResult(
                    ini(c)->readString(c.stringArg(0), c.stringArg(1), c.stringArg(2)));
            })
        .addMethod(QStringLiteral("procedure WriteString(const Section, Ident, Value: string)"),
                   guarded([](Call &c) {
                       ini(c)->writeString(c.stringArg(0), c.stringArg(1), c.stringArg(2));
                   }))
        .addMethod(QStringLiteral("function ReadInteger(const Section, Ident: string; "
                                  "Default: Integer): Integer"),
                   [](Call &c) {
                       c.setIntResult(
                           ini(c)->readInteger(c.stringArg(0), c.stringArg(1), c.intArg(2)));
                   })
        .addMethod(QStringLiteral("procedure WriteInteger(const Section, Ident: string; "
                                  "Value: Integer)"),
                   guarded([](Call &c) {
                       // Integers, booleans and floats are all stored as text through writeString.
                       // WriteInteger('S', 'K', 42) stores 42, booleans are stored as 1 or 0, and
                       // floats are formatted by floatToStr.
                       ini(c)->writeString(c.stringArg(0), c.stringArg(1),
                                           QString::number(c.intArg(2)));
                   }))
        .addMethod(QStringLiteral("function ReadBool(const Section, Ident: string; "
                                  "Default: Boolean): Boolean"),
                   [](Call &c) {
                       c.setBoolResult(
                           ini(c)->readBool(c.stringArg(0), c.stringArg(1), c.boolArg(2)));
                   })
        .addMethod(QStringLiteral("procedure WriteBool(const Section, Ident: string; "
                                  "Value: Boolean)"),
                   guarded([](Call &c) {
                       ini(c)->writeString(c.stringArg(0), c.stringArg(1),
                                           c.boolArg(2) ? QStringLiteral("1")
                                                        : QStringLiteral("0"));
                   }))
        .addMethod(QStringLiteral("function ReadFloat(const Section, Ident: string; "
                                  "Default: Double): Double"),
                   [](Call &c) {
                       c.setRealResult(
                           ini(c)->readFloat(c.stringArg(0), c.stringArg(1), c.realArg(2)));
                   })
        .addMethod(QStringLiteral("procedure WriteFloat(const Section, Ident: string; "
                                  "Value: Double)"),
                   guarded([](Call &c) {
                       ini(c)->writeString(c.stringArg(0), c.stringArg(1),
                                           floatToStr(c.realArg(2)));
                   }))
        .addMethod(QStringLiteral("function SectionExists(const Section: string): Boolean"),
                   [](Call &c) { c.setBoolResult(ini(c)->document().hasSection(c.stringArg(0))); })
        .addMethod(QStringLiteral("function ValueExists(const Section, Ident: string): Boolean"),
                   [](Call &c) {
                       // Existence checks and listings read the document directly. Edits that
                       // remove entries go through change() instead.
                       c.setBoolResult(ini(c)->document().hasKey(c.stringArg(0), c.stringArg(1)));
                   })
        .addMethod(
            QStringLiteral("procedure ReadSection(const Section: string; Strings: TStrings)"),
            guarded([](Call &c) { fill(c, 1, ini(c)->document().keys(c.stringArg(0))); }))
        .addMethod(QStringLiteral("procedure ReadSections(Strings: TStrings)"),
                   guarded([](Call &c) { fill(c, 0, ini(c)->document().sections()); }))
        .addMethod(
            QStringLiteral("procedure ReadSectionValues(const Section: string; "
                           "Strings: TStrings)"),
            guarded([](Call &c) { fill(c, 1, ini(c)->document().sectionValues(c.stringArg(0))); }))
        .addMethod(QStringLiteral("procedure EraseSection(const Section: string)"),
                   guarded([](Call &c) {
                       // The section name is copied into a local, which the edit callback captures
                       // by reference. The document is changed only inside the callback that
                       // change() runs.
                       QString section = c.stringArg(0);
                       ini(c)->change([&](IniDocument &d) { d.eraseSection(section); });
                   }))
        .addMethod(QStringLiteral("procedure DeleteKey(const Section, Ident: string)"),
                   guarded([](Call &c) {
                       QString section = c.stringArg(0), key = c.stringArg(1);
                       ini(c)->change([&](IniDocument &d) { d.deleteKey(section, key); });
                   }))
        .addMethod(QStringLiteral("procedure UpdateFile"),
                   guarded([](Call &c) { ini(c)->updateFile(); }));
}

} // namespace

void registerIniClasses(Engine &e)
{
    // The shared members are added once, to the base class; the two descendants add only their
    // constructors.
    addMembers(e.addClass(QStringLiteral("TCustomIniFile"), QStringLiteral("TObject")));
    e.addClass(QStringLiteral("TIniFile"), QStringLiteral("TCustomIniFile"))
        .addConstructor(QStringLiteral("constructor Create(const FileName: string)"),
                        [](Call &c) {
                            // File access is checked before the IniFileObject is constructed.
                            requireFileAccess(c);
                            c.setCreated(new IniFileObject(c.stringArg(0)));
                        });
    e.addClass(QStringLiteral("TMemIniFile"), QStringLiteral("TCustomIniFile"))
        .addConstructor(QStringLiteral("constructor Create(const FileName: string)"),
                        [](Call &c) {
                            requireFileAccess(c);
                            // TMemIniFile differs from TIniFile only in the extra true argument to
                            // the IniFileObject constructor.
                            c.setCreated(new IniFileObject(c.stringArg(0), true));
                        });
}

} // namespace pascal
