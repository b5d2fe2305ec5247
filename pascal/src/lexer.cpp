/*
 * Turns source text into tokens on demand. It keeps a stack of sources, where each {$I} include
 * pushes a file on top of the one that named it. peek fills a lookahead deque from scan, or from
 * the tape while it replays; while a tape records, each scanned token is also appended to it.
 * Tokens handed to feed join the lookahead ahead of anything still to be scanned. scan pops each
 * finished included file and gives End only when the outermost source runs out. Each Pos carries
 * an index into the shared fileNames list.
 */
#include "lexer.h"

#include <QSet>

namespace pascal
{

// The caller passes the word already in lower case; the lookup itself is case-sensitive.
bool isReserved(const QString &lower)
{
    static const QSet<QString> words = {
        "and",         "array",      "as",      "begin",    "case",   "class",  "const",
        "constructor", "destructor", "div",     "do",       "downto", "else",   "end",
        "except",      "finally",    "for",     "function", "goto",   "if",     "in",
        "inherited",   "is",         "label",   "mod",      "nil",    "not",    "of",
        "or",          "procedure",  "program", "property", "raise",  "record", "repeat",
        "set",         "shl",        "shr",     "then",     "to",     "try",    "type",
        "unit",        "until",      "uses",    "var",      "while",  "with",   "xor"};
    return words.contains(lower);
}

Lexer::Lexer(QStringList *fileNames, FileLoader loader)
    : fileNames_(fileNames), loader_(std::move(loader))
{
    // std::function::target gives a pointer only when the stored callable is exactly a TapeLoader,
    // so any other loader leaves tape_ null and nothing is recorded or replayed.
    if (const TapeLoader *tl = loader_.target<TapeLoader>())
        tape_ = tl->tape;
}

void Lexer::push(const QString &text, const QString &fileName)
{
    // The file name is not appended either, so file indexes stay those of the recorded run.
    if (replaying())
        return;
    Source s;
    s.text = text;
    // Starting both at 1 skips the mark and still gives the first real character column 1.
    if (s.text.startsWith(QChar(0xFEFF))) // a UTF-8 byte order mark
        s.at = s.lineStart = 1;
    // The new file's index is its place in the shared name list, so Pos.file can later be looked
    // up in fileNames_.
    s.file = int16_t(fileNames_->size());
    fileNames_->append(fileName);
    sources_.push_back(std::move(s));
}

void Lexer::fail(const QString &message, Pos pos)
{
    throw CompileError{message, pos};
}

Pos Lexer::here(const Source &s) const
{
    Pos p;
    p.line = s.line;
    // The column is clamped so that very long lines still fit the 16-bit field.
    p.col = int16_t(std::min(s.at - s.lineStart + 1, 32767));
    p.file = s.file;
    return p;
}

void Lexer::feed(std::vector<Token> tokens)
{
    // The tokens are appended after any lookahead already buffered, and before anything scan will
    // still produce.
    for (Token &t : tokens)
        ahead_.push_back(std::move(t));
}

const Token &Lexer::peek(int ahead)
{
    // Fills the buffer up to index ahead, so peek(2) on an empty buffer produces three tokens.
    while (int(ahead_.size()) <= ahead) {
        if (!tape_) {
            ahead_.push_back(scan());
        } else if (tape_->replay) {
            ahead_.push_back(replayed());
        } else {
            ahead_.push_back(scan());
            // Recording happens when a token enters the lookahead, not when next takes it, so
            // peeked tokens are on the tape in delivery order too.
            tape_->tokens.push_back(ahead_.back());
        }
    }
    return ahead_[ahead];
}

// The next token of the tape; past its end (a compile that went another way than the
// recorded one) the end of the input.
Token Lexer::replayed()
{
    if (tape_->nextToken < tape_->tokens.size())
        return tape_->tokens[tape_->nextToken++];
    // The End token takes the last recorded position, so errors past the tape's end still point
    // somewhere real.
    Token end;
    if (!tape_->tokens.empty())
        end.pos = tape_->tokens.back().pos;
    return end;
}

void Lexer::recordUnit(const QString &path)
{
    if (tape_ && !tape_->replay)
        tape_->units.push_back({tape_->tokens.size(), path});
}

bool Lexer::replayUnit(QString *path)
{
    if (!replaying() || tape_->nextUnit >= tape_->units.size())
        return false;
    const TokenTape::Unit &u = tape_->units[tape_->nextUnit];
    // A unit is reported only when the replay has reached exactly the token count at which it was
    // recorded.
    if (u.at != tape_->nextToken)
        return false;
    ++tape_->nextUnit;
    *path = u.path;
    return true;
}

Token Lexer::next()
{
    peek(0);
    Token t = std::move(ahead_.front());
    ahead_.pop_front();
    return t;
}

// Skips blanks and comments; returns false at the end of this source.
bool Lexer::skipSpace(Source &s)
{
    const QString &t = s.text;
    const int n = int(t.size());
    while (s.at < n) {
        QChar c = t[s.at];
        if (c == '\n') {
            ++s.at;
            ++s.line;
            s.lineStart = s.at;
        } else if (c.isSpace()) {
            ++s.at;
        } else if (c == '/' && s.at + 1 < n && t[s.at + 1] == '/') {
            // The newline is left in place so the next pass of the loop counts the line.
            while (s.at < n && t[s.at] != '\n')
                ++s.at;
        } else if (c == '{' || (c == '(' && s.at + 1 < n && t[s.at + 1] == '*')) {
            Pos start = here(s);
            bool brace = c == '{';
            int bodyStart = s.at + (brace ? 1 : 2);
            s.at = bodyStart;
            int bodyEnd = -1;
            while (s.at < n) {
                if (brace && t[s.at] == '}') {
                    bodyEnd = s.at;
                    ++s.at;
                    break;
                }
                if (!brace && t[s.at] == '*' && s.at + 1 < n && t[s.at + 1] == ')') {
                    bodyEnd = s.at;
                    s.at += 2;
                    break;
                }
                // Newlines inside a comment are still counted, so positions after a multi-line
                // comment stay correct.
                if (t[s.at] == '\n') {
                    ++s.line;
                    s.lineStart = s.at + 1;
                }
                ++s.at;
            }
            // The error points at the opening of the comment, not at the end of the file.
            if (bodyEnd < 0)
                fail(QStringLiteral("Unterminated comment"), start);
            if (bodyStart < n && t[bodyStart] == '$') {
                size_t depth = sources_.size();
                directive(s, t.mid(bodyStart + 1, bodyEnd - bodyStart - 1), start);
                // After a push, s may refer to moved storage because the vector can reallocate, so
                // the function returns at once. scan sees the deeper stack and reads from the new
                // top.
                if (sources_.size() != depth)
                    return true; // the included file is now on top of the stack
            }
        } else {
            return true;
        }
    }
    return false;
}

void Lexer::directive(Source &s, const QString &body, Pos pos)
{
    (void)s;
    QString b = body.trimmed();
    int sp = 0;
    // The directive name is the leading run of letters, digits and '_'. For "I+" that gives name
    // "i" and argument "+", a switch that is skipped below.
    while (sp < b.size() && (b[sp].isLetterOrNumber() || b[sp] == '_'))
        ++sp;
    QString name = b.left(sp).toLower();
    if (name != "i" && name != "include")
        return;
    QString file = b.mid(sp).trimmed();
    // The quotes are removed only when both ends have them, e.g. 'my file.inc' becomes my
    // file.inc.
    if (file.size() >= 2 && file.startsWith('\'') && file.endsWith('\''))
        file = file.mid(1, file.size() - 2);
    if (file.isEmpty() || (name == "i" && (file == "+" || file == "-")))
        return;
    // The limits are more than 64 includes in total for this lexer, or a stack already deeper than
    // 16.
    if (++includes_ > 64 || sources_.size() > 16)
        fail(QStringLiteral("Too many nested include files"), pos);
    QString path, text;
    if (!loader_ || !loader_(file, &path, &text))
        fail(QStringLiteral("File not found: '%1'").arg(file), pos);
    push(text, path);
}

static bool isIdentStart(QChar c)
{
    return c.isLetter() || c == '_';
}
static bool isIdentChar(QChar c)
{
    return c.isLetterOrNumber() || c == '_';
}

Token Lexer::scan()
{
    Token tok;
    for (;;) {
        // With nothing pushed at all, End carries a default position.
        if (sources_.empty()) {
            tok.type = TT::End;
            return tok;
        }
        Source &src = sources_.back();
        size_t depth = sources_.size();
        bool more = skipSpace(src);
        if (sources_.size() != depth)
            continue; // an include was pushed
        if (more)
            break;
        // The outermost source stays on the stack, so every later call returns End again at the
        // same position.
        if (sources_.size() == 1) {
            tok.type = TT::End;
            tok.pos = here(src);
            return tok;
        }
        // When an included file is done, reading goes on in the parent right after its directive.
        sources_.pop_back();
    }
    Source &s = sources_.back();
    const QString &t = s.text;
    const int n = int(t.size());
    tok.pos = here(s);
    QChar c = t[s.at];
    if (isIdentStart(c)) {
        int b = s.at;
        while (s.at < n && isIdentChar(t[s.at]))
            ++s.at;
        tok.type = TT::Ident;
        tok.text = t.mid(b, s.at - b);
        tok.lower = tok.text.toLower();
        return tok;
    }
    // A '$' counts only when a hex digit follows it; a lone '$' is not a single-character symbol
    // and ends in the illegal-character error.
    if (c.isDigit() || (c == '$' && s.at + 1 < n && isxdigit(t[s.at + 1].toLatin1()))) {
        int b = s.at;
        bool hex = c == '$';
        if (hex)
            ++s.at;
        while (s.at < n && (hex ? isxdigit(t[s.at].toLatin1()) != 0 : t[s.at].isDigit()))
            ++s.at;
        bool real = false;
        // The fraction needs a digit after the '.', so "1..5" lexes as 1, "..", 5.
        if (!hex && s.at + 1 < n && t[s.at] == '.' && t[s.at + 1].isDigit()) {
            real = true;
            ++s.at;
            while (s.at < n && t[s.at].isDigit())
                ++s.at;
        }
        // An 'e' without exponent digits is given back, so "2e" yields 2 and then the identifier
        // e.
        if (!hex && s.at < n && (t[s.at] == 'e' || t[s.at] == 'E')) {
            int save = s.at;
            ++s.at;
            if (s.at < n && (t[s.at] == '+' || t[s.at] == '-'))
                ++s.at;
            if (s.at < n && t[s.at].isDigit()) {
                real = true;
                while (s.at < n && t[s.at].isDigit())
                    ++s.at;
            } else {
                s.at = save;
            }
        }
        QString lit = t.mid(b, s.at - b);
        bool ok = false;
        if (real) {
            tok.type = TT::Real;
            tok.rval = lit.toDouble(&ok);
        } else {
            tok.type = TT::Int;
            // Hex text is read as unsigned 64-bit, so up to 16 hex digits are taken; longer text
            // fails.
            tok.ival = hex ? lit.mid(1).toULongLong(&ok, 16) : lit.toLongLong(&ok);
            // For example, 9223372036854775808 does not fit and becomes a Real token.
            if (!ok && !hex) { // too big for Int64: keep it as a real like Delphi
                tok.type = TT::Real;
                tok.rval = lit.toDouble(&ok);
            }
        }
        if (!ok)
            fail(QStringLiteral("Invalid number: '%1'").arg(lit), tok.pos);
        return tok;
    }
    if (c == '\'' || c == '#') {
        tok.type = TT::Str;
        QString v;
        // Quoted pieces and #codes written next to each other join into one string, e.g.
        // 'ab'#65'c' gives abAc.
        while (s.at < n && (t[s.at] == '\'' || t[s.at] == '#')) {
            if (t[s.at] == '\'') {
                ++s.at;
                for (;;) {
                    // A string may not run past the end of its line.
                    if (s.at >= n || t[s.at] == '\n')
                        fail(QStringLiteral("Unterminated string"), tok.pos);
                    if (t[s.at] == '\'') {
                        // A doubled quote inside the string stands for one quote character.
                        if (s.at + 1 < n && t[s.at + 1] == '\'') {
                            v += '\'';
                            s.at += 2;
                            continue;
                        }
                        ++s.at;
                        break;
                    }
                    v += t[s.at++];
                }
            } else {
                Pos p = here(s);
                ++s.at;
                // #$41 takes the code in hex, while #65 takes it in decimal.
                bool hex = s.at < n && t[s.at] == '$';
                if (hex)
                    ++s.at;
                int b = s.at;
                while (s.at < n && (hex ? isxdigit(t[s.at].toLatin1()) != 0 : t[s.at].isDigit()))
                    ++s.at;
                bool ok = false;
                uint code = t.mid(b, s.at - b).toUInt(&ok, hex ? 16 : 10);
                // An empty code fails the parse, and a code above 0xFFFF is rejected because it
                // would not fit one UTF-16 unit.
                if (!ok || code > 0xFFFF)
                    fail(QStringLiteral("Invalid character code"), p);
                v += QChar(char16_t(code));
            }
        }
        tok.text = v;
        return tok;
    }
    tok.type = TT::Sym;
    // Two-character symbols are tried before single ones, so ":=" is not split into ":" and "=".
    // The "(." and ".)" pairs are handed out as "[" and "]".
    static const char *twoChar[] = {":=", "<=", ">=", "<>", "..", "(.", ".)"};
    if (s.at + 1 < n) {
        for (const char *sym : twoChar) {
            if (t[s.at] == sym[0] && t[s.at + 1] == sym[1]) {
                s.at += 2;
                tok.text = QString::fromLatin1(sym);
                if (tok.text == "(.")
                    tok.text = "[";
                else if (tok.text == ".)")
                    tok.text = "]";
                return tok;
            }
        }
    }
    static const QString single = QStringLiteral("+-*/=<>()[].,;:^@");
    if (single.contains(c)) {
        ++s.at;
        tok.text = QString(c);
        return tok;
    }
    // fail never returns, so control does not run off the end of this function.
    fail(QStringLiteral("Illegal character in input file: '%1'").arg(c), tok.pos);
}

} // namespace pascal
