/*
 * Declares the memo control, a plain text editor that is also a DataControl. The Q_PROPERTY lines
 * expose the table, field, default value and event-name strings to the property system by name,
 * and sqlValue read-only. The overrides are the hooks that record handling calls to save, reset,
 * load and search through this control, and their bodies are in the matching source file or inline
 * here.
 */
#pragma once

#include "controls/DataControl.h"

#include "controls/Enums.h"

#include <QPlainTextEdit>
#include <QString>

namespace controls
{

// Several lines of text bound to a column.
class TdbMemo : public QPlainTextEdit, public DataControl
{
    Q_OBJECT
    Q_PROPERTY(QString dbTable MEMBER FTable)
    Q_PROPERTY(QString sqlValue READ sqlValue)
    Q_PROPERTY(QString dbField MEMBER FField)
    Q_PROPERTY(QString dbDefaultValue MEMBER FDefaultValue)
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
    explicit TdbMemo(QWidget *parent = nullptr);

    // Table and field of the bound column, which ColumnMatches compares against the loaded row's
    // columns.
    QString FTable;
    QString FField;
    // Text put into the editor when a new record starts.
    QString FDefaultValue;
    // The FOn fields hold the names of script handlers, one for each event the property of the
    // same name exposes.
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

    // The text as an SQL literal (lines joined by CR LF), "NULL" when empty.
    QString sqlValue() const;

    QString boundTable() const override { return FTable; }
    QString boundField() const override { return FField; }
    bool isEmptyValue() const override { return toPlainText().isEmpty(); }
    void addSaveColumns(const RecordContext &context, SaveRequest &request) override;
    // A new record shows the default value, not an empty editor.
    void resetForNewRecord(const RecordContext &) override { setPlainText(FDefaultValue); }
    void loadRecord(const RecordContext &context, LoadRequest &request) override;
    // Returning true lets the memo fill from columns of joined tables as well as from its own
    // table.
    bool loadsJoinedColumns() const override { return true; }
    std::optional<SearchTerm> searchTerm(const RecordContext &) const override
    {
        SearchTerm term;
        term.kind = records::SearchKind::Memo;
        term.table = FTable;
        term.field = FField;
        term.text = toPlainText();
        // A search uses the memo only when it is bound and has text. The shown value is the raw
        // text, with LF line ends.
        term.hasValue = isBound() && !term.text.isEmpty();
        term.shownValue = term.text;
        return term;
    }
};

} // namespace controls
