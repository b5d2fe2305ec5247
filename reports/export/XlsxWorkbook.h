#pragma once

// A one-sheet .xlsx workbook with each text stored as the number, date or text it shows.
// Used by the report's spreadsheet export and by the grid's copy into a spreadsheet.

#include "reports/export/SheetLayout.h"
#include "store/AtomicFile.h"

#include <QColor>
#include <QHash>
#include <QString>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace reports
{

struct XlsxBorder {
    enum Line : quint8 { None, Thin, Medium, Thick, Dashed, Dotted };
    Line line = None;
    QColor color; // invalid: the default
};

struct XlsxStyle {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QString fontName;    // empty: the default
    double fontSize = 0; // points; 0: the default
    QColor fontColor;    // invalid: the default
    int align = 0;       // Qt horizontal and vertical alignment flags; 0 leaves the defaults
    bool wrap = false;
    int rotation = 0;    // degrees counter-clockwise: 0, 90 or 270
    bool border = false; // thin on every side
    XlsxBorder sides[4]; // left, right, top, bottom, when border is false
    bool shrinkToFit = false;
    QColor fill; // invalid: none
};

class XlsxWorkbook
{
public:
    // Streaming writes every row as it is finished (little memory, rows in ascending order, no
    // merged cells); otherwise the sheet is kept until close.
    enum Mode { Streaming, Whole };
    explicit XlsxWorkbook(const QString &path, Mode mode = Streaming)
        : m_file(path, platform::NewFileAccess::OwnerOnly), m_mode(mode)
    {
    }
    ~XlsxWorkbook();

    bool open(const QString &sheetName, QString *error);
    void setColumnWidth(int column, double pixels);
    // Before the row's cells.
    void setRowHeight(int row, double pixels);
    // Numbers and dates become values with the format they were shown in; everything else,
    // texts beginning with "=" included, is stored as text and never as a formula.
    void write(int row, int column, const QString &text, const XlsxStyle &style = {});
    void writeText(int row, int column, const QString &text, const XlsxStyle &style = {});
    // A value already told apart; text is what it shows.
    void writeValue(int row, int column, const CellValue &value, const QString &text,
                    const XlsxStyle &style = {});
    // Merges the cells from (row, column) over the given counts, keeping the first cell's
    // value (written after this call); only in Whole mode.
    void merge(int row, int column, int rows, int columns, const XlsxStyle &style);
    // Writes the package and puts it under its final name.
    bool close(QString *error);

private:
    lxw_format *format(const XlsxStyle &style, const QString &numberFormat);

    platform::AtomicFile m_file;
    Mode m_mode;
    lxw_workbook *m_book = nullptr;
    lxw_worksheet *m_sheet = nullptr;
    struct FormatKey {
        quint64 bits;
        QRgb fontColor, fill, sideColors[4];
        double fontSize;
        QString fontName, numberFormat;
        bool operator==(const FormatKey &o) const
        {
            return bits == o.bits && fontColor == o.fontColor && fill == o.fill &&
                   std::equal(sideColors, sideColors + 4, o.sideColors) && fontSize == o.fontSize &&
                   fontName == o.fontName && numberFormat == o.numberFormat;
        }
        friend size_t qHash(const FormatKey &k, size_t seed = 0)
        {
            return qHashMulti(seed, k.bits, k.fontColor, k.fill, k.fontSize, k.fontName,
                              k.numberFormat);
        }
    };
    QHash<FormatKey, lxw_format *> m_formats;
    bool m_failed = false;
};

} // namespace reports
