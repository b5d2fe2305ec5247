#pragma once

// An engine with the library's types and some of its routines, for tests that run small
// scripts and compare what they write.

#include "LibraryContext.h"
#include "LibraryHandlers.h"

#include <pascal/engine.h>

#include <gtest/gtest.h>

#include <vector>

namespace script::test
{

class LibraryScript
{
public:
    LibraryScript()
    {
        registerLibraryTypes(engine);
        engine.setOutputHandler([this](const QString &s) { output += s; });
    }

    void add(const std::vector<FunctionHandler> &handlers)
    {
        const QStringList errors = registerFunctions(engine, handlers);
        EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    }

    // Runs the statements (and declarations before them, when given) and returns what they
    // wrote; a compile or run-time error comes back as "ERROR: message".
    QString run(const QString &statements, const QString &declarations = QString())
    {
        output.clear();
        const QString source =
            declarations + QStringLiteral("\nbegin\n") + statements + QStringLiteral("\nend.\n");
        if (!engine.compile(source) || !engine.execute())
            return QStringLiteral("ERROR: ") + engine.error().message;
        return output;
    }

    LibraryContext context;
    pascal::Engine engine;
    QString output;
};

} // namespace script::test
