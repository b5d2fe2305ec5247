#pragma once

// What the script host offers to scripts, as data: every type, constant, class, member and
// global routine with the declaration text it is registered under. The host walks these
// tables and attaches its handlers; nothing here does anything by itself.

#include <span>
#include <vector>

namespace script
{

// An enumeration type, members separated by commas, ordinals from 0. With isSet the type
// is a set type whose element type takes the name without the final "s".
struct LibraryEnum {
    const char *type;
    const char *members;
    bool isSet;
};

struct LibraryConst {
    const char *name;
    const char *type;
    long long value;
};

// A named type that is another type under a second name (TColor is an Integer).
struct LibraryAlias {
    const char *name;
    const char *type;
};

// How a native event reaches the script procedure attached to it. Each adapter has one
// fixed parameter list (eventParameters).
enum class EventAdapter {
    Notify,    // (Sender: TObject)
    KeyPress,  // (Sender: TObject; var Key: Char)
    Key,       // (Sender: TObject; var Key: Word; Shift: Integer)
    CellClick, // grid OnCellClick and OnChange
    AfterEdit, // grid OnAfterEdit
    RowMove,   // grid OnRowMove
    AfterRowMove,
    MouseWheel, // form OnMouseWheel
    MonthCalendarGetMonthInfo,
    TreeViewExpanding,
    RecieveData, // serial port
    WebBrowserStatusTextChange,
    WebBrowserProgressChange,
};

const char *eventParameters(EventAdapter adapter);

struct LibraryMember {
    enum class Kind { Constructor, Method, Property, IndexedProperty, Event };
    Kind kind;
    // Constructor and Method: the declaration text. Otherwise the member's name.
    const char *text;
    const char *type = nullptr;       // properties: the value type
    const char *indexTypes = nullptr; // indexed properties: "Integer" or "Integer, Integer"
    bool readOnly = false;
    bool isDefault = false; // indexed properties: obj[i] means obj.Name[i]
    EventAdapter adapter = EventAdapter::Notify;
    const char *parameters = nullptr; // events: the procedure's parameter list
};

struct LibraryClass {
    const char *name;
    // Empty: TObject. For an existing class, the ancestor to use when the engine does not
    // know the class yet.
    const char *ancestor;
    // The class may already be known to the engine (its standard classes, or a platform
    // module): members are added to that class, which is created only when missing.
    bool existing;
    std::span<const LibraryMember> members;
    // A named instance registered right after the class's members ("Screen").
    const char *object = nullptr;
};

struct LibraryFunction {
    const char *text;
};

// The registration in the order it is made. Classes name each other in both directions (a
// column list hands out columns that descend from it), so a host first creates every class
// in classCreationOrder() and then adds the members section by section.
struct LibraryDeclarations {
    // Types, constants and classes of the platform that the declarations below use but do
    // not define. They come first; platform classes are created like existing ones.
    std::span<const LibraryAlias> platformAliases;
    std::span<const LibraryEnum> platformEnums;
    std::span<const LibraryConst> platformConstants;
    std::span<const LibraryClass> platformClasses;

    std::span<const LibraryEnum> enums; // the enumeration set types, then the enumerations
    std::span<const LibraryConst> windowConstants; // window placement, message boxes, help,
                                                   // languages
    std::span<const LibraryClass> classes;         // with the object Screen
    std::span<const LibraryConst> registryConstants;
    std::span<const LibraryClass> moreClasses; // with the object MediaPlayer
    std::span<const LibraryFunction> functions;
};

const LibraryDeclarations &libraryDeclarations();

// Every class of the tables (platform classes first), each after its ancestor when the
// tables hold the ancestor.
std::vector<const LibraryClass *> classCreationOrder();

} // namespace script
