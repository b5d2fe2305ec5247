/*
 * Checks that the library's declaration tables register on a script engine with nothing refused,
 * and that a sample script compiles against them. Registration walks the tables in a fixed
 * sequence and remembers each created class by name, so the member tables can find their class
 * later. Before registering, the test checks two things. Each class name appears once across the
 * three class tables, and classCreationOrder lists each declared ancestor before its descendants.
 * Registration problems are collected by the engine and read back afterwards.
 */
#include "LibraryDeclarations.h"

#include <pascal/engine.h>

#include <QObject>
#include <QSet>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

using namespace script;

namespace
{

// Converts the tables' UTF-8 C strings for the engine calls, which all take QString.
QString text(const char *s)
{
    return QString::fromUtf8(s);
}

// Registers the whole library on an engine the way the script host does, with handlers that
// do nothing.
class Registration
{
public:
    explicit Registration(pascal::Engine &engine) : engine_(engine) {}

    // The order matters. Aliases, enums and constants define the names that later property types
    // and parameters use. All classes are created before any member table is added, so a member
    // may name a class declared in a later table. Registry constants come after the first two
    // member groups and before moreClasses. Functions are registered last.
    void run()
    {
        const LibraryDeclarations &d = libraryDeclarations();
        for (const LibraryAlias &a : d.platformAliases)
            addAlias(a);
        addEnums(d.platformEnums);
        addConstants(d.platformConstants);
        addEnums(d.enums);
        addConstants(d.windowConstants);
        createClasses();
        addMembers(d.platformClasses);
        addMembers(d.classes);
        addConstants(d.registryConstants);
        addMembers(d.moreClasses);
        for (const LibraryFunction &f : d.functions)
            engine_.addFunction(text(f.text), noop);
    }

private:
    // One handler serves every constructor, method, getter and writable setter, because this test
    // only needs the declarations to be accepted.
    static void noop(pascal::Call &) {}

    void addAlias(const LibraryAlias &alias)
    {
        engine_.addType(text(alias.name), text(alias.type));
    }

    void addEnums(std::span<const LibraryEnum> enums)
    {
        for (const LibraryEnum &e : enums) {
            // isSet chooses the set-type registration for the same type and member text.
            if (e.isSet)
                engine_.addEnumSet(text(e.type), text(e.members));
            else
                engine_.addEnum(text(e.type), text(e.members));
        }
    }

    void addConstants(std::span<const LibraryConst> constants)
    {
        for (const LibraryConst &c : constants)
            engine_.addConst(text(c.name), text(c.type), QVariant(qlonglong(c.value)));
    }

    // Walks classCreationOrder so an ancestor exists before any class derived from it. A class
    // flagged existing is looked up in the engine first. If the lookup gives an invalid handle,
    // the class is added like any other. Each entry is stored in classes_, even an invalid handle,
    // so addMembers can skip it.
    void createClasses()
    {
        for (const LibraryClass *c : classCreationOrder()) {
            pascal::HostClass cls;
            if (c->existing)
                cls = engine_.findClass(text(c->name));
            if (!cls.isValid())
                cls = engine_.addClass(text(c->name), text(c->ancestor));
            classes_[c->name] = cls;
        }
    }

    void addMembers(std::span<const LibraryClass> classes)
    {
        for (const LibraryClass &c : classes) {
            // operator[] inserts a default HostClass for a name that was never created, and the
            // validity check below then skips it.
            pascal::HostClass &cls = classes_[c.name];
            if (!cls.isValid())
                continue; // its creation already reported why
            for (const LibraryMember &m : c.members)
                addMember(cls, m);
            // A class with an object name also gets a global instance. It is backed by a fresh
            // QObject that objects_ owns for the lifetime of this helper.
            if (c.object) {
                objects_.push_back(std::make_unique<QObject>());
                engine_.addObject(text(c.object), objects_.back().get(), text(c.name));
            }
        }
    }

    void addMember(pascal::HostClass &cls, const LibraryMember &m)
    {
        using Kind = LibraryMember::Kind;
        // Read-only members get an empty HostFn as their setter, so they are registered without a
        // write handler.
        const pascal::HostFn setter = m.readOnly ? pascal::HostFn() : pascal::HostFn(noop);
        switch (m.kind) {
        case Kind::Constructor:
            cls.addConstructor(text(m.text), noop);
            break;
        case Kind::Method:
            cls.addMethod(text(m.text), noop);
            break;
        case Kind::Property:
            cls.addProperty(text(m.text), text(m.type), noop, setter);
            break;
        case Kind::IndexedProperty:
            // A default indexed property lets scripts index the object itself. In the sample
            // script, Columns[0].Index relies on this.
            if (m.isDefault)
                cls.addDefaultProperty(text(m.text), text(m.indexTypes), text(m.type), noop,
                                       setter);
            else
                cls.addIndexProperty(text(m.text), text(m.indexTypes), text(m.type), noop, setter);
            break;
        case Kind::Event:
            // Events get a handler that ignores both the sender and its argument.
            cls.addEvent(text(m.text), text(m.parameters), [](QObject *, const auto &) {});
            break;
        }
    }

    pascal::Engine &engine_;
    std::map<std::string, pascal::HostClass> classes_;
    std::vector<std::unique_ptr<QObject>> objects_;
};

TEST(LibraryDeclarations, EveryDeclarationRegistersAndScriptsCompileAgainstThem)
{
    const LibraryDeclarations &d = libraryDeclarations();
    // The function count is pinned, so adding or removing a declared function must update this
    // number.
    EXPECT_EQ(d.functions.size(), 104u);

    // Each class is named once across the tables, and creation finds every ancestor first.
    QSet<QString> seen;
    for (auto group : {d.platformClasses, d.classes, d.moreClasses})
        for (const LibraryClass &c : group) {
            EXPECT_FALSE(seen.contains(text(c.name))) << c.name;
            seen.insert(text(c.name));
        }
    QSet<QString> created;
    for (const LibraryClass *c : classCreationOrder()) {
        // Ancestors outside the three tables, such as the engine's own classes, are skipped, as is
        // a class naming itself. Only declared ancestors must already be in created.
        if (seen.contains(text(c->ancestor)) && text(c->ancestor) != text(c->name)) {
            EXPECT_TRUE(created.contains(text(c->ancestor))) << c->name;
        }
        created.insert(text(c->name));
    }
    // Equal sizes mean creation order covers exactly as many classes as the tables hold.
    EXPECT_EQ(created.size(), seen.size());

    pascal::Engine engine;
    Registration registration(engine);
    registration.run();
    const QStringList errors = engine.registrationErrors();
    // Each refused registration is reported on its own before the summary check.
    for (const QString &e : errors)
        ADD_FAILURE() << e.toStdString();
    EXPECT_TRUE(errors.isEmpty()) << errors.size() << " registrations refused";

    // Each object is nil and guarded, and the script is only compiled, never executed. It
    // exercises functions, summed constants, a set literal, a var parameter (BoldInfo), the
    // default property Cells, nested indexed access, assignment of an event handler, and the
    // global objects Screen and MediaPlayer.
    const char *script = R"(
procedure GridCellClick(Sender: TObject; ACol, ARow: Integer);
begin
end;

var
  Grid: TdbStringGridEx;
  Reg: TRegistry;
  Columns: TNxColumns;
  Calendar: TdbMonthCalendar;
  BoldInfo: Cardinal;
  Options: TGridOptions;
  S: string;
  N: Integer;
begin
  S := ExtractFileName('folder\file.txt');
  N := MB_YESNO + MB_ICONQUESTION;
  if MessageBox('Go on?', 'Question', N) = IDYES then
    S := SQLExecute('SELECT 1');
  Reg := TRegistry.Create;
  Reg.RootKey := HKEY_CURRENT_USER;
  if Reg.OpenKey('Software\Orvane', False) then
    S := Reg.ReadString('Name');
  Reg.Free;
  Options := [goGrid, goHeader];
  Grid := nil;
  if Grid <> nil then
  begin
    Grid.Cells[0, 1] := 'a';
    Grid.BestFitColumns(bfHeader);
    N := Grid.Row[0].RowHeight + Grid.RowCount;
    Grid.OnCellClick := GridCellClick;
  end;
  Calendar := nil;
  if Calendar <> nil then
    Calendar.BoldDays([1, 15], BoldInfo);
  Columns := nil;
  if Columns <> nil then
    S := IntToStr(Columns[0].Index);
  Screen.Cursor := 0;
  MediaPlayer.PlayFile('sound.wav');
end.
)";
    // The error line and column are printed so a failing declaration can be found in the script.
    EXPECT_TRUE(engine.compile(text(script)))
        << engine.error().message.toStdString() << " at " << engine.error().line << ":"
        << engine.error().column;
}

} // namespace
