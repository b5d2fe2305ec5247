#pragma once

// The regular-expression matcher behind the script class TRegExp: Perl-compatible
// expressions (PCRE2, UTF mode, any line break ends a line), every match of the input found
// in one pass, and shown one at a time as the whole match followed by its groups.

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <stdexcept>
#include <vector>

namespace pascal
{
class Engine;
}

namespace script
{

// A rejected expression; what() is the text the script sees (UTF-8).
class RegExpError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// One compiled expression.
class RegExpPattern
{
public:
    // Compiles; throws RegExpError for an empty or rejected expression.
    explicit RegExpPattern(const QString &expression);
    ~RegExpPattern();
    RegExpPattern(const RegExpPattern &) = delete;
    RegExpPattern &operator=(const RegExpPattern &) = delete;

    // Every match of input in order, each as its lines: the whole match, then one line per
    // group up to the highest group that took part (groups that took no part below it give
    // empty lines). After an empty match the search goes on one character further.
    std::vector<QStringList> matchAll(const QString &input) const;
    // Whether the expression matches anywhere in input.
    bool matches(const QString &input) const;

    static constexpr int maxGroups = 99;

private:
    struct Code;
    std::unique_ptr<Code> code_;
};

// The state of one TRegExp object.
class RegExpObject : public QObject
{
    Q_OBJECT
public:
    explicit RegExpObject(const QString &expression, QObject *parent = nullptr);

    QString inputString;

    // Finds every match of inputString. False when there is none (the shown match and the
    // list of matches stay as they were). Throws RegExpError for a bad expression.
    bool exec();
    // Shows the next match; false (nothing changes) after the last one.
    bool execNext();
    // The lines of the shown match.
    QStringList matchLines() const;
    // The script's TStringList holding matchLines() (owned by this object).
    QObject *matchList() const { return matchList_; }

private:
    void show(int index);

    QString expression_;
    std::unique_ptr<RegExpPattern> pattern_;
    std::vector<QStringList> matches_;
    int index_ = 0;
    QObject *matchList_;
};

// Registers the class TRegExp and its members on engine; returns what went wrong.
QStringList registerRegExpClass(pascal::Engine &engine);

} // namespace script
