#pragma once

#include <QString>

#include <optional>

class QWidget;

namespace platform
{
class ResultSet;
class Runtime;
} // namespace platform

namespace controls
{

// What saving writes for one control: the column (unquoted) and its SQL literal.
struct ColumnValue {
    QString column;
    QString literal;
};

// The column and literal that saving a record writes for `control`; nothing when the
// control takes no part (no table or field, or a kind that saves otherwise).
std::optional<ColumnValue> SaveLiteral(platform::Runtime &runtime, QWidget *control);

// Whether the control holds no value, as the required-field check and searches see it.
bool IsControlEmpty(QWidget *control);

// Puts the control in its state for a new record.
void ResetForNewRecord(platform::Runtime &runtime, QWidget *control);

// Empties the control before a record is loaded into it.
void ClearBeforeLoad(QWidget *control);

// Loads column `column` of the current row of `row` into the control.
void LoadColumnValue(platform::Runtime &runtime, QWidget *control, const platform::ResultSet &row,
                     int column);

// A text literal in the dialect of the control's project: quotes doubled, and on MySQL
// backslashes and double quotes escaped.
QString QuotedText(const QWidget *control, const QString &text);

// A number as saving writes it: the general format with "." as decimal separator.
QString SqlNumber(double value);

} // namespace controls
