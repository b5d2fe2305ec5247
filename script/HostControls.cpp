// The members that the program gives its data-bound controls, beyond their published
// properties: the button's click, the edits' clipboard and selection, the lookup combo box's
// list operations and the grid's cells and queries.

#include "HostControlCanvas.h"
#include "HostLibrary.h"
#include "LibraryHandlers.h"
#include "ScriptHost.h"

#include "controls/dbButton.h"
#include "controls/dbComboBox.h"
#include "controls/dbDateTimePicker.h"
#include "controls/dbEdit.h"
#include "controls/dbFileToDatabase.h"
#include "controls/dbImageDataBase.h"
#include "controls/dbMemo.h"
#include "controls/dbPageControl.h"
#include "controls/dbStringGridEx.h"
#include "controls/dbTabSheet.h"
#include "ui/LiveChildren.h"

#include <pascal/engine.h>

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTextCursor>

#include <algorithm>

namespace script
{

namespace
{

using pascal::Call;

// The clipboard and selection members shared by the single-line edits.
std::vector<MemberHandler> lineEditMembers()
{
    // The first six entries, Clear through SelectAll, must stay first and in this order, because
    // registerControlMembers keeps only those six for TdbFileToDatabase. Adding or moving an entry
    // here changes what that class gets.
    return {
        {"Clear", [](Call &c) { self<QLineEdit>(c)->clear(); }},
        {"CopyToClipboard", [](Call &c) { self<QLineEdit>(c)->copy(); }},
        {"CutToClipboard", [](Call &c) { self<QLineEdit>(c)->cut(); }},
        {"PasteFromClipboard", [](Call &c) { self<QLineEdit>(c)->paste(); }},
        {"GetTextLen", [](Call &c) { c.setIntResult(self<QLineEdit>(c)->text().size()); }},
        {"SelectAll", [](Call &c) { self<QLineEdit>(c)->selectAll(); }},
        {"SelStart", [](Call &c) { c.setIntResult(self<QLineEdit>(c)->cursorPosition()); },
         [](Call &c) { self<QLineEdit>(c)->setCursorPosition(int(c.intArg(0))); }},
        {"SelLength", [](Call &c) { c.setIntResult(self<QLineEdit>(c)->selectedText().size()); },
         [](Call &c) {
             // The new selection starts at the caret and spans the given count of characters.
             // QLineEdit selects backward for a negative count, so caret 5 with count -2 selects
             // characters 3 and 4.
             QLineEdit *e = self<QLineEdit>(c);
             e->setSelection(e->cursorPosition(), int(c.intArg(0)));
         }},
        {"SelText", [](Call &c) { c.setStringResult(self<QLineEdit>(c)->selectedText()); },
         [](Call &c) { self<QLineEdit>(c)->insert(c.stringArg(0)); }},
    };
}

// A control a script creates with `Create(AOwner)`; without an owner the script owns it.
template <typename T> MemberHandler createdControl()
{
    // The first argument is the owner. When it is nil, setCreated is told through its second
    // argument that the script owns the new control.
    return {"Create", [](Call &c) {
                QObject *owner = c.objectArg(0);
                auto *control = new T;
                AdoptScriptOwner(control, owner);
                c.setCreated(control, owner == nullptr);
            }};
}

// Unlike the line edits, the memo's selection members work through a copy of the QTextCursor,
// which goes back with setTextCursor. Positions are clamped to the document.
std::vector<MemberHandler> memoMembers()
{
    return {
        {"SelStart",
         [](Call &c) { c.setIntResult(self<QPlainTextEdit>(c)->textCursor().selectionStart()); },
         [](Call &c) {
             // The position is clamped to 0 through characterCount() - 1. That count includes the
             // document's final paragraph separator, so "abc" allows 0 to 3. Setting a position
             // this way drops any selection.
             QPlainTextEdit *m = self<QPlainTextEdit>(c);
             QTextCursor cursor = m->textCursor();
             cursor.setPosition(
                 int(std::clamp<qint64>(c.intArg(0), 0, m->document()->characterCount() - 1)));
             m->setTextCursor(cursor);
         }},
        {"SelLength",
         [](Call &c) {
             const QTextCursor cursor = self<QPlainTextEdit>(c)->textCursor();
             c.setIntResult(cursor.selectionEnd() - cursor.selectionStart());
         },
         [](Call &c) {
             // The anchor goes to the selection's start, and the cursor moves by the count with
             // KeepAnchor, clamped as in SelStart. Start 5 with count -2 selects 3 to 5, and a
             // count past the end stops at the end of the text.
             QPlainTextEdit *m = self<QPlainTextEdit>(c);
             QTextCursor cursor = m->textCursor();
             const int start = cursor.selectionStart();
             cursor.setPosition(start);
             cursor.setPosition(int(std::clamp<qint64>(start + c.intArg(0), 0,
                                                       m->document()->characterCount() - 1)),
                                QTextCursor::KeepAnchor);
             m->setTextCursor(cursor);
         }},
        {"SelText",
         [](Call &c) {
             // QTextCursor::selectedText marks line breaks with the Unicode paragraph separator.
             // They are turned back into newlines so the script sees the same breaks that Text
             // gives.
             c.setStringResult(self<QPlainTextEdit>(c)->textCursor().selectedText().replace(
                 QChar(0x2029), u'\n'));
         },
         [](Call &c) { self<QPlainTextEdit>(c)->insertPlainText(c.stringArg(0)); }},
        {"Clear", [](Call &c) { self<QPlainTextEdit>(c)->clear(); }},
        {"CopyToClipboard", [](Call &c) { self<QPlainTextEdit>(c)->copy(); }},
        {"CutToClipboard", [](Call &c) { self<QPlainTextEdit>(c)->cut(); }},
        {"PasteFromClipboard", [](Call &c) { self<QPlainTextEdit>(c)->paste(); }},
        {"GetTextLen",
         [](Call &c) { c.setIntResult(self<QPlainTextEdit>(c)->toPlainText().size()); }},
        {"SelectAll", [](Call &c) { self<QPlainTextEdit>(c)->selectAll(); }},
        {"Text", [](Call &c) { c.setStringResult(self<QPlainTextEdit>(c)->toPlainText()); },
         [](Call &c) { self<QPlainTextEdit>(c)->setPlainText(c.stringArg(0)); }},
        {"SaveToFileUTF8",
         [](Call &c) {
             // Every line ends in CR LF, and the file gets one more CR LF at the end, so "a\nb" is
             // stored as "a\r\nb\r\n" in UTF-8.
             QString text = self<QPlainTextEdit>(c)->toPlainText();
             text.replace(u'\n', QLatin1String("\r\n"));
             writeScriptFile(c, c.stringArg(0), text.toUtf8() + "\r\n");
         }},
    };
}

} // namespace

// Each class's members go to the engine through registerClassMembers. The messages from every call
// are gathered in order and returned together.
QStringList registerControlMembers(ScriptHost &host)
{
    pascal::Engine &e = *host.engine();
    QStringList errors;
    errors << registerClassMembers(
        e, "TdbButton",
        std::vector<MemberHandler>{
            // As a user's click: the script's click procedure, the action, the after-click.
            {"Click", [](Call &c) { self<controls::TdbButton>(c)->click(); }},
            {"dbGetSqlStatement",
             [](Call &c) { c.setStringResult(self<controls::TdbButton>(c)->FGetSqlStatement); }},
        });
    // TdbEdit gets the shared edit members plus Create, so scripts can make new edits.
    auto editMembers = lineEditMembers();
    editMembers.push_back(createdControl<controls::TdbEdit>());
    errors << registerClassMembers(e, "TdbEdit", editMembers);
    // This is a fresh copy of the edit members, so BiDiMode goes to TdbEditCount alone and never
    // to TdbEdit.
    auto editCount = lineEditMembers();
    // Right to left for every right-to-left mode.
    editCount.push_back(
        {"BiDiMode",
         [](Call &c) {
             // Reads 1 for right to left and 0 otherwise. The setter treats any nonzero value as
             // right to left, so writing 2 reads back as 1.
             c.setIntResult(self<QWidget>(c)->layoutDirection() == Qt::RightToLeft ? 1 : 0);
         },
         [](Call &c) {
             self<QWidget>(c)->setLayoutDirection(c.intArg(0) == 0 ? Qt::LeftToRight
                                                                   : Qt::RightToLeft);
         }});
    errors << registerClassMembers(e, "TdbEditCount", editCount);
    auto fileMembers = lineEditMembers();
    // Keeps the first six shared members, Clear through SelectAll, then replaces Clear with the
    // control's own clearFile.
    fileMembers.resize(6); // no selection properties
    fileMembers[0] = {"Clear", [](Call &c) { self<controls::TdbFileToDatabase>(c)->clearFile(); }};
    fileMembers.push_back(
        {"ClearEx", [](Call &c) { self<controls::TdbFileToDatabase>(c)->ClearEx(); }});
    using Image = controls::TdbImageDataBase;
    errors << registerClassMembers(
        e, "TdbImageDataBase",
        std::vector<MemberHandler>{
            {"Clear", [](Call &c) { self<Image>(c)->Clear(); }},
            {"LoadPicture", [](Call &c) { self<Image>(c)->LoadPicture(c.stringArg(0)); }},
            {"LoadFromDatabase",
             [](Call &c) {
                 c.setBoolResult(self<Image>(c)->LoadFromDatabase(c.stringArg(0), c.stringArg(1),
                                                                  int(c.intArg(2))));
             }},
        });
    errors << registerClassMembers(e, "TdbFileToDatabase", fileMembers);
    // TdbMemo is handled as the QPlainTextEdit it is taken as by every memo member.
    errors << registerClassMembers(e, "TdbMemo", memoMembers());
    errors << registerClassMembers(
        e, "TdbDateTimePicker",
        std::vector<MemberHandler>{
            // As the F4 key does: the calendar drops down.
            {"OpenCalendar",
             [](Call &c) {
                 // The key event goes to the inner date edit. If that edit has a calendar popup
                 // which is still hidden after the key, a left press and release follow at its
                 // arrow.
                 QDateTimeEdit *editor = self<controls::TdbDateTimePicker>(c)->editor();
                 QKeyEvent f4(QEvent::KeyPress, Qt::Key_F4, Qt::NoModifier);
                 QCoreApplication::sendEvent(editor, &f4);
                 // The toolkit's date edit drops its calendar down on a click of its arrow
                 // only.
                 if (!editor->calendarPopup() ||
                     (editor->calendarWidget() && editor->calendarWidget()->isVisible()))
                     return;
                 // The arrow is taken as 4 pixels in from the right edge at half the height, so an
                 // edit 120 wide and 24 high gets the point (116, 12).
                 const QPointF arrow(editor->width() - 4, editor->height() / 2.0);
                 QMouseEvent press(QEvent::MouseButtonPress, arrow, editor->mapToGlobal(arrow),
                                   Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
                 QCoreApplication::sendEvent(editor, &press);
                 QMouseEvent release(QEvent::MouseButtonRelease, arrow, editor->mapToGlobal(arrow),
                                     Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
                 QCoreApplication::sendEvent(editor, &release);
             }},
            {"DateTime",
             [](Call &c) { c.setResult(self<controls::TdbDateTimePicker>(c)->dateTime()); },
             [](Call &c) {
                 // The argument goes through toDateTime, so a value that does not convert sets an
                 // invalid date-time.
                 self<controls::TdbDateTimePicker>(c)->setDateTime(c.arg(0).toDateTime());
             }},
        });
    errors << registerClassMembers(
        e, "TdbComboBox",
        std::vector<MemberHandler>{
            {"GetCount",
             [](Call &c) { c.setIntResult(self<controls::TdbComboBox>(c)->GetCount()); }},
            // The caret in the box's text; a list without typing has it at the start.
            {"SelStart",
             [](Call &c) {
                 // A combo box that cannot be typed into has no line edit, so the getter answers 0
                 // and the setter does nothing.
                 QLineEdit *line = self<controls::TdbComboBox>(c)->lineEdit();
                 c.setIntResult(line ? line->cursorPosition() : 0);
             },
             [](Call &c) {
                 if (QLineEdit *line = self<controls::TdbComboBox>(c)->lineEdit())
                     line->setCursorPosition(int(c.intArg(0)));
             }},
            {"DoOnChange", [](Call &c) { self<controls::TdbComboBox>(c)->DoOnChange(); }},
            {"Clear", [](Call &c) { self<controls::TdbComboBox>(c)->Clear(); }},
            {"SetAllCheckBoxes",
             [](Call &c) { self<controls::TdbComboBox>(c)->SetAllCheckBoxes(c.boolArg(0)); }},
            {"dbAddRecord",
             [](Call &c) {
                 self<controls::TdbComboBox>(c)->dbAddRecord(int(c.intArg(0)), c.stringArg(1));
             }},
            {"dbEditRecord",
             [](Call &c) {
                 self<controls::TdbComboBox>(c)->dbEditRecord(int(c.intArg(0)), c.stringArg(1));
             }},
            {"dbDeleteRecord",
             [](Call &c) { self<controls::TdbComboBox>(c)->dbDeleteRecord(int(c.intArg(0))); }},
            {"dbSQLExecute",
             [](Call &c) { self<controls::TdbComboBox>(c)->dbSQLExecute(c.stringArg(0)); }},
            {"dbIndexToID",
             [](Call &c) {
                 c.setIntResult(self<controls::TdbComboBox>(c)->dbIndexToID(int(c.intArg(0))));
             }},
            {"dbUpdate", [](Call &c) { self<controls::TdbComboBox>(c)->dbUpdate(); }},
            {"ItemsChecked",
             [](Call &c) {
                 c.setBoolResult(self<controls::TdbComboBox>(c)->ItemsChecked(int(c.intArg(0))));
             },
             [](Call &c) {
                 self<controls::TdbComboBox>(c)->setItemsChecked(int(c.intArg(0)), c.boolArg(1));
             }},
        });
    errors << registerClassMembers(
        e, "TdbMonthCalendar",
        std::vector<MemberHandler>{
            // Adds the listed days of the month (1 to 31) to the mask; bit 0 is day 1.
            {"BoldDays",
             [](Call &c) {
                 // The second argument is both the starting mask and, through setVar, the place
                 // the result is written back. Days 1 and 3 on a mask of 0 give 1 | 4 = 5; values
                 // outside 1 to 31 are skipped.
                 quint32 mask = quint32(c.arg(1).toLongLong());
                 for (const QVariant &day : c.arg(0).toList())
                     if (const qint64 d = day.toLongLong(); d >= 1 && d <= 31)
                         mask |= 1u << (d - 1);
                 c.setVar(1, qint64(mask));
             }},
        });
    errors << registerClassMembers(e, "TdbPanel",
                                   std::vector<MemberHandler>{ControlCanvasMember()});
    errors << registerClassMembers(
        e, "TdbGroupBox",
        std::vector<MemberHandler>{
            {"FindComponent",
             [](Call &c) {
                 // Returns the first child, among those LiveChildren yields, whose name matches
                 // ignoring case. An empty name matches nothing, and the result is then nil.
                 QObject *found = nullptr;
                 for (QObject *o : platform::LiveChildren<QObject>(*c.self()))
                     if (!c.stringArg(0).isEmpty() &&
                         o->objectName().compare(c.stringArg(0), Qt::CaseInsensitive) == 0) {
                         found = o;
                         break;
                     }
                 c.setObjectResult(found);
             }},
        });
    errors << registerClassMembers(
        e, "TdbPageControl",
        std::vector<MemberHandler>{
            {"ActivePageIndex",
             [](Call &c) { c.setIntResult(self<QTabWidget>(c)->currentIndex()); },
             [](Call &c) { self<QTabWidget>(c)->setCurrentIndex(int(c.intArg(0))); }},
        });
    errors << registerClassMembers(e, "TdbTabSheet",
                                   std::vector<MemberHandler>{
                                       {"TabIndex",
                                        [](Call &c) {
                                            // A sheet sits inside the tab widget's internal page
                                            // stack rather than directly under it, so the loop
                                            // climbs parents to the first QTabWidget. No such
                                            // ancestor, or a self that is not a widget, gives -1.
                                            QWidget *sheet = qobject_cast<QWidget *>(c.self());
                                            for (QWidget *p = sheet ? sheet->parentWidget()
                                                                    : nullptr;
                                                 p; p = p->parentWidget())
                                                if (auto *tabs = qobject_cast<QTabWidget *>(p)) {
                                                    c.setIntResult(tabs->indexOf(sheet));
                                                    return;
                                                }
                                            c.setIntResult(-1);
                                        }},
                                   });
    using Grid = controls::TdbStringGridEx;
    // Checks both indices before Cells reads or writes: the column must be below columnCount() and
    // the row below RowCount(). A grid of 3 columns raises ERangeError, naming both indices, for
    // column 3.
    const auto cell = [](Call &c, Grid *g) {
        const qint64 column = c.intArg(0), row = c.intArg(1);
        if (column < 0 || row < 0 || column >= g->columnCount() || row >= g->RowCount())
            c.raise(QStringLiteral("Grid index out of bounds (%1, %2)").arg(column).arg(row),
                    QStringLiteral("ERangeError"));
        return std::pair{int(column), int(row)};
    };
    errors << registerClassMembers(
        e, "TdbStringGridEx",
        std::vector<MemberHandler>{
            createdControl<Grid>(),
            ControlCanvasMember(),
            // The grid's first columns stay while the others scroll sideways.
            {"FixedCols", [](Call &c) { c.setIntResult(c.self()->property("FixedCols").toInt()); },
             [](Call &c) { c.self()->setProperty("FixedCols", c.intArg(0)); }},
            {"dbUpdate",
             [](Call &c) {
                 // Runs dbExecute and always answers an empty string.
                 self<Grid>(c)->dbExecute();
                 c.setStringResult(QString());
             }},
            {"dbSQLExecute", [](Call &c) { self<Grid>(c)->dbSQLExecute(); }},
            {"dbIndexToID",
             [](Call &c) { c.setIntResult(self<Grid>(c)->dbIndexToID(int(c.intArg(0)))); }},
            {"RowCount", [](Call &c) { c.setIntResult(self<Grid>(c)->RowCount()); },
             [](Call &c) {
                 // Zero or less clears every row, and a larger count adds the difference through
                 // AddRow. A smaller positive count changes nothing, so with 10 rows, 15 adds 5
                 // and 4 keeps 10.
                 Grid *g = self<Grid>(c);
                 const qint64 wanted = c.intArg(0);
                 if (wanted <= 0)
                     g->ClearRows();
                 else if (wanted > g->RowCount())
                     g->AddRow(int(wanted - g->RowCount()));
             }},
            {"AddRow", [](Call &c) { c.setIntResult(self<Grid>(c)->AddRow(int(c.intArg(0)))); }},
            {"ClearRows", [](Call &c) { self<Grid>(c)->ClearRows(); }},
            {"Cells",
             [cell](Call &c) {
                 // Both accessors go through cell, so an out-of-range index raises before the grid
                 // is touched.
                 Grid *g = self<Grid>(c);
                 const auto [column, row] = cell(c, g);
                 c.setStringResult(g->Cells(column, row));
             },
             [cell](Call &c) {
                 Grid *g = self<Grid>(c);
                 const auto [column, row] = cell(c, g);
                 g->setCells(column, row, c.stringArg(2));
             }},
            {"SelectedRow", [](Call &c) { c.setIntResult(self<Grid>(c)->currentRow()); },
             [](Call &c) {
                 // The column stays where the current cell is. With no current cell the column
                 // index is -1, which std::max raises to 0.
                 Grid *g = self<Grid>(c);
                 g->setCurrentCell(int(c.intArg(0)), std::max(0, g->currentIndex().column()));
             }},
            {"SelectedColumn",
             [](Call &c) { c.setIntResult(self<Grid>(c)->currentIndex().column()); },
             [](Call &c) {
                 Grid *g = self<Grid>(c);
                 g->setCurrentCell(std::max(0, g->currentRow()), int(c.intArg(0)));
             }},
            {"SelectedCount",
             [](Call &c) {
                 // selectedRows counts only rows whose every column is selected. Without a
                 // selection model the answer is 0.
                 Grid *g = self<Grid>(c);
                 c.setIntResult(g->selectionModel() ? g->selectionModel()->selectedRows().size()
                                                    : 0);
             }},
            {"ScrollToRow",
             [](Call &c) {
                 // Scrolls to column 0 of the row. A row outside the model gives an invalid index.
                 Grid *g = self<Grid>(c);
                 g->scrollTo(g->model()->index(int(c.intArg(0)), 0));
             }},
            {"BeginUpdate", [](Call &c) { self<Grid>(c)->setUpdatesEnabled(false); }},
            {"EndUpdate", [](Call &c) { self<Grid>(c)->setUpdatesEnabled(true); }},
            {"ClientWidth", [](Call &c) { c.setIntResult(self<Grid>(c)->viewport()->width()); }},
            {"ClientHeight", [](Call &c) { c.setIntResult(self<Grid>(c)->viewport()->height()); }},
        });
    return errors;
}

} // namespace script
