// The script engine: compiles a program written in the Pascal dialect and runs it.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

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
    int maxCallDepth = 1000; // deeper recursion raises "Stack overflow"
    long long maxSteps = 0;  // loop iterations and calls before stopping; 0: no limit
    long long maxStringLength = 64 * 1024 * 1024; // in UTF-16 units
    long long maxArrayLength = 16 * 1024 * 1024;  // elements (all local static arrays together)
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

    // Compiles a program; on failure error() describes the first error. Any previously
    // compiled program is dropped.
    bool compile(const QString &source, const QString &fileName = QStringLiteral("script.pas"));
    bool compileFile(const QString &path);
    // Runs the compiled program from its start (variables are reset first).
    bool execute();

    const ErrorInfo &error() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace pascal
