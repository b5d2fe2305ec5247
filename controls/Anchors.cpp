/*
 * Keeps anchored child widgets at fixed distances from their parent's edges when the parent is
 * resized. One AnchorKeeper per parent is a child object found again by its object name. It
 * filters the parent's resize events and stores, for each control, its anchors plus the control
 * geometry and parent size taken as the baseline. Each resize recomputes geometry from that
 * baseline rather than from the present geometry, so repeated resizes do not build up rounding.
 * SetAnchors creates the keeper on first use, AnchorsOf only looks one up, and
 * RememberAnchoredPlaces resets the baselines.
 */
#include "controls/Anchors.h"

#include <QEvent>
#include <QHash>
#include <QPointer>
#include <QResizeEvent>
#include <QWidget>

namespace controls
{

namespace
{

struct Placement {
    // Held through QPointer so a control deleted after being anchored is skipped rather than
    // touched.
    QPointer<QWidget> control;
    unsigned anchors;
    QRect designed;   // geometry when the anchors were set
    QSize parentSize; // the parent's size then
};

// One keeper per parent watches its resizes and moves the anchored children.
class AnchorKeeper : public QObject
{
public:
    explicit AnchorKeeper(QWidget *parent) : QObject(parent), m_parent(parent)
    {
        // keeperOf and RememberAnchoredPlaces find keepers by this exact name, so all three places
        // must agree.
        setObjectName(QStringLiteral("anchorKeeper"));
        parent->installEventFilter(this);
    }

    void set(QWidget *control, unsigned anchors)
    {
        // Setting anchors again for the same control replaces its baseline with the present
        // geometry and parent size.
        m_items[control] = Placement{control, anchors, control->geometry(), m_parent->size()};
    }
    void rememberPlaces()
    {
        for (Placement &p : m_items)
            if (p.control) {
                p.designed = p.control->geometry();
                p.parentSize = m_parent->size();
            }
    }
    unsigned anchorsOf(const QWidget *control) const
    {
        const auto it = m_items.constFind(const_cast<QWidget *>(control));
        // A control never set reports left and top, the same value relayout treats as "never
        // move".
        return it == m_items.cend() ? (AnchorLeft | AnchorTop) : it->anchors;
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            relayout(static_cast<QResizeEvent *>(event)->size());
        // Returning false lets the parent still handle its own resize.
        return false;
    }

private:
    // Lays out one axis from the baseline. Example: start 10, length 100, old parent 200 (far
    // margin 90), new parent 300. With both anchors the length becomes 300-10-90 = 200. With only
    // the far anchor the start becomes 300-90-100 = 110. With neither, the centre fraction is
    // 60/200 = 0.3, so the start is int(90-50+0.5) = 40. With only the near anchor nothing
    // changes. A zero old parent size also leaves the control unchanged.
    static void place(int start, int length, int parentOld, int parentNew, bool first, bool second,
                      int &outStart, int &outLength)
    {
        outStart = start;
        outLength = length;
        const int far = parentOld - (start + length);
        if (first && second) {
            // Clamped so a parent shrunk below both margins gives width 0, not a negative size.
            outLength = qMax(0, parentNew - start - far);
        } else if (second) {
            outStart = parentNew - far - length;
        } else if (!first && parentOld > 0) {
            const double centre = (start + length / 2.0) / parentOld;
            outStart = int(centre * parentNew - length / 2.0 + 0.5);
        }
    }

    void relayout(const QSize &size)
    {
        for (const Placement &p : std::as_const(m_items)) {
            // Left-and-top controls keep whatever geometry they have, so they are skipped.
            if (!p.control || p.anchors == (AnchorLeft | AnchorTop))
                continue;
            int x, w, y, h;
            place(p.designed.x(), p.designed.width(), p.parentSize.width(), size.width(),
                  p.anchors & AnchorLeft, p.anchors & AnchorRight, x, w);
            place(p.designed.y(), p.designed.height(), p.parentSize.height(), size.height(),
                  p.anchors & AnchorTop, p.anchors & AnchorBottom, y, h);
            p.control->setGeometry(x, y, w, h);
        }
    }

    QWidget *m_parent;
    QHash<QWidget *, Placement> m_items;
};

// Looks only among the parent's direct children. A null parent, as for a top-level control, yields
// no keeper, so SetAnchors then does nothing.
AnchorKeeper *keeperOf(QWidget *parent, bool create)
{
    if (!parent)
        return nullptr;
    if (auto *k = parent->findChild<AnchorKeeper *>(QStringLiteral("anchorKeeper"),
                                                    Qt::FindDirectChildrenOnly))
        return k;
    return create ? new AnchorKeeper(parent) : nullptr;
}

} // namespace

void SetAnchors(QWidget *control, unsigned anchors)
{
    if (AnchorKeeper *keeper = keeperOf(control->parentWidget(), true))
        keeper->set(control, anchors);
}

unsigned AnchorsOf(const QWidget *control)
{
    const AnchorKeeper *keeper = keeperOf(control->parentWidget(), false);
    return keeper ? keeper->anchorsOf(control) : (AnchorLeft | AnchorTop);
}

void RememberAnchoredPlaces(QWidget *root)
{
    // findChildren searches recursively, so keepers at any depth below root are rebased.
    for (AnchorKeeper *keeper : root->findChildren<AnchorKeeper *>(QStringLiteral("anchorKeeper")))
        keeper->rememberPlaces();
}

unsigned AnchorsFromText(const QString &text, unsigned current)
{
    // Example: "2020" sets bits 0 and 2, giving AnchorLeft|AnchorRight = 5. Any character other
    // than '2' leaves its bit clear.
    if (text.size() != 4)
        return current;
    unsigned anchors = 0;
    const unsigned bits[] = {AnchorLeft, AnchorTop, AnchorRight, AnchorBottom};
    for (int i = 0; i < 4; ++i)
        if (text[i] == u'2')
            anchors |= bits[i];
    return anchors;
}

} // namespace controls
