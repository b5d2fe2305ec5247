/*
 * Builds a one-sheet .xlsx with libxlsxwriter in the temporary path of m_file, and hands it to its
 * final name only in close. Calls run in this order: open, then column widths, row heights and
 * cell writes, then close. Every write needs the sheet that open creates. write sorts shown text
 * into number, date, blank or text through classifyCell and writeValue. Each styled cell gets its
 * lxw_format from format, which keeps one format per distinct style and number format in
 * m_formats. A failed cell write sets m_failed, which makes close report failure instead of
 * committing.
 */
#include "reports/export/XlsxWorkbook.h"

#include "reports/export/SheetLayout.h"

#include <xlsxwriter.h>

#include <cerrno>
#include <cstring>

namespace reports
{

XlsxWorkbook::~XlsxWorkbook()
{
    // Null when open failed or close already ran; close nulls it so the workbook is never closed
    // twice.
    if (m_book) {
        // An unfinished workbook is still closed to free it; its file is dropped.
        workbook_close(m_book);
    }
}

bool XlsxWorkbook::open(const QString &sheetName, QString *error)
{
    if (!m_file.open(error))
        return false;
    // Zeroed first so every option not set here keeps the library's default.
    lxw_workbook_options options = {};
    // Streamed rows go to disk as they are written, so large grids need little memory.
    options.constant_memory = m_mode == Streaming ? LXW_TRUE : LXW_FALSE;
    // ZIP64 lets the package grow past the classic zip size limits.
    options.use_zip64 = LXW_TRUE;
    m_book = workbook_new_opt(m_file.temporaryPath().toLocal8Bit().constData(), &options);
    // On failure errno holds why the file could not be created; m_file.failure turns it into the
    // message.
    if (!m_book) {
        if (error)
            *error = m_file.failure(QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    // Sheet names allow at most 31 characters and none of the seven replaced below; e.g. "Q1/Q2:
    // sales" becomes "Q1_Q2_ sales".
    QString name = sheetName.left(31);
    for (QChar c : {'[', ']', ':', '*', '?', '/', '\\'})
        name.replace(c, QLatin1Char('_'));
    // An empty name passes null so the library picks its default sheet name.
    m_sheet = workbook_add_worksheet(m_book, name.isEmpty() ? nullptr : name.toUtf8().constData());
    // A name the library still refuses falls back to the default name instead of failing open.
    if (!m_sheet)
        m_sheet = workbook_add_worksheet(m_book, nullptr);
    return true;
}

// Returns the shared format for a style and number format, creating and caching it on first use;
// m_formats only maps keys to formats the workbook holds.
lxw_format *XlsxWorkbook::format(const XlsxStyle &style, const QString &numberFormat)
{
    // Looked up for every cell: the key is built without formatting text.
    quint64 bits = quint64(style.bold) | quint64(style.italic) << 1 | quint64(style.border) << 2 |
                   quint64(style.shrinkToFit) << 3 | quint64(style.underline) << 4 |
                   quint64(style.wrap) << 5 | quint64(style.fontColor.isValid()) << 6 |
                   quint64(style.fill.isValid()) << 7 | quint64(style.align & 0xFFFF) << 8 |
                   quint64(style.rotation & 0x1FF) << 24;
    // The bits so far put the eight booleans in bits 0–7, alignment in 8–23 and rotation in 24–32
    // (270 needs nine bits); colours, size, font name and number format sit beside them in the
    // key.
    FormatKey key{0, 0, 0, {0, 0, 0, 0}, style.fontSize, style.fontName, numberFormat};
    for (int i = 0; i < 4; ++i) {
        // Side lines take three bits each from bit 33 (left 33, right 36, top 39, bottom 42), and
        // side colour presence uses bits 45 to 48, so nothing overlaps the rotation.
        bits |= quint64(style.sides[i].line & 7) << (33 + 3 * i);
        bits |= quint64(style.sides[i].color.isValid()) << (45 + i);
        // The validity bits keep an unset colour apart from a set one that gives the same rgb
        // value.
        key.sideColors[i] = style.sides[i].color.rgb();
    }
    key.bits = bits;
    key.fontColor = style.fontColor.rgb();
    key.fill = style.fill.rgb();
    // qHash leaves out the side colours, so styles differing only there share a bucket and are
    // told apart by operator==.
    if (lxw_format *f = m_formats.value(key))
        return f;
    lxw_format *f = workbook_add_format(m_book);
    if (style.bold)
        format_set_bold(f);
    if (style.italic)
        format_set_italic(f);
    if (style.underline)
        format_set_underline(f, LXW_UNDERLINE_SINGLE);
    if (!style.fontName.isEmpty())
        format_set_font_name(f, style.fontName.toUtf8().constData());
    // Sizes are rounded to half points: 10.3 gives round(20.6) / 2 = 10.5.
    if (style.fontSize > 0)
        format_set_font_size(f, std::round(style.fontSize * 2) / 2);
    // The alpha byte is masked off, and black (0x000000) is not set, which leaves the default font
    // colour.
    if (style.fontColor.isValid() && (style.fontColor.rgb() & 0xFFFFFF) != 0)
        format_set_font_color(f, lxw_color_t(style.fontColor.rgb() & 0xFFFFFF));
    // Only one horizontal alignment is set: right wins over centre, justify and left when several
    // flags are present.
    if (style.align & Qt::AlignRight)
        format_set_align(f, LXW_ALIGN_RIGHT);
    else if (style.align & Qt::AlignHCenter)
        format_set_align(f, LXW_ALIGN_CENTER);
    else if (style.align & Qt::AlignJustify)
        format_set_align(f, LXW_ALIGN_JUSTIFY);
    else if (style.align & Qt::AlignLeft)
        format_set_align(f, LXW_ALIGN_LEFT);
    // Vertical alignment is chosen separately: vertical centre first, then bottom, then top.
    if (style.align & Qt::AlignVCenter)
        format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
    else if (style.align & Qt::AlignBottom)
        format_set_align(f, LXW_ALIGN_VERTICAL_BOTTOM);
    else if (style.align & Qt::AlignTop)
        format_set_align(f, LXW_ALIGN_VERTICAL_TOP);
    if (style.wrap)
        format_set_text_wrap(f);
    // 270 degrees counter-clockwise is passed as -90, since the library takes angles from -90 to
    // 90.
    if (style.rotation == 90)
        format_set_rotation(f, 90);
    else if (style.rotation == 270)
        format_set_rotation(f, -90);
    // The all-round thin border overrides whatever sides holds.
    if (style.border) {
        format_set_border(f, LXW_BORDER_THIN);
    } else {
        // Indexed by XlsxBorder::Line, whose six values from None to Dotted follow this order.
        static const uint8_t lines[] = {LXW_BORDER_NONE,  LXW_BORDER_THIN,   LXW_BORDER_MEDIUM,
                                        LXW_BORDER_THICK, LXW_BORDER_DASHED, LXW_BORDER_DOTTED};
        void (*const setLine[4])(lxw_format *, uint8_t) = {format_set_left, format_set_right,
                                                           format_set_top, format_set_bottom};
        void (*const setColor[4])(lxw_format *,
                                  lxw_color_t) = {format_set_left_color, format_set_right_color,
                                                  format_set_top_color, format_set_bottom_color};
        for (int i = 0; i < 4; ++i) {
            if (style.sides[i].line == XlsxBorder::None)
                continue;
            setLine[i](f, lines[style.sides[i].line]);
            // Colours are set only on drawn sides, and black is skipped as for the font.
            if (style.sides[i].color.isValid() && (style.sides[i].color.rgb() & 0xFFFFFF) != 0)
                setColor[i](f, lxw_color_t(style.sides[i].color.rgb() & 0xFFFFFF));
        }
    }
    if (style.shrinkToFit)
        format_set_shrink(f);
    // Any valid fill, black included, gets a solid pattern with that colour as background.
    if (style.fill.isValid()) {
        format_set_pattern(f, LXW_PATTERN_SOLID);
        format_set_bg_color(f, lxw_color_t(style.fill.rgb() & 0xFFFFFF));
    }
    if (!numberFormat.isEmpty())
        format_set_num_format(f, numberFormat.toUtf8().constData());
    m_formats.insert(key, f);
    return f;
}

// Widths below one pixel become one, and fractions are dropped: 12.8 gives 12.
void XlsxWorkbook::setColumnWidth(int column, double pixels)
{
    worksheet_set_column_pixels(m_sheet, lxw_col_t(column), lxw_col_t(column),
                                uint32_t(std::max(1.0, pixels)), nullptr);
}

void XlsxWorkbook::setRowHeight(int row, double pixels)
{
    // Heights are clamped and truncated the same way as widths.
    worksheet_set_row_pixels(m_sheet, lxw_row_t(row), uint32_t(std::max(1.0, pixels)), nullptr);
}

void XlsxWorkbook::writeText(int row, int column, const QString &text, const XlsxStyle &style)
{
    const QByteArray utf8 = text.toUtf8();
    // A failed write only marks the workbook failed; later cells still go through, and close
    // reports the failure.
    if (worksheet_write_string(m_sheet, lxw_row_t(row), lxw_col_t(column), utf8.constData(),
                               format(style, QString())) != LXW_NO_ERROR)
        m_failed = true;
}

void XlsxWorkbook::write(int row, int column, const QString &text, const XlsxStyle &style)
{
    // An empty text goes on as an empty value, which writes a blank only for a decorated cell.
    if (text.isEmpty())
        return writeValue(row, column, CellValue(), text, style);
    // Most texts start with a letter: they skip the number and date patterns.
    const QChar first = text.at(0);
    // Only texts starting with a digit, a minus or white space are classified, e.g. "12.5", "-3"
    // or " 7".
    if (!first.isDigit() && first != QLatin1Char('-') && !first.isSpace())
        return writeText(row, column, text, style);
    // classifyCell supplies the kind and number format; any kind other than number or date ends in
    // writeText.
    writeValue(row, column, classifyCell(text), text, style);
}

void XlsxWorkbook::writeValue(int row, int column, const CellValue &value, const QString &text,
                              const XlsxStyle &style)
{
    lxw_error result = LXW_NO_ERROR;
    // Numbers and dates carry the format classification found, so the cell shows the way the text
    // did.
    if (value.kind == CellValue::Number) {
        result = worksheet_write_number(m_sheet, lxw_row_t(row), lxw_col_t(column), value.number,
                                        format(style, value.format));
    } else if (value.kind == CellValue::Date) {
        const QDate d = value.date.date();
        const QTime t = value.date.time();
        // Milliseconds become a fraction of a second: 10:15:30.250 gives second 30.25.
        lxw_datetime when = {d.year(), d.month(),  d.day(),
                             t.hour(), t.minute(), t.second() + t.msec() / 1000.0};
        result = worksheet_write_datetime(m_sheet, lxw_row_t(row), lxw_col_t(column), &when,
                                          format(style, value.format));
    } else if (text.isEmpty()) {
        // An undecorated empty cell is not written at all; a side counts as decoration when its
        // line is not None.
        const bool decorated = style.border || style.fill.isValid() ||
                               std::any_of(std::begin(style.sides), std::end(style.sides),
                                           [](const XlsxBorder &b) { return b.line; });
        if (decorated)
            result = worksheet_write_blank(m_sheet, lxw_row_t(row), lxw_col_t(column),
                                           format(style, QString()));
    } else {
        return writeText(row, column, text, style);
    }
    if (result != LXW_NO_ERROR)
        m_failed = true;
}

void XlsxWorkbook::merge(int row, int column, int rows, int columns, const XlsxStyle &style)
{
    // A single cell (rows and columns at most 1) needs no merge and is skipped in either mode.
    if (m_mode != Whole || (rows <= 1 && columns <= 1))
        return;
    // The end is inclusive: two rows from row 10 cover rows 10 and 11. The empty string fills the
    // first cell until its value is written.
    if (worksheet_merge_range(m_sheet, lxw_row_t(row), lxw_col_t(column), lxw_row_t(row + rows - 1),
                              lxw_col_t(column + columns - 1), "",
                              format(style, QString())) != LXW_NO_ERROR)
        m_failed = true;
}

bool XlsxWorkbook::close(QString *error)
{
    // Cleared so an error left from earlier calls is not blamed for this close.
    errno = 0;
    const lxw_error result = workbook_close(m_book);
    // Cleared at once so the destructor does not close the freed workbook again.
    m_book = nullptr;
    if (result != LXW_NO_ERROR || m_failed) {
        if (error) {
            // An operating system error is preferred over the library's own message when errno is
            // set.
            const QString reason = errno ? QString::fromLocal8Bit(strerror(errno))
                                         : QString::fromUtf8(lxw_strerror(result));
            *error = m_file.failure(reason);
        }
        return false;
    }
    // Only a fully written package with no failed cell reaches commit.
    return m_file.commit(error);
}

} // namespace reports
