// TStrings and TStringList as C++ objects.
//
// StringsObject is the abstract collection behind TStrings: a concrete collection (our
// TStringList, a combo box's items, a memo's lines) derives from it and provides the few
// virtual primitives; every TStrings member the script sees (Text, CommaText, Values,
// IndexOf, Assign, LoadFromFile...) is built on them here. The checked members raise
// StdError for bad indexes.
#pragma once

#include "std_object.h"
#include "strings_text.h"

#include <QVariant>

namespace pascal
{

class StringsObject : public PersistentObject
{
public:
    using PersistentObject::PersistentObject;
    QString scriptClass() const override { return QStringLiteral("TStrings"); }

    // --- primitives; indexes arrive checked -----------------------------------------------
    virtual int count() const = 0;
    virtual QString get(int index) const = 0;
    // Default: delete and insert again, keeping the object.
    virtual void put(int index, const QString &s);
    // The object attached to an item (a QObject pointer inside, or empty). Default: none.
    virtual QVariant object(int index) const;
    virtual void putObject(int index, const QVariant &object);
    // index is 0..count().
    virtual void insertItem(int index, const QString &s, const QVariant &object) = 0;
    virtual void deleteItem(int index) = 0;
    // Default: deletes from the end.
    virtual void clear();
    // Adds an item where the collection keeps it and returns its index. Default: at the end.
    virtual int addItem(const QString &s, const QVariant &object);
    // Default: the first item equal by compareStrings, or -1.
    virtual int indexOf(const QString &s) const;
    // Default: swaps strings and objects through get/put.
    virtual void exchangeItems(int i, int j);
    // Default: case-insensitive (a negative, zero or positive result).
    virtual int compareStrings(const QString &a, const QString &b) const;
    // Around bulk changes (Text, Assign, LoadFromFile...), for collections that repaint.
    virtual void beginUpdate() {}
    virtual void endUpdate() {}

    // --- the script's members -----------------------------------------------------------
    QString at(int index) const;
    void set(int index, const QString &s);
    QVariant objectAt(int index) const;
    void setObjectAt(int index, const QVariant &object);
    int add(const QString &s, const QVariant &object = {});
    void insert(int index, const QString &s, const QVariant &object = {});
    void remove(int index);
    void exchange(int i, int j);
    void move(int from, int to);

    QStringList strings() const;
    // Replaces the content (through addItem, so a sorted list sorts).
    void setStrings(const QStringList &items);
    void addStrings(const StringsObject &source);
    void assignFrom(const StringsObject &source);
    bool assign(QObject *source) override;

    QString text() const;
    void setText(const QString &text);
    QString delimitedText() const;
    void setDelimitedText(const QString &text);
    // Always comma and double quote, whatever Delimiter and QuoteChar say.
    QString commaText() const;
    void setCommaText(const QString &text);

    QString nameAt(int index) const;
    QString valueFromIndex(int index) const;
    void setValueFromIndex(int index, const QString &value);
    int indexOfName(const QString &name) const;
    QString value(const QString &name) const;
    // An empty value deletes the entry.
    void setValue(const QString &name, const QString &value);
    int indexOfObject(const QVariant &object) const;

    // UTF-8 without a byte order mark; reading skips one.
    QByteArray toUtf8() const;
    void loadUtf8(const QByteArray &bytes);
    void loadFromFile(const QString &path);
    void saveToFile(const QString &path) const;

    DelimitedFormat format;
    QChar nameValueSeparator = QLatin1Char('=');
    QString lineBreak = QStringLiteral("\n");

protected:
    void checkIndex(int index) const;
};

enum class Duplicates { Ignore, Accept, Error };

// TStringList: strings with objects, optionally kept sorted.
class StringListObject : public StringsObject
{
public:
    using StringsObject::StringsObject;
    QString scriptClass() const override { return QStringLiteral("TStringList"); }

    int count() const override { return int(items_.size()); }
    QString get(int index) const override { return items_[index].s; }
    void put(int index, const QString &s) override;
    QVariant object(int index) const override { return items_[index].object.value(); }
    void putObject(int index, const QVariant &object) override
    {
        items_[index].object = HeldValue(object);
    }
    void insertItem(int index, const QString &s, const QVariant &object) override;
    void deleteItem(int index) override { items_.removeAt(index); }
    void clear() override { items_.clear(); }
    int addItem(const QString &s, const QVariant &object) override;
    int indexOf(const QString &s) const override;
    void exchangeItems(int i, int j) override { items_.swapItemsAt(i, j); }
    int compareStrings(const QString &a, const QString &b) const override;

    // Binary search of a sorted list: true when found; index is where s is or would go
    // (the first of equal items).
    bool find(const QString &s, int *index) const;
    void sort();

    bool sorted() const { return sorted_; }
    void setSorted(bool on);
    bool caseSensitive() const { return caseSensitive_; }
    void setCaseSensitive(bool on);
    Duplicates duplicates() const { return duplicates_; }
    void setDuplicates(Duplicates d) { duplicates_ = d; }

private:
    struct Item {
        QString s;
        HeldValue object;
    };
    QList<Item> items_;
    bool sorted_ = false;
    bool caseSensitive_ = false;
    Duplicates duplicates_ = Duplicates::Ignore;
};

} // namespace pascal
