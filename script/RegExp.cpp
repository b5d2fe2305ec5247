#include "RegExp.h"

#include "LibraryHandlers.h"

#include <pascal/engine.h>
#include <pascal/stdaccess.h>

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

namespace script
{

namespace
{

// An expression that matches empty text everywhere would otherwise fill memory with
// matches of a large input.
constexpr size_t maxMatches = 1000000;

QString pcreMessage(int code)
{
    PCRE2_UCHAR buffer[256];
    if (pcre2_get_error_message(code, buffer, sizeof buffer) < 0)
        return QStringLiteral("error %1").arg(code);
    return QString::fromUtf8(reinterpret_cast<const char *>(buffer));
}

[[noreturn]] void fail(const QString &message)
{
    throw RegExpError(message.toStdString());
}

struct MatchData {
    // Room for the whole match and maxGroups groups.
    MatchData() : data(pcre2_match_data_create(RegExpPattern::maxGroups + 1, nullptr))
    {
        if (!data)
            fail(QStringLiteral("Out of memory for regular expression matching"));
    }
    ~MatchData() { pcre2_match_data_free(data); }
    pcre2_match_data *data;
};

} // namespace

struct RegExpPattern::Code {
    pcre2_code *code = nullptr;
    ~Code() { pcre2_code_free(code); }

    // The match at or after start: the number of pairs set, 0 when none. The subject is
    // checked as UTF-8 only when checked is false (once per subject, not once per match).
    int find(const QByteArray &subject, size_t start, MatchData &md, bool checked = false) const
    {
        const int rc = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(subject.constData()),
                                   size_t(subject.size()), start, checked ? PCRE2_NO_UTF_CHECK : 0,
                                   md.data, nullptr);
        if (rc == PCRE2_ERROR_NOMATCH)
            return 0;
        if (rc < 0)
            fail(QStringLiteral("Regular expression matching failed: %1").arg(pcreMessage(rc)));
        // 0: more groups than there is room for; every pair that there is room for is set.
        return rc == 0 ? maxGroups + 1 : rc;
    }
};

RegExpPattern::RegExpPattern(const QString &expression) : code_(std::make_unique<Code>())
{
    if (expression.isEmpty())
        fail(QStringLiteral("A regular expression specified in RegEx is required"));
    const QByteArray pattern = expression.toUtf8();
    pcre2_compile_context *context = pcre2_compile_context_create(nullptr);
    pcre2_set_newline(context, PCRE2_NEWLINE_ANY);
    int error = 0;
    PCRE2_SIZE offset = 0;
    code_->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.constData()),
                                size_t(pattern.size()), PCRE2_UTF, &error, &offset, context);
    pcre2_compile_context_free(context);
    if (!code_->code) {
        // The offset is counted in characters of the expression, as the script wrote it.
        const qsizetype at = QString::fromUtf8(pattern.left(qsizetype(offset))).size();
        fail(QStringLiteral("Error in regular expression at offset %1: %2")
                 .arg(at)
                 .arg(pcreMessage(error)));
    }
}

RegExpPattern::~RegExpPattern() = default;

bool RegExpPattern::matches(const QString &input) const
{
    MatchData md;
    return code_->find(input.toUtf8(), 0, md) > 0;
}

std::vector<QStringList> RegExpPattern::matchAll(const QString &input) const
{
    const QByteArray subject = input.toUtf8();
    const size_t length = size_t(subject.size());
    MatchData md;
    std::vector<QStringList> result;
    size_t start = 0;
    while (start <= length) {
        // Every later start is on a character boundary of a subject already checked.
        const int pairs = code_->find(subject, start, md, !result.empty());
        if (pairs == 0)
            break;
        if (result.size() >= maxMatches)
            fail(QStringLiteral("The regular expression matches more than %1 times")
                     .arg(maxMatches));
        const PCRE2_SIZE *ov = pcre2_get_ovector_pointer(md.data);
        QStringList lines;
        for (int i = 0; i < pairs; ++i) {
            if (ov[2 * i] == PCRE2_UNSET)
                lines << QString();
            else
                lines << QString::fromUtf8(subject.constData() + ov[2 * i],
                                           qsizetype(ov[2 * i + 1] - ov[2 * i]));
        }
        result.push_back(lines);
        size_t end = ov[1];
        if (end <= ov[0]) { // empty match (or \K pulling the start back): one character on
            end = ov[0] + 1;
            while (end < length && (uchar(subject[qsizetype(end)]) & 0xC0) == 0x80)
                ++end;
        }
        start = end;
    }
    return result;
}

RegExpObject::RegExpObject(const QString &expression, QObject *parent)
    : QObject(parent), expression_(expression), matchList_(pascal::createStringList(this))
{
}

bool RegExpObject::exec()
{
    if (!pattern_)
        pattern_ = std::make_unique<RegExpPattern>(expression_);
    if (!pattern_->matches(inputString))
        return false;
    matches_ = pattern_->matchAll(inputString);
    show(0);
    return true;
}

bool RegExpObject::execNext()
{
    const int next = index_ + 1;
    if (next >= int(matches_.size()))
        return false;
    show(next);
    return true;
}

QStringList RegExpObject::matchLines() const
{
    return pascal::stringsOf(matchList_);
}

void RegExpObject::show(int index)
{
    index_ = index;
    pascal::setStrings(matchList_,
                       index < int(matches_.size()) ? matches_[size_t(index)] : QStringList());
}

QStringList registerRegExpClass(pascal::Engine &engine)
{
    auto self = [](pascal::Call &c) -> RegExpObject & {
        auto *o = qobject_cast<RegExpObject *>(c.self());
        if (!o)
            c.raise(QStringLiteral("The object is not a TRegExp"));
        return *o;
    };
    auto guarded = [](pascal::Call &c, auto &&body) {
        try {
            body();
        } catch (const RegExpError &e) {
            c.raise(QString::fromUtf8(e.what()));
        }
    };
    // Free and Destroy are TObject's own: they free the object.
    const MemberHandler handlers[] = {
        {"Create", [](pascal::Call &c) { c.setCreated(new RegExpObject(c.stringArg(0)), true); }},
        {"Exec",
         [self, guarded](pascal::Call &c) {
             RegExpObject &o = self(c);
             guarded(c, [&] { c.setBoolResult(o.exec()); });
         }},
        {"ExecNext", [self](pascal::Call &c) { c.setBoolResult(self(c).execNext()); }},
        {"InputString", [self](pascal::Call &c) { c.setStringResult(self(c).inputString); },
         [self](pascal::Call &c) { self(c).inputString = c.stringArg(0); }},
        {"Match",
         [self](pascal::Call &c) {
             c.setObjectResult(self(c).matchList(), QStringLiteral("TStringList"));
         }},
    };
    return registerClassMembers(engine, "TRegExp", handlers, &RegExpObject::staticMetaObject);
}

} // namespace script
