// The classes of the program's windows: forms, the screen, the data-bound controls and the
// standard controls that scripts create themselves, with what scripts read and write of them.

#include "HostLibrary.h"
#include "LibraryHandlers.h"
#include "ObjectHandles.h"
#include "ScriptHost.h"

#include "actions/FillForm.h"
#include "controls/dbButton.h"
#include "controls/dbCheckBox.h"
#include "controls/dbComboBox.h"
#include "controls/dbDateTimePicker.h"
#include "controls/dbEdit.h"
#include "controls/dbEditCount.h"
#include "controls/dbFileToDatabase.h"
#include "controls/dbGroupBox.h"
#include "controls/dbImage.h"
#include "controls/dbImageDataBase.h"
#include "controls/dbLabel.h"
#include "controls/dbMap.h"
#include "controls/dbMemo.h"
#include "controls/dbMonthCalendar.h"
#include "controls/dbPageControl.h"
#include "controls/dbPanel.h"
#include "controls/dbStringGridEx.h"
#include "controls/dbTabSheet.h"
#include "project/AForm.h"
#include "project/Parsers.h"
#include "ui/UiServices.h"
#include "ui/LiveChildren.h"

#include <pascal/engine.h>
#include <pascal/stdaccess.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMetaProperty>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace script
{

namespace
{

using pascal::Call;
using pascal::HostClass;

// --- colours, fonts and cursors as scripts see them ----------------------------------------

int colorValue(const QColor &c)
{
    // Packs the colour as red in the low byte, green in the next and blue in the third, dropping
    // alpha: pure red gives 255, pure blue (0, 0, 255) gives 16711680.
    return c.red() | (c.green() << 8) | (c.blue() << 16);
}

// The widget's face colour role: text boxes have a base, the rest a window background.
QPalette::ColorRole faceRole(const QWidget *w)
{
    // Text boxes, item views and combo boxes paint their face with the Base role, every other
    // widget with Window, so Color changes the area the user actually sees.
    return (qobject_cast<const QLineEdit *>(w) || qobject_cast<const QPlainTextEdit *>(w) ||
            qobject_cast<const QAbstractItemView *>(w) || qobject_cast<const QComboBox *>(w))
               ? QPalette::Base
               : QPalette::Window;
}

QPalette::ColorRole textRole(const QWidget *w)
{
    // The text role follows the face role: Base pairs with Text, Window with WindowText.
    return faceRole(w) == QPalette::Base ? QPalette::Text : QPalette::WindowText;
}

void setPaletteColor(QWidget *w, QPalette::ColorRole role, int value)
{
    // A value that ColorFromInteger turns into an invalid colour leaves the palette untouched.
    const QColor color = project::ColorFromInteger(value);
    if (!color.isValid())
        return;
    QPalette p = w->palette();
    p.setColor(role, color);
    // Setting one text role also sets the other two, so the text colour shows the same on edits,
    // labels and buttons.
    if (role == QPalette::Text)
        p.setColor(QPalette::WindowText, color), p.setColor(QPalette::ButtonText, color);
    if (role == QPalette::WindowText)
        p.setColor(QPalette::Text, color), p.setColor(QPalette::ButtonText, color);
    w->setPalette(p);
    // Qt paints a child widget's Window role only when autoFillBackground is on, so without this a
    // new background colour would not appear.
    if (role == QPalette::Window)
        w->setAutoFillBackground(true);
}

// TFont of a widget: a small unnamed helper object that reads and writes the widget's font.
class FontView : public QObject
{
    Q_OBJECT
public:
    // The widget is held in a QPointer, which turns null once the widget is destroyed; the TFont
    // members check it before each use.
    explicit FontView(QWidget *owner) : QObject(owner), widget(owner) {}
    QPointer<QWidget> widget;
};

// TOpenDialog and TSaveDialog: the settings of one file question, asked through the
// program's dialogs (so that a run without a user answers too).
class FileDialogObject : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    // Filled by the script's string properties; fileName also receives the chosen path after a
    // successful Execute.
    QString fileName, filter, initialDir, title, defaultExt;
    // Fixed by the constructor of the script class: TSaveDialog sets it, TOpenDialog leaves it
    // false.
    bool save = false;
};

FontView *fontOf(QWidget *w)
{
    // Reuses a direct child FontView when there is one, so reading Font twice returns the same
    // object instead of a new one per read.
    if (auto *view = w->findChild<FontView *>(QString(), Qt::FindDirectChildrenOnly))
        return view;
    return new FontView(w);
}

int fontStyleBits(const QFont &f)
{
    // Bits: bold 1, italic 2, underline 4, strike-out 8; a bold underlined font gives 1 | 4 = 5.
    return (f.bold() ? 1 : 0) | (f.italic() ? 2 : 0) | (f.underline() ? 4 : 0) |
           (f.strikeOut() ? 8 : 0);
}

void setFontStyleBits(QFont &f, qint64 bits)
{
    // The inverse of fontStyleBits; each flag is cleared when its bit is absent, and bits above 8
    // are ignored.
    f.setBold(bits & 1);
    f.setItalic(bits & 2);
    f.setUnderline(bits & 4);
    f.setStrikeOut(bits & 8);
}

QWidget *widgetSelf(Call &c)
{
    // Each TControl member uses this to get its widget; selfAs takes the description used when
    // self is not a QWidget.
    return selfAs<QWidget>(c, "a control");
}

// Where the children of a container go: the client area of a project form.
QWidget *containerOf(QWidget *w)
{
    // Children of a project form go into its client area, and those of a main window into its
    // central widget when it has one; any other widget holds its children itself.
    if (auto *form = qobject_cast<project::TAForm *>(w))
        return form->client();
    if (auto *main = qobject_cast<QMainWindow *>(w); main && main->centralWidget())
        return main->centralWidget();
    return w;
}

QString captionOf(QWidget *w)
{
    // Windows report their title and group boxes their frame title; other widgets use a "text"
    // property when they have one.
    if (w->isWindow())
        return w->windowTitle();
    if (auto *box = qobject_cast<QGroupBox *>(w))
        return box->title();
    // QObject::property reads declared and dynamic properties alike, and answers an invalid
    // variant when neither exists, which selects the window title.
    const QVariant text = w->property("text");
    return text.isValid() ? text.toString() : w->windowTitle();
}

void setCaptionOf(QWidget *w, const QString &text)
{
    // The checks run in the same order as in captionOf, but here only a declared "text" property
    // counts, found through indexOfProperty.
    if (w->isWindow())
        w->setWindowTitle(text);
    else if (auto *box = qobject_cast<QGroupBox *>(w))
        box->setTitle(text);
    else if (w->metaObject()->indexOfProperty("text") >= 0)
        w->setProperty("text", text);
    else
        w->setWindowTitle(text);
}

QString textOf(QWidget *w)
{
    // A memo's whole text and a combo's current text; every other widget answers its caption.
    if (auto *memo = qobject_cast<QPlainTextEdit *>(w))
        return memo->toPlainText();
    if (auto *combo = qobject_cast<QComboBox *>(w))
        return combo->currentText();
    return captionOf(w);
}

void setTextOf(QWidget *w, const QString &text)
{
    if (auto *memo = qobject_cast<QPlainTextEdit *>(w))
        memo->setPlainText(text);
    else if (auto *combo = qobject_cast<QComboBox *>(w); combo && combo->isEditable())
        combo->setEditText(text);
    else if (combo) {
        // findText gives -1 when no item matches, and setCurrentIndex(-1) leaves the combo with no
        // current item.
        const int i = combo->findText(text);
        combo->setCurrentIndex(i);
    } else
        setCaptionOf(w, text);
}

// Runs a window modally until it is hidden; the answer is its "ModalResult" property.
int showModal(QWidget *w)
{
    // A QDialog runs its own exec loop, whose result is the code passed to done().
    if (auto *dialog = qobject_cast<QDialog *>(w))
        return dialog->exec();
    // Other windows get ModalResult reset to 0 so that an answer left from an earlier run is not
    // returned.
    w->setWindowModality(Qt::ApplicationModal);
    w->setProperty("ModalResult", 0);
    w->show();
    QEventLoop loop;
    QTimer poll;
    // Every 20 ms the loop checks the window; the QPointer turns null if the window is deleted, so
    // deletion ends the loop just like hiding does.
    QObject::connect(&poll, &QTimer::timeout, &loop, [&loop, guard = QPointer<QWidget>(w)] {
        if (!guard || !guard->isVisible())
            loop.quit();
    });
    poll.start(20);
    loop.exec();
    // The answer is whatever the ModalResult setter stored before it closed the window.
    return w ? w->property("ModalResult").toInt() : 0;
}

// The next control of the form's tab order, after the focused one, that takes the focus.
void setFocusNextControl(QWidget *form)
{
    QWidget *container = containerOf(form);
    QList<QWidget *> order;
    // Only direct children of the container that accept tab focus and are enabled and visible take
    // part.
    for (QWidget *w : container->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (w->focusPolicy() & Qt::TabFocus && w->isEnabled() && w->isVisible())
            order << w;
    // stable_sort keeps the child order among equal TabOrder values, for example among controls
    // that never set one and so all read 0.
    std::stable_sort(order.begin(), order.end(), [](QWidget *a, QWidget *b) {
        return a->property("TabOrder").toInt() < b->property("TabOrder").toInt();
    });
    if (order.isEmpty())
        return;
    // indexOf gives -1 when the focus is outside the list, so (−1 + 1) % n picks the first
    // control; from the last control the modulo wraps back to the first.
    const qsizetype at = order.indexOf(QApplication::focusWidget());
    order[(at + 1) % order.size()]->setFocus();
}

// Objects scripts create get the owner as parent; a control owned by a form sits on it.
void adoptOwner(QObject *object, QObject *owner)
{
    // A plain control with a widget owner goes into the owner's container; a window keeps its
    // window flags under its new parent; any other owned object just gets the owner as its Qt
    // parent.
    if (auto *w = qobject_cast<QWidget *>(object)) {
        if (auto *ownerWidget = qobject_cast<QWidget *>(owner); ownerWidget && !w->isWindow())
            w->setParent(containerOf(ownerWidget));
        else if (owner && w->isWindow())
            w->setParent(qobject_cast<QWidget *>(owner), w->windowFlags());
        else if (owner)
            object->setParent(owner);
    } else if (owner) {
        object->setParent(owner);
    }
}

// Create handler for any widget class with a default constructor; argument 0 is the owner.
template <typename Widget> pascal::HostFn constructorOf()
{
    return [](Call &c) {
        QObject *owner = c.objectArg(0);
        auto *object = new Widget;
        adoptOwner(object, owner);
        // The second argument tells the engine whether the object was created without an owner.
        c.setCreated(object, owner == nullptr);
    };
}

// A form made by a script: a dialog, so that it can also run modally.
QObject *newScriptForm()
{
    // A QDialog, so that ShowModal takes its exec path; 400 × 300 is only its starting size.
    auto *form = new QDialog;
    form->resize(400, 300);
    return form;
}

// Items of a combo box or list and lines of a memo as a TStrings that changes the control.
QObject *linesView(QWidget *w)
{
    // The view is stored in the widget's "scriptLines" property, so repeated reads of Lines or
    // Items return the same TStrings object and the backend is built once per widget.
    if (auto *view = w->property("scriptLines").value<QObject *>())
        return view;
    pascal::StringsBackend b;
    if (auto *combo = qobject_cast<QComboBox *>(w)) {
        b.count = [combo] { return combo->count(); };
        b.get = [combo](int i) { return combo->itemText(i); };
        b.insert = [combo](int i, const QString &s) { combo->insertItem(i, s); };
        b.remove = [combo](int i) { combo->removeItem(i); };
        b.put = [combo](int i, const QString &s) { combo->setItemText(i, s); };
        b.clear = [combo] { combo->clear(); };
    } else if (auto *list = qobject_cast<QListWidget *>(w)) {
        b.count = [list] { return list->count(); };
        b.get = [list](int i) { return list->item(i)->text(); };
        b.insert = [list](int i, const QString &s) { list->insertItem(i, s); };
        // takeItem hands the item over to the caller, so it is deleted here.
        b.remove = [list](int i) { delete list->takeItem(i); };
        b.put = [list](int i, const QString &s) { list->item(i)->setText(s); };
        b.clear = [list] { list->clear(); };
    } else if (auto *memo = qobject_cast<QPlainTextEdit *>(w)) {
        // A memo has no item list: every access splits the current text again, so empty text is 0
        // lines and "a\nb" is 2 lines.
        const auto lines = [memo] {
            const QString text = memo->toPlainText();
            return text.isEmpty() ? QStringList() : text.split(u'\n');
        };
        b.count = [lines] { return int(lines().size()); };
        b.get = [lines](int i) { return lines().at(i); };
        // Insert and remove rebuild the whole text from the split lines and write it back.
        b.insert = [memo, lines](int i, const QString &s) {
            QStringList all = lines();
            all.insert(i, s);
            memo->setPlainText(all.join(u'\n'));
        };
        b.remove = [memo, lines](int i) {
            QStringList all = lines();
            all.removeAt(i);
            memo->setPlainText(all.join(u'\n'));
        };
        b.clear = [memo] { memo->clear(); };
    } else {
        // Other widgets have no lines: getLines raises for them, and setLines does nothing.
        return nullptr;
    }
    // The view is made through createStringsView with the widget as its first argument and is
    // remembered in the property below.
    QObject *view = pascal::createStringsView(w, std::move(b));
    w->setProperty("scriptLines", QVariant::fromValue(view));
    return view;
}

void getLines(Call &c)
{
    QObject *view = linesView(widgetSelf(c));
    if (!view)
        c.raise(QStringLiteral("The control has no lines"));
    c.setObjectResult(view, QStringLiteral("TStrings"));
}

void setLines(Call &c)
{
    // Assigning copies the strings of the given object into the control through its lines view.
    if (QObject *view = linesView(widgetSelf(c)))
        pascal::setStrings(view, pascal::stringsOf(c.objectArg(0)));
}

// --- the common members of every control -----------------------------------------------

void registerControl(pascal::Engine &e)
{
    // TControl's members work on any QWidget, since every handler reaches its widget through
    // widgetSelf.
    HostClass control = e.addClass(QStringLiteral("TControl"), QStringLiteral("TComponent"),
                                   &QWidget::staticMetaObject);
    // Adds an Integer property whose getter and setter receive the widget and a plain int.
    auto intProp = [&](const char *name, auto get, auto set) {
        control.addProperty(
            QLatin1String(name), QStringLiteral("Integer"),
            [get](Call &c) { c.setIntResult(get(widgetSelf(c))); },
            [set](Call &c) { set(widgetSelf(c), int(c.intArg(0))); });
    };
    // Left and Top move the widget and keep the other coordinate unchanged.
    intProp(
        "Left", [](QWidget *w) { return w->x(); }, [](QWidget *w, int v) { w->move(v, w->y()); });
    intProp(
        "Top", [](QWidget *w) { return w->y(); }, [](QWidget *w, int v) { w->move(w->x(), v); });
    intProp(
        "Width", [](QWidget *w) { return w->width(); },
        [](QWidget *w, int v) { w->resize(v, w->height()); });
    intProp(
        "Height", [](QWidget *w) { return w->height(); },
        [](QWidget *w, int v) { w->resize(w->width(), v); });
    // Client sizes are read from containerOf, so on a project form they measure the client area
    // rather than the whole form.
    intProp(
        "ClientWidth", [](QWidget *w) { return containerOf(w)->width(); },
        [](QWidget *w, int v) { w->resize(v, w->height()); });
    intProp(
        "ClientHeight", [](QWidget *w) { return containerOf(w)->height(); },
        [](QWidget *w, int v) { w->resize(w->width(), v); });
    // Color reads and writes the face role that faceRole picks for the widget's kind.
    intProp(
        "Color", [](QWidget *w) { return colorValue(w->palette().color(faceRole(w))); },
        [](QWidget *w, int v) { setPaletteColor(w, faceRole(w), v); });
    // TabOrder is kept only as a dynamic property; setFocusNextControl sorts the focusable
    // controls by it.
    intProp(
        "TabOrder", [](QWidget *w) { return w->property("TabOrder").toInt(); },
        [](QWidget *w, int v) { w->setProperty("TabOrder", v); });
    intProp(
        "Cursor", [](QWidget *w) { return w->property("Cursor").toInt(); },
        [](QWidget *w, int v) {
            // The number is stored so that it reads back; 0 unsets the cursor and every other
            // value goes through CursorShapeOf.
            w->setProperty("Cursor", v);
            if (v == 0)
                w->unsetCursor();
            else
                w->setCursor(project::CursorShapeOf(qint16(v)));
        });
    intProp(
        "ModalResult", [](QWidget *w) { return w->property("ModalResult").toInt(); },
        [](QWidget *w, int v) {
            // A nonzero value ends a modal run: QDialog::done(v) makes exec return v, and any
            // other window is closed, which the polling loop of showModal notices.
            w->setProperty("ModalResult", v);
            if (v != 0 && w->isWindow()) {
                if (auto *d = qobject_cast<QDialog *>(w))
                    d->done(v);
                else
                    w->close();
            }
        });
    control
        .addProperty(
            QStringLiteral("Caption"), QStringLiteral("string"),
            [](Call &c) { c.setStringResult(captionOf(widgetSelf(c))); },
            [](Call &c) { setCaptionOf(widgetSelf(c), c.stringArg(0)); })
        .addProperty(
            QStringLiteral("Text"), QStringLiteral("string"),
            [](Call &c) { c.setStringResult(textOf(widgetSelf(c))); },
            [](Call &c) { setTextOf(widgetSelf(c), c.stringArg(0)); })
        .addProperty(
            QStringLiteral("Hint"), QStringLiteral("string"),
            [](Call &c) {
                QWidget *w = widgetSelf(c);
                // The getter prefers a "Hint" property when the object has one, and falls back to
                // the tooltip; the setter stores a project form's hint in its Hint member.
                const QVariant hint = w->property("Hint");
                c.setStringResult(hint.isValid() ? hint.toString() : w->toolTip());
            },
            [](Call &c) {
                QWidget *w = widgetSelf(c);
                if (auto *form = qobject_cast<project::TAForm *>(w))
                    form->Hint = c.stringArg(0);
                else
                    w->setToolTip(c.stringArg(0));
            })
        .addProperty(
            QStringLiteral("Visible"), QStringLiteral("Boolean"),
            [](Call &c) { c.setBoolResult(widgetSelf(c)->isVisible()); },
            [](Call &c) { widgetSelf(c)->setVisible(c.boolArg(0)); })
        .addProperty(
            QStringLiteral("Enabled"), QStringLiteral("Boolean"),
            [](Call &c) { c.setBoolResult(widgetSelf(c)->isEnabled()); },
            [](Call &c) { widgetSelf(c)->setEnabled(c.boolArg(0)); })
        .addProperty(
            QStringLiteral("ShowHint"), QStringLiteral("Boolean"),
            [](Call &c) { c.setBoolResult(widgetSelf(c)->property("ShowHint").toBool()); },
            [](Call &c) { widgetSelf(c)->setProperty("ShowHint", c.boolArg(0)); })
        .addProperty(
            QStringLiteral("Font"), QStringLiteral("TFont"),
            [](Call &c) { c.setObjectResult(fontOf(widgetSelf(c)), QStringLiteral("TFont")); })
        .addProperty(
            QStringLiteral("Parent"), QStringLiteral("TWinControl"),
            [](Call &c) {
                QWidget *w = widgetSelf(c);
                QWidget *p = w->parentWidget();
                // A control on a project form has the form as parent, not its client area.
                if (p && qobject_cast<project::TAForm *>(p->window()) &&
                    p == static_cast<project::TAForm *>(p->window())->client())
                    p = p->window();
                c.setObjectResult(p);
            },
            [](Call &c) {
                QWidget *w = widgetSelf(c);
                auto *p = qobject_cast<QWidget *>(c.objectArg(0));
                // Checked before setParent because Qt hides a widget whose parent changes; a
                // window counts as shown, so it is shown again inside its new parent.
                const bool shown = !w->isHidden() || w->isWindow();
                // Children go into the container of the new parent; nil makes the widget a
                // top-level window.
                w->setParent(p ? containerOf(p) : nullptr);
                if (shown && p)
                    w->show();
            })
        .addProperty(QStringLiteral("Handle"), QStringLiteral("Integer"),
                     [](Call &c) { c.setIntResult(handleOf(c.self())); })
        .addProperty(QStringLiteral("ControlCount"), QStringLiteral("Integer"),
                     [](Call &c) {
                         c.setIntResult(containerOf(widgetSelf(c))
                                            ->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)
                                            .size());
                     })
        .addIndexProperty(
            QStringLiteral("Controls"), QStringLiteral("Integer"), QStringLiteral("TControl"),
            [](Call &c) {
                const auto children =
                    containerOf(widgetSelf(c))->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
                const qint64 i = c.intArg(0);
                // An index outside 0..Count−1 raises EListError; with two children, Controls[2]
                // raises.
                if (i < 0 || i >= children.size())
                    c.raise(QStringLiteral("List index out of bounds (%1)").arg(i),
                            QStringLiteral("EListError"));
                c.setObjectResult(children[i]);
            })
        .addMethod(QStringLiteral("procedure Show"),
                   [](Call &c) {
                       QWidget *w = widgetSelf(c);
                       // Project forms appear through showAsDesigned; either way raise brings the
                       // window to the front.
                       if (auto *form = qobject_cast<project::TAForm *>(w))
                           form->showAsDesigned();
                       else
                           w->show();
                       w->raise();
                   })
        .addMethod(QStringLiteral("procedure Hide"), [](Call &c) { widgetSelf(c)->hide(); })
        .addMethod(QStringLiteral("procedure Close"), [](Call &c) { widgetSelf(c)->close(); })
        .addMethod(QStringLiteral("function ShowModal: Integer"),
                   [](Call &c) { c.setIntResult(showModal(widgetSelf(c))); })
        .addMethod(QStringLiteral("procedure SetFocus"), [](Call &c) { widgetSelf(c)->setFocus(); })
        .addMethod(QStringLiteral("function CanFocus: boolean"),
                   [](Call &c) {
                       QWidget *w = widgetSelf(c);
                       // A control can take the focus only when it is enabled, visible and has any
                       // focus policy other than NoFocus.
                       c.setBoolResult(w->isEnabled() && w->isVisible() &&
                                       w->focusPolicy() != Qt::NoFocus);
                   })
        .addMethod(QStringLiteral("function Focused: boolean"),
                   [](Call &c) { c.setBoolResult(widgetSelf(c)->hasFocus()); })
        .addMethod(QStringLiteral("procedure Repaint"), [](Call &c) { widgetSelf(c)->repaint(); })
        .addMethod(QStringLiteral("procedure Refresh"), [](Call &c) { widgetSelf(c)->update(); })
        .addMethod(QStringLiteral("procedure Invalidate"), [](Call &c) { widgetSelf(c)->update(); })
        .addMethod(QStringLiteral("procedure BringToFront"),
                   [](Call &c) { widgetSelf(c)->raise(); })
        .addMethod(QStringLiteral("procedure SendToBack"), [](Call &c) { widgetSelf(c)->lower(); })
        .addMethod(QStringLiteral("procedure SetBounds(ALeft, ATop, AWidth, AHeight: Integer)"),
                   [](Call &c) {
                       // SetBounds sets position and size in one step with setGeometry, taking
                       // left, top, width and height from arguments 0 to 3.
                       widgetSelf(c)->setGeometry(int(c.intArg(0)), int(c.intArg(1)),
                                                  int(c.intArg(2)), int(c.intArg(3)));
                   });

    HostClass font = e.addClass(QStringLiteral("TFont"), QStringLiteral("TPersistent"),
                                &FontView::staticMetaObject);
    auto fontWidget = [](Call &c) {
        // self is taken as the FontView that fontOf made; a destroyed widget raises
        // EAccessViolation instead of being touched.
        auto *view = static_cast<FontView *>(c.self());
        if (!view->widget)
            c.raise(QStringLiteral("The control of this font no longer exists"),
                    QStringLiteral("EAccessViolation"));
        return view->widget.data();
    };
    font.addProperty(
            QStringLiteral("Color"), QStringLiteral("TColor"),
            [fontWidget](Call &c) {
                QWidget *w = fontWidget(c);
                // The font colour uses the text role that fits the control, so a TEdit's font
                // colour sets Text and a label's sets WindowText.
                c.setIntResult(colorValue(w->palette().color(textRole(w))));
            },
            [fontWidget](Call &c) {
                QWidget *w = fontWidget(c);
                setPaletteColor(w, textRole(w), int(c.intArg(0)));
            })
        .addProperty(
            QStringLiteral("Style"), QStringLiteral("TFontStyles"),
            [fontWidget](Call &c) { c.setIntResult(fontStyleBits(fontWidget(c)->font())); },
            [fontWidget](Call &c) {
                QWidget *w = fontWidget(c);
                QFont f = w->font();
                // The set arrives as an unsigned number and is applied as the bit mask of
                // fontStyleBits.
                setFontStyleBits(f, qint64(c.arg(0).toULongLong()));
                w->setFont(f);
            })
        .addProperty(
            QStringLiteral("Size"), QStringLiteral("Integer"),
            [fontWidget](Call &c) { c.setIntResult(fontWidget(c)->font().pointSize()); },
            [fontWidget](Call &c) {
                QWidget *w = fontWidget(c);
                QFont f = w->font();
                // Zero or negative sizes are ignored, and the font is written back unchanged.
                if (c.intArg(0) > 0)
                    f.setPointSize(int(c.intArg(0)));
                w->setFont(f);
            })
        .addProperty(
            QStringLiteral("Name"), QStringLiteral("string"),
            [fontWidget](Call &c) { c.setStringResult(fontWidget(c)->font().family()); },
            [fontWidget](Call &c) {
                QWidget *w = fontWidget(c);
                QFont f = w->font();
                f.setFamily(c.stringArg(0));
                w->setFont(f);
            });
}

// The standard controls scripts create at run time, each a toolkit widget.
void registerFileDialogs(pascal::Engine &e, platform::UiServices &ui)
{
    // Every dialog member goes through this accessor, which raises when self is not a
    // FileDialogObject.
    const auto dialog = [](Call &c) {
        auto *d = qobject_cast<FileDialogObject *>(c.self());
        if (!d)
            c.raise(QStringLiteral("The object is not a file dialog"));
        return d;
    };
    // Builds the getter and setter pair for one string field through a pointer to member.
    const auto text = [dialog](QString FileDialogObject::*member) {
        return std::pair<pascal::HostFn, pascal::HostFn>{
            [dialog, member](Call &c) { c.setStringResult(dialog(c)->*member); },
            [dialog, member](Call &c) { dialog(c)->*member = c.stringArg(0); }};
    };
    // Two classes: TOpenDialog, and TSaveDialog with TOpenDialog as ancestor; each constructor
    // records which kind it made in the save field.
    for (const bool save : {false, true}) {
        HostClass cls =
            e.addClass(save ? QStringLiteral("TSaveDialog") : QStringLiteral("TOpenDialog"),
                       save ? QStringLiteral("TOpenDialog") : QStringLiteral("TComponent"));
        cls.addConstructor(QStringLiteral("constructor Create(AOwner: TComponent)"),
                           [save](Call &c) {
                               QObject *owner = c.objectArg(0);
                               auto *d = new FileDialogObject(owner);
                               d->save = save;
                               c.setCreated(d, owner == nullptr);
                           });
        // TSaveDialog inherits the members below from TOpenDialog, so they are added only once;
        // Execute chooses its question from the save field.
        if (save)
            continue;
        for (auto [name, member] : {std::pair{"FileName", &FileDialogObject::fileName},
                                    std::pair{"Filter", &FileDialogObject::filter},
                                    std::pair{"InitialDir", &FileDialogObject::initialDir},
                                    std::pair{"Title", &FileDialogObject::title},
                                    std::pair{"DefaultExt", &FileDialogObject::defaultExt}}) {
            const auto [get, set] = text(member);
            cls.addProperty(QLatin1String(name), QStringLiteral("string"), get, set);
        }
        cls.addProperty(QStringLiteral("Files"), QStringLiteral("TStrings"), [dialog](Call &c) {
            FileDialogObject *d = dialog(c);
            // A new list is made on each read, parented to the dialog, holding the single chosen
            // file or nothing.
            QObject *list = pascal::createStringList(d);
            pascal::setStrings(list,
                               d->fileName.isEmpty() ? QStringList() : QStringList{d->fileName});
            c.setObjectResult(list, QStringLiteral("TStringList"));
        });
        cls.addMethod(QStringLiteral("function Execute: Boolean"), [dialog, &ui](Call &c) {
            FileDialogObject *d = dialog(c);
            // Filters are written "Text files|*.txt|All|*.*"; the dialogs want "Text files
            // (*.txt)".
            const QStringList parts = d->filter.split(u'|');
            QStringList filters;
            // Parts are taken in pairs of text and mask, and an unpaired last part is ignored;
            // "Text files|*.txt|All|*.*" becomes "Text files (*.txt)" and "All (*.*)", joined with
            // ";;", and a mask "*.jpg;*.png" becomes "*.jpg *.png".
            for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
                filters << parts[i] + QStringLiteral(" (") +
                               QString(parts[i + 1]).replace(u';', u' ') + u')';
            const QString folder =
                d->initialDir.isEmpty() ? QFileInfo(d->fileName).path() : d->initialDir;
            // The question goes through UiServices rather than a file dialog opened here.
            QString chosen = d->save ? ui.saveFileName(nullptr, d->title, folder,
                                                       filters.join(QStringLiteral(";;")))
                                     : ui.openFileName(nullptr, d->title, folder,
                                                       filters.join(QStringLiteral(";;")));
            // A cancelled question comes back empty: Execute answers False and FileName keeps its
            // old value.
            if (chosen.isEmpty()) {
                c.setBoolResult(false);
                return;
            }
            // DefaultExt is added only when saving and only when the chosen name has no suffix:
            // "report" with DefaultExt "txt" becomes "report.txt".
            if (d->save && !d->defaultExt.isEmpty() && QFileInfo(chosen).suffix().isEmpty())
                chosen += u'.' + d->defaultExt;
            d->fileName = chosen;
            c.setBoolResult(true);
        });
    }
}

// TMenuItem made by a script: an action that menus and the script can trigger.
void registerMenuItem(pascal::Engine &e, ScriptHost &host)
{
    // A script's TMenuItem is a QAction, so menus and the script trigger the same object.
    e.addClass(QStringLiteral("TMenuItem"), QStringLiteral("TComponent"),
               &QAction::staticMetaObject)
        .addConstructor(QStringLiteral("constructor Create(AOwner: TComponent)"),
                        [](Call &c) {
                            QObject *owner = c.objectArg(0);
                            auto *action = new QAction(owner);
                            c.setCreated(action, owner == nullptr);
                        })
        .addProperty(
            QStringLiteral("Caption"), QStringLiteral("string"),
            [](Call &c) { c.setStringResult(static_cast<QAction *>(c.self())->text()); },
            [](Call &c) { static_cast<QAction *>(c.self())->setText(c.stringArg(0)); })
        .addProperty(
            QStringLiteral("Checked"), QStringLiteral("Boolean"),
            [](Call &c) { c.setBoolResult(static_cast<QAction *>(c.self())->isChecked()); },
            [](Call &c) {
                auto *a = static_cast<QAction *>(c.self());
                // An action ignores setChecked until it is checkable, so assigning Checked makes
                // it checkable first.
                a->setCheckable(true);
                a->setChecked(c.boolArg(0));
            })
        .addProperty(
            QStringLiteral("Enabled"), QStringLiteral("Boolean"),
            [](Call &c) { c.setBoolResult(static_cast<QAction *>(c.self())->isEnabled()); },
            [](Call &c) { static_cast<QAction *>(c.self())->setEnabled(c.boolArg(0)); })
        .addProperty(
            QStringLiteral("Visible"), QStringLiteral("Boolean"),
            [](Call &c) { c.setBoolResult(static_cast<QAction *>(c.self())->isVisible()); },
            [](Call &c) { static_cast<QAction *>(c.self())->setVisible(c.boolArg(0)); })
        .addMethod(QStringLiteral("procedure Click"),
                   [](Call &c) { static_cast<QAction *>(c.self())->trigger(); })
        .addEvent(QStringLiteral("OnClick"), QStringLiteral("(Sender: TObject)"),
                  [&host](QObject *target, const pascal::ScriptProcedure &proc) {
                      auto *action = static_cast<QAction *>(target);
                      // Every earlier triggered connection is dropped first, so assigning OnClick
                      // replaces the handler instead of adding one, and assigning nil only clears
                      // it.
                      QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
                      if (proc.isAssigned())
                          QObject::connect(
                              action, &QAction::triggered, action, [&host, action, proc] {
                                  QVariantList args{QVariant::fromValue<QObject *>(action)};
                                  host.callProcedure(proc, args);
                              });
                  });
}

void registerStandardControls(pascal::Engine &e, ScriptHost &host)
{
    const QString ctor = QStringLiteral("constructor Create(AOwner: TComponent)");
    // Forms come from newScriptForm and are placed by adoptOwner, which keeps their window flags
    // under an owner.
    e.addClass(QStringLiteral("TForm"), QStringLiteral("TWinControl"), &QDialog::staticMetaObject)
        .addConstructor(ctor, [](Call &c) {
            QObject *owner = c.objectArg(0);
            QObject *form = newScriptForm();
            adoptOwner(form, owner);
            c.setCreated(form, owner == nullptr);
        });
    e.addClass(QStringLiteral("TButton"), QStringLiteral("TWinControl"),
               &QPushButton::staticMetaObject)
        .addConstructor(ctor, constructorOf<QPushButton>())
        .addMethod(QStringLiteral("procedure Click"), [](Call &c) {
            // Click presses the button in code, so its clicked signal fires just as for a real
            // click.
            if (auto *b = qobject_cast<QAbstractButton *>(c.self()))
                b->click();
        });
    e.addClass(QStringLiteral("TLabel"), QStringLiteral("TGraphicControl"),
               &QLabel::staticMetaObject)
        .addConstructor(ctor, constructorOf<QLabel>());
    e.addClass(QStringLiteral("TEdit"), QStringLiteral("TCustomEdit"), &QLineEdit::staticMetaObject)
        .addConstructor(ctor, constructorOf<QLineEdit>());
    e.addClass(QStringLiteral("TPanel"), QStringLiteral("TCustomPanel"), &QFrame::staticMetaObject)
        .addConstructor(ctor, constructorOf<QFrame>());
    e.addClass(QStringLiteral("TCheckBox"), QStringLiteral("TWinControl"),
               &QCheckBox::staticMetaObject)
        .addConstructor(ctor, constructorOf<QCheckBox>())
        .addProperty(
            QStringLiteral("Checked"), QStringLiteral("Boolean"),
            [](Call &c) { c.setBoolResult(static_cast<QCheckBox *>(c.self())->isChecked()); },
            [](Call &c) { static_cast<QCheckBox *>(c.self())->setChecked(c.boolArg(0)); });

    // Lines of a memo and items of a list: read as a string list, written back with
    // Lines.Text / Items.Text through the owner's own members below.
    e.addClass(QStringLiteral("TMemo"), QStringLiteral("TCustomEdit"),
               &QPlainTextEdit::staticMetaObject)
        .addConstructor(ctor, constructorOf<QPlainTextEdit>())
        .addProperty(QStringLiteral("Lines"), QStringLiteral("TStrings"), getLines, setLines);
    // ItemIndex is shared by combo boxes and list boxes: the combo's current index or the list's
    // current row; any other self reads and writes nothing.
    const auto indexGetter = [](Call &c) {
        if (auto *combo = qobject_cast<QComboBox *>(c.self()))
            c.setIntResult(combo->currentIndex());
        else if (auto *list = qobject_cast<QListWidget *>(c.self()))
            c.setIntResult(list->currentRow());
    };
    const auto indexSetter = [](Call &c) {
        if (auto *combo = qobject_cast<QComboBox *>(c.self()))
            combo->setCurrentIndex(int(c.intArg(0)));
        else if (auto *list = qobject_cast<QListWidget *>(c.self()))
            list->setCurrentRow(int(c.intArg(0)));
    };
    // AddItem appends the text only; the AObject argument is not used.
    const auto addItem = [](Call &c) {
        if (auto *combo = qobject_cast<QComboBox *>(c.self()))
            combo->addItem(c.stringArg(0));
        else if (auto *list = qobject_cast<QListWidget *>(c.self()))
            list->addItem(c.stringArg(0));
    };
    // TComboBox and TListBox are registered with the same members; only the class name, the
    // meta-object and the constructor differ.
    for (auto [name, meta, make] :
         {std::tuple{"TComboBox", &QComboBox::staticMetaObject, constructorOf<QComboBox>()},
          std::tuple{"TListBox", &QListWidget::staticMetaObject, constructorOf<QListWidget>()}})
        e.addClass(QLatin1String(name), QStringLiteral("TWinControl"), meta)
            .addConstructor(ctor, make)
            .addProperty(QStringLiteral("Items"), QStringLiteral("TStrings"), getLines, setLines)
            .addProperty(QStringLiteral("ItemIndex"), QStringLiteral("Integer"), indexGetter,
                         indexSetter)
            .addMethod(QStringLiteral("procedure AddItem(Item: string; AObject: TObject)"),
                       addItem);

    e.addClass(QStringLiteral("TTimer"), QStringLiteral("TComponent"), &QTimer::staticMetaObject)
        .addConstructor(ctor,
                        [](Call &c) {
                            QObject *owner = c.objectArg(0);
                            auto *timer = new QTimer(owner);
                            // A new timer runs every 1000 ms by default and stays stopped until
                            // Enabled is set or OnTimer is assigned.
                            timer->setInterval(1000);
                            c.setCreated(timer, owner == nullptr);
                        })
        .addProperty(
            QStringLiteral("Interval"), QStringLiteral("Integer"),
            [](Call &c) { c.setIntResult(static_cast<QTimer *>(c.self())->interval()); },
            [](Call &c) { static_cast<QTimer *>(c.self())->setInterval(int(c.intArg(0))); })
        .addProperty(
            QStringLiteral("Enabled"), QStringLiteral("Boolean"),
            [](Call &c) { c.setBoolResult(static_cast<QTimer *>(c.self())->isActive()); },
            [](Call &c) {
                auto *t = static_cast<QTimer *>(c.self());
                if (c.boolArg(0))
                    t->start();
                else
                    t->stop();
            })
        .addEvent(QStringLiteral("OnTimer"), QStringLiteral("(Sender: TObject)"),
                  [&host](QObject *target, const pascal::ScriptProcedure &proc) {
                      auto *timer = static_cast<QTimer *>(target);
                      // Assigning OnTimer drops every earlier timeout connection; assigning nil
                      // leaves the timer running but with no handler.
                      QObject::disconnect(timer, &QTimer::timeout, nullptr, nullptr);
                      if (!proc.isAssigned())
                          return;
                      // An assigned handler starts a stopped timer, except when the timer carries
                      // a "pascalStopped" property.
                      if (!timer->isActive() && timer->property("pascalStopped").isNull())
                          timer->start();
                      // The timer is the connection's context and is passed as Sender to the
                      // procedure.
                      QObject::connect(timer, &QTimer::timeout, timer, [&host, timer, proc] {
                          QVariantList args{QVariant::fromValue<QObject *>(timer)};
                          host.callProcedure(proc, args);
                      });
                  });
}

} // namespace

// Exposes adoptOwner outside this file; the chart series constructors place new series through it.
void AdoptScriptOwner(QObject *object, QObject *owner)
{
    adoptOwner(object, owner);
}

// Adds every property of a supported type, declared from meta up to but not including stopAt, as a
// script property of the already registered class; a class not found is skipped.
void addPublishedProperties(pascal::Engine &engine, const QString &className,
                            const QMetaObject *meta, const QMetaObject *stopAt)
{
    HostClass cls = engine.findClass(className);
    if (!cls.isValid())
        return;
    for (const QMetaObject *m = meta; m && m != stopAt; m = m->superClass()) {
        // Starting at propertyOffset limits each step to the class's own properties, so an
        // inherited property is added once, by the class that declares it.
        for (int i = m->propertyOffset(); i < m->propertyCount(); ++i) {
            const QMetaProperty p = m->property(i);
            QString type;
            switch (p.metaType().id()) {
            case QMetaType::QString:
                type = QStringLiteral("string");
                break;
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::Short:
                type = QStringLiteral("Integer");
                break;
            case QMetaType::LongLong:
                type = QStringLiteral("Int64");
                break;
            case QMetaType::Double:
                type = QStringLiteral("Double");
                break;
            case QMetaType::Bool:
                type = QStringLiteral("Boolean");
                break;
            case QMetaType::QChar:
                type = QStringLiteral("Char");
                break;
            default:
                // Enumerations travel as Integer; properties of any other type are left out.
                if (p.isEnumType())
                    type = QStringLiteral("Integer");
                break;
            }
            if (type.isEmpty())
                continue;
            const QByteArray name = p.name();
            const bool isEnum = p.isEnumType();
            pascal::HostFn setter;
            if (p.isWritable())
                setter = [name, isEnum](Call &c) {
                    QObject *self = c.self();
                    // The property is looked up by name on self's actual class, so the handler
                    // also works for subclasses of the class it was registered on.
                    const QMetaProperty mp =
                        self->metaObject()->property(self->metaObject()->indexOfProperty(name));
                    QVariant v = c.arg(0);
                    if (isEnum)
                        v = QVariant(int(c.intArg(0)));
                    // The value is written first as a plain int; if an enumeration refuses it, a
                    // variant of the property's own type is built, its storage is set to the int,
                    // and that is written instead.
                    if (!mp.write(self, v) && isEnum) {
                        QVariant e(mp.metaType());
                        *static_cast<int *>(e.data()) = int(c.intArg(0));
                        mp.write(self, e);
                    }
                };
            cls.addProperty(
                QString::fromLatin1(name), type,
                [name, isEnum](Call &c) {
                    // For an enumeration the int is read straight from the variant's storage.
                    const QVariant v = c.self()->property(name);
                    if (isEnum)
                        c.setIntResult(*static_cast<const int *>(v.constData()));
                    else
                        c.setResult(v);
                },
                setter);
        }
    }
}

QStringList registerHostClasses(ScriptHost &host)
{
    // The classes below register on the host's engine, and errors from registerClassMembers and
    // the other register calls are gathered into one list.
    pascal::Engine &e = *host.engine();
    QStringList errors;
    registerControl(e);
    registerStandardControls(e, host);
    registerFileDialogs(e, host.runtime().ui());
    registerMenuItem(e, host);

    // Forms.
    const auto formMembers = std::vector<MemberHandler>{
        {"SetFocusNextControl", [](Call &c) { setFocusNextControl(widgetSelf(c)); }},
        {"FindComponent",
         [](Call &c) {
             const QString name = c.stringArg(0);
             QObject *found = nullptr;
             // FindComponent compares names without regard to case and returns the first match; an
             // empty name, or no match, gives nil.
             if (!name.isEmpty())
                 for (QObject *o : platform::LiveChildren<QObject>(*c.self()))
                     if (o->objectName().compare(name, Qt::CaseInsensitive) == 0) {
                         found = o;
                         break;
                     }
             c.setObjectResult(found);
         }},
        {"ShowRecord",
         [&host](Call &c) {
             // ShowRecord acts only on project forms and does nothing for other objects.
             auto *form = qobject_cast<project::TAForm *>(c.self());
             if (form)
                 actions::ShowRecord(host.runtime(), *form, c.stringArg(0), int(c.intArg(1)));
         }},
        {"Scaled",
         [](Call &c) {
             auto *form = qobject_cast<project::TAForm *>(c.self());
             c.setBoolResult(form && form->Scaled);
         },
         [](Call &c) {
             if (auto *form = qobject_cast<project::TAForm *>(c.self()))
                 form->Scaled = c.boolArg(0);
         }},
        // Accepted for old scripts; it has no effect.
        {"OnWheel", [](Call &c) { c.setIntResult(0); }, [](Call &) {}},
    };
    errors << registerClassMembers(e, "TAForm", formMembers, &project::TAForm::staticMetaObject);
    // TAForm's published properties are taken from TAForm up to, but not including, QMainWindow.
    addPublishedProperties(e, QStringLiteral("TAForm"), &project::TAForm::staticMetaObject,
                           &QMainWindow::staticMetaObject);
    // The main window's class is registered only when the host has a main form, using that
    // window's runtime meta-object.
    if (QWidget *main = host.mainForm())
        errors << registerClassMembers(
            e, "TfrmMainOrvane",
            std::vector<MemberHandler>{
                {"SetFocusNextControl", [](Call &c) { setFocusNextControl(widgetSelf(c)); }}},
            main->metaObject());

    // The screen.
    static QObject screenObject;
    // The Screen object is static, so it lives until the program ends and every call of this
    // function registers the same object.
    screenObject.setObjectName(QStringLiteral("Screen"));
    const auto screenInt = [](auto get) {
        return [get](Call &c) {
            // Screen sizes come from the primary screen, and read 0 when there is none.
            QScreen *s = QGuiApplication::primaryScreen();
            c.setIntResult(s ? get(s) : 0);
        };
    };
    errors << registerClassMembers(
        e, "TScreen",
        std::vector<MemberHandler>{
            {"Cursor", [](Call &c) { c.setIntResult(c.self()->property("Cursor").toInt()); },
             [](Call &c) {
                 const qint64 cursor = c.intArg(0);
                 c.self()->setProperty("Cursor", cursor);
                 // Override cursors stack, so one is popped before the new one is pushed; repeated
                 // assignments replace each other instead of piling up, and 0 only pops.
                 QApplication::restoreOverrideCursor();
                 if (cursor != 0)
                     QApplication::setOverrideCursor(project::CursorShapeOf(qint16(cursor)));
             }},
            {"Width", screenInt([](QScreen *s) { return s->geometry().width(); })},
            {"Height", screenInt([](QScreen *s) { return s->geometry().height(); })},
            {"WorkAreaLeft", screenInt([](QScreen *s) { return s->availableGeometry().left(); })},
            {"WorkAreaTop", screenInt([](QScreen *s) { return s->availableGeometry().top(); })},
            {"WorkAreaWidth", screenInt([](QScreen *s) { return s->availableGeometry().width(); })},
            {"WorkAreaHeight",
             screenInt([](QScreen *s) { return s->availableGeometry().height(); })},
            {"FormCount", [&host](Call &c) { c.setIntResult(host.runtime().forms.size()); }},
            {"Forms",
             [&host](Call &c) {
                 const qint64 i = c.intArg(0);
                 const auto &forms = host.runtime().forms;
                 // An index out of range gives nil here, unlike Controls, which raises.
                 c.setObjectResult(i >= 0 && i < forms.size() ? forms[i].data() : nullptr);
             }},
        });
    e.addObject(QStringLiteral("Screen"), &screenObject, QStringLiteral("TScreen"));

    // The data-bound controls: each class known by its C++ class, with its published
    // properties and the members the program gives it.
    const struct {
        const char *name;
        const QMetaObject *meta;
        const QMetaObject *base;
    } controlClasses[] = {
        {"TdbEdit", &controls::TdbEdit::staticMetaObject, &QLineEdit::staticMetaObject},
        {"TdbEditCount", &controls::TdbEditCount::staticMetaObject, &QLineEdit::staticMetaObject},
        {"TdbMemo", &controls::TdbMemo::staticMetaObject, &QPlainTextEdit::staticMetaObject},
        {"TdbCheckBox", &controls::TdbCheckBox::staticMetaObject, &QCheckBox::staticMetaObject},
        {"TdbDateTimePicker", &controls::TdbDateTimePicker::staticMetaObject,
         &QWidget::staticMetaObject},
        {"TdbMonthCalendar", &controls::TdbMonthCalendar::staticMetaObject,
         &QWidget::staticMetaObject},
        {"TdbComboBox", &controls::TdbComboBox::staticMetaObject, &QComboBox::staticMetaObject},
        {"TdbImage", &controls::TdbImage::staticMetaObject, &QWidget::staticMetaObject},
        {"TdbImageDataBase", &controls::TdbImageDataBase::staticMetaObject,
         &QWidget::staticMetaObject},
        {"TdbFileToDatabase", &controls::TdbFileToDatabase::staticMetaObject,
         &QLineEdit::staticMetaObject},
        {"TdbLabel", &controls::TdbLabel::staticMetaObject, &QLabel::staticMetaObject},
        {"TdbPanel", &controls::TdbPanel::staticMetaObject, &QFrame::staticMetaObject},
        {"TdbGroupBox", &controls::TdbGroupBox::staticMetaObject, &QGroupBox::staticMetaObject},
        {"TdbPageControl", &controls::TdbPageControl::staticMetaObject,
         &QTabWidget::staticMetaObject},
        {"TdbTabSheet", &controls::TdbTabSheet::staticMetaObject, &QWidget::staticMetaObject},
        {"TdbButton", &controls::TdbButton::staticMetaObject, &QPushButton::staticMetaObject},
        {"TdbStringGridEx", &controls::TdbStringGridEx::staticMetaObject,
         &QWidget::staticMetaObject},
        {"TdbMap", &controls::TdbMap::staticMetaObject, &QWidget::staticMetaObject},
    };
    // Each data-bound class is registered without extra members, then gets the properties declared
    // between its own C++ class and its toolkit base, so the base's properties are left out.
    for (const auto &cc : controlClasses) {
        errors << registerClassMembers(e, cc.name, {}, cc.meta);
        addPublishedProperties(e, QLatin1String(cc.name), cc.meta, cc.base);
    }
    // The members and events the program gives its own controls, grids and maps are registered
    // after the classes above exist.
    errors << registerControlMembers(host);
    errors << registerGridMembers(host);
    errors << registerMapMembers(host);
    errors << registerHostEvents(host);
    errors << registerMediaPlayer(host);
    return errors;
}

} // namespace script

#include "HostClasses.moc"
