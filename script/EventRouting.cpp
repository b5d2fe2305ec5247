/*
 * Passes form and control events to script procedures, choosing the handling by the router's name.
 * RouteEvent resolves the router to a kind and to the sender property that names the procedure;
 * infoOf caches this per router pointer. It builds the argument list with the sender first, calls
 * the procedure through the host, and then runs the program's own steps. These steps resend a key
 * the script changed, restyle link edits, click a linked search button, execute grids when the
 * main form is shown, or write a cancel answer back into the event. Routers not in the table go to
 * RouteMapEvent, and a global flag keeps resent keys away from the script.
 */
#include "EventRouting.h"

#include "MapRouting.h"
#include "ScriptHost.h"

#include "actions/ButtonActions.h"
#include "controls/EventRouter.h"
#include "controls/dbButton.h"
#include "controls/dbComboBox.h"
#include "controls/dbDateTimePicker.h"
#include "controls/dbEdit.h"
#include "controls/dbImageDataBase.h"
#include "controls/dbStringGridEx.h"
#include "project/AForm.h"
#include "project/Parsers.h"
#include "ui/UiServices.h"
#include "ui/LiveChildren.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QHash>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <cstring>

namespace script
{

namespace
{

// Each kind selects a branch in RouteEvent. Kinds without a case of their own, such as Enter,
// Exit, Click or Resize, reach the default branch.
enum class Router {
    Unknown,
    Button,
    Enter,
    Exit,
    KeyDown,
    KeyPress,
    KeyUp,
    MouseDown,
    MouseUp,
    MouseMove,
    MouseEnter,
    MouseLeave,
    Change,
    EditChange,
    ComboChange,
    PickerChange,
    Click,
    ClickThenSearch, // check box, month calendar, grid: the linked search button after
    DoubleClick,
    EditDoubleClick,
    Resize,
    Show,
    Close,
    CloseUp,
    DropDown,
    LeftButtonClick,
    RightButtonClick,
    GridCellClick,
    GridCellDoubleClick,
    GridHeaderClick,
    GridHeaderDoubleClick,
    GridColumnResize,
    GridLoadProgress,
    GridFooterClick,
    GridSortColumn,
    GridAfterSort,
    Changing,
};

// procedure is null only for Router::Unknown, which makes procedureOf return an empty name.
struct RouterInfo {
    Router kind;
    const char *procedure; // the sender's property naming the script procedure
};

const QHash<QByteArray, RouterInfo> &routerTable()
{
    // The table is built once on first use. Several router names share a kind: OnDefaultChange and
    // DoOnGridChange both map to Change with dbOnChange.
    static const QHash<QByteArray, RouterInfo> table = {
        {"OnButtonClick", {Router::Button, "dbOnClick"}},
        {"OnDefaultEnter", {Router::Enter, "dbOnEnter"}},
        {"OnDefaultExit", {Router::Exit, "dbOnExit"}},
        {"OnDefaultKeyDown", {Router::KeyDown, "dbOnKeyDown"}},
        {"OnDefaultKeyPress", {Router::KeyPress, "dbOnKeyPress"}},
        {"OnDefaultKeyUp", {Router::KeyUp, "dbOnKeyUp"}},
        {"OnDefaultMouseDown", {Router::MouseDown, "dbOnMouseDown"}},
        {"OnDefaultMouseUp", {Router::MouseUp, "dbOnMouseUp"}},
        {"OnDefaultMouseMove", {Router::MouseMove, "dbOnMouseMove"}},
        {"OnDefaultMouseEnter", {Router::MouseEnter, "dbOnMouseEnter"}},
        {"OnDefaultMouseLeave", {Router::MouseLeave, "dbOnMouseLeave"}},
        {"OnDefaultChange", {Router::Change, "dbOnChange"}},
        {"DoOnGridChange", {Router::Change, "dbOnChange"}},
        {"OnEditChange", {Router::EditChange, "dbOnChange"}},
        {"OnComboChange", {Router::ComboChange, "dbOnChange"}},
        {"OnDateTimePickerChange", {Router::PickerChange, "dbOnChange"}},
        {"OnDefaultClick", {Router::Click, "dbOnClick"}},
        {"OnCheckBoxClick", {Router::ClickThenSearch, "dbOnClick"}},
        {"OnMonthCalendarOnClick", {Router::ClickThenSearch, "dbOnClick"}},
        {"OnStringGridOnClick", {Router::ClickThenSearch, "dbOnClick"}},
        {"OnDefaultDblClick", {Router::DoubleClick, "dbOnDoubleClick"}},
        {"OnEditDblClick", {Router::EditDoubleClick, "dbOnDoubleClick"}},
        {"OnDefaultResize", {Router::Resize, "dbOnResize"}},
        {"OnDefaultShow", {Router::Show, "dbOnShow"}},
        {"OnDefaultClose", {Router::Close, "dbOnClose"}},
        {"OnDefaultCloseUp", {Router::CloseUp, "dbOnCloseUp"}},
        {"OnDefaultDropDown", {Router::DropDown, "dbOnDropDown"}},
        {"OnDefaultLeftButtonClick", {Router::LeftButtonClick, "dbOnLeftButtonClick"}},
        {"OnDefaultRightButtonClick", {Router::RightButtonClick, "dbOnRightButtonClick"}},
        {"OnGridCellClick", {Router::GridCellClick, "dbOnCellClick"}},
        {"OnGridCellDoubleClick", {Router::GridCellDoubleClick, "dbOnCellDoubleClick"}},
        {"OnGridHeaderClick", {Router::GridHeaderClick, "dbOnHeaderClick"}},
        {"OnGridHeaderDoubleClick", {Router::GridHeaderDoubleClick, "dbOnHeaderDoubleClick"}},
        {"OnGridColumnResize", {Router::GridColumnResize, "dbOnColumnResize"}},
        {"OnGridLoadProgress", {Router::GridLoadProgress, "dbOnLoadProgress"}},
        {"OnGridFooterClick", {Router::GridFooterClick, "dbOnFooterClick"}},
        {"OnGridSortColumn", {Router::GridSortColumn, "dbOnSortColumn"}},
        {"OnGridAfterSort", {Router::GridAfterSort, "dbOnAfterSort"}},
        {"OnDefaultChanging", {Router::Changing, "dbOnChanging"}},
    };
    return table;
}

// Router names are literals: the same pointer comes back for every event of a kind.
RouterInfo infoOf(const char *router)
{
    // The cache is keyed by address, not by content. A new pointer to the same text misses here,
    // is looked up by content, and is cached as a new entry. Unknown names are cached as well, as
    // Unknown with a null procedure.
    static QHash<const void *, RouterInfo> byPointer;
    auto it = byPointer.constFind(router);
    if (it != byPointer.constEnd())
        return *it;
    const RouterInfo info =
        routerTable().value(QByteArray::fromRawData(router, qsizetype(std::strlen(router))),
                            RouterInfo{Router::Unknown, nullptr});
    byPointer.insert(router, info);
    return info;
}

QString procedureOf(QObject *sender, const char *property)
{
    // A null property name gives an empty procedure name, and so does a sender that lacks the
    // property.
    return property ? sender->property(property).toString() : QString();
}

QVariant object(QObject *o)
{
    // Wraps the sender as a QObject* variant, the first argument of every procedure call.
    return QVariant::fromValue<QObject *>(o);
}

// The button that a control's dbIncremSearch names, clicked when its action searches.
void clickLinkedSearch(QObject *control)
{
    const QString name = control->property("dbIncremSearch").toString();
    auto *w = qobject_cast<QWidget *>(control);
    // Nothing happens when dbIncremSearch is empty or the control is not a widget.
    if (name.isEmpty() || !w)
        return;
    project::TAForm *form = actions::FormOf(w);
    if (!form)
        return;
    // Names are compared case-insensitively against the form's live buttons. The first match ends
    // the search whether or not it is clicked, and only search or SQL buttons are clicked.
    for (auto *button : platform::LiveChildren<controls::TdbButton>(*form))
        if (button->objectName().compare(name, Qt::CaseInsensitive) == 0) {
            if (button->FActionType == controls::TActionDbType::adbSearch ||
                button->FActionType == controls::TActionDbType::adbSQL)
                button->click();
            return;
        }
}

bool flag(Qt::KeyboardModifiers m, Qt::KeyboardModifier f)
{
    return m.testFlag(f);
}

// Keys the routers resend after a script changed them do not go to the script again.
bool g_resending = false;

void resendKey(QObject *sender, QKeyEvent *original, int qtKey, const QString &text)
{
    auto *w = qobject_cast<QWidget *>(sender);
    if (!w)
        return;
    // The key goes to the focused widget when focus lies inside the sender, for example an inner
    // editor of a compound control. Otherwise it goes to the sender itself.
    QWidget *target = QApplication::focusWidget() && w->isAncestorOf(QApplication::focusWidget())
                          ? QApplication::focusWidget()
                          : w;
    // KeyPress resends use qtKey 0 with the new text. KeyDown and KeyUp resends use the new key
    // with empty text.
    QKeyEvent copy(original->type(), qtKey, original->modifiers(), text);
    // The flag stays set across the synchronous sendEvent, so the RouteEvent call made for the
    // copy delivers it without calling the script again.
    g_resending = true;
    QCoreApplication::sendEvent(target, &copy);
    g_resending = false;
}

QColor textColor(const QWidget *w)
{
    return w->palette().color(QPalette::Text);
}

int styleBits(const QFont &f)
{
    // Packs the style as bold 1, italic 2, underline 4 and strike-out 8. Bold underline gives 5,
    // and applyStyle unpacks the same bits.
    return (f.bold() ? 1 : 0) | (f.italic() ? 2 : 0) | (f.underline() ? 4 : 0) |
           (f.strikeOut() ? 8 : 0);
}

void applyStyle(QWidget *w, int bits)
{
    QFont f = w->font();
    f.setBold(bits & 1);
    f.setItalic(bits & 2);
    f.setUnderline(bits & 4);
    f.setStrikeOut(bits & 8);
    w->setFont(f);
}

void applyTextColor(QWidget *w, int value)
{
    // An invalid colour from the stored integer falls back to the application palette's text
    // colour for this widget's class.
    QColor color = project::ColorFromInteger(value);
    if (!color.isValid())
        color = QApplication::palette(w).color(QPalette::Text);
    QPalette p = w->palette();
    p.setColor(QPalette::Text, color);
    w->setPalette(p);
}

int bgr(const QColor &c)
{
    // Red goes in the low byte and blue in bits 16 to 23. Pure red packs to 255 and pure blue to
    // 16711680.
    return c.red() | (c.green() << 8) | (c.blue() << 16);
}

bool isLink(const QString &text)
{
    return text.startsWith(QLatin1String("http://")) || text.startsWith(QLatin1String("https://"));
}

// The change of an edit: the script's procedure, then the look of a link or the edit's own.
bool editChange(ScriptHost &host, controls::TdbEdit *edit, const QString &procedure)
{
    // Cursor, colour and style are sampled before the call, so only what the script changes
    // becomes the edit's new default.
    const int cursorBefore = edit->property("Cursor").toInt();
    const QColor colorBefore = textColor(edit);
    const int styleBefore = styleBits(edit->font());
    QVariantList args{object(edit)};
    // A failed call leaves the defaults, the modified flag and the look as they were, and it skips
    // the search click.
    if (!host.call(procedure, args))
        return false;
    if (edit->property("Cursor").toInt() != cursorBefore)
        edit->FDefaultCursor = edit->property("Cursor").toInt();
    if (textColor(edit) != colorBefore)
        edit->FDefaultFontColor = bgr(textColor(edit));
    if (styleBits(edit->font()) != styleBefore)
        edit->FDefaultFontStyle = styleBits(edit->font());
    edit->setModified(false);

    if (isLink(edit->text())) {
        edit->setCursor(Qt::PointingHandCursor);
        QPalette p = edit->palette();
        p.setColor(QPalette::Text, QApplication::palette().color(QPalette::Link));
        edit->setPalette(p);
        // A link keeps only bold from the default style and adds underline. A default of 3 (bold
        // italic) becomes 5.
        applyStyle(edit, (edit->FDefaultFontStyle & 1) | 4);
    } else {
        // A stored default cursor of 0 clears the edit's own cursor. Other values become a shape
        // through CursorShapeOf.
        if (edit->FDefaultCursor == 0)
            edit->unsetCursor();
        else
            edit->setCursor(project::CursorShapeOf(qint16(edit->FDefaultCursor)));
        // With ParentFont set, the edit's colour and style are left unchanged.
        if (!edit->property("ParentFont").toBool()) {
            applyTextColor(edit, edit->FDefaultFontColor);
            applyStyle(edit, edit->FDefaultFontStyle);
        }
    }
    clickLinkedSearch(edit);
    return true;
}

// The values a signal or a question brought with it (empty for window-system events).
QVariantList *valuesOf(QEvent *event)
{
    // Only a ValueEvent carries values. Null and other events give null, which every caller checks
    // before use.
    if (event && event->type() == controls::ValueEvent::eventType())
        return &static_cast<controls::ValueEvent *>(event)->values;
    return nullptr;
}

// The grid's current cell, for the routers whose signal carries no position.
std::pair<int, int> currentCell(QObject *sender)
{
    auto *view = qobject_cast<QAbstractItemView *>(sender);
    // Returns {-1, -1} when the sender is not an item view or has no current index.
    if (!view || !view->currentIndex().isValid())
        return {-1, -1};
    // The column comes first, then the row, which is the order in which the grid routers pass them
    // to the script.
    return {view->currentIndex().column(), view->currentIndex().row()};
}

void focusFirstControl(QWidget *form)
{
    // A form searches its client area and any other widget searches itself. Only direct children
    // are candidates.
    QWidget *container = form;
    if (auto *f = qobject_cast<project::TAForm *>(form))
        container = f->client();
    QWidget *first = nullptr;
    int best = INT_MAX;
    for (QWidget *w : container->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        const int order = w->property("TabOrder").toInt();
        // The tab-focusable child with the lowest TabOrder wins, ties keep the first one found,
        // and a child without TabOrder reads as 0. The winner gets focus only when it is enabled;
        // no other child is tried.
        if ((w->focusPolicy() & Qt::TabFocus) && order < best) {
            best = order;
            first = w;
        }
    }
    if (first && first->isEnabled())
        first->setFocus();
}

} // namespace

// Letters and digits have the same codes in both schemes (Qt::Key_A is 65, like 'A'). F1 to F24
// map to 112 to 135, so F5 gives 116, and unlisted keys give 0.
int VirtualKeyOf(int key)
{
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return key;
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return 112 + (key - Qt::Key_F1);
    // Tab and Backtab both give 9, and Return and Enter both give 13.
    static const QHash<int, int> keys = {
        {Qt::Key_Backspace, 8}, {Qt::Key_Tab, 9},       {Qt::Key_Backtab, 9},  {Qt::Key_Return, 13},
        {Qt::Key_Enter, 13},    {Qt::Key_Shift, 16},    {Qt::Key_Control, 17}, {Qt::Key_Alt, 18},
        {Qt::Key_Pause, 19},    {Qt::Key_CapsLock, 20}, {Qt::Key_Escape, 27},  {Qt::Key_Space, 32},
        {Qt::Key_PageUp, 33},   {Qt::Key_PageDown, 34}, {Qt::Key_End, 35},     {Qt::Key_Home, 36},
        {Qt::Key_Left, 37},     {Qt::Key_Up, 38},       {Qt::Key_Right, 39},   {Qt::Key_Down, 40},
        {Qt::Key_Print, 44},    {Qt::Key_Insert, 45},   {Qt::Key_Delete, 46},  {Qt::Key_Plus, 107},
        {Qt::Key_Minus, 189},   {Qt::Key_Comma, 188},   {Qt::Key_Period, 190},
    };
    return keys.value(key, 0);
}

int QtKeyOfVirtualKey(int vk)
{
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'))
        return vk;
    if (vk >= 112 && vk <= 135)
        return Qt::Key_F1 + (vk - 112);
    // Searches the forward table in list order. The list holds Tab and Return but not Backtab or
    // Enter, so 9 comes back as Tab and 13 as Return.
    for (int key :
         {Qt::Key_Backspace, Qt::Key_Tab,      Qt::Key_Return,   Qt::Key_Shift,  Qt::Key_Control,
          Qt::Key_Alt,       Qt::Key_Pause,    Qt::Key_CapsLock, Qt::Key_Escape, Qt::Key_Space,
          Qt::Key_PageUp,    Qt::Key_PageDown, Qt::Key_End,      Qt::Key_Home,   Qt::Key_Left,
          Qt::Key_Up,        Qt::Key_Right,    Qt::Key_Down,     Qt::Key_Print,  Qt::Key_Insert,
          Qt::Key_Delete,    Qt::Key_Plus,     Qt::Key_Minus,    Qt::Key_Comma,  Qt::Key_Period})
        if (VirtualKeyOf(key) == vk)
            return key;
    return 0;
}

RouteOutcome RouteEvent(ScriptHost &host, const char *router, QObject *sender, QEvent *event)
{
    // Null senders and keys resent by resendKey skip the script and are delivered.
    if (!sender || g_resending)
        return RouteOutcome::Deliver;
    const RouterInfo info = infoOf(router);
    platform::Runtime &rt = host.runtime();
    const QString procedure = procedureOf(sender, info.procedure);
    QVariantList args{object(sender)};

    switch (info.kind) {
    case Router::Unknown:
        // Routers missing from the table go to map routing, and the event is always delivered.
        RouteMapEvent(host, router, sender, event);
        return RouteOutcome::Deliver;
    case Router::Button:
        if (auto *button = qobject_cast<controls::TdbButton *>(sender))
            actions::OnButtonClick(rt, *button);
        return RouteOutcome::Deliver;

    case Router::KeyDown:
    case Router::KeyUp: {
        auto *key = event ? dynamic_cast<QKeyEvent *>(event) : nullptr;
        if (!key)
            return RouteOutcome::Deliver;
        // The script sees and returns virtual-key codes, so an unmapped key arrives as 0.
        const int vk = VirtualKeyOf(key->key());
        int newKey = vk;
        if (!procedure.isEmpty()) {
            const Qt::KeyboardModifiers m = key->modifiers();
            args << vk << flag(m, Qt::ShiftModifier) << flag(m, Qt::AltModifier)
                 << flag(m, Qt::ControlModifier);
            // A failed call delivers the original key unchanged.
            if (!host.call(procedure, args))
                return RouteOutcome::Deliver;
            // The script returns its key in argument 1, the slot after the sender.
            newKey = args.value(1).toInt();
        }
        // Releasing Up (38) or Down (40) on a grid clicks the grid's linked search button. The
        // test uses the key after the script ran.
        if (info.kind == Router::KeyUp && qobject_cast<controls::TdbStringGridEx *>(sender) &&
            (newKey == 38 || newKey == 40))
            clickLinkedSearch(sender);
        // An unchanged key is delivered. A changed key consumes the original and resends the new
        // one, so a script turning 13 into 9 swaps Return for Tab. A key of 0 is only consumed.
        if (newKey == vk)
            return RouteOutcome::Deliver;
        if (newKey != 0)
            resendKey(sender, key, QtKeyOfVirtualKey(newKey), QString());
        return RouteOutcome::Consume;
    }

    case Router::KeyPress: {
        auto *key = event ? dynamic_cast<QKeyEvent *>(event) : nullptr;
        // Keys without text, such as arrows or modifiers, pass through untouched. Only the first
        // character of the text is offered.
        if (!key || key->text().isEmpty())
            return RouteOutcome::Deliver;
        const QString typed = key->text().left(1);
        QString value = typed;
        // An edit for numbers drops every other character, script or not.
        if (auto *edit = qobject_cast<controls::TdbEdit *>(sender); edit && edit->FNumbersOnly) {
            const char16_t ch = typed.at(0).unicode();
            // Control characters 1 to 31 stay allowed in a numbers-only edit. A rejected character
            // becomes NUL, which marks it as dropped.
            const bool allowed = (ch >= 1 && ch <= 31) || ch == u',' || ch == u'-' || ch == u'.' ||
                                 (ch >= u'0' && ch <= u'9');
            if (!allowed)
                value = QString(QChar(0));
        }
        if (!procedure.isEmpty()) {
            args << value;
            if (!host.call(procedure, args))
                return RouteOutcome::Deliver;
            const QString back = args.value(1).toString();
            // An empty answer drops the character, and a longer answer is cut to its first
            // character.
            value = back.isEmpty() ? QString(QChar(0)) : back.left(1);
        }
        // The same character is delivered, and NUL consumes the key. Any other character consumes
        // the original and is resent as text. In a numbers-only edit without a script, '5' is
        // delivered and 'a' is dropped.
        if (value == typed)
            return RouteOutcome::Deliver;
        if (value.at(0).unicode() != 0)
            resendKey(sender, key, 0, value);
        return RouteOutcome::Consume;
    }

    case Router::MouseDown:
    case Router::MouseUp:
    case Router::MouseMove: {
        auto *mouse = event ? dynamic_cast<QMouseEvent *>(event) : nullptr;
        if (procedure.isEmpty() || !mouse)
            return RouteOutcome::Deliver;
        const Qt::KeyboardModifiers m = mouse->modifiers();
        // Move events carry no button flags, so their arguments start at Shift. Down and up events
        // put left, right and middle first. Coordinates are truncated widget-local positions.
        if (info.kind != Router::MouseMove)
            args << (mouse->button() == Qt::LeftButton) << (mouse->button() == Qt::RightButton)
                 << (mouse->button() == Qt::MiddleButton);
        args << flag(m, Qt::ShiftModifier) << flag(m, Qt::AltModifier)
             << flag(m, Qt::ControlModifier) << int(mouse->position().x())
             << int(mouse->position().y());
        // The result of the call is ignored, because mouse events always reach the control.
        host.call(procedure, args);
        return RouteOutcome::Deliver;
    }

    case Router::EditChange:
        if (auto *edit = qobject_cast<controls::TdbEdit *>(sender))
            editChange(host, edit, procedure);
        return RouteOutcome::Deliver;

    case Router::ComboChange:
        // The combo's refillChildren runs only after a successful call.
        if (!host.call(procedure, args))
            return RouteOutcome::Deliver;
        if (auto *combo = qobject_cast<controls::TdbComboBox *>(sender))
            combo->refillChildren();
        return RouteOutcome::Deliver;

    case Router::PickerChange: {
        if (!host.call(procedure, args))
            return RouteOutcome::Deliver;
        auto *picker = qobject_cast<controls::TdbDateTimePicker *>(sender);
        // No search click happens while the picker's calendar popup is visible. The CloseUp branch
        // clicks the search for pickers after a successful call.
        const bool dropped = picker && picker->editor()->calendarWidget() &&
                             picker->editor()->calendarWidget()->isVisible();
        if (!dropped)
            clickLinkedSearch(sender);
        return RouteOutcome::Deliver;
    }

    case Router::CloseUp:
        if (host.call(procedure, args) && qobject_cast<controls::TdbDateTimePicker *>(sender))
            clickLinkedSearch(sender);
        return RouteOutcome::Deliver;

    case Router::ClickThenSearch:
        if (host.call(procedure, args))
            clickLinkedSearch(sender);
        return RouteOutcome::Deliver;

    case Router::EditDoubleClick:
        // Only after a successful call does a double click on an edit holding a link open the
        // address with the desktop.
        if (host.call(procedure, args))
            if (auto *edit = qobject_cast<controls::TdbEdit *>(sender);
                edit && isLink(edit->text()))
                rt.ui().shellOpen(edit->text());
        return RouteOutcome::Deliver;

    case Router::Show: {
        auto *form = qobject_cast<project::TAForm *>(sender);
        if (!form)
            return RouteOutcome::Deliver;
        // Focus is set and grids are executed before the show procedure runs, so the script runs
        // after them.
        focusFirstControl(form);
        // Grids execute automatically only on the main form, only with a database connection, and
        // only those with FAutoExecute.
        if (form == rt.mainForm() && rt.flags.DbConnected)
            for (auto *grid : platform::LiveChildren<controls::TdbStringGridEx>(*form))
                if (grid->FAutoExecute)
                    grid->dbExecute();
        // The form's dbAction is passed as the second argument.
        args << form->dbAction;
        host.call(procedure, args);
        return RouteOutcome::Deliver;
    }

    case Router::Close: {
        auto *form = qobject_cast<project::TAForm *>(sender);
        if (!form || procedure.isEmpty())
            return RouteOutcome::Deliver;
        args << form->dbAction;
        if (!host.call(procedure, args))
            return RouteOutcome::Deliver;
        // The main form keeps its action; its settings are saved by its own close.
        if (form != rt.mainForm())
            form->dbAction.clear();
        return RouteOutcome::Deliver;
    }

    case Router::GridCellClick:
    case Router::GridCellDoubleClick: {
        if (procedure.isEmpty())
            return RouteOutcome::Deliver;
        // Cell routers carry no position, so the grid's current cell is passed, or -1, -1 without
        // one.
        const auto [column, row] = currentCell(sender);
        args << column << row;
        host.call(procedure, args);
        return RouteOutcome::Deliver;
    }

    case Router::GridLoadProgress:
        if (procedure.isEmpty())
            return RouteOutcome::Deliver;
        // The progress arguments are 0 and the row count. A sender that is not a grid gets only
        // itself as argument.
        if (auto *grid = qobject_cast<controls::TdbStringGridEx *>(sender))
            args << 0 << grid->RowCount();
        host.call(procedure, args);
        return RouteOutcome::Deliver;

    case Router::GridHeaderClick:
    case Router::GridHeaderDoubleClick:
    case Router::GridColumnResize:
    case Router::GridFooterClick:
    case Router::GridAfterSort: {
        if (procedure.isEmpty())
            return RouteOutcome::Deliver;
        const QVariantList *values = valuesOf(event);
        // The column comes from the event's first value when there is one. Otherwise a mouse event
        // on a grid uses the column under its x. Otherwise the current column is used, or -1 when
        // there is no current cell.
        int column = currentCell(sender).first;
        if (values && !values->isEmpty())
            column = values->first().toInt();
        else if (auto *mouse = event ? dynamic_cast<QMouseEvent *>(event) : nullptr)
            if (auto *grid = qobject_cast<controls::TdbStringGridEx *>(sender))
                column = grid->columnAt(int(mouse->position().x())); // the footer's cells
        args << column;
        host.call(procedure, args);
        return RouteOutcome::Deliver;
    }

    case Router::GridSortColumn: {
        const QVariantList *values = valuesOf(event);
        if (procedure.isEmpty() || !values || values->size() < 2)
            return RouteOutcome::Deliver;
        // The second argument is true for ascending order and false for descending.
        args << values->at(0).toInt()
             << (values->at(1).value<Qt::SortOrder>() == Qt::AscendingOrder);
        host.call(procedure, args);
        return RouteOutcome::Deliver;
    }

    case Router::Changing: {
        // The answer goes back to the page control through the event's value, always.
        QVariantList *values = valuesOf(event);
        // Without values there is nothing to answer, so the page control keeps its value.
        if (procedure.isEmpty() || !values || values->isEmpty())
            return RouteOutcome::Deliver;
        args << values->first().toBool();
        // Argument 1 is copied back only after a successful call. A failed call leaves the value
        // as it was.
        if (host.call(procedure, args))
            (*values)[0] = args.value(1).toBool();
        return RouteOutcome::Deliver;
    }

    default:
        // Kinds without a case of their own, such as Enter or Click, only call the procedure with
        // the sender.
        host.call(procedure, args);
        return RouteOutcome::Deliver;
    }
}

} // namespace script
