#pragma once

#include "controls/DataControl.h"
#include "controls/Enums.h"

#include <QLineEdit>
#include <QString>

#include <optional>

namespace controls
{

// The toolkit's input mask for a mask written in a project file.
QString InputMaskFromEditMask(const QString &mask);

// A single line of text or a number bound to a column.
class TdbEdit : public QLineEdit, public DataControl
{
    Q_OBJECT
    Q_PROPERTY(QString dbTable MEMBER FTable)
    Q_PROPERTY(double Value READ value WRITE setValue)
    Q_PROPERTY(bool IsEmpty READ isEmpty)
    Q_PROPERTY(QString sqlValue READ sqlValue)
    Q_PROPERTY(QString dbField MEMBER FField)
    Q_PROPERTY(QString dbFilter MEMBER FFilter)
    Q_PROPERTY(QString dbDefaultValue MEMBER FDefaultValue)
    Q_PROPERTY(QString dbIncremSearch MEMBER FIncrementalSearch)
    Q_PROPERTY(bool NumbersOnly MEMBER FNumbersOnly)
    Q_PROPERTY(int dbDefaultFontColor MEMBER FDefaultFontColor)
    Q_PROPERTY(int dbDefaultFontStyle MEMBER FDefaultFontStyle)
    Q_PROPERTY(int dbDefaultCursor MEMBER FDefaultCursor)
    Q_PROPERTY(QString dbSuffix MEMBER FFormatSuffix WRITE setFormatSuffix)
    Q_PROPERTY(QString dbPrefix MEMBER FFormatPrefix WRITE setFormatPrefix)
    Q_PROPERTY(int dbAccuracy MEMBER FFormatAccuracy WRITE setFormatAccuracy)
    Q_PROPERTY(bool dbThousandSeparator MEMBER FThousandSeparator WRITE setThousandSeparator)
    Q_PROPERTY(QChar DecimalSeparator READ decimalSeparator WRITE setDecimalSeparator)
    Q_PROPERTY(bool dbCurrency MEMBER FCurrencyEnabled WRITE setCurrencyEnabled)
    Q_PROPERTY(QString dbEditMask READ editMask WRITE setEditMask)
    Q_PROPERTY(QString dbOnChange MEMBER FOnChange)
    Q_PROPERTY(QString dbOnClick MEMBER FOnClick)
    Q_PROPERTY(QString dbOnDoubleClick MEMBER FOnDoubleClick)
    Q_PROPERTY(QString dbOnEnter MEMBER FOnEnter)
    Q_PROPERTY(QString dbOnExit MEMBER FOnExit)
    Q_PROPERTY(QString dbOnKeyDown MEMBER FOnKeyDown)
    Q_PROPERTY(QString dbOnKeyPress MEMBER FOnKeyPress)
    Q_PROPERTY(QString dbOnKeyUp MEMBER FOnKeyUp)
    Q_PROPERTY(QString dbOnMouseDown MEMBER FOnMouseDown)
    Q_PROPERTY(QString dbOnMouseEnter MEMBER FOnMouseEnter)
    Q_PROPERTY(QString dbOnMouseLeave MEMBER FOnMouseLeave)
    Q_PROPERTY(QString dbOnMouseMove MEMBER FOnMouseMove)
    Q_PROPERTY(QString dbOnMouseUp MEMBER FOnMouseUp)

public:
    explicit TdbEdit(QWidget *parent = nullptr);

    QString FTable;
    QString FField;
    QString FFilter = QStringLiteral("=");
    QString FDefaultValue;
    QString FIncrementalSearch;
    bool FNumbersOnly = false;
    int FDefaultFontColor = 0;
    int FDefaultFontStyle = 0;
    int FDefaultCursor = 0;
    QString FEmptyEditMask;
    QString FFormatSuffix;
    QString FFormatPrefix;
    int FFormatAccuracy = 2;
    bool FThousandSeparator = false;
    bool FCurrencyEnabled = false;
    QString FEditMask;
    QString FOnChange;
    QString FOnClick;
    QString FOnDoubleClick;
    QString FOnEnter;
    QString FOnExit;
    QString FOnKeyDown;
    QString FOnKeyPress;
    QString FOnKeyUp;
    QString FOnMouseDown;
    QString FOnMouseEnter;
    QString FOnMouseLeave;
    QString FOnMouseMove;
    QString FOnMouseUp;

    // Sets the input mask and remembers the blank masked text, against which emptiness is
    // tested.
    void setEditMask(const QString &mask);
    QString editMask() const { return FEditMask; }

    // The number in the text (0 when there is none); in currency mode the formatting is
    // stripped first.
    double value() const;
    // Writes the number in the general format; in currency mode then formats it.
    void setValue(double value);
    // Formats the text as a number with the accuracy, grouping, prefix and suffix.
    void Refresh();
    // The text without prefix, suffix, grouping and other characters that are no part of a
    // number.
    QString stripped(const QString &text, bool separatorSeen = false,
                     bool minusBlocked = false) const;
    // The process-wide decimal separator, which every edit reads numbers with.
    QChar decimalSeparator() const;
    // In currency mode, switches to "," or "." as decimal separator for the whole program;
    // any other write does nothing.
    void setDecimalSeparator(QChar separator);
    // The format written by a script: the number shown stays, in the new format.
    void setFormatSuffix(const QString &suffix);
    void setFormatPrefix(const QString &prefix);
    void setFormatAccuracy(int accuracy);
    void setThousandSeparator(bool grouped);
    void setCurrencyEnabled(bool currency);

    // Whether the control holds no value, as saving and searching see it.
    bool isEmpty() const;
    // The text as it is saved: without the mask's literal characters when the mask says
    // they are not part of the value (";0").
    QString valueText() const;
    // The value as an SQL literal: "NULL" when empty, a number in number modes, else text.
    QString sqlValue() const;

    // How the value is written into SQL.
    enum class LiteralKind { Text, Number, Integer };
    // The literal of that kind; empty, with `error` set, for an integer that no 64-bit
    // column can hold.
    QString literal(LiteralKind kind, const platform::SqlDialect &dialect,
                    QString *error = nullptr) const;

    QString boundTable() const override { return FTable; }
    QString boundField() const override { return FField; }
    bool isEmptyValue() const override { return isEmpty(); }
    void addSaveColumns(const RecordContext &context, SaveRequest &request) override;
    void resetForNewRecord(const RecordContext &context) override;
    void clearBeforeLoad() override { clear(); }
    void loadRecord(const RecordContext &context, LoadRequest &request) override;
    bool loadsJoinedColumns() const override { return true; }
    std::optional<SearchTerm> searchTerm(const RecordContext &context) const override;

    // Pastes the clipboard as a number: in currency mode the pasted text is stripped to a
    // number that fits the text around it; otherwise the toolkit pastes as usual.
    void pasteNumber();
    // Whether a typed character may go into a number edit, and the character it becomes (a
    // point or comma becomes the edit's decimal separator).
    std::optional<QChar> acceptedNumberKey(QChar typed) const;

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    QString formatted(double value) const;
    // Changes the format with `change` and shows the number shown before in it.
    template <typename Change> void reformat(Change change);
    // The number a currency edit was given and the digits it showed for it: while it shows
    // them, that number is its value, with the digits its format rounds away or cannot
    // show (10^15 and above, below 10^-5).
    struct GivenNumber {
        double value;
        QString digits;
    };
    std::optional<GivenNumber> m_given;
};

} // namespace controls
