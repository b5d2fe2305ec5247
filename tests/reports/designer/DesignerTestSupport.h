#pragma once

// Driving the report designer's widgets the way a user does: mouse clicks and drags on the
// design surface, drops from the data tree.

#include "../ReportTestSupport.h"

#include "reports/designer/DesignPanels.h"
#include "reports/designer/DesignSurface.h"
#include "reports/designer/DesignerWindow.h"

#include <QApplication>
#include <QMimeData>
#include <QMouseEvent>

#include <memory>

namespace designertest
{

using reports::designer::DesignerWindow;
using reports::designer::NodePath;

inline QString kept()
{
    return reporttest::fixture("designer/kept.fr3");
}

inline void settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

// Sends a field or variable of the data tree onto the surface at a point of a band, as a
// drag and drop there delivers it.
inline bool dropOnSurface(DesignerWindow &w, QTreeWidgetItem *item, const NodePath &band,
                          const QPointF &inBand)
{
    std::unique_ptr<QMimeData> mime(w.dataTree()->dragData(item));
    if (!mime)
        return false;
    auto *view = w.surface();
    const QPoint at = view->mapFromScene(view->bandOrigin(band) + inBand);
    QDragEnterEvent enter(at, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &enter);
    QDragMoveEvent move(at, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &move);
    if (!move.isAccepted())
        return false;
    QDropEvent drop(at, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &drop);
    return drop.isAccepted();
}

inline void mouse(QWidget *w, QEvent::Type type, const QPoint &at,
                  Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent e(type, at, w->mapToGlobal(at), Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, modifiers);
    QApplication::sendEvent(w, &e);
}

// A click on the surface at a point of a band (or dialog page), in its own coordinates.
inline void clickOn(DesignerWindow &w, const NodePath &band, const QPointF &inBand)
{
    auto *view = w.surface();
    const QPoint at = view->mapFromScene(view->bandOrigin(band) + inBand);
    mouse(view->viewport(), QEvent::MouseButtonPress, at);
    mouse(view->viewport(), QEvent::MouseButtonRelease, at);
    settle();
}

// Places an object with its tool at a point of a band; gives its path.
inline NodePath placeWithTool(DesignerWindow &w, const QString &tool, const NodePath &band,
                              const QPointF &inBand)
{
    w.action(tool)->setChecked(true);
    const QList<NodePath> before = w.document().objects(band);
    clickOn(w, band, inBand);
    const QList<NodePath> after = w.document().objects(band);
    return after.size() == before.size() + 1 ? after.last() : NodePath();
}

// Prints a designed template over one row ("Ann", 10.5) of the fields name and amount;
// gives the engine's error, empty when it printed.
inline QString printOverOneRow(const reports::designer::DesignDocument &doc,
                               reports::PreparedReport &prepared)
{
    reports::ReportModel model;
    QString error;
    if (!reports::buildReportModel(doc.report(), model, &error))
        return error.isEmpty() ? QStringLiteral("template not read") : error;
    reports::ReportData rows;
    rows.fields = {"name", "amount"};
    rows.classes = {platform::ValueClass::Text, platform::ValueClass::Float};
    rows.rows.push_back({QString("Ann"), 10.5});
    reports::ReportEngine engine(model, &rows);
    if (!engine.prepare(prepared, &error))
        return error.isEmpty() ? QStringLiteral("not prepared") : error;
    return {};
}

} // namespace designertest
