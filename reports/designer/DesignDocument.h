#pragma once

// The template being designed and every change made to it. Each change is one step of the
// undo stack holding the element tree before and after it: templates are small, and a whole
// tree restored is always consistent, whatever the change touched. Elements are addressed by
// their path of child indices from the root, which stays valid across undo and redo.

#include "reports/ReportModel.h"
#include "reports/Template.h"

#include <QFont>
#include <QObject>
#include <QRectF>
#include <QUndoStack>

#include <functional>

namespace reports::designer
{

using NodePath = QList<int>;

// The template class names the designer creates, with their captions.
struct ClassInfo {
    QString className;
    QString caption;
};
const QList<ClassInfo> &bandClasses();
const QList<ClassInfo> &objectClasses();
// The controls of dialog pages, as the engine shows them before the report prints.
const QList<ClassInfo> &dialogControlClasses();
bool isBandClass(const QString &className);
bool isDataBandClass(const QString &className);
bool isDialogPageClass(const QString &className);
// Elements that hold objects: bands, dialog pages, and report pages (objects placed outside
// any band).
bool isContainerClass(const QString &className);

// The font a text or control element names (Font.Name, Font.Height or Font.Size, Font.Style).
QFont fontOfNode(const TemplateNode &n);
// A colour as templates write it: the $00BBGGRR integer in decimal.
QString colorText(const QColor &color);

class DesignDocument : public QObject
{
    Q_OBJECT
public:
    explicit DesignDocument(QObject *parent = nullptr);

    // A report with one empty A4 page and the data set "Report".
    void newReport();
    bool open(const QString &path, QString *error);
    // Writes the file whole or not at all; a read-only file is refused with a clear message.
    bool save(const QString &path, QString *error);

    const Template &report() const { return m_report; }
    const QString &fileName() const { return m_fileName; }
    QUndoStack *undoStack() { return &m_undo; }
    bool isModified() const { return !m_undo.isClean(); }

    const TemplateNode *node(const NodePath &path) const;
    // Report pages and dialog pages in file order.
    QList<NodePath> pages() const;
    bool isDialogPage(const NodePath &page) const;
    // Bands of a page in the order they print (by their position).
    QList<NodePath> bands(const NodePath &page) const;
    // The objects of a band, of a dialog page, or the ones placed on a report page itself.
    QList<NodePath> objects(const NodePath &container) const;
    // The page or band the path lies in (itself when it is one); empty when none.
    NodePath pageOf(const NodePath &path) const;
    NodePath bandOf(const NodePath &path) const;
    // The page's printable width in pixels.
    double pageWidth(const NodePath &page) const;

    // Edits; each is one undo step named by its text.
    NodePath addPage();
    NodePath addDialogPage();
    // Paper width and height swapped, the orientation named, bands as wide as the page made
    // as wide as the new one; objects stay where they are.
    void setLandscape(const NodePath &page, bool landscape);
    // The band goes after the last band that prints before its kind; the positions of the
    // page's bands are then laid out again one under the other. A child band given the band
    // it belongs to goes right under it and that band names it as its child.
    NodePath addBand(const NodePath &page, const QString &className, const NodePath &childOf = {});
    NodePath addObject(const NodePath &container, const QString &className, const QRectF &rect,
                       const QList<std::pair<QString, QString>> &attributes = {});
    // A memo on the band showing a field of the data set (a data band without a data set
    // is bound to it too).
    NodePath addFieldMemo(const NodePath &band, const QString &dataSet, const QString &field,
                          const QPointF &at);
    // Moves and resizes objects; an object given another band goes onto it (its rectangle
    // is then relative to that band). Gives the objects' paths after the change.
    QList<NodePath> setGeometry(const QList<NodePath> &paths, const QList<QRectF> &rects,
                                const QList<NodePath> &bands = {});
    void setAttribute(const NodePath &path, const QString &name, const QString &value);
    void setAttributes(const NodePath &path, const QList<std::pair<QString, QString>> &values,
                       const QString &text);
    void removeNodes(QList<NodePath> paths, const QString &text = QString());

    // The objects as template XML (a report element holding copies of them), for the
    // clipboard; a band chosen goes with its objects.
    QString copyObjects(const QList<NodePath> &paths) const;
    // The objects of such XML put into a container, renamed where their names are taken and
    // kept inside it, and its bands onto the container's report page where their kind
    // prints; one undo step. Gives their paths (empty when the text holds none).
    QList<NodePath> pasteObjects(const QString &xml, const NodePath &container);

    QList<ReportVariable> variables() const;
    // Replaces the template's variables without an undo step (the program sets them before
    // the user sees the report).
    void setVariables(const QList<ReportVariable> &variables);
    // The same as one undo step; items of variables that stay keep their other attributes.
    // Renamed variables (old name, new name) are renamed in the expressions that use them,
    // written <Name> or [Name].
    void changeVariables(const QList<ReportVariable> &variables,
                         const QList<std::pair<QString, QString>> &renamed = {});
    // Names the expressions of the template give to fields of a data set ("Report"."name").
    QStringList fieldsUsed(const QString &dataSet) const;

    // A name no element of the report has yet: prefix1, prefix2...
    QString uniqueName(const QString &prefix) const;
    // A number written the way the file writes its numbers (decimal comma or point).
    QString number(double value) const;
    static QRectF rectOf(const TemplateNode &node);

signals:
    // Anything of the template changed (an edit, undo, redo, open, new).
    void changed();

private:
    friend class SnapshotCommand;
    void edit(const QString &text, const std::function<void(TemplateNode &root)> &change);
    void restore(const TemplateNode &root);
    TemplateNode *mutableNode(TemplateNode &root, const NodePath &path) const;
    TemplateNode makeObject(const QString &className, const QRectF &rect,
                            const QList<std::pair<QString, QString>> &attributes) const;
    void loaded();
    // Sets the bands' Top so that they stand one under the other in this order.
    void stackBands(TemplateNode &root, const QList<NodePath> &order) const;
    // Where a band of this kind goes among bands in print order: after the last one that
    // prints before it or with it.
    int bandSlot(const QList<NodePath> &order, const QString &className) const;
    TemplateNode variablesNode(const QList<ReportVariable> &variables) const;
    static void putVariables(TemplateNode &root, TemplateNode list);

    Template m_report;
    QString m_fileName;
    QUndoStack m_undo;
    bool m_decimalComma = false;
};

} // namespace reports::designer
