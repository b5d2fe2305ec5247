#pragma once

#include "db/Database.h"
#include "records/SearchInput.h"

#include <QString>

#include <optional>

class QWidget;

namespace platform
{
class Runtime;
class SqlDialect;
class TableSchema;
} // namespace platform

namespace controls
{

// The pieces of the running application that a control needs to save or load its value.
struct RecordContext {
    const platform::TableSchema &schema;
    const platform::SqlDialect &dialect;
    platform::Database &db;
    // The database file, beside which linked files are kept.
    QString databaseFile;

    static RecordContext of(platform::Runtime &runtime);
};

// One column that saving writes.
struct SaveColumn {
    QString column;  // unquoted
    QString literal; // SQL text, or ":name" for a parameter
    // Written without identifier quotes.
    bool bare = false;
};

// What saving the record needs of a control: the columns it writes and the parameters
// they take. Filled by DataControl::addSaveColumns.
struct SaveRequest {
    bool insert = true;
    QList<SaveColumn> columns;
    platform::BlobParams params;
    // Set when the control cannot be saved; the action stops and shows it over the control.
    QString error;
    // The error is shown as a hint at the control rather than in a message box.
    bool errorAsHint = false;
};

// One loaded row and what it belongs to.
struct LoadRequest {
    const platform::ResultSet &row;
    // The main table of the form and the record's id.
    QString table;
    int id = -1;
    // The parent record the form was opened for (the calling button's).
    QString parentTable;
    int parentTableId = -1;
    // Set by a control whose stored value cannot be shown; the load ends with this message.
    QString error;
};

// What a search condition needs of a control: its kind, binding, filter and value.
using SearchTerm = records::SearchInput;

// The data behaviour of a data-bound control kind: its binding, emptiness, the literal it
// saves, its reset for a new record, clearing before a load, loading its column from a row
// and its part in a search. Saving, loading, searching and resetting walk a form's controls
// through this interface.
class DataControl
{
public:
    virtual ~DataControl() = default;

    // The table and column the control is bound to; a control without both takes no part.
    virtual QString boundTable() const = 0;
    virtual QString boundField() const = 0;
    bool isBound() const { return !boundTable().isEmpty() && !boundField().isEmpty(); }

    // Whether the control holds no value, as the required-field check and searches see it.
    virtual bool isEmptyValue() const = 0;
    // The table and column whose NOT NULL declaration makes the control required.
    virtual QString requiredTable() const { return boundTable(); }
    virtual QString requiredField() const { return boundField(); }

    // Whether the control may not take part in saving at all (a lookup box that allows
    // several choices); the action then stops with its own message.
    virtual bool refusesSaving() const { return false; }
    // Adds what saving writes for this control.
    virtual void addSaveColumns(const RecordContext &, SaveRequest &) {}
    // Called once the statement that saved the record has succeeded; `formCloses` when the
    // form closes after it.
    virtual void saved(bool formCloses) { Q_UNUSED(formCloses); }
    // Called after saved() with the saved record's table and id, for a control that keeps
    // rows of its own pointing to the record.
    virtual void savedRecord(const RecordContext &, const QString &table, int id)
    {
        Q_UNUSED(table);
        Q_UNUSED(id);
    }

    // The state for a new record.
    virtual void resetForNewRecord(const RecordContext &) {}
    // Emptied before a record is loaded.
    virtual void clearBeforeLoad() {}
    // Takes the control's columns from a loaded row.
    virtual void loadRecord(const RecordContext &, LoadRequest &) {}
    // Whether the control shows a column of a table that the form's main table refers to,
    // which the load then joins in.
    virtual bool loadsJoinedColumns() const { return false; }

    // The control's part in a search; nothing when it takes no part. A control without a
    // value answers with hasValue false (a report still lists it).
    virtual std::optional<SearchTerm> searchTerm(const RecordContext &) const
    {
        return std::nullopt;
    }

    // The application the control belongs to when it sits on no project form (a control
    // a script created); controls on a form take their form's.
    void attachRuntime(platform::Runtime *runtime) { m_runtime = runtime; }
    platform::Runtime *attachedRuntime() const { return m_runtime; }

private:
    platform::Runtime *m_runtime = nullptr;
};

// The data behaviour of a widget; null for widgets that are not data-bound controls.
DataControl *DataControlOf(QWidget *widget);

// The application a control belongs to: the one attached to it, else its form's; null for a
// control of neither.
platform::Runtime *RuntimeOf(const QWidget *control);
// The SQL dialect of the control's application (SQLite for a control that has none).
const platform::SqlDialect &DialectOf(const QWidget *control);

// A number as SQL writes it: the general format with "." as decimal separator.
QString SqlNumber(double value);

// The text a stored value is shown with in an edit: numbers (by their value class or the
// column's declared type) are read as the engine writes them and shown with the user's
// decimal separator; other values as they are. NULL gives the empty text.
QString StoredValueText(const platform::ResultSet &row, int column, const QString &declaredType);

// Whether a result column holds the control's column: the bare field in the main table, or
// "table.field" for a joined one (names compared ignoring case).
bool ColumnMatches(const QString &column, const QString &mainTable, const QString &table,
                   const QString &field);

} // namespace controls
