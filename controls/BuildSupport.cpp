/*
 * Converts the text attributes of a project Element into widget state for the control builders.
 * Small readers turn attribute text into strings, numbers and flags with defaults. Placement
 * applies name, bounds and then anchors, in that order. ApplyShared applies the common attribute
 * groups chosen by a SharedGroup bitmask in a fixed sequence. Most steps store the raw attribute
 * value as a Qt property next to its visible effect, and the wiring helpers connect widget signals
 * and events to an EventRouter.
 */
#include "controls/BuildSupport.h"

#include "controls/Anchors.h"
#include "project/Parsers.h"
#include "controls/PictureView.h"
#include "project/ValueText.h"

#include <QAbstractButton>
#include <QFontDatabase>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMetaProperty>
#include <QTextEdit>
#include <QVariant>
#include <QWidget>

namespace controls
{

using project::Element;

QString Text(const Element &e, const char *name)
{
    return e.value(QLatin1String(name));
}

int Int(const Element &e, const char *name, int defaultValue)
{
    return project::ToInteger(Text(e, name), defaultValue);
}

bool Bool(const Element &e, const char *name, bool defaultValue)
{
    return project::ToBoolean(Text(e, name), defaultValue);
}

bool ExactTrue(const Element &e, const char *name)
{
    // The comparison is case-sensitive, so "true" reads as false here, unlike with Bool.
    return Text(e, name) == u"True";
}

QString WithLineBreaks(const QString &text)
{
    // The search text is the four characters backslash, r, backslash, n.
    return QString(text).replace(QLatin1String("\\r\\n"), QLatin1String("\r\n"));
}

QString FilterCode(const QString &text, bool isEdit)
{
    QString code = text;
    // Example: "(=" becomes "<=". Any code not listed afterwards, such as ">>", falls through to
    // "=".
    code.replace(u'(', u'<').replace(u')', u'>');
    static const QStringList common = {QStringLiteral("="), QStringLiteral(">"),
                                       QStringLiteral(">="), QStringLiteral("<"),
                                       QStringLiteral("<=")};
    if (common.contains(code))
        return code;
    // These two codes pass only for edits; for other kinds they become "=".
    if (isEdit && (code == u"%s%" || code == u"s%"))
        return code;
    return QStringLiteral("=");
}

void ApplyName(QWidget *control, const Element &e)
{
    control->setObjectName(Text(e, "Name"));
}

void ApplyBounds(QWidget *control, const Element &e, bool readHeight)
{
    // With readHeight false the widget keeps its present height and the Height attribute is
    // ignored.
    const int height = readHeight ? Int(e, "Height", 0) : control->height();
    control->setGeometry(Int(e, "Left", 0), Int(e, "Top", 0), Int(e, "Width", 0), height);
}

void ApplyAnchors(QWidget *control, const Element &e)
{
    const unsigned current = AnchorsOf(control);
    const unsigned anchors = AnchorsFromText(Text(e, "dbAnchors"), current);
    // The control is registered whenever dbAnchors is present, even with an unchanged or malformed
    // value. Without the attribute and with no change, no keeper is created for the parent.
    if (anchors != current || e.has(QStringLiteral("dbAnchors")))
        SetAnchors(control, anchors);
}

void ApplyPlacement(QWidget *control, const Element &e, bool readHeight)
{
    ApplyName(control, e);
    ApplyBounds(control, e, readHeight);
    // Anchors come after bounds because SetAnchors records the present geometry as its baseline;
    // the other order would keep the old geometry.
    ApplyAnchors(control, e);
}

namespace
{

void applyFont(QWidget *control, const Element &e)
{
    QFont font = control->font();
    const QString family = Text(e, "FontName");
    if (!family.isEmpty()) {
        // A face this desktop lacks gives way to its ordinary sans-serif face.
        if (QFontDatabase::families().contains(family, Qt::CaseInsensitive))
            font.setFamily(family);
        else
            font.setFamily(QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
    }
    // FontHeight, when present, wins over FontSize and is a pixel size taken by absolute value:
    // -11 gives 11 px, and 0 gives 1 px.
    if (e.has(QStringLiteral("FontHeight"))) {
        const int height = Int(e, "FontHeight", -11);
        font.setPixelSize(qMax(1, qAbs(height)));
    } else {
        font.setPointSize(qMax(1, Int(e, "FontSize", 8)));
    }
    // Style bits are 1 bold, 2 italic, 4 underline, 8 strike-out; for example, 5 gives bold and
    // underline.
    const int style = Int(e, "FontStyle", 0);
    font.setBold(style & 1);
    font.setItalic(style & 2);
    font.setUnderline(style & 4);
    font.setStrikeOut(style & 8);
    control->setFont(font);
    // A default colour leaves the palette alone, while the raw value is still stored below so it
    // can be read back.
    if (!project::IsDefaultColor(Int(e, "FontColor", 0))) {
        const QColor colour = project::ColorFromInteger(Int(e, "FontColor", 0));
        QPalette pal = control->palette();
        for (QPalette::ColorRole role :
             {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            pal.setColor(role, colour);
        control->setPalette(pal);
    }
    control->setProperty("FontColor", Int(e, "FontColor", 0));
    control->setProperty("FontStyle", style);
}

void applyAlignment(QWidget *control, const Element &e)
{
    const project::TAlignment a = project::StrToAlignment(Text(e, "Alignment"));
    // Any value other than right-justify or centre reads as left.
    Qt::Alignment h = a == project::TAlignment::taRightJustify ? Qt::AlignRight
                      : a == project::TAlignment::taCenter     ? Qt::AlignHCenter
                                                               : Qt::AlignLeft;
    if (auto *edit = qobject_cast<QLineEdit *>(control))
        edit->setAlignment(h | Qt::AlignVCenter);
    else if (auto *label = qobject_cast<QLabel *>(control))
        label->setAlignment(h | (label->alignment() & Qt::AlignVertical_Mask));
    else if (auto *text = qobject_cast<QTextEdit *>(control))
        text->setAlignment(h);
    control->setProperty("Alignment", int(a));
}

void applyBevelsAndBorder(QWidget *control, const Element &e, unsigned groups)
{
    // IsPanel changes the defaults the parsers use and keeps the border step from overriding the
    // panel frame.
    const bool panel = groups & IsPanel;
    if (groups & GroupBevels) {
        const auto inner = project::StrToBevelCut(Text(e, "BevelInner"), true, panel);
        const auto outer = project::StrToBevelCut(Text(e, "BevelOuter"), false, panel);
        control->setProperty("BevelInner", int(inner));
        control->setProperty("BevelOuter", int(outer));
        control->setProperty("BevelKind", int(project::StrToBevelKind(Text(e, "BevelKind"))));
        if (panel)
            if (auto *frame = qobject_cast<QFrame *>(control)) {
                // Only panels turn the outer bevel into a frame: none gives NoFrame, lowered gives
                // a sunken WinPanel, and any other value gives a raised one.
                frame->setFrameShape(outer == project::TBevelCut::bvNone ? QFrame::NoFrame
                                                                         : QFrame::WinPanel);
                frame->setFrameShadow(outer == project::TBevelCut::bvLowered ? QFrame::Sunken
                                                                             : QFrame::Raised);
            }
    }
    if (groups & GroupBorder) {
        const auto border = project::StrToEditBorderStyle(Text(e, "BorderStyle"), panel);
        control->setProperty("BorderStyle", int(border));
        const bool single = border == project::TEditBorderStyle::bsSingle;
        if (auto *edit = qobject_cast<QLineEdit *>(control))
            edit->setFrame(single);
        else if (auto *frame = qobject_cast<QFrame *>(control); frame && !panel)
            frame->setFrameShape(single ? QFrame::StyledPanel : QFrame::NoFrame);
    }
}

void applyColour(QWidget *control, const Element &e, unsigned groups)
{
    // The fallback depends on the group; a kind with both colour bits takes the face fallback and
    // the face branch below.
    const int fallback = (groups & GroupColorFace) ? -16777201 : -16777211;
    const int value = Int(e, "Color", fallback);
    control->setProperty("Color", value);
    if (project::IsDefaultColor(value))
        return;
    const QColor colour = project::ColorFromInteger(value);
    QPalette pal = control->palette();
    // Face kinds tint only Window; window kinds tint Base as well, so the entry area of edits
    // changes too.
    if (groups & GroupColorFace) {
        pal.setColor(QPalette::Window, colour);
    } else {
        pal.setColor(QPalette::Base, colour);
        pal.setColor(QPalette::Window, colour);
    }
    control->setPalette(pal);
}

} // namespace

void ApplyShared(QWidget *control, const Element &e, unsigned groups)
{
    if (groups & GroupFont)
        applyFont(control, e);
    if (groups & GroupTabOrder) {
        // Only the exact text "True" keeps the control in the tab chain; ClickFocus still lets the
        // mouse give it focus.
        const bool tabStop = ExactTrue(e, "TabStop");
        control->setProperty("TabStop", tabStop);
        control->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus);
    }
    // Enabled state is applied for every kind regardless of groups, with true as the default.
    control->setEnabled(Bool(e, "dbEnabled", true));
    // This only ever hides a control; a true value never calls setVisible(true).
    if (!(groups & NoVisible) && !Bool(e, "dbVisible", true))
        control->setVisible(false);
    if (!(groups & NoCursorHint)) {
        const qint16 cursor = project::StrToCursor(Text(e, "Cursor"));
        control->setProperty("Cursor", int(cursor));
        if (cursor != 0)
            control->setCursor(project::CursorShapeOf(cursor));
        const auto bidi = project::StrToBiDiMode(Text(e, "BiDiMode"));
        if (bidi != project::TBiDiMode::bdLeftToRight)
            control->setLayoutDirection(Qt::RightToLeft);
    }
    const int maxH = Int(e, "MaxHeight", 0), minH = Int(e, "MinHeight", 0);
    const int maxW = Int(e, "MaxWidth", 0), minW = Int(e, "MinWidth", 0);
    // Zero means unset. For maximums, MaxWidth 200 with MaxHeight 0 gives a limit of 200 by
    // QWIDGETSIZE_MAX.
    if (minW || minH)
        control->setMinimumSize(minW, minH);
    if (maxW || maxH)
        control->setMaximumSize(maxW ? maxW : QWIDGETSIZE_MAX, maxH ? maxH : QWIDGETSIZE_MAX);
    if (groups & GroupAlignment)
        applyAlignment(control, e);
    if (groups & (GroupBevels | GroupBorder))
        applyBevelsAndBorder(control, e, groups);
    if (groups & (GroupColorFace | GroupColorWindow))
        applyColour(control, e, groups);
    if (!(groups & NoCursorHint)) {
        const QString hint = Text(e, "Hint");
        const bool show = Bool(e, "ShowHint", false);
        control->setProperty("Hint", hint);
        control->setProperty("ShowHint", show);
        // The hint is always stored, but it becomes the tooltip only when ShowHint is true;
        // otherwise the tooltip is cleared.
        control->setToolTip(show ? hint : QString());
    }
}

void ApplyEventNames(QObject *control, const Element &e)
{
    // Each name is passed as Latin-1 text; SetDeclared ignores names the class declares no
    // property for.
    for (const auto &a : e.attributes)
        if (a.first.startsWith(QLatin1String("dbOn")))
            SetDeclared(control, a.first.toLatin1().constData(), a.second);
}

void WireLineEdit(QLineEdit *c, EventRouter *router, const char *change, const char *doubleClick)
{
    // Text changes go to the route name the caller gives; clicks always go to "OnDefaultClick".
    RouteSignal(c, &QLineEdit::textChanged, router, change);
    WireEvents(c, c, router,
               {{WidgetEvent::Click, "OnDefaultClick"}, {WidgetEvent::DoubleClick, doubleClick}});
    WireEnterExitKeysMouse(c, c, router);
}

void ApplyPictureSwitches(PictureView *c, const Element &e)
{
    c->Proportional = ExactTrue(e, "Proportional");
    c->Stretch = ExactTrue(e, "Stretch");
    c->Transparent = ExactTrue(e, "Transparent");
}

void WirePicture(PictureView *c, EventRouter *router)
{
    WireEvents(
        c, c, router,
        {{WidgetEvent::Click, "OnDefaultClick"}, {WidgetEvent::DoubleClick, "OnDefaultDblClick"}});
    WireEnterExitKeysMouse(c, c, router, false, true);
}

void SetDeclared(QObject *control, const char *name, const QVariant &value)
{
    // Only properties declared in the meta-object are found; for other names the index is -1 and
    // nothing is written or created.
    const int index = control->metaObject()->indexOfProperty(name);
    if (index >= 0)
        control->metaObject()->property(index).write(control, value);
}

} // namespace controls
