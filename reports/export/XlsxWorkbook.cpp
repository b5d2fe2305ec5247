#include "reports/export/XlsxWorkbook.h"

#include "reports/export/SheetLayout.h"

#include <xlsxwriter.h>

#include <cerrno>
#include <cstring>

namespace reports
{

XlsxWorkbook::~XlsxWorkbook()
{
    if (m_book) {
        // An unfinished workbook is still closed to free it; its file is dropped.
        workbook_close(m_book);
    }
}

bool XlsxWorkbook::open(const QString &sheetName, QString *error)
{
    if (!m_file.open(error))
        return false;
    lxw_workbook_options options = {};
    // Rows stream to disk as they are written, so large reports need little memory.
    options.constant_memory = LXW_TRUE;
    options.use_zip64 = LXW_TRUE;
    m_book = workbook_new_opt(m_file.temporaryPath().toLocal8Bit().constData(), &options);
    if (!m_book) {
        if (error)
            *error = m_file.failure(QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    QString name = sheetName.left(31);
    for (QChar c : {'[', ']', ':', '*', '?', '/', '\\'})
        name.replace(c, QLatin1Char('_'));
    m_sheet = workbook_add_worksheet(m_book, name.isEmpty() ? nullptr : name.toUtf8().constData());
    if (!m_sheet)
        m_sheet = workbook_add_worksheet(m_book, nullptr);
    return true;
}

lxw_format *XlsxWorkbook::format(const XlsxStyle &style, const QString &numberFormat)
{
    // Looked up for every cell: the key is built without formatting text.
    const quint64 bits =
        quint64(style.bold) | quint64(style.italic) << 1 | quint64(style.border) << 2 |
        quint64(style.shrinkToFit) << 3 | quint64(style.align & 0xFF) << 4 |
        (style.fill.isValid() ? quint64(style.fill.rgb() & 0xFFFFFF) << 12 | quint64(1) << 40 : 0);
    const FormatKey key{bits, numberFormat};
    if (lxw_format *f = m_formats.value(key))
        return f;
    lxw_format *f = workbook_add_format(m_book);
    if (style.bold)
        format_set_bold(f);
    if (style.italic)
        format_set_italic(f);
    if (style.align & Qt::AlignRight)
        format_set_align(f, LXW_ALIGN_RIGHT);
    else if (style.align & Qt::AlignHCenter)
        format_set_align(f, LXW_ALIGN_CENTER);
    if (style.border)
        format_set_border(f, LXW_BORDER_THIN);
    if (style.shrinkToFit)
        format_set_shrink(f);
    if (style.fill.isValid()) {
        format_set_pattern(f, LXW_PATTERN_SOLID);
        format_set_bg_color(f, lxw_color_t(style.fill.rgb() & 0xFFFFFF));
    }
    if (!numberFormat.isEmpty())
        format_set_num_format(f, numberFormat.toUtf8().constData());
    m_formats.insert(key, f);
    return f;
}

void XlsxWorkbook::setColumnWidth(int column, double pixels)
{
    worksheet_set_column_pixels(m_sheet, lxw_col_t(column), lxw_col_t(column),
                                uint32_t(std::max(1.0, pixels)), nullptr);
}

void XlsxWorkbook::setRowHeight(int row, double pixels)
{
    worksheet_set_row_pixels(m_sheet, lxw_row_t(row), uint32_t(std::max(1.0, pixels)), nullptr);
}

void XlsxWorkbook::writeText(int row, int column, const QString &text, const XlsxStyle &style)
{
    const QByteArray utf8 = text.toUtf8();
    if (worksheet_write_string(m_sheet, lxw_row_t(row), lxw_col_t(column), utf8.constData(),
                               format(style, QString())) != LXW_NO_ERROR)
        m_failed = true;
}

void XlsxWorkbook::write(int row, int column, const QString &text, const XlsxStyle &style)
{
    if (text.isEmpty()) {
        if (style.border || style.fill.isValid())
            worksheet_write_blank(m_sheet, lxw_row_t(row), lxw_col_t(column),
                                  format(style, QString()));
        return;
    }
    const QChar first = text.at(0);
    if (!first.isDigit() && first != QLatin1Char('-') && !first.isSpace())
        return writeText(row, column, text, style);
    const CellValue value = classifyCell(text);
    lxw_error result = LXW_NO_ERROR;
    if (value.kind == CellValue::Number) {
        result = worksheet_write_number(m_sheet, lxw_row_t(row), lxw_col_t(column), value.number,
                                        format(style, value.format));
    } else if (value.kind == CellValue::Date) {
        const QDate d = value.date.date();
        const QTime t = value.date.time();
        lxw_datetime when = {d.year(), d.month(),  d.day(),
                             t.hour(), t.minute(), double(t.second())};
        result = worksheet_write_datetime(m_sheet, lxw_row_t(row), lxw_col_t(column), &when,
                                          format(style, value.format));
    } else {
        return writeText(row, column, text, style);
    }
    if (result != LXW_NO_ERROR)
        m_failed = true;
}

bool XlsxWorkbook::close(QString *error)
{
    errno = 0;
    const lxw_error result = workbook_close(m_book);
    m_book = nullptr;
    if (result != LXW_NO_ERROR || m_failed) {
        if (error) {
            const QString reason = errno ? QString::fromLocal8Bit(strerror(errno))
                                         : QString::fromUtf8(lxw_strerror(result));
            *error = m_file.failure(reason);
        }
        return false;
    }
    return m_file.commit(error);
}

} // namespace reports
