/*
 * Declares the record-counter control: a line edit bound to the fixed record_count column of
 * FTable, with the data-control hooks it answers for saving, loading and searching. Apart from
 * FTable and FBeginValue, its properties hold the names given for its events.
 */
#pragma once

#include "controls/DataControl.h"

#include "controls/Enums.h"

#include <QLineEdit>
#include <QString>

namespace controls
{

// Shows the record counter of a table; read-only.
class TdbEditCount : public QLineEdit, public DataControl
{
    Q_OBJECT
    Q_PROPERTY(QString dbTable MEMBER FTable)
    Q_PROPERTY(int dbBeginValue MEMBER FBeginValue)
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
    explicit TdbEditCount(QWidget *parent = nullptr);

    QString FTable;
    // The start value handed to records::NextRecordCount for this table.
    int FBeginValue = 0;

    QString boundTable() const override { return FTable; }
    // The column is fixed, whatever the project element names.
    QString boundField() const override { return QStringLiteral("record_count"); }
    // Tests the raw text, so text made only of spaces counts as not empty here, although
    // addSaveColumns saves it as NULL.
    bool isEmptyValue() const override { return text().isEmpty(); }
    void addSaveColumns(const RecordContext &context, SaveRequest &request) override;
    void resetForNewRecord(const RecordContext &context) override;
    void loadRecord(const RecordContext &context, LoadRequest &request) override;
    std::optional<SearchTerm> searchTerm(const RecordContext &) const override
    {
        SearchTerm term;
        term.kind = records::SearchKind::EditCount;
        term.table = FTable;
        term.field = QStringLiteral("record_count");
        term.text = text();
        // A term is returned even without a table or text, but then hasValue is false; the raw
        // text is both searched and shown.
        term.hasValue = !FTable.isEmpty() && !term.text.isEmpty();
        term.shownValue = term.text;
        return term;
    }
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
};

} // namespace controls
