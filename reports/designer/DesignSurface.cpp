/*
 * Shows one page of a DesignDocument in a QGraphicsView. Bands are stacked top to bottom with a
 * caption strip above each. Objects are children of their band, or of a layer for objects placed
 * on the page itself, and the paper sheet is drawn as the background. The scene is thrown away and
 * rebuilt from the document on every change, so items hold copies of their nodes and never edit
 * them. Moves, resizes and new objects are turned into paths and rectangles and passed to the
 * document, mostly from a zero-delay timer, because the change deletes the item still handling the
 * event. Selection is kept by path across rebuilds, and m_rebuilding keeps the in-between
 * selection changes from reaching listeners.
 */
#include "reports/designer/DesignSurface.h"

#include "reports/Barcode.h"
#include "reports/PropData.h"
#include "reports/QrCode.h"
#include "reports/ReportModel.h"

#include <QDragEnterEvent>
#include <QFontMetricsF>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>

namespace reports::designer
{

namespace
{

// The height of the strip above each band that shows its name. It lies at negative y in the band's
// coordinates, so the band body starts at 0.
constexpr double captionHeight = 18;
constexpr double bandSpacing = 24; // caption plus a little air
constexpr double handle = 6;       // the corner that resizes an object

// Memo.Text serves as the default, read only when the node gives no Text.
QString textOf(const TemplateNode &n)
{
    return n.attribute(QStringLiteral("Text"), n.attribute(QStringLiteral("Memo.Text")));
}

// Where a picture of this size goes in the frame, as the engine prints it.
QRectF pictureRect(const QRectF &frame, QSizeF image, const TemplateNode &n)
{
    // With no image size, the result is the frame itself. Stretched (default true) without
    // KeepAspectRatio fills the frame; with it the image is scaled to fit. A 400×100 image in a
    // 200×100 frame becomes 200×50 at the top left, and Center moves it down by 25. An unstretched
    // image keeps its own size.
    if (image.isEmpty())
        return frame;
    if (n.boolean(QStringLiteral("Stretched"), true)) {
        if (!n.boolean(QStringLiteral("KeepAspectRatio"), true))
            return frame;
        image.scale(frame.size(), Qt::KeepAspectRatio);
    }
    QRectF r(frame.topLeft(), image);
    if (n.boolean(QStringLiteral("Center"), false))
        r.moveCenter(frame.center());
    return r;
}

// A dialog control drawn the way the report's dialog shows it.
void paintControl(QPainter *p, const QRectF &r, const TemplateNode &n)
{
    // Strips the four-letter prefix and the Control suffix: TfrxButtonControl, 17 letters long,
    // gives mid(4, 6), which is Button.
    const QString kind = n.className.mid(4, n.className.size() - 11);
    const QString caption = n.attribute(QStringLiteral("Caption"));
    QString text = n.attribute(QStringLiteral("Text"), n.attribute(QStringLiteral("Lines.Text")));
    QFont f = fontOfNode(n);
    // A control with neither size attribute is drawn at 12 px.
    if (!n.has(QStringLiteral("Font.Height")) && !n.has(QStringLiteral("Font.Size")))
        f.setPixelSize(12);
    p->setFont(f);
    const QColor face(240, 240, 240), edge(120, 120, 120);
    // Text is inset 3 units from the sides and 1 from the top and bottom.
    const QRectF inner = r.adjusted(3, 1, -3, -1);
    auto box = [&](const QRectF &b) {
        p->setPen(edge);
        p->setBrush(Qt::white);
        p->drawRect(b);
        p->setBrush(Qt::NoBrush);
    };
    // The mark of a check box or radio button: a square of at most 13 units, centred vertically at
    // the left, holding a dot or a single stroke when Checked, with the caption to its right.
    auto mark = [&](bool round) {
        const double side = std::min(13.0, r.height());
        const QRectF m(r.left(), r.top() + (r.height() - side) / 2, side, side);
        p->setPen(edge);
        p->setBrush(Qt::white);
        round ? p->drawEllipse(m) : p->drawRect(m);
        p->setBrush(Qt::NoBrush);
        if (n.boolean(QStringLiteral("Checked"), false)) {
            p->setPen(QPen(Qt::black, 2));
            round ? p->drawEllipse(m.adjusted(4, 4, -4, -4))
                  : p->drawLine(m.topLeft() + QPointF(3, 6), m.bottomRight() - QPointF(3, 3));
        }
        p->setPen(Qt::black);
        p->drawText(r.adjusted(side + 4, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, caption);
    };
    if (kind == QLatin1String("Label")) {
        p->setPen(Qt::black);
        p->drawText(r, Qt::AlignLeft | Qt::AlignTop, caption);
    } else if (kind == QLatin1String("Button") || kind == QLatin1String("BitBtn")) {
        p->setPen(edge);
        p->setBrush(face);
        p->drawRoundedRect(r, 2, 2);
        p->setBrush(Qt::NoBrush);
        p->setPen(Qt::black);
        p->drawText(r, Qt::AlignCenter, caption);
    } else if (kind == QLatin1String("CheckBox")) {
        mark(false);
    } else if (kind == QLatin1String("RadioButton")) {
        mark(true);
    } else if (kind == QLatin1String("ComboBox") || kind == QLatin1String("DateEdit") ||
               kind == QLatin1String("TimeEdit")) {
        box(r);
        // The drop-down button takes a square of at most 18 units at the right, and the text is
        // kept clear of it.
        const double side = std::min(r.height(), 18.0);
        const QRectF arrow(r.right() - side, r.top(), side, r.height());
        p->fillRect(arrow.adjusted(1, 1, 0, 0), face);
        p->setPen(Qt::black);
        p->drawText(arrow, Qt::AlignCenter, QStringLiteral("\u25BE"));
        // An empty ComboBox shows the first line of its Items.Text.
        if (text.isEmpty() && kind == QLatin1String("ComboBox"))
            text = n.attribute(QStringLiteral("Items.Text")).section(QLatin1Char('\n'), 0, 0);
        p->drawText(inner.adjusted(0, 0, -side, 0), Qt::AlignVCenter | Qt::AlignLeft,
                    text.trimmed());
    } else if (kind == QLatin1String("Memo") || kind == QLatin1String("ListBox")) {
        box(r);
        p->setPen(Qt::black);
        if (kind == QLatin1String("ListBox"))
            text = n.attribute(QStringLiteral("Items.Text"));
        // CRLF line ends become single line breaks before drawing.
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        p->drawText(inner, Qt::AlignLeft | Qt::AlignTop, text);
    } else if (kind == QLatin1String("Edit")) {
        box(r);
        p->setPen(Qt::black);
        p->drawText(inner, Qt::AlignVCenter | Qt::AlignLeft, text);
    } else {
        // A control the dialog does not show: its frame and name, so it can be chosen.
        p->setPen(QPen(Qt::gray, 0, Qt::DashLine));
        p->drawRect(r);
        p->setPen(Qt::darkGray);
        p->drawText(r, Qt::AlignCenter, n.attribute(QStringLiteral("Name")));
    }
}

} // namespace

// One object of the template: its path and a copy of its node, placed in its parent's coordinates.
// Images are made once in the constructor, so a changed attribute shows only when the next rebuild
// makes a new item.
class ObjectItem : public QGraphicsItem
{
public:
    ObjectItem(DesignSurface *surface, const NodePath &path, const TemplateNode &node,
               QGraphicsItem *parent)
        : QGraphicsItem(parent), m_surface(surface), path(path), node(node)
    {
        // rectOf gives the frame in the parent's coordinates. The corner becomes the position and
        // the rest the size, since paint draws from (0, 0).
        const QRectF r = DesignDocument::rectOf(node);
        setPos(r.topLeft());
        size = r.size();
        // ItemSendsGeometryChanges is what lets itemChange see position changes and snap them.
        setFlags(ItemIsSelectable | ItemIsMovable | ItemSendsGeometryChanges);
        setToolTip(node.attribute(QStringLiteral("Name")));
        setAcceptHoverEvents(true);
        if (node.className == QLatin1String("TfrxPictureView"))
            picture =
                QImage::fromData(pictureBytes(node.attribute(QStringLiteral("Picture.PropData"))));
        // The symbol of the text as written: a sample of what the expressions will give (and
        // of a word while there is no text yet).
        if (node.className == QLatin1String("TfrxQRcode")) {
            // An empty Text is replaced by a fixed sample word; the margin defaults to 2.
            const QString text = node.attribute(QStringLiteral("Text"));
            picture = qrImage(encodeQr(text.isEmpty() ? QStringLiteral("Quorlin") : text,
                                       QrEncoding::Auto,
                                       node.integer(QStringLiteral("CodeParams.Margin"), 2)));
        }
        // A barcode likewise: its text as written, or a sample its kind can hold while the
        // text is an expression or cannot be encoded.
        if (node.className == QLatin1String("TfrxBarCodeView")) {
            const QString kind =
                node.attribute(QStringLiteral("BarType"), QStringLiteral("bcCode39"));
            // A non-blank Expression means the text comes from data at print time, so Text is not
            // used. Text with a bracket is an expression too.
            QString text = node.attribute(QStringLiteral("Expression")).trimmed().isEmpty()
                               ? node.attribute(QStringLiteral("Text"))
                               : QString();
            if (text.contains(u'['))
                text.clear();
            // Tries the text, then samples of 12, 7 and 5 digits; the first one encodeBarcode
            // accepts goes into barText. If none is accepted, barText stays empty and paint draws
            // the "|||" placeholder.
            for (const QString &sample : {text, QStringLiteral("123456789012"),
                                          QStringLiteral("1234567"), QStringLiteral("12345")}) {
                if (!sample.isEmpty() && encodeBarcode(kind, sample, bars, nullptr)) {
                    barText = sample;
                    break;
                }
            }
        }
    }

    QRectF boundingRect() const override
    {
        // Two units of margin and a minimum of 4, so a line with zero height or width still has an
        // area to paint and to hit.
        return QRectF(-2, -2, std::max(size.width(), 4.0) + 4, std::max(size.height(), 4.0) + 4);
    }

    // The frame in the parent's coordinates, which is the form the document stores.
    QRectF frameRect() const { return QRectF(pos(), size); }

    void paint(QPainter *p, const QStyleOptionGraphicsItem *, QWidget *) override
    {
        const QRectF r(QPointF(0, 0), size);
        const QString c = node.className;
        p->save();
        const QColor fill = templateColor(node.attribute(QStringLiteral("Fill.BackColor")));
        // Lines get no fill.
        if (fill.isValid() && c != QLatin1String("TfrxLineView"))
            p->fillRect(r, fill);
        // Frame.Width defaults to 1 and is never drawn thinner than 0.5.
        QPen pen(Qt::black, std::max(0.5, node.number(QStringLiteral("Frame.Width"), 1)));
        if (c == QLatin1String("TfrxLineView")) {
            p->setPen(pen);
            // A line runs corner to corner of its frame. With a height of 0, as placeObject gives
            // it, the line is horizontal.
            p->drawLine(QPointF(0, 0), QPointF(size.width(), size.height()));
        } else if (c == QLatin1String("TfrxShapeView")) {
            p->setPen(pen);
            const QString s = node.attribute(QStringLiteral("Shape"));
            // Shapes other than the ellipse and the rounded rectangle are drawn as a plain
            // rectangle.
            if (s == QLatin1String("skEllipse"))
                p->drawEllipse(r);
            else if (s == QLatin1String("skRoundRectangle"))
                p->drawRoundedRect(r, 6, 6);
            else
                p->drawRect(r);
        } else if (c == QLatin1String("TfrxCheckBoxView")) {
            p->setPen(pen);
            p->drawRect(r);
            // Checked defaults to true here, unlike the dialog check box in paintControl.
            if (node.boolean(QStringLiteral("Checked"), true)) {
                p->drawLine(r.topLeft(), r.bottomRight());
                p->drawLine(r.topRight(), r.bottomLeft());
            }
        } else if (c.endsWith(QLatin1String("Control"))) {
            paintControl(p, r, node);
        } else if (c == QLatin1String("TfrxQRcode") && picture.width() > 0) {
            // The symbol is drawn as a square of the frame's smaller side, at the top left.
            const double side = std::min(r.width(), r.height());
            p->drawImage(QRectF(r.topLeft(), QSizeF(side, side)), picture);
            p->setPen(QPen(QColor(200, 200, 200), 0, Qt::DotLine));
            p->drawRect(r);
        } else if (c == QLatin1String("TfrxBarCodeView") && !barText.isEmpty()) {
            paintBars(p, r);
        } else if (c == QLatin1String("TfrxPictureView") && !picture.isNull()) {
            p->setRenderHint(QPainter::SmoothPixmapTransform);
            p->drawImage(pictureRect(r, picture.size(), node), picture);
            p->setPen(QPen(QColor(200, 200, 200), 0, Qt::DotLine));
            p->drawRect(r);
        } else if (c == QLatin1String("TfrxPictureView") || c == QLatin1String("TfrxQRcode") ||
                   c == QLatin1String("TfrxBarCodeView")) {
            p->setPen(QPen(Qt::gray, 0, Qt::DashLine));
            p->drawRect(r);
            p->setPen(Qt::darkGray);
            const QString label = c == QLatin1String("TfrxQRcode") ? QStringLiteral("QR")
                                  : c == QLatin1String("TfrxBarCodeView")
                                      ? QStringLiteral("|||")
                                      : QStringLiteral("Picture");
            p->drawText(r, Qt::AlignCenter, label);
        } else {
            // Memos and anything else with a text: the text as written, expressions included.
            p->setPen(QPen(QColor(200, 200, 200), 0, Qt::DotLine));
            p->drawRect(r);
            // Frame.Typ is a set of bits for the sides drawn: 1 left, 2 right, 4 top, 8 bottom. So
            // 12 draws the top and bottom, and 15 draws all four. The dotted outline under them
            // only marks the frame in the designer.
            const int sides = node.integer(QStringLiteral("Frame.Typ"), 0);
            p->setPen(pen);
            if (sides & 1)
                p->drawLine(r.topLeft(), r.bottomLeft());
            if (sides & 2)
                p->drawLine(r.topRight(), r.bottomRight());
            if (sides & 4)
                p->drawLine(r.topLeft(), r.topRight());
            if (sides & 8)
                p->drawLine(r.bottomLeft(), r.bottomRight());
            p->setFont(fontOfNode(node));
            QColor color = templateColor(node.attribute(QStringLiteral("Font.Color")), Qt::black);
            // A Font.Color that gives no valid colour draws in black.
            p->setPen(color.isValid() ? color : QColor(Qt::black));
            const QString h = node.attribute(QStringLiteral("HAlign"));
            // haBlock and unknown values fall back to left. Text always starts at the top and
            // wraps.
            int flags = h == QLatin1String("haRight")    ? Qt::AlignRight
                        : h == QLatin1String("haCenter") ? Qt::AlignHCenter
                                                         : Qt::AlignLeft;
            flags |= Qt::AlignTop | Qt::TextWordWrap;
            p->drawText(r.adjusted(2, 1, -2, -1), flags, textOf(node));
        }
        // A selected object gets a blue outline and the resize square at its bottom-right corner
        // that mousePressEvent tests.
        if (isSelected()) {
            p->setPen(QPen(QColor(0, 120, 215), 0, Qt::DashLine));
            p->setBrush(Qt::NoBrush);
            p->drawRect(r);
            p->fillRect(QRectF(r.right() - handle, r.bottom() - handle, handle, handle),
                        QColor(0, 120, 215));
        }
        p->restore();
    }

    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override
    {
        if (change == ItemPositionChange && m_surface) {
            const QPointF p = value.toPointF();
            // Positions are rounded to the grid in the parent's coordinates: with a grid of 10, 23
            // becomes 20 and 26 becomes 30.
            return QPointF(m_surface->snap(p.x()), m_surface->snap(p.y()));
        }
        return QGraphicsItem::itemChange(change, value);
    }

    void mousePressEvent(QGraphicsSceneMouseEvent *event) override
    {
        // The frame at press time, compared on release to tell a click from a change.
        m_start = frameRect();
        const QPointF at = event->pos();
        // Only a selected item resizes, and only when pressed inside its handle square. The event
        // is accepted so the base class does not start a move.
        m_resizing =
            isSelected() && at.x() >= size.width() - handle && at.y() >= size.height() - handle;
        if (m_resizing) {
            event->accept();
            return;
        }
        QGraphicsItem::mousePressEvent(event);
    }

    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override
    {
        if (m_resizing) {
            prepareGeometryChange();
            const QPointF at = event->pos();
            // The new size is the mouse position relative to the item's corner, snapped and never
            // negative; the corner itself stays put.
            size = QSizeF(std::max(0.0, m_surface->snap(at.x())),
                          std::max(0.0, m_surface->snap(at.y())));
            update();
            return;
        }
        QGraphicsItem::mouseMoveEvent(event);
    }

    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override
    {
        // The base class finishes the move first, so frameRect reflects where the item ended.
        QGraphicsItem::mouseReleaseEvent(event);
        m_resizing = false;
        // A click that changed nothing commits nothing.
        if (frameRect() == m_start)
            return;
        // A drag moves every selected item together, so all selected objects are committed, with
        // this one added if it is not among them.
        QList<ObjectItem *> moved;
        for (QGraphicsItem *i : scene()->selectedItems())
            if (auto *o = dynamic_cast<ObjectItem *>(i))
                moved.append(o);
        if (!moved.contains(this))
            moved.append(this);
        // commitGeometry defers the document change, because the rebuild it causes deletes this
        // item.
        m_surface->commitGeometry(moved);
    }

    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *) override
    {
        emit m_surface->editRequested(path);
    }

    // The bars as the engine prints them: each module Zoom pixels wide when the barcode
    // sizes itself, else spread over the frame; the text under them.
    void paintBars(QPainter *p, const QRectF &r) const
    {
        const bool showText = node.boolean(QStringLiteral("ShowText"), true);
        const QFont font = fontOfNode(node);
        // Room for the text under the bars only when ShowText, which defaults to true.
        const double textHeight = showText ? QFontMetricsF(font).height() : 0;
        QRectF area;
        // placeBars lays out the bar rectangles and reports the area they cover, which places the
        // text under them.
        for (const QRectF &b :
             placeBars(bars, r, node.number(QStringLiteral("Zoom"), 1),
                       node.boolean(QStringLiteral("AutoSize"), true), textHeight, &area))
            p->fillRect(b, Qt::black);
        if (showText) {
            p->setFont(font);
            p->setPen(Qt::black);
            p->drawText(QRectF(area.left(), area.bottom(), area.width(), textHeight),
                        Qt::AlignHCenter | Qt::AlignTop, barText);
        }
        p->setPen(QPen(QColor(200, 200, 200), 0, Qt::DotLine));
        p->drawRect(r);
    }

    DesignSurface *m_surface;
    NodePath path;
    TemplateNode node;
    QImage picture;   // the picture object's image or the QR code's symbol, made once
    BarcodeBars bars; // a 1-D barcode's symbol and the text it holds, made once
    QString barText;
    QSizeF size;
    QRectF m_start;
    bool m_resizing = false;
};

// A band, or a dialog page, drawn as a body with its caption above. It is selectable but not
// movable, and dragging its bottom edge changes Height.
class BandItem : public QGraphicsItem
{
public:
    BandItem(DesignSurface *surface, const NodePath &path, const TemplateNode &node, double width)
        : m_surface(surface), path(path), node(node), width(width)
    {
        // A negative Height is drawn as 0.
        height = std::max(0.0, node.number(QStringLiteral("Height")));
        setFlags(ItemIsSelectable);
    }

    QRectF boundingRect() const override
    {
        // Covers the caption above 0 and 3 units below the body, as far as the resize grip
        // reaches.
        return QRectF(-1, -captionHeight, width + 2, height + captionHeight + 3);
    }

    void paint(QPainter *p, const QStyleOptionGraphicsItem *, QWidget *) override
    {
        const QRectF caption(0, -captionHeight, width, captionHeight - 1);
        p->fillRect(caption, isSelected() ? QColor(180, 205, 240) : QColor(225, 230, 240));
        p->setPen(Qt::black);
        QFont f = p->font();
        f.setPixelSize(11);
        p->setFont(f);
        // For example, Name MasterData1 of class TfrxMasterData with DataSetName Report gives
        // "MasterData1: MasterData (Report)". A dialog page shows its Caption instead of the
        // class.
        QString title =
            node.attribute(QStringLiteral("Name")) + QStringLiteral(": ") +
            (isDialogPageClass(node.className) ? node.attribute(QStringLiteral("Caption"))
                                               : node.className.mid(4));
        // DataSetName is used first, then DataSet.
        const QString ds = node.attribute(QStringLiteral("DataSetName"),
                                          node.attribute(QStringLiteral("DataSet")));
        if (!ds.isEmpty())
            title += QStringLiteral(" (") + ds + QLatin1Char(')');
        p->drawText(caption.adjusted(4, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, title);
        const QRectF body(0, 0, width, height);
        p->fillRect(body,
                    isDialogPageClass(node.className) ? QColor(240, 240, 240) : QColor(Qt::white));
        // The grid as dots, where objects snap to.
        const double g = m_surface->gridSize();
        // Dots are drawn only when the grid is at least 4 units, so a tiny grid does not fill the
        // band with points.
        if (g >= 4) {
            p->setPen(QColor(190, 190, 190));
            for (double y = 0; y <= height; y += g)
                for (double x = 0; x <= width; x += g)
                    p->drawPoint(QPointF(x, y));
        }
        p->setPen(QPen(isSelected() ? QColor(0, 120, 215) : QColor(160, 160, 160), 0));
        p->drawRect(body);
    }

    void mousePressEvent(QGraphicsSceneMouseEvent *event) override
    {
        const QPointF at = event->pos();
        // In insert mode, a press on the body, not the caption, places the pending class there;
        // placeObject ends the mode.
        if (!m_surface->insertClass().isEmpty() && at.y() >= 0) {
            m_surface->placeObject(this, at);
            event->accept();
            return;
        }
        // A press from 4 units above to 3 units below the bottom edge starts a height drag.
        m_resizing = at.y() >= height - 4 && at.y() <= height + 3;
        QGraphicsItem::mousePressEvent(event);
    }

    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override
    {
        // The base class is not called, so the band itself never follows the mouse.
        if (m_resizing) {
            prepareGeometryChange();
            height = std::max(0.0, m_surface->snap(event->pos().y()));
            update();
        }
    }

    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override
    {
        QGraphicsItem::mouseReleaseEvent(event);
        if (m_resizing) {
            m_resizing = false;
            // The document takes the new height on the next event-loop turn; see commitBandHeight.
            m_surface->commitBandHeight(this, height);
        }
    }

    DesignSurface *m_surface;
    NodePath path;
    TemplateNode node;
    double width;
    double height;
    bool m_resizing = false;
};

// The grid starts at 2.5 mm in scene units. Selection changes reach listeners only outside rebuild
// and select, and every document change rebuilds the scene.
DesignSurface::DesignSurface(DesignDocument &doc, QWidget *parent)
    : QGraphicsView(parent), m_doc(doc), m_grid(pixelsPerMm * 2.5)
{
    setScene(new QGraphicsScene(this));
    setAcceptDrops(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Dragging on empty space draws a rubber band that selects the items it covers.
    setDragMode(QGraphicsView::RubberBandDrag);
    setRenderHint(QPainter::Antialiasing, false);
    connect(scene(), &QGraphicsScene::selectionChanged, this, [this] {
        if (!m_rebuilding)
            emit selectionChanged();
    });
    connect(&m_doc, &DesignDocument::changed, this, &DesignSurface::rebuild);
}

DesignSurface::~DesignSurface()
{
    // The scene's items go after this window's neighbours: their selection is nobody's news.
    scene()->disconnect(this);
    m_rebuilding = true;
}

double DesignSurface::snap(double value) const
{
    // Unchanged when snapping is off or the grid is not positive; otherwise the nearest multiple
    // of the grid.
    if (!m_snap || m_grid <= 0)
        return value;
    return std::round(value / m_grid) * m_grid;
}

void DesignSurface::setPage(const NodePath &page)
{
    m_page = page;
    rebuild();
}

void DesignSurface::rebuild()
{
    // Selection is saved as paths because clear deletes every item, including those m_bands and
    // m_objects point to.
    const QList<NodePath> selected = selection();
    m_rebuilding = true;
    scene()->clear();
    m_bands.clear();
    m_objects.clear();
    m_pageLayer = nullptr;
    // A page that no longer exists falls back to the first page.
    if (!m_doc.pages().contains(m_page))
        m_page = m_doc.pages().value(0);
    const double width = m_doc.pageWidth(m_page);
    // Bands stack from y = 24 with 24 between them. Bands 100 and 50 high land at 24 and 148, and
    // y ends at 222.
    double y = bandSpacing;
    auto addBand = [&](const NodePath &b) {
        auto *band = new BandItem(this, b, *m_doc.node(b), width);
        band->setPos(0, y);
        scene()->addItem(band);
        m_bands.append(band);
        for (const NodePath &o : m_doc.objects(b))
            m_objects.append(new ObjectItem(this, o, *m_doc.node(o), band));
        y += band->height + bandSpacing;
    };
    // A dialog page is one area holding its controls.
    if (m_doc.isDialogPage(m_page))
        addBand(m_page);
    for (const NodePath &b : m_doc.bands(m_page))
        addBand(b);
    // Objects on the page itself lie over the bands, measured from the page's corner.
    if (!m_doc.isDialogPage(m_page) && !m_doc.objects(m_page).isEmpty()) {
        // An empty rectangle item at the page's corner, above the bands at z 1; its children keep
        // page coordinates.
        m_pageLayer = new QGraphicsRectItem(0, 0, 0, 0);
        m_pageLayer->setFlag(QGraphicsItem::ItemHasNoContents);
        m_pageLayer->setPos(0, bandSpacing);
        m_pageLayer->setZValue(1);
        scene()->addItem(m_pageLayer);
        for (const NodePath &o : m_doc.objects(m_page)) {
            auto *item = new ObjectItem(this, o, *m_doc.node(o), m_pageLayer);
            m_objects.append(item);
            // y grows to cover the lowest page object plus a gap, so that the sheet and the scene
            // reach it.
            y = std::max(y, bandSpacing + item->frameRect().bottom() + bandSpacing);
        }
    }
    // The paper around the bands, so that a page shows as a page even before it has a band.
    // Bands take more room than they print in (their captions), so the sheet grows with them.
    m_sheet = m_printable = QRectF();
    const TemplateNode *paper = m_doc.node(m_page);
    if (paper && !m_doc.isDialogPage(m_page)) {
        // Margins and paper size are in millimetres, converted with pixelsPerMm. When missing they
        // default to 10 mm margins on a 210 by 297 sheet.
        const auto mm = [&](const char *name, double fallback) {
            return paper->number(QLatin1String(name), fallback) * pixelsPerMm;
        };
        const double left = mm("LeftMargin", 10), top = mm("TopMargin", 10);
        const double bottom = mm("BottomMargin", 10);
        // The sheet is at least the paper's height, and taller when the stacked bands plus the
        // margins need more.
        const double height = std::max(mm("PaperHeight", 297), top + y - bandSpacing + bottom);
        // The sheet's corner sits one margin to the left of and above the printable area, which
        // starts at (0, 24).
        m_sheet = QRectF(-left, bandSpacing - top, mm("PaperWidth", 210), height);
        m_printable = QRectF(0, bandSpacing, width, height - top - bottom);
    }
    // At least 200 high and 20 beyond each side. When there is a sheet, it is united with the
    // sheet plus 20 all round.
    const QRectF used(-20, 0, width + 40, std::max(y + 40, 200.0));
    scene()->setSceneRect(m_sheet.isEmpty() ? used
                                            : used.united(m_sheet.adjusted(-20, -20, 20, 20)));
    m_rebuilding = false;
    // select emits selectionChanged here because m_rebuilding is false again, and the emit after
    // it fires once more.
    select(selected);
    emit selectionChanged();
}

QList<NodePath> DesignSurface::selection() const
{
    // Order: each band, then that band's selected objects, then the page layer's objects.
    // pasteTarget takes the first path.
    QList<NodePath> out;
    for (BandItem *b : m_bands) {
        if (b->isSelected())
            out.append(b->path);
        for (ObjectItem *o : m_objects)
            if (o->parentItem() == b && o->isSelected())
                out.append(o->path);
    }
    for (ObjectItem *o : m_objects)
        if (o->parentItem() == m_pageLayer && o->isSelected())
            out.append(o->path);
    return out;
}

void DesignSurface::select(const QList<NodePath> &paths)
{
    // The flag is saved and restored, so a call from rebuild stays silent and a direct call emits
    // once instead of once per item.
    const bool was = m_rebuilding;
    m_rebuilding = true;
    scene()->clearSelection();
    for (BandItem *b : m_bands)
        b->setSelected(paths.contains(b->path));
    for (ObjectItem *o : m_objects)
        o->setSelected(paths.contains(o->path));
    m_rebuilding = was;
    if (!was)
        emit selectionChanged();
}

QPointF DesignSurface::pageOrigin() const
{
    // Where page coordinates start in the scene: the same offset given to the page layer and the
    // first band.
    return QPointF(0, bandSpacing);
}

NodePath DesignSurface::pasteTarget() const
{
    // A chosen element whose class isContainerClass accepts receives the paste. Any other chosen
    // element gives its holder, its path minus the last step. With no selection, the target is a
    // dialog page itself, else the first band, else the page.
    const QList<NodePath> chosen = selection();
    if (!chosen.isEmpty()) {
        const NodePath &first = chosen.first();
        const TemplateNode *n = m_doc.node(first);
        if (n && isContainerClass(n->className))
            return first;
        return first.first(first.size() - 1);
    }
    if (m_doc.isDialogPage(m_page))
        return m_page;
    const QList<NodePath> bands = m_doc.bands(m_page);
    return bands.isEmpty() ? m_page : bands.first();
}

const QList<double> &DesignSurface::zoomSteps()
{
    static const QList<double> steps = {0.5, 0.75, 1, 1.25, 1.5, 2, 3, 4};
    return steps;
}

void DesignSurface::setZoom(double zoom)
{
    // Clamped to the ends of zoomSteps. A change under 0.0001 is ignored, so zoomChanged fires
    // only on a real change.
    zoom = std::clamp(zoom, 0.5, 4.0);
    if (std::abs(zoom - m_zoom) < 0.0001)
        return;
    m_zoom = zoom;
    setTransform(QTransform::fromScale(zoom, zoom));
    emit zoomChanged(zoom);
}

void DesignSurface::wheelEvent(QWheelEvent *event)
{
    // Without Ctrl the wheel scrolls as usual.
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QGraphicsView::wheelEvent(event);
        return;
    }
    const int turn = event->angleDelta().y();
    if (turn == 0)
        return;
    const QList<double> &steps = zoomSteps();
    double next = m_zoom;
    // Up goes to the next larger step and down to the next smaller. From 1 that is 1.25 or 0.75,
    // and from a zoom of 1.1 set directly it is 1.25 or 1. At 4 or 0.5 next stays the same and
    // setZoom does nothing.
    if (turn > 0) {
        for (double s : steps)
            if (s > m_zoom + 0.0001) {
                next = s;
                break;
            }
    } else {
        for (auto it = steps.rbegin(); it != steps.rend(); ++it)
            if (*it < m_zoom - 0.0001) {
                next = *it;
                break;
            }
    }
    // The point under the mouse stays under it.
    const QPointF anchor = mapToScene(event->position().toPoint());
    setZoom(next);
    // After scaling, the anchor's new position in the view minus the mouse position is how far to
    // scroll.
    const QPointF moved = mapFromScene(anchor) - event->position();
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + int(moved.x()));
    verticalScrollBar()->setValue(verticalScrollBar()->value() + int(moved.y()));
    event->accept();
}

QPointF DesignSurface::bandOrigin(const NodePath &band) const
{
    // Gives the scene position of a shown band's body, or (-1, -1) when the path is not a shown
    // band.
    for (BandItem *b : m_bands)
        if (b->path == band)
            return b->pos();
    return QPointF(-1, -1);
}

NodePath DesignSurface::bandAt(const QPointF &scenePos) const
{
    // Only the body counts, not the caption. The first band in stacking order that holds the point
    // wins; an empty path means none.
    for (BandItem *b : m_bands) {
        const QPointF local = scenePos - b->pos();
        if (local.x() >= 0 && local.x() <= b->width && local.y() >= 0 && local.y() <= b->height)
            return b->path;
    }
    return {};
}

void DesignSurface::commitGeometry(const QList<ObjectItem *> &items)
{
    QList<NodePath> paths, bands;
    QList<QRectF> rects;
    for (ObjectItem *o : items) {
        // The rectangle is in the parent's coordinates, as the document keeps it, and band starts
        // as the parent's path.
        QRectF r = o->frameRect();
        NodePath band = o->path.first(o->path.size() - 1);
        // An object whose middle now lies on another band goes onto that band, inside it.
        // Objects of the page itself and controls of a dialog stay where they are.
        const QPointF corner = o->parentItem()->mapToScene(r.topLeft());
        const TemplateNode *container = m_doc.node(band);
        const NodePath over = container && isBandClass(container->className)
                                  ? bandAt(corner + QPointF(0, r.height() / 2))
                                  : NodePath();
        if (!over.isEmpty() && over != band) {
            band = over;
            const QPointF local = corner - bandOrigin(over);
            // Converted into the new band's coordinates, never above its top: a corner 5 units
            // above the band lands at y 0.
            r.moveTopLeft(QPointF(local.x(), std::max(0.0, local.y())));
        }
        // The three lists stay parallel. The paths setGeometry returns are what gets selected
        // afterwards.
        paths.append(o->path);
        rects.append(r);
        bands.append(band);
    }
    // The items go when the document changes; not while one of them is still handling the
    // mouse.
    QTimer::singleShot(
        0, this, [this, paths, rects, bands] { select(m_doc.setGeometry(paths, rects, bands)); });
}

void DesignSurface::commitBandHeight(BandItem *band, double height)
{
    const NodePath path = band->path;
    // The height is formatted with the document's number. It is set, and the band reselected, on
    // the next event-loop turn, after the band's mouse handler has returned.
    const QString value = m_doc.number(height);
    QTimer::singleShot(0, this, [this, path, value] {
        m_doc.setAttribute(path, QStringLiteral("Height"), value);
        select({path});
    });
}

void DesignSurface::placeObject(BandItem *band, const QPointF &local)
{
    const QString className = m_insertClass;
    // Insert mode lasts for one placement: the class is taken and cleared before anything else.
    m_insertClass.clear();
    // Default sizes in scene units by class; a class not listed below gets this one.
    QSizeF size(94.48825, 18.89765);
    if (className == QLatin1String("TfrxPictureView") || className == QLatin1String("TfrxQRcode") ||
        className == QLatin1String("TfrxShapeView"))
        size = QSizeF(75.5906, 75.5906);
    else if (className == QLatin1String("TfrxBarCodeView"))
        size = QSizeF(151.1812, 56.69295);
    else if (className == QLatin1String("TfrxCheckBoxView"))
        size = QSizeF(18.89765, 18.89765);
    else if (className == QLatin1String("TfrxLineView"))
        size = QSizeF(188.9765, 0);
    else if (className.endsWith(QLatin1String("Control"))) {
        // The sizes the desktop gives such controls.
        static const std::pair<const char *, QSizeF> controls[] = {
            {"TfrxLabelControl", {64, 16}},    {"TfrxButtonControl", {75, 25}},
            {"TfrxCheckBoxControl", {97, 17}}, {"TfrxRadioButtonControl", {97, 17}},
            {"TfrxMemoControl", {185, 89}},    {"TfrxListBoxControl", {121, 97}},
        };
        // A control missing from the table gets 121 by 21.
        size = QSizeF(121, 21);
        for (const auto &c : controls)
            if (className == QLatin1String(c.first))
                size = c.second;
    }
    // Only the corner snaps; the size stays as given.
    const QRectF rect(QPointF(snap(local.x()), snap(local.y())), size);
    const NodePath path = band->path;
    // Added on the next event-loop turn, because the change rebuilds the scene and deletes the
    // band item still handling the press. The new object is then selected and objectPlaced is
    // emitted.
    QTimer::singleShot(0, this, [this, path, className, rect] {
        const NodePath added = m_doc.addObject(path, className, rect);
        select({added});
        emit objectPlaced();
    });
}

void DesignSurface::alignSelection(Align how)
{
    QList<NodePath> paths;
    QList<QRectF> rects;
    QList<double> bandWidths;
    // Objects are taken in m_objects order: band by band as rebuild added them, page objects last.
    // Page-layer objects measure against the page width.
    for (ObjectItem *o : m_objects)
        if (o->isSelected()) {
            paths.append(o->path);
            rects.append(o->frameRect());
            auto *band = dynamic_cast<BandItem *>(o->parentItem());
            bandWidths.append(band ? band->width : m_doc.pageWidth(m_page));
        }
    // Needs at least two objects, except for centring, which works on one.
    if (rects.isEmpty() || (rects.size() < 2 && how != Align::CenterInBand))
        return;
    // The box around all the chosen frames, used by the four edge alignments.
    double left = rects[0].left(), right = rects[0].right(), top = rects[0].top(),
           bottom = rects[0].bottom();
    for (const QRectF &r : rects) {
        left = std::min(left, r.left());
        right = std::max(right, r.right());
        top = std::min(top, r.top());
        bottom = std::max(bottom, r.bottom());
    }
    // Sizes follow the first object in the band's order.
    const QSizeF first = rects[0].size();
    for (int i = 0; i < rects.size(); ++i) {
        QRectF &r = rects[i];
        switch (how) {
        // For example, objects at x 10 and 40 both move to 10.
        case Align::Left:
            r.moveLeft(left);
            break;
        case Align::Right:
            r.moveRight(right);
            break;
        case Align::Top:
            r.moveTop(top);
            break;
        case Align::Bottom:
            r.moveBottom(bottom);
            break;
        case Align::CenterInBand:
            // In a band 700 wide, an object 100 wide gets its left edge at 300.
            r.moveLeft((bandWidths[i] - r.width()) / 2);
            break;
        case Align::SameWidth:
            // Only the size changes; the top-left corner stays.
            r.setWidth(first.width());
            break;
        case Align::SameHeight:
            r.setHeight(first.height());
            break;
        }
    }
    // No item's mouse handler is running here, so the change is made at once and the same paths
    // are selected again.
    m_doc.setGeometry(paths, rects);
    select(paths);
}

void DesignSurface::deleteSelection()
{
    const QList<NodePath> paths = selection();
    // Chosen bands and objects are removed in one call; with no selection nothing happens.
    if (!paths.isEmpty())
        m_doc.removeNodes(paths);
}

void DesignSurface::dragEnterEvent(QDragEnterEvent *event)
{
    // Only DataTree's format is handled here; other drags go to the base class.
    if (event->mimeData()->hasFormat(QLatin1String(fieldMimeType)))
        event->acceptProposedAction();
    else
        QGraphicsView::dragEnterEvent(event);
}

void DesignSurface::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->mimeData()->hasFormat(QLatin1String(fieldMimeType))) {
        // The drop is allowed only over a band body, so the cursor shows where it can land.
        const bool onBand = !bandAt(mapToScene(event->position().toPoint())).isEmpty();
        event->setAccepted(onBand);
        if (onBand)
            event->acceptProposedAction();
    } else {
        QGraphicsView::dragMoveEvent(event);
    }
}

void DesignSurface::dropEvent(QDropEvent *event)
{
    if (!event->mimeData()->hasFormat(QLatin1String(fieldMimeType))) {
        QGraphicsView::dropEvent(event);
        return;
    }
    const QPointF at = mapToScene(event->position().toPoint());
    const NodePath band = bandAt(at);
    if (band.isEmpty()) {
        event->ignore();
        return;
    }
    // "field", data set, field name; or "variable", name.
    const QStringList parts =
        QString::fromUtf8(event->mimeData()->data(QLatin1String(fieldMimeType)))
            .split(QLatin1Char('\n'));
    // The drop point in band coordinates, snapped on both axes.
    const QPointF local = at - bandOrigin(band);
    const QPointF snapped(snap(local.x()), snap(local.y()));
    NodePath added;
    // A field payload has three lines and becomes addFieldMemo's memo. A variable payload has two
    // and becomes a memo whose text is [<name>]. Anything else adds nothing, and the drop is
    // ignored.
    if (parts.size() == 3 && parts[0] == QLatin1String("field"))
        added = m_doc.addFieldMemo(band, parts[1], parts[2], snapped);
    else if (parts.size() == 2 && parts[0] == QLatin1String("variable"))
        added = m_doc.addObject(band, QStringLiteral("TfrxMemoView"),
                                QRectF(snapped, QSizeF(120.94496, 18.89765)),
                                {{"Text", QStringLiteral("[<%1>]").arg(parts[1])}});
    if (added.isEmpty()) {
        event->ignore();
        return;
    }
    select({added});
    event->acceptProposedAction();
}

void DesignSurface::keyPressEvent(QKeyEvent *event)
{
    // Delete removes the selection; other keys go to the view.
    if (event->key() == Qt::Key_Delete) {
        deleteSelection();
        return;
    }
    QGraphicsView::keyPressEvent(event);
}

void DesignSurface::drawBackground(QPainter *painter, const QRectF &rect)
{
    // Grey fills everything; a dialog page has no sheet, so it stops here.
    painter->fillRect(rect, QColor(235, 235, 235));
    if (m_sheet.isEmpty())
        return;
    // A shadow offset by 3 units, then the white sheet, its outline, and the dashed printable area
    // inside the margins.
    painter->fillRect(m_sheet.translated(3, 3), QColor(190, 190, 190));
    painter->fillRect(m_sheet, Qt::white);
    painter->setPen(QPen(QColor(150, 150, 150), 0));
    painter->drawRect(m_sheet);
    painter->setPen(QPen(QColor(170, 190, 220), 0, Qt::DashLine));
    painter->drawRect(m_printable);
}

} // namespace reports::designer
