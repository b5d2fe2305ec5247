#pragma once

// A one-sheet .xlsx workbook written row by row (rows in ascending order), with each text
// stored as the number, date or text it shows. Used by the report's spreadsheet export and by
// the grid's copy into a spreadsheet.

#include "reports/export/ExportFile.h"

#include <QColor>
#include <QHash>
#include <QString>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace reports
{

struct XlsxStyle {
    bool bold = false;
    bool italic = false;
    int align = 0; // Qt::AlignLeft, AlignRight or AlignHCenter; 0 leaves the default
    bool border = false;
    bool shrinkToFit = false;
    QColor fill; // invalid: none
};

class XlsxWorkbook
{
public:
    explicit XlsxWorkbook(const QString &path) : m_file(path) {}
    ~XlsxWorkbook();

    bool open(const QString &sheetName, QString *error);
    void setColumnWidth(int column, double pixels);
    // Before the row's cells.
    void setRowHeight(int row, double pixels);
    // Numbers and dates become values with the format they were shown in; everything else,
    // texts beginning with "=" included, is stored as text and never as a formula.
    void write(int row, int column, const QString &text, const XlsxStyle &style = {});
    void writeText(int row, int column, const QString &text, const XlsxStyle &style = {});
    // Writes the package and puts it under its final name.
    bool close(QString *error);

private:
    lxw_format *format(const XlsxStyle &style, const QString &numberFormat);

    ExportFile m_file;
    lxw_workbook *m_book = nullptr;
    lxw_worksheet *m_sheet = nullptr;
    struct FormatKey {
        quint64 style;
        QString numberFormat;
        bool operator==(const FormatKey &o) const
        {
            return style == o.style && numberFormat == o.numberFormat;
        }
        friend size_t qHash(const FormatKey &k, size_t seed = 0)
        {
            return qHashMulti(seed, k.style, k.numberFormat);
        }
    };
    QHash<FormatKey, lxw_format *> m_formats;
    bool m_failed = false;
};

} // namespace reports
