#pragma once

// The texts of prepared pages placed into the cells of one table: a column for every left edge
// the texts share, a row for every top, pages one below the other. The spreadsheet exports
// (.xlsx and .ods) write this table; the values of its cells are told apart by one routine,
// which the grid's spreadsheet copy uses too.

#include "reports/PreparedReport.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace reports
{

struct SheetCell {
    int column = 0;
    QString text;
    bool bold = false;
    bool italic = false;
    int flags = 0; // Qt alignment of the text it came from
};

struct SheetRow {
    double height = 0;      // pixels at 96 per inch
    QList<SheetCell> cells; // ordered by column
};

struct SheetLayout {
    QList<double> columnWidths; // pixels at 96 per inch
    QList<SheetRow> rows;
};

SheetLayout layoutSheet(const PreparedReport &report);

// What a shown text holds, read with the program's number and date settings. Numbers with
// leading zeros or more than 15 digits stay texts, so codes and phone numbers keep their digits.
struct CellValue {
    enum Kind { Text, Number, Date };
    Kind kind = Text;
    double number = 0;
    QDateTime date; // local date and time as shown, no time zone
    bool hasTime = false;
    QString format; // the spreadsheet number format that shows the value as it was shown
};

CellValue classifyCell(const QString &text);

} // namespace reports
