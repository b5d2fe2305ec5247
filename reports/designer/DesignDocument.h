#pragma once

// The template being designed and every change made to it. Each change is one step of the
// undo stack holding the element tree before and after it: templates are small, and a whole
// tree restored is always consistent, whatever the change touched. Elements are addressed by
// their path of child indices from the root, which stays valid across undo and redo.

#include "reports/ReportModel.h"
#include "reports/Template.h"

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
bool isBandClass(const QString &className);
bool isDataBandClass(const QString &className);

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
    QList<NodePath> pages() const;
    // Bands of a page in the order they print (by their position).
    QList<NodePath> bands(const NodePath &page) const;
    QList<NodePath> objects(const NodePath &band) const;
    // The page or band the path lies in (itself when it is one); empty when none.
    NodePath pageOf(const NodePath &path) const;
    NodePath bandOf(const NodePath &path) const;
    // The page's printable width in pixels.
    double pageWidth(const NodePath &page) const;

    // Edits; each is one undo step named by its text.
    NodePath addPage();
    // The band goes after the last band that prints before its kind; the positions of the
    // page's bands are then laid out again one under the other. A child band given the band
    // it belongs to goes right under it and that band names it as its child.
    NodePath addBand(const NodePath &page, const QString &className, const NodePath &childOf = {});
    NodePath addObject(const NodePath &band, const QString &className, const QRectF &rect,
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
    void removeNodes(QList<NodePath> paths);

    QList<ReportVariable> variables() const;
    // Replaces the template's variables without an undo step (the program sets them before
    // the user sees the report).
    void setVariables(const QList<ReportVariable> &variables);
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

    Template m_report;
    QString m_fileName;
    QUndoStack m_undo;
    bool m_decimalComma = false;
};

} // namespace reports::designer
