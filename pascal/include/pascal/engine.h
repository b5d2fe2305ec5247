// The script engine: compiles a program written in the Pascal dialect and runs it.
#pragma once

#include <pascal/host.h>

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QIODevice;
class QMetaObject;

namespace pascal
{

struct ErrorInfo {
    enum class Kind { None, Compile, Runtime };
    Kind kind = Kind::None;
    QString message;
    QString fileName; // the file the position refers to (the script or an included file)
    int line = 0;
    int column = 0;
    QString exceptionClass; // run-time errors: the class of the uncaught exception
};

struct EngineLimits {
    // Deeper recursion raises "Stack overflow"; so does recursion that would use up the
    // thread's machine stack, whatever this says.
    int maxCallDepth = 100000;
    long long maxSteps = 0; // loop iterations and calls before stopping; 0: no limit
    long long maxStringLength = 64 * 1024 * 1024; // in UTF-16 units
    long long maxArrayLength = 16 * 1024 * 1024;  // elements (all local static arrays together)
    bool fileAccess = true;                       // whether the standard classes may open files
    long long timeoutMs = 0; // wall-clock time a run may take before it stops; 0: no limit
};

class Engine
{
public:
    Engine();
    ~Engine();
    Engine(const Engine &) = delete;
    Engine &operator=(const Engine &) = delete;

    // Folders searched for {$I file} and uses 'file.pas' (after the including file's folder).
    void setIncludePaths(const QStringList &paths);
    // Where Write/WriteLn text goes (default: nowhere).
    void setOutputHandler(std::function<void(const QString &)> handler);
    // Called by ShowMessage (default: the output handler plus a line break).
    void setShowMessageHandler(std::function<void(const QString &)> handler);
    void setLimits(const EngineLimits &limits);
    const EngineLimits &limits() const;

    // Compiles a program; on failure error() describes the first error. Any previously
    // compiled program is dropped.
    bool compile(const QString &source, const QString &fileName = QStringLiteral("script.pas"));
    bool compileFile(const QString &path);
    // Runs the compiled program from its start (variables are reset first).
    bool execute();

    const ErrorInfo &error() const;
    // The code a script passed to Halt (0 when it ran to its end).
    int exitCode() const;

    // --- what the host offers to scripts (before compile) --------------------------------
    // An enumeration type, members separated by commas ("mtA, mtB"), ordinals from 0.
    bool addEnum(const QString &typeName, const QString &members);
    // The same, plus a set type of it named typeName ("TFontStyles" with members fsBold...).
    // The element type is named typeName without its final "s" when it ends in one, else
    // typeName + "Element".
    bool addEnumSet(const QString &typeName, const QString &members);
    bool addConst(const QString &name, const QString &typeName, const QVariant &value);
    // Another name for a type ("TColor" for "Integer").
    bool addType(const QString &name, const QString &typeText);
    // A class derived from ancestor (empty: TObject). With meta given, QObjects of that
    // QMetaObject (or a descendant without a class of its own) are seen as this class.
    HostClass addClass(const QString &name, const QString &ancestor = QString(),
                       const QMetaObject *meta = nullptr);
    // A class registered by the host or the engine's own library (TObject, TStringList...).
    HostClass findClass(const QString &name);
    // A named object of the given class (empty: the class found by its QMetaObject).
    bool addObject(const QString &name, QObject *object, const QString &className = QString());
    // A global function or procedure from its Pascal header.
    bool addFunction(const QString &declaration, HostFn fn);
    // A form: visible under its objectName, with each named object it holds (at any depth)
    // visible as a member of it, and of its nearest named container, by name.
    bool addForm(QObject *form, const QString &className = QString());
    // Registrations that were refused (declarations that do not parse, unknown types).
    QStringList registrationErrors() const;
    // Parses a declaration against the types registered so far.
    bool checkDeclaration(const QString &declaration, QString *error = nullptr);

    // --- calling the script ---------------------------------------------------------------
    // How arguments meet the parameters of the routine called. Strict: each argument must
    // convert to its parameter's type, and parameters without a default need an argument.
    // Lenient, for events that call whatever procedure a project names: a parameter beyond
    // the arguments, or whose argument does not convert to its type, gets the type's empty
    // value (0, '', False, nil). Too many arguments are an error either way.
    enum class ArgumentFit { Strict, Lenient };
    // Runs a procedure or function of the compiled script with the arguments by position and
    // returns its result (an invalid QVariant for procedures). A name the script does not
    // define does nothing and returns an invalid QVariant; so does a run-time error, which
    // error() then describes.
    QVariant callFunction(const QString &name, const QVariantList &args = {},
                          ArgumentFit fit = ArgumentFit::Strict);
    // The same; afterwards args holds the final values of all parameters (var parameters).
    QVariant callFunction1(const QString &name, QVariantList &args,
                           ArgumentFit fit = ArgumentFit::Strict);
    bool hasFunction(const QString &name) const;

    // --- the compiled form ----------------------------------------------------------------
    // Writes the program compiled last; false when nothing is compiled or writing fails.
    bool saveCompiled(QIODevice *out);
    // Reads a compiled form written by saveCompiled and compiles it; no source is needed.
    // A damaged or foreign file fails with a compile error that says so.
    bool loadCompiled(QIODevice *in);

    struct Impl;
    Impl *impl() const { return d.get(); }

private:
    std::unique_ptr<Impl> d;
};

} // namespace pascal
