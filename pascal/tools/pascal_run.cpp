// pascal-run FILE [-I DIR]... : compiles and runs a script; exit status 0 on success,
// 1 after a compile error, 2 after an uncaught run-time error.
#include <pascal/engine.h>

#include <QFileInfo>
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
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == "-I" && i + 1 < args.size())
            includes << args[++i];
        else if (args[i].startsWith("-I") && args[i].size() > 2)
            includes << args[i].mid(2);
        else if (file.isEmpty())
            file = args[i];
        else {
            print(stderr, QStringLiteral("usage: pascal-run FILE [-I DIR]...\n"));
            return 64;
        }
    }
    if (file.isEmpty()) {
        print(stderr, QStringLiteral("usage: pascal-run FILE [-I DIR]...\n"));
        return 64;
    }
    pascal::Engine engine;
    engine.setIncludePaths(includes);
    engine.setOutputHandler([](const QString &s) { print(stdout, s); });
    bool ok = engine.compileFile(file) && engine.execute();
    std::fflush(stdout);
    if (ok)
        return 0;
    const pascal::ErrorInfo &e = engine.error();
    QString where = e.fileName.isEmpty() ? file : e.fileName;
    print(stderr,
          QStringLiteral("%1:%2:%3: %4\n").arg(where).arg(e.line).arg(e.column).arg(e.message));
    return e.kind == pascal::ErrorInfo::Kind::Compile ? 1 : 2;
}
