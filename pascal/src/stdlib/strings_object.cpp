/*
 * TStrings members built on the StringsObject primitives, plus TStringList's own storage. Checked
 * members validate indexes and then call the virtual primitives. Bulk changes run between
 * beginUpdate and endUpdate through UpdateGuard. Text, delimited and name=value forms are
 * converted by the strings_text helpers. StringListObject stores each string with a HeldValue.
 * Once sorted, it places new items by the binary search in find and refuses positional writes with
 * EStringListError.
 */
#include "strings_object.h"
#include "collation.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>

namespace pascal
{

namespace
{

// Ties endUpdate to scope, so it still runs when a StdError leaves the bulk change halfway.
struct UpdateGuard {
    explicit UpdateGuard(StringsObject &s) : s(s) { s.beginUpdate(); }
    ~UpdateGuard() { s.endUpdate(); }
    StringsObject &s;
};

[[noreturn]] void throwSorted()
{
    throwStd(QStringLiteral("Operation not allowed on sorted list"),
             QStringLiteral("EStringListError"));
}

} // namespace

// --- primitives' defaults ---------------------------------------------------------------

void StringsObject::put(int index, const QString &s)
{
    // The object is read before the deletion so it survives the reinsertion at the same index.
    QVariant o = object(index);
    deleteItem(index);
    insertItem(index, s, o);
}

QVariant StringsObject::object(int) const
{
    return {};
}

void StringsObject::putObject(int, const QVariant &) {}

void StringsObject::clear()
{
    // Deleting from the end keeps the remaining indexes valid at every step.
    for (int i = count() - 1; i >= 0; --i)
        deleteItem(i);
}

int StringsObject::addItem(const QString &s, const QVariant &object)
{
    int at = count();
    insertItem(at, s, object);
    return at;
}

int StringsObject::indexOf(const QString &s) const
{
    // Linear and through compareStrings, so the base class finds the first case-insensitive match.
    for (int i = 0, n = count(); i < n; ++i)
        if (compareStrings(get(i), s) == 0)
            return i;
    return -1;
}

void StringsObject::exchangeItems(int i, int j)
{
    // All four values are read before any write, because put may delete and reinsert items.
    QString si = get(i), sj = get(j);
    QVariant oi = object(i), oj = object(j);
    put(i, sj);
    putObject(i, oj);
    put(j, si);
    putObject(j, oi);
}

int StringsObject::compareStrings(const QString &a, const QString &b) const
{
    // true asks collate to ignore case, the same argument StringListObject passes when
    // caseSensitive_ is off.
    return collate(a, b, true);
}

// --- checked members --------------------------------------------------------------------

void StringsObject::checkIndex(int index) const
{
    // Valid indexes are 0 to count() - 1, so every index fails on an empty list.
    if (index < 0 || index >= count())
        throwStringListIndex(index);
}

QString StringsObject::at(int index) const
{
    checkIndex(index);
    return get(index);
}

void StringsObject::set(int index, const QString &s)
{
    // The sorted check comes first, so a sorted list reports the forbidden operation even for a
    // bad index.
    if (auto *list = dynamic_cast<const StringListObject *>(this); list && list->sorted())
        throwSorted();
    checkIndex(index);
    put(index, s);
}

QVariant StringsObject::objectAt(int index) const
{
    checkIndex(index);
    return object(index);
}

void StringsObject::setObjectAt(int index, const QVariant &o)
{
    checkIndex(index);
    putObject(index, o);
}

int StringsObject::add(const QString &s, const QVariant &o)
{
    return addItem(s, o);
}

void StringsObject::insert(int index, const QString &s, const QVariant &o)
{
    // Unlike checkIndex, this accepts count(), which appends.
    if (index < 0 || index > count())
        throwStringListIndex(index);
    insertItem(index, s, o);
}

void StringsObject::remove(int index)
{
    checkIndex(index);
    deleteItem(index);
}

void StringsObject::exchange(int i, int j)
{
    checkIndex(i);
    checkIndex(j);
    if (i != j)
        exchangeItems(i, j);
}

void StringsObject::move(int from, int to)
{
    checkIndex(from);
    checkIndex(to);
    // A no-op move returns before the sorted check, so it is allowed on a sorted list.
    if (from == to)
        return;
    if (auto *list = dynamic_cast<const StringListObject *>(this); list && list->sorted())
        throwSorted();
    // to counts in the list after the deletion. Moving 0 to 2 in [A, B, C] gives [B, C] and then
    // [B, C, A].
    QString s = get(from);
    QVariant o = object(from);
    UpdateGuard g(*this);
    deleteItem(from);
    insertItem(to, s, o);
}

QStringList StringsObject::strings() const
{
    QStringList out;
    for (int i = 0, n = count(); i < n; ++i)
        out << get(i);
    return out;
}

void StringsObject::setStrings(const QStringList &items)
{
    UpdateGuard g(*this);
    // Refilling through addItem lets a sorted list sort and apply its duplicates rule. Any objects
    // are dropped.
    clear();
    for (const QString &s : items)
        addItem(s, QVariant());
}

void StringsObject::addStrings(const StringsObject &source)
{
    // Strings and objects are captured before adding, so adding a list to itself copies it once
    // instead of growing without end.
    QStringList items = source.strings();
    QVariantList objects;
    for (int i = 0; i < items.size(); ++i)
        objects << source.object(i);
    UpdateGuard g(*this);
    for (int i = 0; i < items.size(); ++i)
        addItem(items[i], objects[i]);
}

void StringsObject::assignFrom(const StringsObject &source)
{
    // Assigning to itself would clear the source before copying it.
    if (&source == this)
        return;
    UpdateGuard g(*this);
    // The text settings are copied along with the content. Sorting and case settings of a
    // StringListObject are not.
    format = source.format;
    nameValueSeparator = source.nameValueSeparator;
    lineBreak = source.lineBreak;
    clear();
    addStrings(source);
}

bool StringsObject::assign(QObject *source)
{
    // False for anything that is not a StringsObject, a null source included.
    auto *s = dynamic_cast<StringsObject *>(source);
    if (!s)
        return false;
    assignFrom(*s);
    return true;
}

QString StringsObject::text() const
{
    // joinLines ends every line with lineBreak, the last one too.
    return joinLines(strings(), lineBreak);
}

void StringsObject::setText(const QString &text)
{
    // splitLines breaks at CR, LF and CRLF whatever lineBreak is.
    setStrings(splitLines(text));
}

QString StringsObject::delimitedText() const
{
    return joinDelimited(strings(), format);
}

void StringsObject::setDelimitedText(const QString &text)
{
    setStrings(splitDelimited(text, format));
}

QString StringsObject::commaText() const
{
    DelimitedFormat f;
    f.strict = false;
    return joinDelimited(strings(), f);
}

void StringsObject::setCommaText(const QString &text)
{
    // Parses with a default-constructed format, not with this object's format.
    setStrings(splitDelimited(text, DelimitedFormat()));
}

QString StringsObject::nameAt(int index) const
{
    return nameOfPair(at(index), nameValueSeparator);
}

QString StringsObject::valueFromIndex(int index) const
{
    return valueOfPair(at(index), nameValueSeparator);
}

void StringsObject::setValueFromIndex(int index, const QString &value)
{
    set(index, nameAt(index) + nameValueSeparator + value);
}

int StringsObject::indexOfName(const QString &name) const
{
    for (int i = 0, n = count(); i < n; ++i) {
        QString s = get(i);
        qsizetype at = s.indexOf(nameValueSeparator);
        // Only items containing the separator count, and the name is compared through
        // compareStrings, so the list's case rule applies.
        if (at >= 0 && compareStrings(s.left(at), name) == 0)
            return i;
    }
    return -1;
}

QString StringsObject::value(const QString &name) const
{
    int i = indexOfName(name);
    return i < 0 ? QString() : valueOfPair(get(i), nameValueSeparator);
}

void StringsObject::setValue(const QString &name, const QString &value)
{
    int i = indexOfName(name);
    // An empty value deletes the entry; when the name is absent nothing happens.
    if (value.isEmpty()) {
        if (i >= 0)
            deleteItem(i);
        return;
    }
    QString item = name + nameValueSeparator + value;
    if (i < 0) {
        addItem(item, QVariant());
        return;
    }
    auto *list = dynamic_cast<StringListObject *>(this);
    if (list && list->sorted()) { // keep the order: take the entry out and add it again
        QVariant o = object(i);
        deleteItem(i);
        addItem(item, o);
    } else {
        // put keeps the item's object.
        put(i, item);
    }
}

int StringsObject::indexOfObject(const QVariant &o) const
{
    for (int i = 0, n = count(); i < n; ++i)
        if (HeldValue(object(i)).sameAs(HeldValue(o)))
            return i;
    return -1;
}

QByteArray StringsObject::toUtf8() const
{
    return text().toUtf8();
}

void StringsObject::loadUtf8(const QByteArray &bytes)
{
    // decodeUtf8 drops a leading byte order mark.
    setText(decodeUtf8(bytes));
}

void StringsObject::loadFromFile(const QString &path)
{
    QFile f(path);
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly))
        throwStd(QStringLiteral("Cannot open file \"%1\"").arg(path),
                 QStringLiteral("EFOpenError"));
    loadUtf8(f.readAll());
}

void StringsObject::saveToFile(const QString &path) const
{
    QSaveFile f(path);
    // Only a write error (a negative result) fails here, besides open and commit.
    if (path.isEmpty() || !f.open(QIODevice::WriteOnly) || f.write(toUtf8()) < 0 || !f.commit())
        throwStd(QStringLiteral("Cannot create file \"%1\"").arg(path),
                 QStringLiteral("EFCreateError"));
}

// --- TStringList ------------------------------------------------------------------------

void StringListObject::put(int index, const QString &s)
{
    // A positional write would break the order of a sorted list.
    if (sorted_)
        throwSorted();
    items_[index].s = s;
}

void StringListObject::insertItem(int index, const QString &s, const QVariant &object)
{
    if (sorted_)
        throwSorted();
    items_.insert(index, Item{s, HeldValue(object)});
}

int StringListObject::addItem(const QString &s, const QVariant &object)
{
    if (!sorted_) {
        items_.append(Item{s, HeldValue(object)});
        return int(items_.size()) - 1;
    }
    int at;
    // at is the first equal item or the insertion point. With Accept the new item goes before its
    // equals. Adding "b" to [a, c] finds nothing, so it is inserted at 1.
    if (find(s, &at)) {
        // Ignore returns the existing index without adding, and the object passed in is dropped.
        if (duplicates_ == Duplicates::Ignore)
            return at;
        if (duplicates_ == Duplicates::Error)
            throwStd(QStringLiteral("String list does not allow duplicates"),
                     QStringLiteral("EStringListError"));
    }
    items_.insert(at, Item{s, HeldValue(object)});
    return at;
}

int StringListObject::indexOf(const QString &s) const
{
    if (!sorted_)
        return StringsObject::indexOf(s);
    int at;
    // The binary search relies on the list being ordered by this same compareStrings.
    return find(s, &at) ? at : -1;
}

int StringListObject::compareStrings(const QString &a, const QString &b) const
{
    // The user's collation, as the ANSI comparisons; case-sensitive order puts a lower-case
    // letter before its upper-case form.
    return collate(a, b, !caseSensitive_);
}

bool StringListObject::find(const QString &s, int *index) const
{
    // An equal item moves hi left and the search goes on, so lo ends on the first of the equals.
    // In [a, b, b, c] a search for "b" tries mid 1 (equal, hi 0), then mid 0 (less, lo 1), and
    // returns 1.
    int lo = 0, hi = int(items_.size()) - 1;
    bool found = false;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        int c = compareStrings(items_[mid].s, s);
        if (c < 0) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
            if (c == 0)
                found = true;
        }
    }
    *index = lo;
    return found;
}

void StringListObject::sort()
{
    // stable_sort keeps equal items in their current relative order.
    std::stable_sort(items_.begin(), items_.end(),
                     [this](const Item &a, const Item &b) { return compareStrings(a.s, b.s) < 0; });
}

void StringListObject::setSorted(bool on)
{
    // Turning sorting off keeps the current order, and turning it on sorts before the flag is set.
    if (on && !sorted_)
        sort();
    sorted_ = on;
}

void StringListObject::setCaseSensitive(bool on)
{
    if (on == caseSensitive_)
        return;
    caseSensitive_ = on;
    // A change of case rule can change the order, so a sorted list sorts again.
    if (sorted_)
        sort();
}

} // namespace pascal
