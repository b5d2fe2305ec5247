// TTreeView, its nodes and OnExpanding: a tree scripts fill, often only when a node is about
// to open (a node that says it has children shows the opening mark while it has none yet).

#include "HostTreeView.h"

#include "HostLibrary.h"
#include "LibraryHandlers.h"
#include "ScriptHost.h"

#include <pascal/engine.h>

#include <QHash>
#include <QPointer>
#include <QSignalBlocker>
#include <QTreeWidget>

namespace script
{

namespace
{

using pascal::Call;

// The script's handle for one tree item; its QObject parent is always the tree's NodesObject,
// which owningNodes and itemArg rely on. The item belongs to the tree, not to this object.
class NodeObject : public QObject
{
    Q_OBJECT
public:
    NodeObject(QObject *nodes, QTreeWidgetItem *item) : QObject(nodes), item(item) {}
    QTreeWidgetItem *item;
};

// The nodes of one tree as scripts see them: one object per item, made when first handed out
// and deleted with its item.
class NodesObject : public QObject
{
    Q_OBJECT
public:
    explicit NodesObject(QTreeWidget *tree) : QObject(tree), tree(tree) {}
    QTreeWidget *tree;
    // One entry per item a script has been handed; forget takes entries out when their items go.
    QHash<QTreeWidgetItem *, NodeObject *> nodes;

    NodeObject *nodeOf(QTreeWidgetItem *item)
    {
        if (!item)
            return nullptr;
        // operator[] inserts a null entry for an item not yet seen and this reference fills it, so
        // the same item always yields the same node object.
        NodeObject *&node = nodes[item];
        if (!node)
            node = new NodeObject(this, item);
        return node;
    }
    // Deletes the item with everything below it, and their node objects.
    void remove(QTreeWidgetItem *item)
    {
        // Deleting an item also deletes its whole subtree, so the node objects of every descendant
        // are dropped first; otherwise they would keep pointers to deleted items.
        forget(item);
        delete item;
    }
    void forget(QTreeWidgetItem *item)
    {
        for (int i = 0; i < item->childCount(); ++i)
            forget(item->child(i));
        // Deferred rather than immediate, since the node object may be the very self of the
        // running call, as in Delete or DeleteChildren.
        if (NodeObject *node = nodes.take(item))
            node->deleteLater();
    }
};

// Exactly one node list per tree, made on first use as a direct child of the tree and so deleted
// with it.
NodesObject *nodesOf(QTreeWidget *tree)
{
    if (auto *nodes = tree->findChild<NodesObject *>(QString(), Qt::FindDirectChildrenOnly))
        return nodes;
    return new NodesObject(tree);
}

QTreeWidget *treeSelf(Call &c)
{
    return selfAs<QTreeWidget>(c, "a tree view");
}

NodeObject *nodeSelf(Call &c)
{
    return selfAs<NodeObject>(c, "a tree node");
}

// The cast holds because nodeOf is the only place node objects are made, always with a NodesObject
// as parent.
NodesObject *owningNodes(NodeObject *node)
{
    return static_cast<NodesObject *>(node->parent());
}

// A node argument of this tree, or null for nil.
QTreeWidgetItem *itemArg(Call &c, NodesObject *nodes, int i)
{
    // Nil gives a null item, which callers read as top level (Add, AddChild) or no selection
    // (Selected).
    QObject *o = c.objectArg(i);
    if (!o)
        return nullptr;
    auto *node = qobject_cast<NodeObject *>(o);
    // A node of another tree, or any object that is not a node, is refused, so items are never
    // moved between trees.
    if (!node || node->parent() != nodes)
        c.raise(QStringLiteral("The node belongs to another tree"),
                QStringLiteral("EInvalidOperation"));
    return node->item;
}

// The new item goes after the existing children of parent, or after the last top-level item when
// parent is null.
QTreeWidgetItem *addItem(NodesObject *nodes, QTreeWidgetItem *parent, const QString &text)
{
    auto *item = new QTreeWidgetItem(QStringList{text});
    if (parent)
        parent->addChild(item);
    else
        nodes->tree->addTopLevelItem(item);
    return item;
}

// The item is set first, then each descendant depth first when recurse is set.
void setExpanded(QTreeWidgetItem *item, bool expanded, bool recurse)
{
    item->setExpanded(expanded);
    if (recurse)
        for (int i = 0; i < item->childCount(); ++i)
            setExpanded(item->child(i), expanded, true);
}

// A null item gives a null node object, so the script sees nil.
void result(Call &c, NodesObject *nodes, QTreeWidgetItem *item)
{
    c.setObjectResult(nodes->nodeOf(item), QStringLiteral("TTreeNode"));
}

std::vector<MemberHandler> nodeMembers()
{
    return {
        {"Expand",
         [](Call &c) {
             NodeObject *n = nodeSelf(c);
             setExpanded(n->item, true, c.boolArg(0));
         }},
        {"Collapse", [](Call &c) { setExpanded(nodeSelf(c)->item, false, c.boolArg(0)); }},
        {"DeleteChildren",
         [](Call &c) {
             NodeObject *n = nodeSelf(c);
             // Always removes the first child: each removal shifts the rest down, and the loop
             // ends at a count of zero.
             while (n->item->childCount() > 0)
                 owningNodes(n)->remove(n->item->child(0));
         }},
        {"Delete",
         [](Call &c) {
             NodeObject *n = nodeSelf(c);
             owningNodes(n)->remove(n->item);
         }},
        {"getFirstChild",
         [](Call &c) {
             NodeObject *n = nodeSelf(c);
             // child(0) is null for a childless item, so getFirstChild then returns nil.
             result(c, owningNodes(n), n->item->child(0));
         }},
        {"Text", [](Call &c) { c.setStringResult(nodeSelf(c)->item->text(0)); },
         [](Call &c) { nodeSelf(c)->item->setText(0, c.stringArg(0)); }},
        {"Expanded", [](Call &c) { c.setBoolResult(nodeSelf(c)->item->isExpanded()); },
         [](Call &c) { nodeSelf(c)->item->setExpanded(c.boolArg(0)); }},
        {"HasChildren",
         [](Call &c) {
             QTreeWidgetItem *item = nodeSelf(c)->item;
             // True for real children or a forced opening mark. The setter's false uses
             // DontShowIndicatorWhenChildless, so real children still show the mark.
             c.setBoolResult(item->childCount() > 0 ||
                             item->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator);
         },
         [](Call &c) {
             nodeSelf(c)->item->setChildIndicatorPolicy(
                 c.boolArg(0) ? QTreeWidgetItem::ShowIndicator
                              : QTreeWidgetItem::DontShowIndicatorWhenChildless);
         }},
        {"Count", [](Call &c) { c.setIntResult(nodeSelf(c)->item->childCount()); }},
        {"Parent",
         [](Call &c) {
             NodeObject *n = nodeSelf(c);
             // Top-level items have no parent item, so their Parent is nil.
             result(c, owningNodes(n), n->item->parent());
         }},
        {"Level",
         [](Call &c) {
             // Counts ancestors: a top-level node is 0, its child 1, a grandchild 2.
             int level = 0;
             for (QTreeWidgetItem *p = nodeSelf(c)->item->parent(); p; p = p->parent())
                 ++level;
             c.setIntResult(level);
         }},
        {"Item",
         [](Call &c) {
             NodeObject *n = nodeSelf(c);
             const qint64 i = c.intArg(0);
             // Checked on the 64-bit value before narrowing, so a huge index cannot wrap into
             // range; with 3 children, index 3 raises.
             if (i < 0 || i >= n->item->childCount())
                 c.raise(QStringLiteral("List index out of bounds (%1)").arg(i),
                         QStringLiteral("EListError"));
             result(c, owningNodes(n), n->item->child(int(i)));
         }},
    };
}

std::vector<MemberHandler> nodesMembers()
{
    const auto self = [](Call &c) {
        auto *n = qobject_cast<NodesObject *>(c.self());
        if (!n)
            c.raise(QStringLiteral("The object is not a node list"));
        return n;
    };
    return {
        {"Add",
         [self](Call &c) {
             NodesObject *nodes = self(c);
             // Add makes a sibling: the new node goes last under the given node's parent; nil, or
             // a top-level node, puts it last at top level.
             QTreeWidgetItem *sibling = itemArg(c, nodes, 0);
             result(c, nodes,
                    addItem(nodes, sibling ? sibling->parent() : nullptr, c.stringArg(1)));
         }},
        {"AddChild",
         [self](Call &c) {
             NodesObject *nodes = self(c);
             result(c, nodes, addItem(nodes, itemArg(c, nodes, 0), c.stringArg(1)));
         }},
        {"Clear",
         [self](Call &c) {
             NodesObject *nodes = self(c);
             while (nodes->tree->topLevelItemCount() > 0)
                 nodes->remove(nodes->tree->topLevelItem(0));
         }},
        // Every node, depth first, as the platform counts them.
        {"Count",
         [self](Call &c) {
             NodesObject *nodes = self(c);
             int count = 0;
             // The iterator visits every item in pre-order, collapsed subtrees included.
             for (QTreeWidgetItemIterator it(nodes->tree); *it; ++it)
                 ++count;
             c.setIntResult(count);
         }},
        {"Item",
         [self](Call &c) {
             NodesObject *nodes = self(c);
             const qint64 i = c.intArg(0);
             qint64 at = 0;
             // Walks in the same pre-order as Count, so the cost grows with the index. For A(A1,
             // A2), B: 0 is A, 1 A1, 2 A2, 3 B. A negative index never matches and raises.
             for (QTreeWidgetItemIterator it(nodes->tree); *it; ++it, ++at)
                 if (at == i) {
                     result(c, nodes, *it);
                     return;
                 }
             c.raise(QStringLiteral("List index out of bounds (%1)").arg(i),
                     QStringLiteral("EListError"));
         }},
    };
}

} // namespace

// Errors from all four registrations are gathered into one list.
QStringList registerTreeView(ScriptHost &host)
{
    pascal::Engine &e = *host.engine();
    QStringList errors =
        registerClassMembers(e, "TTreeNode", nodeMembers(), &NodeObject::staticMetaObject);
    errors << registerClassMembers(e, "TTreeNodes", nodesMembers(), &NodesObject::staticMetaObject);
    errors << registerClassMembers(e, "TTreeView",
                                   std::vector<MemberHandler>{
                                       {"Create",
                                        [](Call &c) {
                                            QObject *owner = c.objectArg(0);
                                            auto *tree = new QTreeWidget;
                                            // Nodes use only column 0, so the header would show
                                            // nothing useful.
                                            tree->setHeaderHidden(true);
                                            AdoptScriptOwner(tree, owner);
                                            c.setCreated(tree, owner == nullptr);
                                        }},
                                       {"Items",
                                        [](Call &c) {
                                            c.setObjectResult(nodesOf(treeSelf(c)),
                                                              QStringLiteral("TTreeNodes"));
                                        }},
                                       {"Selected",
                                        [](Call &c) {
                                            QTreeWidget *tree = treeSelf(c);
                                            result(c, nodesOf(tree), tree->currentItem());
                                        },
                                        [](Call &c) {
                                            QTreeWidget *tree = treeSelf(c);
                                            // Nil clears the current item.
                                            tree->setCurrentItem(itemArg(c, nodesOf(tree), 0));
                                        }},
                                   },
                                   &QTreeWidget::staticMetaObject);
    // The procedure hears of a node opening and may keep it closed; it runs before the
    // node's children are shown, so that it can make them.
    errors << registerClassEvents(
        e, "TTreeView",
        std::vector<EventHandler>{
            {"OnExpanding", [&host](QObject *target, const pascal::ScriptProcedure &proc) {
                 auto *tree = qobject_cast<QTreeWidget *>(target);
                 if (!tree)
                     return;
                 // Every itemExpanded connection of the tree goes, so a new procedure replaces the
                 // old one and nil just removes it.
                 QObject::disconnect(tree, &QTreeWidget::itemExpanded, nullptr, nullptr);
                 if (!proc.isAssigned())
                     return;
                 QObject::connect(tree, &QTreeWidget::itemExpanded, tree,
                                  [&host, tree, proc](QTreeWidgetItem *item) {
                                      // Sender, the node and a flag for allowing the opening, true
                                      // by default; the list is read again after the call to see
                                      // whether the procedure set the flag false.
                                      QVariantList args{QVariant::fromValue<QObject *>(tree),
                                                        QVariant::fromValue<QObject *>(
                                                            nodesOf(tree)->nodeOf(item)),
                                                        true};
                                      const bool ran = host.callProcedure(proc, args);
                                      // itemExpanded arrives after the item has opened, so
                                      // refusing means closing it again; a procedure that could
                                      // not run also leaves the node closed.
                                      if (!ran || !args.value(2).toBool()) {
                                          // Signals are blocked so that closing the node again is
                                          // not reported as a collapse.
                                          const QSignalBlocker quiet(tree);
                                          item->setExpanded(false);
                                      }
                                  });
             }}});
    return errors;
}

} // namespace script

#include "HostTreeView.moc"
