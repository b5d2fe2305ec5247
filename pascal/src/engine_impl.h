// The engine's private state, shared by the files that implement Engine.
#pragma once

#include <pascal/engine.h>

#include "compiled_form.h"
#include "compiler.h"
#include "host_registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace pascal
{

// The variables and value stack of a program that has started running. They stay after the
// main block so that the host can call the script's routines later.
struct RunState {
    struct FreeStack {
        void operator()(Value *p) const { std::free(p); }
    };
    Ctx ctx;
    std::unique_ptr<Value, FreeStack> stack;
    std::vector<Value> globals;
    Frame globalFrame{nullptr, nullptr, nullptr};
    int active = 0; // calls from the host currently running
};

struct Engine::Impl {
    // Declared first so that it goes last: programs and values refer to host classes.
    HostRegistry host;
    QStringList includePaths;
    std::function<void(const QString &)> output, showMessage;
    EngineLimits limits;
    std::unique_ptr<Program> program;
    std::unique_ptr<RunState> run;
    ErrorInfo error;
    int exitCode = 0; // from Halt
    QString baseDir;
    CompiledForm compiled;

    explicit Impl(Engine *e) : host(e) {}
    ~Impl()
    {
        run.reset();
        program.reset();
    }

    void setError(ErrorInfo::Kind kind, const QString &msg, Pos pos, const QStringList &files)
    {
        error.kind = kind;
        error.message = msg;
        error.line = pos.line;
        error.column = pos.col;
        error.fileName = files.value(pos.file);
    }

    bool load(const QString &name, QString *path, QString *text) const
    {
        QStringList dirs;
        if (!baseDir.isEmpty())
            dirs << baseDir;
        dirs << includePaths;
        // Scripts written on Windows name their files with backslashes and in any case.
        const QString file = QString(name).replace(QLatin1Char('\\'), QLatin1Char('/'));
        QStringList candidates;
        if (QFileInfo(file).isAbsolute())
            candidates << file;
        else
            for (const QString &d : dirs)
                candidates << QDir(d).filePath(file);
        for (QString c : candidates) {
            if (!QFileInfo(c).isFile()) {
                const QFileInfo wanted(c);
                const QStringList same = wanted.dir().entryList({wanted.fileName()}, QDir::Files,
                                                                QDir::Name | QDir::IgnoreCase);
                if (same.isEmpty())
                    continue;
                c = wanted.dir().filePath(same.first());
            }
            QFile f(c);
            if (f.open(QIODevice::ReadOnly)) {
                QByteArray bytes = f.read(16 * 1024 * 1024);
                *path = QDir::cleanPath(c);
                *text = QString::fromUtf8(bytes);
                return true;
            }
        }
        return false;
    }

    // Sets up the variables and stack of the compiled program (engine_run.cpp).
    void startRun();
    // Runs body with the program's context current, turning script errors into error.
    // True when body ran to its end.
    bool guarded(const std::function<void(Frame &)> &body);
};

} // namespace pascal
