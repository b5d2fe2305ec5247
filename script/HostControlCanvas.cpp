#include "HostControlCanvas.h"

#include "HostPictures.h"

#include <QEvent>
#include <QPainter>
#include <QWidget>

namespace script
{

namespace
{

// A see-through layer over the control that keeps the script's drawing: the control paints
// itself anew at any time, so drawing straight onto it would be lost at once.
class CanvasLayer : public QWidget
{
    Q_OBJECT
public:
    explicit CanvasLayer(QWidget *control) : QWidget(control)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        control->installEventFilter(this);
        setGeometry(control->rect());
        show();
        raise();
    }
    QImage drawing;

    // The drawing as large as the control, what was drawn kept.
    QImage &surface()
    {
        const QSize size = parentWidget()->size().expandedTo(QSize(1, 1));
        if (drawing.size() != size) {
            QImage larger(size, QImage::Format_ARGB32_Premultiplied);
            larger.fill(Qt::transparent);
            QPainter(&larger).drawImage(0, 0, drawing);
            drawing = larger;
        }
        return drawing;
    }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).drawImage(0, 0, drawing); }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parent() && event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        if (watched == parent() && event->type() == QEvent::ChildAdded)
            raise(); // above parts the control adds later
        return false;
    }
};

QObject *canvasOf(QWidget *control)
{
    if (auto *layer = control->findChild<CanvasLayer *>(QString(), Qt::FindDirectChildrenOnly))
        return layer->findChild<QObject *>(QStringLiteral("canvas"), Qt::FindDirectChildrenOnly);
    auto *layer = new CanvasLayer(control);
    CanvasSurface surface;
    surface.paint = [layer](const std::function<void(QPainter &)> &operation) {
        QPainter painter(&layer->surface());
        operation(painter);
        painter.end();
        layer->raise();
        layer->update();
        return true;
    };
    surface.image = [control] { return control->grab().toImage(); };
    QObject *canvas = NewCanvas(layer, surface);
    canvas->setObjectName(QStringLiteral("canvas"));
    return canvas;
}

} // namespace

MemberHandler ControlCanvasMember()
{
    return {"Canvas", [](pascal::Call &c) {
                auto *control = qobject_cast<QWidget *>(c.self());
                c.setObjectResult(control ? canvasOf(control) : nullptr, QStringLiteral("TCanvas"));
            }};
}

} // namespace script

#include "HostControlCanvas.moc"
