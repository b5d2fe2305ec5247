// TPersistent, TComponent and TList.
#include "register.h"

#include <pascal/stdaccess.h>

#include <QMetaObject>

namespace pascal
{

namespace
{

// TList: objects (held weakly) or other values.
class ListObject : public StdObject
{
public:
    using StdObject::StdObject;
    // The class name reported to scripts for this object.
    QString scriptClass() const override { return QStringLiteral("TList"); }

    int count() const { return int(items.size()); }
    // Valid indexes run from 0 to count()-1, so 3 on a three-item list is passed to
    // throwListIndex. The parameter is qint64, so a script Integer is range-checked before any
    // narrowing to int.
    void check(qint64 index) const
    {
        if (index < 0 || index >= items.size())
            throwListIndex(index);
    }
    // Linear search that wraps the argument in a HeldValue, the same way items are stored, then
    // compares with sameAs. With duplicates only the earliest position is returned; no match gives
    // -1.
    int indexOf(const QVariant &v) const
    {
        HeldValue h(v);
        for (int i = 0; i < items.size(); ++i)
            if (items[i].sameAs(h))
                return i;
        return -1;
    }

    // The list's contents in order, each entry wrapped in a HeldValue. Duplicates are allowed.
    QList<HeldValue> items;
};

} // namespace

// Appends to a list from C++ code. It returns the new item's index, for example 0 for the first
// item, or -1 when list is not a ListObject. A null list also gives -1, since dynamic_cast of a
// null pointer yields null.
int appendToList(QObject *list, const QVariant &item)
{
    auto *l = dynamic_cast<ListObject *>(list);
    if (!l)
        return -1;
    l->items.append(HeldValue(item));
    return l->count() - 1;
}

namespace
{

// Names an object for error messages: nil for null, otherwise its script class name, or the Qt
// meta-object class name when that is empty.
QString classNameOf(const QObject *o)
{
    if (!o)
        return QStringLiteral("nil");
    QString n = scriptClassOf(o);
    return n.isEmpty() ? QString::fromLatin1(o->metaObject()->className()) : n;
}

void registerPersistent(Engine &e)
{
    // Assign succeeds only when self is a PersistentObject whose assign() accepts the source.
    // Otherwise it raises EConvertError naming both classes through classNameOf, so a null source
    // shows as nil.
    e.addClass(QStringLiteral("TPersistent"), QStringLiteral("TObject"))
        .addMethod(QStringLiteral("procedure Assign(Source: TPersistent)"), guarded([](Call &c) {
                       QObject *src = c.objectArg(0);
                       auto *self = dynamic_cast<PersistentObject *>(c.self());
                       if (!self || !self->assign(src))
                           c.raise(QStringLiteral("Cannot assign a %1 to a %2")
                                       .arg(classNameOf(src), classNameOf(c.self())),
                                   QStringLiteral("EConvertError"));
                   }));
}

void registerComponent(Engine &e)
{
    e.addClass(QStringLiteral("TComponent"), QStringLiteral("TPersistent"))
        .addConstructor(QStringLiteral("constructor Create(AOwner: TComponent)"),
                        [](Call &c) {
                            // The owner is passed to the ComponentObject constructor, and Owner
                            // later reads it back as parent(). The second argument of setCreated
                            // is true only when no owner was given.
                            QObject *owner = c.objectArg(0);
                            auto *obj = new ComponentObject(owner);
                            c.setCreated(obj, owner == nullptr);
                        })
        .addProperty(
            QStringLiteral("Name"), QStringLiteral("string"),
            [](Call &c) { c.setStringResult(c.self()->objectName()); }, guarded([](Call &c) {
                // Setting the current name again returns at once, before validation. A different
                // name must pass isValidComponentName and must not match any sibling's name,
                // ignoring case. An empty name, if valid, is never counted as a duplicate, so
                // several siblings may be unnamed.
                QObject *self = c.self();
                QString name = c.stringArg(0);
                if (name == self->objectName())
                    return;
                if (!isValidComponentName(name))
                    throwStd(QStringLiteral("'%1' is not a valid component name").arg(name),
                             QStringLiteral("EComponentError"));
                // A component without an owner skips the sibling check entirely.
                if (QObject *owner = self->parent())
                    for (QObject *other : ownedComponents(owner, freedByScript(c)))
                        if (other != self && !name.isEmpty() &&
                            other->objectName().compare(name, Qt::CaseInsensitive) == 0)
                            throwStd(
                                QStringLiteral("A component named %1 already exists").arg(name),
                                QStringLiteral("EComponentError"));
                self->setObjectName(name);
            }))
        .addProperty(
            QStringLiteral("Tag"), QStringLiteral("Integer"),
            [](Call &c) { c.setIntResult(c.self()->property("pascalTag").toLongLong()); },
            [](Call &c) { c.self()->setProperty("pascalTag", c.intArg(0)); })
        .addProperty(QStringLiteral("Owner"), QStringLiteral("TComponent"),
                     [](Call &c) { setObjectResult(c, c.self()->parent()); })
        .addProperty(
            QStringLiteral("ComponentCount"), QStringLiteral("Integer"),
            [](Call &c) { c.setIntResult(ownedComponents(c.self(), freedByScript(c)).size()); })
        .addProperty(QStringLiteral("ComponentIndex"), QStringLiteral("Integer"),
                     [](Call &c) {
                         // Position of self in the same ownedComponents list that Components[]
                         // indexes. QList::indexOf gives -1 when self is not in that list.
                         QObject *self = c.self();
                         c.setIntResult(
                             ownedComponents(self->parent(), freedByScript(c)).indexOf(self));
                     })
        .addIndexProperty(QStringLiteral("Components"), QStringLiteral("Integer"),
                          QStringLiteral("TComponent"), guarded([](Call &c) {
                              // The list of owned components is rebuilt on each read, so the
                              // bounds always match ComponentCount at the moment of the call.
                              QList<QObject *> owned = ownedComponents(c.self(), freedByScript(c));
                              qint64 i = c.intArg(0);
                              if (i < 0 || i >= owned.size())
                                  throwListIndex(i);
                              setObjectResult(c, owned[i]);
                          }))
        .addMethod(
            QStringLiteral("function FindComponent(const AName: string): TComponent"), [](Call &c) {
                setObjectResult(c, findComponent(c.self(), c.stringArg(0), freedByScript(c)));
            });
}

void registerList(Engine &e)
{
    e.addClass(QStringLiteral("TList"), QStringLiteral("TObject"))
        .addConstructor(QStringLiteral("constructor Create"),
                        [](Call &c) { c.setCreated(new ListObject); })
        .addMethod(QStringLiteral("function Add(Item: TObject): Integer"),
                   [](Call &c) {
                       // Add never fails and keeps duplicates. It returns the new index, for
                       // example 2 after appending to a two-item list.
                       auto *l = selfAs<ListObject>(c);
                       l->items.append(HeldValue(c.arg(0)));
                       c.setIntResult(l->count() - 1);
                   })
        .addMethod(QStringLiteral("procedure Insert(Index: Integer; Item: TObject)"),
                   guarded([](Call &c) {
                       auto *l = selfAs<ListObject>(c);
                       // Insert accepts an index equal to count, which appends at the end, so its
                       // bound is one wider than check().
                       qint64 i = c.intArg(0);
                       if (i < 0 || i > l->count())
                           throwListIndex(i);
                       l->items.insert(i, HeldValue(c.arg(1)));
                   }))
        .addMethod(QStringLiteral("procedure Delete(Index: Integer)"), guarded([](Call &c) {
                       // check runs before removeAt, so an out-of-range index raises a list-index
                       // error instead of reaching QList.
                       auto *l = selfAs<ListObject>(c);
                       l->check(c.intArg(0));
                       l->items.removeAt(c.intArg(0));
                   }))
        .addMethod(QStringLiteral("procedure Clear"),
                   [](Call &c) { selfAs<ListObject>(c)->items.clear(); })
        .addMethod(QStringLiteral("function IndexOf(Item: TObject): Integer"),
                   [](Call &c) { c.setIntResult(selfAs<ListObject>(c)->indexOf(c.arg(0))); })
        .addMethod(QStringLiteral("function Remove(Item: TObject): Integer"),
                   [](Call &c) {
                       // Removes only the first matching item and returns its former index. When
                       // nothing matches it returns -1 and the list is unchanged.
                       auto *l = selfAs<ListObject>(c);
                       int i = l->indexOf(c.arg(0));
                       if (i >= 0)
                           l->items.removeAt(i);
                       c.setIntResult(i);
                   })
        .addMethod(QStringLiteral("function Extract(Item: TObject): TObject"),
                   [](Call &c) {
                       // Works like Remove but returns the item itself. When the item is not
                       // found, v stays a default-constructed QVariant, and that is what
                       // setValueResult receives.
                       auto *l = selfAs<ListObject>(c);
                       int i = l->indexOf(c.arg(0));
                       QVariant v;
                       if (i >= 0)
                           v = l->items.takeAt(i).value();
                       setValueResult(c, v);
                   })
        .addMethod(QStringLiteral("procedure Exchange(Index1, Index2: Integer)"),
                   guarded([](Call &c) {
                       // Both indexes are checked before anything is swapped, so a bad second
                       // index leaves the list untouched.
                       auto *l = selfAs<ListObject>(c);
                       l->check(c.intArg(0));
                       l->check(c.intArg(1));
                       l->items.swapItemsAt(c.intArg(0), c.intArg(1));
                   }))
        .addMethod(QStringLiteral("procedure Move(CurIndex, NewIndex: Integer)"),
                   guarded([](Call &c) {
                       // QList::move takes the item out of CurIndex and reinserts it at NewIndex,
                       // so both must be existing positions. For example, Move(0, 2) on [a, b, c]
                       // gives [b, c, a].
                       auto *l = selfAs<ListObject>(c);
                       l->check(c.intArg(0));
                       l->check(c.intArg(1));
                       l->items.move(c.intArg(0), c.intArg(1));
                   }))
        .addMethod(QStringLiteral("function First: TObject"), guarded([](Call &c) {
                       // On an empty list, check(0) raises before first() is ever called.
                       auto *l = selfAs<ListObject>(c);
                       l->check(0);
                       setValueResult(c, l->items.first().value());
                   }))
        .addMethod(QStringLiteral("function Last: TObject"), guarded([](Call &c) {
                       // On an empty list count()-1 is -1, which check rejects.
                       auto *l = selfAs<ListObject>(c);
                       l->check(l->count() - 1);
                       setValueResult(c, l->items.last().value());
                   }))
        .addProperty(
            QStringLiteral("Count"), QStringLiteral("Integer"),
            [](Call &c) { c.setIntResult(selfAs<ListObject>(c)->count()); }, guarded([](Call &c) {
                // A larger n appends default-constructed HeldValue entries, and a smaller n drops
                // items from the end. Negative n, or n above 16*1024*1024 = 16777216, raises
                // EListError before resize is reached.
                auto *l = selfAs<ListObject>(c);
                qint64 n = c.intArg(0);
                if (n < 0 || n > 16 * 1024 * 1024)
                    throwStd(QStringLiteral("List count out of bounds (%1)").arg(n),
                             QStringLiteral("EListError"));
                l->items.resize(n);
            }))
        .addDefaultProperty(QStringLiteral("Items"), QStringLiteral("Integer"),
                            QStringLiteral("TObject"), guarded([](Call &c) {
                                // Items is the default property, so list[i] in a script reaches
                                // this getter; the index is checked first.
                                auto *l = selfAs<ListObject>(c);
                                l->check(c.intArg(0));
                                setValueResult(c, l->items[c.intArg(0)].value());
                            }),
                            guarded([](Call &c) {
                                // Replaces the entry in place after the same index check, wrapping
                                // the new value the way Add does.
                                auto *l = selfAs<ListObject>(c);
                                l->check(c.intArg(0));
                                l->items[c.intArg(0)] = HeldValue(c.arg(1));
                            }));
}

} // namespace

// TPersistent is registered before TComponent, which names it as its parent.
void registerComponentClasses(Engine &e)
{
    registerPersistent(e);
    registerComponent(e);
    registerList(e);
}

} // namespace pascal
