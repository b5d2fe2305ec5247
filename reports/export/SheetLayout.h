#pragma once

// The texts of prepared pages placed into the cells of one table: a column for every left edge
// the texts share, a row for every top, pages one below the other; a text whose box reaches
// over further columns or rows gets them merged, with its font, colours, alignment and the
// frame and background drawn around it. The spreadsheet exports (.xlsx and .ods) write this
// table; the values of its cells are told apart by one routine, which the grid's spreadsheet
// copy uses too.

#include "reports/PreparedReport.h"

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QList>
#include <QString>

namespace reports
{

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

// One side of a cell's border; an invalid colour means none.
struct CellBorder {
    QColor color;
    double width = 1; // pixels
    Qt::PenStyle style = Qt::SolidLine;
};

struct SheetCell {
    int column = 0;
    int columnSpan = 1; // the cells of the table the text's box covers, merged into one
    int rowSpan = 1;
    QString text;
    CellValue value;
    QFont font;
    QColor color;          // of the text
    QColor fill;           // the box's background; invalid: none
    CellBorder borders[4]; // left, right, top, bottom
    int flags = 0;         // Qt alignment and word wrap of the text it came from
    int rotation = 0;      // 0, 90 or 270 degrees
};

struct SheetRow {
    double height = 0;      // pixels at 96 per inch
    QList<SheetCell> cells; // ordered by column
    QList<int> covered;     // columns hidden under a merged cell of this row or a row above
};

struct SheetLayout {
    QList<double> columnWidths; // pixels at 96 per inch
    QList<SheetRow> rows;
};

SheetLayout layoutSheet(const PreparedReport &report);

// The background and frame lines the engine drew around the text items[index] (a filled box
// just before it, lines along its sides just after it) put into fill and borders; the indexes
// of the items that drew them are added to used.
void textDecoration(const QList<DrawItem> &items, qsizetype index, QColor &fill,
                    CellBorder borders[4], QList<qsizetype> *used = nullptr);

CellValue classifyCell(const QString &text);
// The spreadsheet number format for a memo's display format ("%2.2n", "#,##0.00",
// "dd.mm.yyyy"); empty when it has none.
QString spreadsheetFormat(const QString &displayFormat, bool date);

} // namespace reports
