#pragma once

// The design surface of one page: its bands one under the other, each with its caption, and
// the objects on them. Objects are placed with the chosen tool, moved and resized with the
// mouse on a grid they snap to, aligned and deleted; fields dropped from the data tree become
// memos bound to them.

#include "reports/designer/DesignDocument.h"

#include <QGraphicsView>

namespace reports::designer
{

class BandItem;
class ObjectItem;

// The data a field or variable carries when it is dragged from the data tree.
inline const char *fieldMimeType = "application/x-orvane-report-field";

class DesignSurface : public QGraphicsView
{
    Q_OBJECT
public:
    explicit DesignSurface(DesignDocument &doc, QWidget *parent = nullptr);
    ~DesignSurface() override;

    void setPage(const NodePath &page);
    const NodePath &page() const { return m_page; }
    // Rebuilds the items from the template, keeping the selection where it still exists.
    void rebuild();

    // The grid objects snap to, in pixels (a quarter of a centimetre).
    double gridSize() const { return m_grid; }
    void setSnapToGrid(bool on) { m_snap = on; }
    double snap(double value) const;

    // The class the next click on a band places; empty: the pointer (select, move, resize).
    void setInsertClass(const QString &className) { m_insertClass = className; }
    const QString &insertClass() const { return m_insertClass; }

    QList<NodePath> selection() const;
    void select(const QList<NodePath> &paths);

    enum class Align { Left, Right, Top, Bottom, CenterInBand, SameWidth, SameHeight };
    void alignSelection(Align how);
    void deleteSelection();

    // The scale the page is shown at, from 0.5 to 4; Ctrl with the mouse wheel steps through
    // zoomSteps().
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    static const QList<double> &zoomSteps();

    // Where pasted objects go: the band chosen (or the band of the object chosen), the dialog
    // page shown, else the first band, else the page itself.
    NodePath pasteTarget() const;

    // Where a band's top-left corner is on the scene; invalid when it is not shown.
    QPointF bandOrigin(const NodePath &band) const;
    // Where the objects placed on the page itself (outside the bands) are measured from.
    QPointF pageOrigin() const;
    // The band under a scene point, or empty.
    NodePath bandAt(const QPointF &scenePos) const;
    // The sheet of paper of a report page, its bands lying within its margins (empty for a
    // dialog page), and the part of it inside the margins.
    const QRectF &sheet() const { return m_sheet; }
    const QRectF &printableArea() const { return m_printable; }

    // Called by the items when the user has moved or resized them.
    void commitGeometry(const QList<ObjectItem *> &items);
    void commitBandHeight(BandItem *band, double height);
    void placeObject(BandItem *band, const QPointF &local);

signals:
    void selectionChanged();
    void zoomChanged(double zoom);
    // An object was placed: the tool goes back to the pointer.
    void objectPlaced();
    void editRequested(const reports::designer::NodePath &path);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void drawBackground(QPainter *painter, const QRectF &rect) override;

private:
    DesignDocument &m_doc;
    NodePath m_page;
    QList<BandItem *> m_bands;
    QList<ObjectItem *> m_objects; // on the bands and on the page
    QGraphicsItem *m_pageLayer = nullptr;
    QRectF m_sheet;
    QRectF m_printable;
    double m_zoom = 1;
    double m_grid;
    bool m_snap = true;
    QString m_insertClass;
    bool m_rebuilding = false;
};

} // namespace reports::designer
