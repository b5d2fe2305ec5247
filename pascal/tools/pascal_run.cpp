// pascal-run FILE [-I DIR]... [--max-steps N] [--timeout SECONDS] : compiles and runs a
// script; exit status 0 on success (or the code given to Halt), 1 after a compile error,
// 2 after an uncaught run-time error or a limit reached.
#include <pascal/engine.h>

#include <QFileInfo>
#include <algorithm>
#include <cstdio>

static void print(FILE *f, const QString &s)
{
    QByteArray b = s.toUtf8();
    std::fwrite(b.constData(), 1, size_t(b.size()), f);
}

int main(int argc, char **argv)
{
    // No application object: the runner needs no event loop, and starts faster without one.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    QString file;
    QStringList includes;
    pascal::EngineLimits limits;
    const QString usage =
        QStringLiteral("usage: pascal-run FILE [-I DIR]... [--max-steps N] [--timeout SECONDS]\n");
    for (int i = 0; i < args.size(); ++i) {
        if ((args[i] == "--max-steps" || args[i] == "--timeout") && i + 1 < args.size()) {
            bool ok = false;
            if (args[i] == "--max-steps") {
                limits.maxSteps = args[i + 1].toLongLong(&ok);
                ok = ok && limits.maxSteps > 0;
            } else {
                double secs = args[i + 1].toDouble(&ok);
                ok = ok && secs > 0 && secs < 1e9;
                limits.timeoutMs = ok ? std::max<long long>(1, (long long)(secs * 1000)) : 0;
            }
            if (!ok) {
                print(stderr,
                      QStringLiteral("pascal-run: %1 needs a positive number\n").arg(args[i]));
                return 64;
            }
            ++i;
        } else if (args[i] == "-I" && i + 1 < args.size())
            includes << args[++i];
        else if (args[i].startsWith("-I") && args[i].size() > 2)
            includes << args[i].mid(2);
        else if (file.isEmpty())
            file = args[i];
        else {
            print(stderr, usage);
            return 64;
        }
    }
    if (file.isEmpty()) {
        print(stderr, usage);
        return 64;
    }
    pascal::Engine engine;
    engine.setIncludePaths(includes);
    engine.setLimits(limits);
    engine.setOutputHandler([](const QString &s) { print(stdout, s); });
    bool ok = engine.compileFile(file) && engine.execute();
    std::fflush(stdout);
    if (ok)
        return engine.exitCode();
    const pascal::ErrorInfo &e = engine.error();
    QString where = e.fileName.isEmpty() ? file : e.fileName;
    print(stderr,
          QStringLiteral("%1:%2:%3: %4\n").arg(where).arg(e.line).arg(e.column).arg(e.message));
    return e.kind == pascal::ErrorInfo::Kind::Compile ? 1 : 2;
}
