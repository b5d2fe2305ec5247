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

// The tokens of one compile in the order the lexers handed them to the compiler (peeked ones
// included), with included files and used units already inline, and the units the compiler
// opened between them. Replaying it gives the compiler exactly the same tokens again, so the
// same program comes out without any source file.
struct TokenTape {
    struct Unit {
        size_t at = 0; // opened when this many tokens had been delivered
        QString path;  // as the file loader resolved it
    };
    std::vector<Token> tokens;
    std::vector<Unit> units;
    bool replay = false;
    size_t nextToken = 0; // replay positions
    size_t nextUnit = 0;
};

// A file loader that carries a tape. Every lexer made with it records the tokens it delivers
// into the tape, or, while the tape replays, takes its tokens from it and reads no file.
struct TapeLoader {
    TokenTape *tape = nullptr;
    FileLoader load;
    bool operator()(const QString &name, QString *path, QString *text) const
    {
        return !(tape && tape->replay) && load && load(name, path, text);
    }
};

class Lexer
{
public:
    Lexer(QStringList *fileNames, FileLoader loader);
    // Starts reading text (an included file or unit on top of the current one). While the
    // tape replays it does nothing: the tape holds the file's tokens already, and the file
    // name table is the recorded one.
    void push(const QString &text, const QString &fileName);
    // Hands out these tokens, taken from another lexer earlier, before anything pushed.
    void feed(std::vector<Token> tokens);
    const Token &peek(int ahead = 0);
    Token next();
    [[noreturn]] void fail(const QString &message, Pos pos);

    bool replaying() const { return tape_ && tape_->replay; }
    // Notes that the compiler opens the unit file at path here (when recording).
    void recordUnit(const QString &path);
    // While replaying: the unit file the compiler opened here; false when the tape has none.
    bool replayUnit(QString *path);

private:
    struct Source {
        QString text;
        int at = 0;
        int line = 1;
        int lineStart = 0;
        int16_t file = 0;
    };
    Token scan();
    Token replayed();
    bool skipSpace(Source &s);
    void directive(Source &s, const QString &body, Pos pos);
    Pos here(const Source &s) const;

    std::vector<Source> sources_;
    std::deque<Token> ahead_;
    QStringList *fileNames_;
    FileLoader loader_;
    int includes_ = 0;
    TokenTape *tape_ = nullptr;
};

} // namespace pascal
