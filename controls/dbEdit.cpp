/*
 * Implements a line edit bound to a table column that holds free text, masked text, digits only or
 * a formatted currency number. In currency mode the edit shows its number with prefix, suffix,
 * grouping and a fixed count of decimals, strips it to bare digits while focused, and remembers
 * the last number set so that reading it back gives the same double. The decimal separator comes
 * from the shared format settings, and changing it rewrites the number edits of the whole program.
 * Typed keys, the paste shortcuts and the context menu's paste all pass through one number filter.
 * For records, the text becomes an SQL literal chosen by the column's schema type when saving,
 * stored values are loaded back, and search terms are built; BuildTdbEdit creates the control from
 * a project element and wires its events.
 */
#include "controls/dbEdit.h"

#include "controls/Builders.h"
#include "controls/TextInput.h"
#include "db/SqlDialect.h"
#include "project/Parsers.h"
#include "records/TableDefinitions.h"
#include "runtime/LocaleText.h"
#include "runtime/TableSchema.h"

#include "runtime/Runtime.h"
#include "ui/UiServices.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QRegularExpression>

#include <cmath>

namespace controls
{

TdbEdit::TdbEdit(QWidget *parent) : QLineEdit(parent) {}

// Translates a project edit mask into a Qt input mask. For example "(000) 000;1;_" becomes "(999)
// 999;_". An empty mask gives an empty string, which removes any input mask.
QString InputMaskFromEditMask(const QString &mask)
{
    if (mask.isEmpty())
        return QString();
    // Project masks read "mask;keep literals;blank character". Their digit and letter codes
    // differ from the input masks of the toolkit: 0 is a required digit, 9 an optional one,
    // L and l letters, A and a letters or digits, C and c any character.
    const QString body = mask.section(u';', 0, 0);
    const QString blankPart = mask.section(u';', 2, 2);
    // Without a third part the blank character is '_'; only its first character counts.
    const QChar blank = blankPart.isEmpty() ? QChar(u'_') : blankPart[0];
    // Characters that are codes in a Qt input mask; to show one of them as a literal, it needs a
    // backslash in front.
    static const QString special = QStringLiteral("AaNnXx90Dd#HhBb><!\\[]{}");
    QString out;
    for (qsizetype i = 0; i < body.size(); ++i) {
        const QChar c = body[i];
        switch (c.unicode()) {
        case u'0':
            out += u'9';
            break;
        case u'9':
            out += u'0';
            break;
        case u'L':
            out += u'A';
            break;
        case u'l':
            out += u'a';
            break;
        case u'A':
            out += u'N';
            break;
        case u'a':
            out += u'n';
            break;
        case u'C':
            out += u'X';
            break;
        case u'c':
            out += u'x';
            break;
        case u'#':
            out += u'#';
            break;
        case u'>':
            out += u'>';
            break;
        case u'<':
            out += u'<';
            break;
        // '!' is dropped and puts nothing in its place.
        case u'!':
            break;
        // '_' becomes a literal space.
        case u'_':
            out += u' ';
            break;
        // A backslash makes the next character a literal. It is escaped again only when Qt would
        // read it as a code, and a backslash at the very end is dropped.
        case u'\\':
            if (i + 1 < body.size()) {
                ++i;
                if (special.contains(body[i]))
                    out += u'\\';
                out += body[i];
            }
            break;
        default:
            if (special.contains(c))
                out += u'\\';
            out += c;
        }
    }
    // Only the blank character follows the semicolon; the keep-literals part is read later by
    // valueText from FEditMask.
    return out + u';' + blank;
}

void TdbEdit::setEditMask(const QString &mask)
{
    FEditMask = mask;
    setInputMask(InputMaskFromEditMask(mask));
    // The blank template; isEmpty and valueText compare against it, so it must be taken while the
    // edit holds no text (the builder clears the edit first).
    FEmptyEditMask = displayText();
}

QChar TdbEdit::decimalSeparator() const
{
    return pascal::formatSettings().decimalSeparator;
}

// Reduces a number text to digits, one decimal separator and a minus. Example with prefix "$",
// suffix " €" and separator ',': "$1.234,50 €" gives "1234,50". pasteNumber sets separatorSeen and
// minusBlocked so that pasted text adds no second separator or sign.
QString TdbEdit::stripped(const QString &input, bool separatorSeen, bool minusBlocked) const
{
    QString t = input;
    if (!FFormatSuffix.isEmpty() && t.endsWith(FFormatSuffix))
        t.chop(FFormatSuffix.size());
    if (!FFormatPrefix.isEmpty() && t.startsWith(FFormatPrefix))
        t.remove(0, FFormatPrefix.size());
    // An empty remainder reads as 0, and a leading separator gets a 0 in front (",5" gives "0,5").
    if (t.isEmpty())
        t = QStringLiteral("0");
    const QChar separator = decimalSeparator();
    if (t.startsWith(separator))
        t.prepend(u'0');
    // A minus is kept only when the text starts with one and the caller does not block it.
    const bool keepMinus = t.startsWith(u'-') && !minusBlocked;
    bool seen = separatorSeen;
    bool separatorTaken = false;
    QString out;
    for (QChar c : std::as_const(t)) {
        if (c >= u'0' && c <= u'9') {
            out += c;
        } else if (c == separator) {
            if (!seen && !separatorTaken) {
                out += c;
                separatorTaken = true;
            }
        } else if (c == u'-' && keepMinus) {
            out += c;
        }
    }
    return out;
}

double TdbEdit::value() const
{
    // While the shown digits still match the number setValue gave, that exact number is returned,
    // so rounding to FFormatAccuracy loses nothing on saving.
    if (FCurrencyEnabled && m_given && stripped(text()) == m_given->digits)
        return m_given->value;
    const QString source = FCurrencyEnabled ? stripped(text()) : text();
    // A text that reads as no number gives 0.
    return platform::ParseUserNumber(source, pascal::formatSettings()).value_or(0.0);
}

void TdbEdit::setValue(double v)
{
    // In currency mode the number is formatted directly: its general text may hold an
    // exponent, which reading the text back would not understand.
    if (FCurrencyEnabled) {
        setText(formatted(v));
        // Remembers the number together with the bare digits it showed, for value().
        m_given = GivenNumber{v, stripped(text())};
    } else
        setText(platform::GeneralNumberText(v, pascal::formatSettings()));
}

QString TdbEdit::formatted(double v) const
{
    // With grouping and an accuracy of 2 the pattern is "#,##0.00".
    QString pattern = FThousandSeparator ? QStringLiteral("#,##0") : QStringLiteral("0");
    if (FFormatAccuracy > 0)
        pattern += u'.' + QString(qMin(FFormatAccuracy, 18), u'0');
    QString out = platform::FormatNumberPattern(v, pattern, pascal::formatSettings());
    if (!FFormatSuffix.isEmpty())
        out += FFormatSuffix;
    if (!FFormatPrefix.isEmpty())
        out.prepend(FFormatPrefix);
    return out;
}

void TdbEdit::setDecimalSeparator(QChar separator)
{
    const QChar old = decimalSeparator();
    // Only a currency edit changes the shared separator, and only to a comma or point that differs
    // from the current one.
    if (!FCurrencyEnabled || separator == old || (separator != u',' && separator != u'.'))
        return;
    // Every currency edit of the program shows its number again with the new separator, so
    // that all of them keep reading what they show; other number edits keep their text
    // ("00712") with the separator exchanged.
    QList<QPair<TdbEdit *, double>> numbers;
    QList<TdbEdit *> texts;
    // The numbers are read here, before the settings change, because value() parses with the
    // separator that is current.
    for (QWidget *w : QApplication::allWidgets())
        if (auto *edit = qobject_cast<TdbEdit *>(w); edit && !edit->text().isEmpty()) {
            if (edit->FCurrencyEnabled)
                numbers.append({edit, edit->value()});
            else if (edit->FNumbersOnly)
                texts.append(edit);
        }
    pascal::FormatSettings settings = pascal::formatSettings();
    settings.decimalSeparator = separator;
    // Equal separators would read 1,234,50 as 1.2345: the thousands separator takes the old
    // decimal one.
    if (settings.thousandSeparator == separator)
        settings.thousandSeparator = old;
    // From here on, every edit reads and writes numbers with the new separator.
    pascal::setFormatSettings(settings);
    for (const auto &[edit, number] : numbers)
        edit->setValue(number);
    for (TdbEdit *edit : texts)
        edit->setText(QString(edit->text()).replace(old, separator));
}

// Reads the number under the old format and shows it again under the new one. After the change
// stripped() would no longer remove an old prefix or suffix, so a suffix change from " kg" to " t"
// would otherwise leave "5 kg" unreadable.
template <typename Change> void TdbEdit::reformat(Change change)
{
    // A text that reads as no number is left as it is.
    const std::optional<double> number =
        text().isEmpty()   ? std::nullopt
        : FCurrencyEnabled ? std::optional<double>(value())
                           : platform::ParseUserNumber(text(), pascal::formatSettings());
    change();
    // Plain text edits keep their text unchanged.
    if (number && (FCurrencyEnabled || FNumbersOnly))
        setValue(*number);
}

void TdbEdit::setFormatSuffix(const QString &suffix)
{
    reformat([&] { FFormatSuffix = suffix; });
}

void TdbEdit::setFormatPrefix(const QString &prefix)
{
    reformat([&] { FFormatPrefix = prefix; });
}

void TdbEdit::setFormatAccuracy(int accuracy)
{
    reformat([&] { FFormatAccuracy = accuracy; });
}

void TdbEdit::setThousandSeparator(bool grouped)
{
    reformat([&] { FThousandSeparator = grouped; });
}

void TdbEdit::setCurrencyEnabled(bool currency)
{
    reformat([&] { FCurrencyEnabled = currency; });
}

// Formats the current number again; an empty edit stays empty.
void TdbEdit::Refresh()
{
    if (!text().isEmpty())
        setText(formatted(value()));
}

bool TdbEdit::isEmpty() const
{
    if (FEditMask.isEmpty())
        return text().isEmpty();
    // Whether literals are saved with the value or not, the control is empty as long as it
    // shows nothing but the blank template of its mask.
    return displayText() == FEmptyEditMask;
}

QString TdbEdit::valueText() const
{
    const QStringList parts = FEditMask.split(u';');
    // Literals are removed only when the mask's second part is "0"; otherwise the text goes out as
    // the edit holds it.
    if (FEditMask.isEmpty() || parts.size() < 2 || parts[1] != u"0")
        return text();
    // Positions where the blank template shows its blank character are the user's; every
    // other position holds a literal of the mask.
    const QString blankPart = parts.value(2);
    const QChar blank = blankPart.isEmpty() ? QChar(u'_') : blankPart[0];
    const QString shown = displayText();
    QString out;
    // With the template "(___) ___" and the display "(12_) 345" the result is "12345".
    for (qsizetype i = 0; i < shown.size() && i < FEmptyEditMask.size(); ++i)
        if (FEmptyEditMask[i] == blank && shown[i] != blank)
            out += shown[i];
    return out;
}

QString TdbEdit::literal(LiteralKind kind, const platform::SqlDialect &dialect,
                         QString *error) const
{
    // An empty control gives NULL whatever the kind.
    if (isEmpty())
        return QStringLiteral("NULL");
    switch (kind) {
    case LiteralKind::Number:
        return SqlNumber(value());
    case LiteralKind::Integer: {
        const double whole = std::trunc(value());
        // Beyond 64 bits the conversion would wrap into a different number.
        if (!std::isfinite(whole) || std::fabs(whole) >= 9.2233720368547758e18) {
            if (error)
                *error = QStringLiteral("The number is too large for this field.");
            // The empty result comes with the error set; callers test the error, not the text.
            return QString();
        }
        return QString::number(qint64(whole));
    }
    case LiteralKind::Text:
        break;
    }
    return dialect.textLiteral(valueText());
}

QString TdbEdit::sqlValue() const
{
    // This literal is never Integer, and it is not checked against the column's type.
    return literal(FCurrencyEnabled || FNumbersOnly ? LiteralKind::Number : LiteralKind::Text,
                   DialectOf(this));
}

void TdbEdit::addSaveColumns(const RecordContext &context, SaveRequest &request)
{
    if (!isBound())
        return;
    const QString type = records::FieldTypeOf(context.schema, FTable, FField);
    // REAL and CURRENCY columns take a number, INTEGER a whole number, and any other or unknown
    // type takes text.
    const LiteralKind kind = (type == u"REAL" || type == u"CURRENCY") ? LiteralKind::Number
                             : type == u"INTEGER"                     ? LiteralKind::Integer
                                                                      : LiteralKind::Text;
    QString error;
    const QString text = literal(kind, context.dialect, &error);
    // An oversized whole number leaves this column out and hands its message on as a hint.
    if (!error.isEmpty()) {
        request.error = error;
        request.errorAsHint = true;
        return;
    }
    request.columns.append({FField, text});
}

void TdbEdit::resetForNewRecord(const RecordContext &)
{
    if (FCurrencyEnabled) {
        // Defaults in project files are written with a point.
        setValue(platform::ParseUserNumber(FDefaultValue, pascal::FormatSettings::invariant())
                     .value_or(0.0));
        Refresh();
    } else {
        // Other edits, numbers-only ones included, take the default text unchanged.
        setText(FDefaultValue);
    }
}

void TdbEdit::loadRecord(const RecordContext &context, LoadRequest &request)
{
    const platform::ResultSet &row = request.row;
    // Each matching column is applied in turn, so with several the last one decides.
    for (int col = 0; col < row.columnCount(); ++col) {
        if (!ColumnMatches(row.columnName(col), request.table, FTable, FField))
            continue;
        const QString text =
            StoredValueText(row, col, records::FieldTypeOf(context.schema, FTable, FField));
        // A currency edit takes the stored number itself: the text of a very large or very
        // small number has an exponent, which the edit's digits cannot hold.
        const auto number =
            FCurrencyEnabled && !row.isNull(col)
                ? platform::ParseUserNumber(row.text(col), pascal::FormatSettings::invariant())
                : std::nullopt;
        // When the stored text reads as no number, or the value is NULL, the stored text is shown
        // instead.
        if (number)
            setValue(*number);
        else
            setText(text);
        // A currency edit then formats what it shows; Refresh leaves an empty text, as from NULL,
        // blank.
        if (FCurrencyEnabled && !number)
            Refresh();
    }
}

std::optional<SearchTerm> TdbEdit::searchTerm(const RecordContext &) const
{
    SearchTerm term;
    term.kind = records::SearchKind::Edit;
    term.table = FTable;
    term.field = FField;
    term.filter = FFilter;
    // Only a bound edit with a non-empty value takes part in the search.
    term.hasValue = isBound() && !isEmpty();
    // A masked value is trimmed, so that blank positions left in it do not count.
    term.text = FEditMask.isEmpty() ? valueText() : valueText().trimmed();
    const QString source = FCurrencyEnabled ? stripped(text()) : term.text;
    // A currency edit reads its number from the bare digits; a text that reads as no number leaves
    // the number empty.
    term.number = platform::ParseUserNumber(source, pascal::formatSettings());
    term.numeric = FNumbersOnly || FCurrencyEnabled;
    term.shownValue = term.text;
    return term;
}

void TdbEdit::focusInEvent(QFocusEvent *event)
{
    // While focused, a currency edit shows only bare digits, so the user edits no prefix, suffix
    // or grouping.
    if (FCurrencyEnabled && !text().isEmpty())
        setText(stripped(text()));
    QLineEdit::focusInEvent(event);
}

void TdbEdit::focusOutEvent(QFocusEvent *event)
{
    // Leaving the edit brings the formatted text back.
    if (FCurrencyEnabled)
        Refresh();
    QLineEdit::focusOutEvent(event);
}

// Returns the character to insert, or none when the key is to be swallowed.
std::optional<QChar> TdbEdit::acceptedNumberKey(QChar typed) const
{
    // Control characters are editing keys, never text: Backspace (8), Delete (127, as X11
    // sends it), copy, cut, paste and undo (3, 24, 22, 26).
    if ((typed >= u'0' && typed <= u'9') || !typed.isPrint())
        return typed;
    const QChar separator = decimalSeparator();
    if (typed == u',' || typed == u'.') {
        // A second separator is refused.
        if (text().contains(separator))
            return std::nullopt;
        return separator;
    }
    // A minus is taken only at the start and only once.
    if (typed == u'-' && cursorPosition() == 0 && !text().contains(u'-'))
        return typed;
    return std::nullopt;
}

void TdbEdit::keyPressEvent(QKeyEvent *event)
{
    // Both paste shortcuts go through the number filter instead of pasting raw text.
    if (FCurrencyEnabled &&
        (event->matches(QKeySequence::Paste) ||
         (event->key() == Qt::Key_Insert && event->modifiers() == Qt::ShiftModifier))) {
        pasteNumber();
        event->accept();
        return;
    }
    const QString typed = event->text();
    // Enter, Escape and Tab belong to the form (its default and cancel buttons, the focus
    // order), not to the text.
    const bool formKey = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
                         event->key() == Qt::Key_Escape || event->key() == Qt::Key_Tab ||
                         event->key() == Qt::Key_Backtab;
    // Only single-character keys of number edits are filtered; keys that produce no text, such as
    // arrows, go straight on.
    if ((FCurrencyEnabled || FNumbersOnly) && typed.size() == 1 && !formKey) {
        const std::optional<QChar> accepted = acceptedNumberKey(typed[0]);
        if (!accepted) {
            event->accept();
            return;
        }
        if (*accepted != typed[0]) {
            // The point or comma goes in as this edit's separator.
            insert(QString(*accepted));
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void TdbEdit::contextMenuEvent(QContextMenuEvent *event)
{
    if (!FCurrencyEnabled) {
        QLineEdit::contextMenuEvent(event);
        return;
    }
    QMenu *menu = createStandardContextMenu();
    // The menu deletes itself once it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (QAction *action : menu->actions())
        if (action->objectName() == u"edit-paste") {
            // The menu's paste goes through the same filter as the keyboard's.
            disconnect(action, &QAction::triggered, nullptr, nullptr);
            connect(action, &QAction::triggered, this, &TdbEdit::pasteNumber);
        }
    menu->popup(event->globalPos());
}

void TdbEdit::pasteNumber()
{
    if (!FCurrencyEnabled) {
        paste();
        return;
    }
    const QChar separator = decimalSeparator();
    QString base = text();
    int caret = cursorPosition();
    // A selection is replaced: it is cut out of the base text and the caret moves to where it
    // started.
    if (hasSelectedText()) {
        caret = selectionStart();
        base.remove(caret, selectedText().size());
    }
    const bool separatorSeen = base.contains(separator);
    const bool minusBlocked = base.contains(u'-') && caret > 0;
    platform::Runtime *rt = RuntimeOf(this);
    QString clip = rt ? rt->ui().clipboardText() : QApplication::clipboard()->text();
    if (clip.isEmpty())
        return;
    // Both the point and the comma in the clipboard become this edit's separator. Example with
    // ',': text "12", caret 2, clipboard "3.5" gives "123,5" with the caret at 5.
    if (separator == u',')
        clip.replace(u'.', u',');
    else
        clip.replace(u',', u'.');
    QString pasted = stripped(clip, separatorSeen, minusBlocked);
    // A minus may only start the text, so one pasted after position 0 is dropped.
    if (!minusBlocked && caret > 0 && pasted.contains(u'-'))
        pasted.remove(pasted.indexOf(u'-'), 1);
    if (caret == 0 && base.contains(u'-')) {
        // The pasted text brings its own sign.
        base.remove(base.indexOf(u'-'), 1);
    }
    // The caret is clamped, because removing the minus may have shortened the base text.
    base.insert(qMin(caret, int(base.size())), pasted);
    caret = qMin(caret, int(base.size())) + int(pasted.size());
    // A leading separator gets a 0 in front, and the caret moves on by one with it.
    if (base.startsWith(separator)) {
        base.prepend(u'0');
        ++caret;
    }
    setText(base);
    setCursorPosition(caret);
}

Created BuildTdbEdit(const project::Element &e, QWidget *parent, BuildContext &ctx)
{
    auto *c = new TdbEdit(parent);
    MarkControl(c);
    ApplyPlacement(c, e);
    c->clear();
    c->setReadOnly(Bool(e, "ReadOnly", false));
    c->FNumbersOnly = Bool(e, "NumbersOnly", false);
    // Set directly rather than through setCurrencyEnabled: the text is empty at this point, so
    // there is nothing to reformat.
    c->FCurrencyEnabled = Bool(e, "dbCurrency", false);
    if (c->FCurrencyEnabled)
        c->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    c->FFormatAccuracy = Int(e, "dbAccuracy", 2);
    c->FFormatPrefix = Text(e, "dbPrefix");
    c->FFormatSuffix = Text(e, "dbSuffix");
    c->FThousandSeparator = Bool(e, "dbThousandSeparator", false);
    c->FDefaultValue = Text(e, "dbDefaultValue");
    // The mask is set after clear(), so its blank template is taken from an empty edit.
    c->setEditMask(Text(e, "dbEditMask"));
    c->FIncrementalSearch = Text(e, "dbIncremSearch");
    c->FFilter = FilterCode(Text(e, "dbFilter"), true);
    c->FTable = Text(e, "dbTable");
    c->FField = Text(e, "dbField");
    c->setProperty("AutoSelect", Bool(e, "AutoSelect", true));
    c->setProperty("AutoSize", Bool(e, "AutoSize", true));
    c->setProperty("CharCase", int(project::StrToCharCase(Text(e, "CharCase"))));
    ApplyLineEditInput(c, Int(e, "MaxLength", 0), project::StrToCharCase(Text(e, "CharCase")));
    const QString mask = Text(e, "PasswordChar");
    if (!mask.isEmpty()) {
        c->setEchoMode(QLineEdit::Password);
        c->setProperty("PasswordChar", mask.left(1));
    }
    c->setPlaceholderText(Text(e, "TextHint"));
    // The initial text comes after the mask, so the mask shapes it.
    c->setText(Text(e, "Text"));
    ApplyEventNames(c, e);

    WireLineEdit(c, ctx.router, "OnEditChange", "OnEditDblClick");

    // This comes before the default look is read below, so those defaults hold what it set.
    ApplyShared(c, e,
                GroupFont | GroupTabOrder | GroupAlignment | GroupBevels | GroupBorder |
                    GroupColorWindow);
    // The look the edit returns to when its text stops looking like a link.
    c->FDefaultFontColor = c->property("FontColor").toInt();
    c->FDefaultFontStyle = c->property("FontStyle").toInt();
    c->FDefaultCursor = c->property("Cursor").toInt();
    return {c, true};
}

} // namespace controls
