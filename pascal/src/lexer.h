// Turns source text into tokens on demand, following {$I file} includes.
#pragma once

#include "runtime.h"

#include <deque>

namespace pascal
{

enum class TT : uint8_t { End, Ident, Int, Real, Str, Sym };

struct Token {
    TT type = TT::End;
    QString text;  // identifier as written, symbol, or string value
    QString lower; // identifier in lower case
    int64_t ival = 0;
    double rval = 0;
    Pos pos;
    bool is(const char *sym) const { return type == TT::Sym && text == QLatin1String(sym); }
    bool kw(const char *w) const { return type == TT::Ident && lower == QLatin1String(w); }
};

struct CompileError {
    QString message;
    Pos pos;
};

bool isReserved(const QString &lower);

// Resolves a file named in {$I} or uses to its text; returns false when not found.
using FileLoader = std::function<bool(const QString &name, QString *path, QString *text)>;

class Lexer
{
public:
    Lexer(QStringList *fileNames, FileLoader loader);
    void push(const QString &text, const QString &fileName);
    const Token &peek(int ahead = 0);
    Token next();
    [[noreturn]] void fail(const QString &message, Pos pos);

private:
    struct Source {
        QString text;
        int at = 0;
        int line = 1;
        int lineStart = 0;
        int16_t file = 0;
    };
    Token scan();
    bool skipSpace(Source &s);
    void directive(Source &s, const QString &body, Pos pos);
    Pos here(const Source &s) const;

    std::vector<Source> sources_;
    std::deque<Token> ahead_;
    QStringList *fileNames_;
    FileLoader loader_;
    int includes_ = 0;
};

} // namespace pascal
