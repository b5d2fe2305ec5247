/*
 * Builds a modal dialog from a dialog page and the script components of its controls, and writes
 * what the user entered back into those components. Control i of the page pairs with component i.
 * Each widget takes its place, text and state from its component, and each editable widget keeps a
 * reader that copies its value back. Buttons read every widget, run the click callback and then
 * close the dialog by their modal result. An accepted dialog reads all widgets once more before
 * returning.
 */
#include "reports/ReportDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>

namespace reports
{

namespace
{

// The modal result that rejects the dialog; 0 closes nothing, and any other value accepts.
constexpr int modalCancel = 2;

// Reads a widget's value back into its component.
using Reader = std::function<void()>;

} // namespace

bool showDialogPage(const DialogPageModel &page, const QList<ReportComponent *> &controls,
                    const std::function<void(ReportComponent *)> &click, QWidget *parent)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(page.caption);
    dialog.setFixedSize(page.size.toSize());
    QList<Reader> readers;
    QPushButton *firstOk = nullptr;
    auto readAll = [&readers] {
        for (const Reader &r : readers)
            r();
    };
    // Controls are paired by index; entries beyond the shorter of the two lists are ignored.
    for (qsizetype i = 0; i < page.controls.size() && i < controls.size(); ++i) {
        const DialogControlModel &m = page.controls[i];
        ReportComponent *c = controls[i];
        // The bounds come from the component rather than the model, so bounds that the dialog's
        // onShow event changed are used; toRect rounds the fractions.
        const QRect where = QRectF(c->left, c->top, c->width, c->height).toRect();
        QWidget *w = nullptr;
        switch (m.kind) {
        case DialogControlKind::Label:
            w = new QLabel(c->caption, &dialog);
            break;
        case DialogControlKind::Edit: {
            auto *e = new QLineEdit(c->text, &dialog);
            // The widgets belong to the dialog, which lives until this function returns, and the
            // readers run only while it does.
            readers << [e, c] { c->text = e->text(); };
            w = e;
            break;
        }
        case DialogControlKind::Memo: {
            auto *e = new QPlainTextEdit(c->text, &dialog);
            readers << [e, c] { c->text = e->toPlainText(); };
            w = e;
            break;
        }
        case DialogControlKind::CheckBox:
        case DialogControlKind::RadioButton: {
            QAbstractButton *b = m.kind == DialogControlKind::CheckBox
                                     ? static_cast<QAbstractButton *>(new QCheckBox(&dialog))
                                     : new QRadioButton(&dialog);
            b->setText(c->caption);
            b->setChecked(c->checked);
            readers << [b, c] { c->checked = b->isChecked(); };
            w = b;
            break;
        }
        case DialogControlKind::ComboBox:
        case DialogControlKind::ListBox: {
            if (m.kind == DialogControlKind::ComboBox) {
                auto *box = new QComboBox(&dialog);
                box->addItems(c->items);
                box->setCurrentIndex(c->itemIndex);
                readers << [box, c] {
                    c->itemIndex = box->currentIndex();
                    c->text = box->currentText();
                };
                w = box;
            } else {
                auto *list = new QListWidget(&dialog);
                list->addItems(c->items);
                list->setCurrentRow(c->itemIndex);
                readers << [list, c] {
                    c->itemIndex = list->currentRow();
                    c->text = list->currentItem() ? list->currentItem()->text() : QString();
                };
                w = list;
            }
            break;
        }
        case DialogControlKind::DateEdit:
        case DialogControlKind::TimeEdit: {
            QDateTimeEdit *e = m.kind == DialogControlKind::DateEdit
                                   ? static_cast<QDateTimeEdit *>(new QDateEdit(&dialog))
                                   : new QTimeEdit(&dialog);
            // A component without a valid date and time starts at the current moment.
            e->setDateTime(c->dateTime.isValid() ? c->dateTime : QDateTime::currentDateTime());
            if (m.kind == DialogControlKind::DateEdit)
                e->setCalendarPopup(true);
            readers << [e, c] { c->dateTime = e->dateTime(); };
            w = e;
            break;
        }
        case DialogControlKind::Button: {
            auto *b = new QPushButton(c->caption, &dialog);
            const int result = c->modalResult;
            // The first button that accepts becomes the default, so Enter presses it.
            if (result != 0 && result != modalCancel && !firstOk)
                firstOk = b;
            // The widgets are read before the click callback, so the control's click event sees
            // what the user has entered so far.
            QObject::connect(b, &QPushButton::clicked, &dialog, [&, c, result] {
                readAll();
                click(c);
                if (result == modalCancel)
                    dialog.reject();
                else if (result != 0)
                    dialog.accept();
            });
            w = b;
            break;
        }
        case DialogControlKind::Other:
            break;
        }
        if (!w)
            continue;
        w->setObjectName(c->objectName());
        w->setGeometry(where);
        w->setVisible(c->visible);
    }
    if (firstOk) {
        firstOk->setDefault(true);
        firstOk->setAutoDefault(true);
    }
    // Closing with the window's close button or Escape rejects, and no final read takes place; the
    // components keep only what earlier button clicks read.
    const bool accepted = dialog.exec() == QDialog::Accepted;
    if (accepted)
        readAll();
    return accepted;
}

} // namespace reports
