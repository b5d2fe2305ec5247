/*
 * Stores grid cells column by column and presents them as a Qt table model. GridRows keeps one
 * Cells per column, and the column's kind picks the single vector that holds its cells. Numbers,
 * dates and times are doubles, with NaN meaning empty. List choices and ticks are small integers.
 * Texts are offset/length refs into a one-byte buffer or a UTF-16 buffer, and pictures are images.
 * GridModel owns a GridRows plus m_order, which maps each shown row to a stored row. Rows arrive
 * as GridRows batches through appendRows, which moves them into storage and then announces them,
 * growing m_order and adding them to the per-column footer totals. Cell styles are keyed by stored
 * row and column, so sorting, which only reorders m_order, leaves them attached to their rows.
 */
#include "controls/GridModel.h"

#include "controls/GridParts.h"

#include "records/Dialect.h"
#include "runtime/LocaleText.h"

#include <pascal/formatsettings.h>

#include <QFont>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

namespace controls
{

namespace
{

// Marks an empty number, date or time cell; every test for it uses std::isnan, because NaN never
// compares equal to itself.
const double Empty = std::numeric_limits<double>::quiet_NaN();
// High bit of TextRef::length, set when the text lives in the wide buffer; the low 31 bits are the
// length, so a 5-character wide text has length 0x80000005.
const quint32 WideText = 0x80000000u;

bool usesNumbers(GridColumnKind kind)
{
    // Kinds whose cells live in the numbers vector; dates and times are stored there as
    // milliseconds.
    return kind == GridColumnKind::Number || kind == GridColumnKind::Date ||
           kind == GridColumnKind::Time || kind == GridColumnKind::DateTime;
}

// List choices and ticks are kept as small numbers (-1: empty).
bool usesItems(GridColumnKind kind)
{
    // An empty choice or tick is stored as -1, so "unticked" (0) and "empty" (-1) stay apart.
    return kind == GridColumnKind::List || kind == GridColumnKind::CheckBox;
}

// Accepts "true" or "yes" in any case, or "1", after trimming; any other text counts as unticked.
bool isTicked(QStringView text)
{
    const QStringView t = text.trimmed();
    return t.compare(u"true", Qt::CaseInsensitive) == 0 || t == u"1" ||
           t.compare(u"yes", Qt::CaseInsensitive) == 0;
}

// Day zero for every stored date; a stored value counts milliseconds from its midnight.
const qint64 DayZeroJulian = QDate(1899, 12, 30).toJulianDay();

// Dates are kept as milliseconds from day zero, without time zones: what is stored is what
// is shown.
double msecsOf(const QDateTime &value)
{
    // An invalid QDateTime becomes an empty cell.
    if (!value.isValid())
        return Empty;
    const qint64 days = value.date().toJulianDay() - DayZeroJulian;
    const qint64 ms = value.time().msecsSinceStartOfDay();
    // Midnight of day zero itself is treated as no value, and the quick parser below follows the
    // same rule.
    if (days == 0 && ms == 0)
        return Empty;
    // A value two days and twelve hours after day zero gives 2*86400000 + 43200000 = 216000000.
    return double(days * 86400000 + ms);
}

QDateTime dateOf(double msecs)
{
    // Fractions of a millisecond are truncated.
    const qint64 ms = qint64(msecs);
    qint64 days = ms / 86400000;
    qint64 rest = ms % 86400000;
    // C++ division truncates toward zero, so a negative remainder is moved into 0..86399999 and
    // the day stepped back: -1 ms gives days -1 and rest 86399999, i.e. 23:59:59.999 the day
    // before day zero.
    if (rest < 0) {
        rest += 86400000;
        --days;
    }
    return QDateTime(QDate::fromJulianDay(DayZeroJulian + days),
                     QTime::fromMSecsSinceStartOfDay(int(rest)));
}

// A stored date, time or both as the column shows it.
QString dateCellText(GridColumnKind kind, double msecs)
{
    // Date and Time columns show only their own part; every other kind goes through DateTimeText.
    const QDateTime value = dateOf(msecs);
    if (kind == GridColumnKind::Date)
        return platform::DateText(value);
    if (kind == GridColumnKind::Time)
        return platform::TimeText(value);
    return platform::DateTimeText(value);
}

char16_t codeOf(QChar c)
{
    // The two codeOf overloads let one template read both UTF-16 views and byte views.
    return c.unicode();
}
char16_t codeOf(char c)
{
    return char16_t(uchar(c));
}

template <typename Text> int digits(Text text, qsizetype from, int count)
{
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const char16_t c = codeOf(text[from + i]);
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// The stored forms "yyyy-mm-dd" and "yyyy-mm-dd hh:nn:ss[.zzz]" read directly; anything else
// goes the long way.
template <typename Text> std::optional<double> quickStoredMsecs(Text t)
{
    // Only lengths 10, 19 and 23 can match, which also makes the fixed indexes below valid.
    if (t.size() != 10 && t.size() != 19 && t.size() != 23)
        return std::nullopt;
    if (codeOf(t[4]) != u'-' || codeOf(t[7]) != u'-')
        return std::nullopt;
    const int y = digits(t, 0, 4), m = digits(t, 5, 2), d = digits(t, 8, 2);
    // Month or day 0 is rejected here; values such as month 13 or day 31 in a 30-day month fail
    // the QDate check below.
    if (y < 0 || m < 1 || d < 1)
        return std::nullopt;
    const QDate date(y, m, d);
    if (!date.isValid())
        return std::nullopt;
    int ms = 0;
    if (t.size() > 10) {
        if (codeOf(t[10]) != u' ' || codeOf(t[13]) != u':' || codeOf(t[16]) != u':')
            return std::nullopt;
        const int h = digits(t, 11, 2), n = digits(t, 14, 2), sec = digits(t, 17, 2);
        const int z = t.size() == 23 ? digits(t, 20, 3) : 0;
        if (h < 0 || h > 23 || n < 0 || n > 59 || sec < 0 || sec > 59 || z < 0)
            return std::nullopt;
        // A time part "10:20:30.250" gives ((10*60+20)*60+30)*1000+250 = 37230250 ms.
        ms = ((h * 60 + n) * 60 + sec) * 1000 + z;
    }
    const qint64 days = date.toJulianDay() - DayZeroJulian;
    if (days == 0 && ms == 0)
        return Empty;
    return double(days * 86400000 + ms);
}

} // namespace

// Creates one Cells per column and records its kind, which decides the only vector that appendRow
// and insertColumn fill for that column.
GridRows::GridRows(const QList<GridColumn> &columns) : m_cells(size_t(columns.size()))
{
    for (qsizetype c = 0; c < columns.size(); ++c)
        m_cells[size_t(c)].kind = columns[c].kind;
}

int GridRows::appendRow()
{
    // Each column gets one empty cell in the vector its kind uses; kinds not listed, such as
    // RowNumber, store nothing, and all their getters fall back to empty.
    for (Cells &cells : m_cells) {
        if (usesNumbers(cells.kind))
            cells.numbers.push_back(Empty);
        else if (usesItems(cells.kind))
            cells.items.push_back(-1);
        else if (cells.kind == GridColumnKind::Picture)
            cells.pictures.emplace_back();
        else if (cells.kind == GridColumnKind::Text)
            cells.texts.emplace_back();
    }
    // Returns the new row's index, which is the count before the increment.
    return m_count++;
}

void GridRows::takeRows(GridRows &&batch)
{
    // With no rows held, the batch simply replaces this object, its column kinds included.
    if (m_count == 0) {
        *this = std::move(batch);
        return;
    }
    // Walks the smaller of the two column counts; GridModel::appendRows turns away batches whose
    // column count differs.
    for (size_t c = 0; c < m_cells.size() && c < batch.m_cells.size(); ++c) {
        Cells &to = m_cells[c];
        Cells &from = batch.m_cells[c];
        // The bases are taken before the buffers are appended, because batch refs are offsets into
        // the batch's own buffers: with 40 narrow bytes already held, a batch ref {3,5} becomes
        // {43,5}.
        const quint32 narrowBase = quint32(to.narrow.size());
        const quint32 wideBase = quint32(to.wide.size());
        for (TextRef ref : from.texts) {
            // Empty refs read no characters, so their begin is left unshifted.
            if (ref.length != 0)
                ref.begin += (ref.length & WideText) ? wideBase : narrowBase;
            to.texts.push_back(ref);
        }
        to.narrow.append(from.narrow);
        to.wide.append(from.wide);
        to.numbers.insert(to.numbers.end(), from.numbers.begin(), from.numbers.end());
        to.items.insert(to.items.end(), from.items.begin(), from.items.end());
        to.pictures.insert(to.pictures.end(), std::make_move_iterator(from.pictures.begin()),
                           std::make_move_iterator(from.pictures.end()));
    }
    m_count += batch.m_count;
    // Leaves the batch with its columns but no rows.
    batch.clear();
}

void GridRows::clear()
{
    // Assigning a fresh Cells drops each buffer's storage, not just its contents, while the column
    // kind is kept.
    for (Cells &cells : m_cells) {
        const GridColumnKind kind = cells.kind;
        cells = Cells();
        cells.kind = kind;
    }
    m_count = 0;
}

void GridRows::removeColumn(int c)
{
    // An out-of-range column is ignored.
    if (c >= 0 && size_t(c) < m_cells.size())
        m_cells.erase(m_cells.begin() + c);
}

void GridRows::insertColumn(int c, GridColumnKind kind)
{
    Cells cells;
    cells.kind = kind;
    // The new column is filled with one empty cell per existing row so that its vector lines up
    // with the other columns.
    const size_t n = size_t(m_count);
    if (usesNumbers(kind))
        cells.numbers.assign(n, Empty);
    else if (usesItems(kind))
        cells.items.assign(n, -1);
    else if (kind == GridColumnKind::Picture)
        cells.pictures.resize(n);
    else if (kind == GridColumnKind::Text)
        cells.texts.resize(n);
    // The position is clamped: c = -3 inserts first, and c = 99 with 4 columns appends.
    m_cells.insert(m_cells.begin() + std::clamp<size_t>(size_t(std::max(c, 0)), 0, m_cells.size()),
                   std::move(cells));
}

// Rewriting a cell appends new characters and repoints the ref; the old characters stay in the
// buffer until clear, and bytesHeld counts them.
void GridRows::storeText(int c, int row, QStringView text)
{
    Cells &cells = m_cells[size_t(c)];
    // Also catches non-text columns, whose texts vector is empty, so a store to them does nothing.
    if (cells.texts.size() <= size_t(row))
        return;
    // Text whose characters are all at or below 0xff is stored one byte per character (Latin-1);
    // otherwise the whole text goes to the wide buffer.
    bool narrow = true;
    for (QChar ch : text)
        if (ch.unicode() > 0xff) {
            narrow = false;
            break;
        }
    if (narrow) {
        const qsizetype begin = cells.narrow.size();
        cells.narrow.resize(begin + text.size());
        char *out = cells.narrow.data() + begin;
        for (qsizetype i = 0; i < text.size(); ++i)
            out[i] = char(text[i].unicode());
        cells.texts[size_t(row)] = {quint32(begin), quint32(text.size())};
    } else {
        // The WideText flag is what text() and textHash() later use to pick the buffer.
        cells.texts[size_t(row)] = {quint32(cells.wide.size()), quint32(text.size()) | WideText};
        cells.wide.append(text);
    }
}

// Pure ASCII bytes are copied as-is into the narrow buffer, since ASCII and Latin-1 agree there.
void GridRows::storeUtf8(int c, int row, QByteArrayView text)
{
    Cells &cells = m_cells[size_t(c)];
    if (cells.texts.size() <= size_t(row))
        return;
    for (char ch : text)
        if (uchar(ch) >= 0x80) {
            // Any byte at or above 0x80 means multi-byte UTF-8, which is decoded and passed
            // through storeText; that may still land narrow, as for "é".
            storeText(c, row, QString::fromUtf8(text));
            return;
        }
    cells.texts[size_t(row)] = {quint32(cells.narrow.size()), quint32(text.size())};
    cells.narrow.append(text.data(), text.size());
}

void GridRows::storeNumber(int c, int row, double value)
{
    // Out-of-range rows, and columns that keep no numbers, are ignored.
    Cells &cells = m_cells[size_t(c)];
    if (cells.numbers.size() > size_t(row))
        cells.numbers[size_t(row)] = value;
}

void GridRows::storeItem(int c, int row, int item)
{
    Cells &cells = m_cells[size_t(c)];
    if (cells.items.size() > size_t(row))
        cells.items[size_t(row)] = item;
}

void GridRows::storeDate(int c, int row, const QDateTime &value)
{
    storeNumber(c, row, msecsOf(value));
}

void GridRows::storeStoredDate(int c, int row, QStringView text)
{
    // The fixed stored forms are read directly; anything else goes through
    // records::ParseStoredDateTime, and an invalid result ends up empty through msecsOf.
    if (const auto quick = quickStoredMsecs(text))
        storeNumber(c, row, *quick);
    else
        storeNumber(c, row, msecsOf(records::ParseStoredDateTime(text.toString())));
}

void GridRows::storeStoredDate(int c, int row, QByteArrayView text)
{
    if (const auto quick = quickStoredMsecs(text))
        storeNumber(c, row, *quick);
    else
        storeNumber(c, row, msecsOf(records::ParseStoredDateTime(QString::fromUtf8(text))));
}

void GridRows::storePicture(int c, int row, const QImage &picture)
{
    Cells &cells = m_cells[size_t(c)];
    if (cells.pictures.size() > size_t(row))
        cells.pictures[size_t(row)] = picture;
}

// Returns a view into the column's buffers, so it is only good until the next store or takeRows,
// which may reallocate them.
QAnyStringView GridRows::text(int c, int row) const
{
    const Cells &cells = m_cells[size_t(c)];
    // Rows outside the texts vector, including every row of a non-text column, read as an empty
    // view.
    if (cells.texts.size() <= size_t(row))
        return {};
    const TextRef ref = cells.texts[size_t(row)];
    const qsizetype length = ref.length & ~WideText;
    if (ref.length & WideText)
        return QStringView(cells.wide).mid(ref.begin, length);
    return QLatin1StringView(cells.narrow.constData() + ref.begin, length);
}

// Does not check bounds, so c must be a text column and row must be in range. Because both store
// paths put a text in the wide buffer only when some character is above 0xff, equal texts always
// land in the same buffer and hash with the same seed.
size_t GridRows::textHash(int c, int row) const
{
    const Cells &cells = m_cells[size_t(c)];
    const TextRef ref = cells.texts[size_t(row)];
    const qsizetype length = ref.length & ~WideText;
    if (ref.length & WideText)
        return qHash(QStringView(cells.wide).mid(ref.begin, length), 1);
    return qHash(QByteArrayView(cells.narrow.constData() + ref.begin, length), 2);
}

double GridRows::number(int c, int row) const
{
    const Cells &cells = m_cells[size_t(c)];
    // Out-of-range rows and non-number columns read as Empty.
    return size_t(row) < cells.numbers.size() ? cells.numbers[size_t(row)] : Empty;
}

int GridRows::item(int c, int row) const
{
    const Cells &cells = m_cells[size_t(c)];
    return size_t(row) < cells.items.size() ? cells.items[size_t(row)] : -1;
}

const QImage &GridRows::picture(int c, int row) const
{
    // A shared null image lets rows without a picture still be returned by reference.
    static const QImage none;
    const Cells &cells = m_cells[size_t(c)];
    return size_t(row) < cells.pictures.size() ? cells.pictures[size_t(row)] : none;
}

void GridRows::freePictures()
{
    // Each picture is dropped, but the slots are kept so that stored row indexes stay aligned.
    for (Cells &cells : m_cells)
        for (QImage &picture : cells.pictures)
            picture = QImage();
}

qint64 GridRows::bytesHeld() const
{
    // Estimates memory from capacities: the wide buffer is doubled for UTF-16 units, and pictures
    // count their pixel bytes plus the QImage object.
    qint64 bytes = 0;
    for (const Cells &cells : m_cells) {
        bytes += cells.narrow.capacity() + cells.wide.capacity() * 2 +
                 qint64(cells.texts.capacity() * sizeof(TextRef));
        bytes += qint64(cells.numbers.capacity() * sizeof(double));
        bytes += qint64(cells.items.capacity() * sizeof(qint32));
        for (const QImage &p : cells.pictures)
            bytes += p.sizeInBytes() + qint64(sizeof(QImage));
    }
    return bytes;
}

void HashSet::insert(quint64 hash)
{
    // Zero marks a free slot in this open-addressing table, so a zero hash is recorded by a flag
    // instead.
    if (hash == 0) {
        m_hasZero = true;
        return;
    }
    // Keeps the load at or below one half, doubling from 64 slots so the size stays a power of two
    // for the mask: 32 keys fit in 64 slots, and the 33rd grows the table to 128.
    if (size_t(m_size + 1) * 2 > m_slots.size()) {
        std::vector<quint64> old(std::max<size_t>(64, m_slots.size() * 2), 0);
        old.swap(m_slots);
        m_size = 0;
        // Re-inserting into the larger, now empty table cannot trigger a second growth.
        for (quint64 h : old)
            if (h != 0)
                insert(h);
    }
    // Linear probing: a slot already holding the hash means a duplicate, so m_size counts distinct
    // non-zero hashes.
    const size_t mask = m_slots.size() - 1;
    // The low bits of a string hash are good; numbers are mixed first by the caller.
    for (size_t i = size_t(hash) & mask;; i = (i + 1) & mask) {
        if (m_slots[i] == hash)
            return;
        if (m_slots[i] == 0) {
            m_slots[i] = hash;
            ++m_size;
            return;
        }
    }
}

GridModel::GridModel(QObject *parent) : QAbstractTableModel(parent) {}

void GridModel::setColumns(const QList<GridColumn> &columns)
{
    // A full reset: each column gets a fresh serial, storage is rebuilt empty, and styles,
    // footers, order and sort column are all cleared.
    beginResetModel();
    m_columns = columns;
    for (GridColumn &column : m_columns)
        column.serial = nextSerial();
    m_rows = GridRows(columns);
    m_styles.clear();
    m_footers.assign(size_t(columns.size()), Footer());
    // Swapping with a temporary frees the vector's storage, which clear() alone would keep.
    std::vector<int>().swap(m_order);
    // m_announced is how many stored rows have already been offered to views as model rows.
    m_announced = 0;
    m_sortColumn = -1;
    footersPartial = false;
    endResetModel();
    emit footersChanged();
}

void GridModel::clearRows()
{
    // Keeps the columns and their serials but drops every row, style and footer total.
    beginResetModel();
    m_rows.clear();
    m_styles.clear();
    m_footers.assign(size_t(m_columns.size()), Footer());
    std::vector<int>().swap(m_order);
    m_announced = 0;
    footersPartial = false;
    endResetModel();
    emit footersChanged();
}

void GridModel::removeColumn(int c)
{
    if (c < 0 || c >= m_columns.size())
        return;
    // Style keys keep the stored row in the high 32 bits and the column in the low 32. Styles of
    // column c are dropped, and later columns shift down, so a style in column 3 moves to column 2
    // when column 1 is removed.
    beginRemoveColumns(QModelIndex(), c, c);
    m_columns.removeAt(c);
    m_rows.removeColumn(c);
    m_footers.erase(m_footers.begin() + c);
    QHash<quint64, CellStyle> styles;
    for (auto it = m_styles.cbegin(); it != m_styles.cend(); ++it) {
        const int column = int(quint32(it.key()));
        if (column != c)
            styles.insert(styleKey(int(it.key() >> 32), column > c ? column - 1 : column),
                          it.value());
    }
    m_styles.swap(styles);
    // The sort column follows its column, or is forgotten if it was the one removed.
    if (m_sortColumn == c)
        m_sortColumn = -1;
    else if (m_sortColumn > c)
        --m_sortColumn;
    endRemoveColumns();
}

int GridModel::insertColumn(int c, const GridColumn &column)
{
    // The returned position is the clamped one.
    c = std::clamp(c, 0, int(m_columns.size()));
    beginInsertColumns(QModelIndex(), c, c);
    GridColumn inserted = column;
    inserted.serial = nextSerial();
    m_columns.insert(c, inserted);
    m_rows.insertColumn(c, inserted.kind);
    m_footers.insert(m_footers.begin() + c, Footer());
    QHash<quint64, CellStyle> styles;
    for (auto it = m_styles.cbegin(); it != m_styles.cend(); ++it) {
        const int at = int(quint32(it.key()));
        // Styles at or after the insertion point shift up by one column.
        styles.insert(styleKey(int(it.key() >> 32), at >= c ? at + 1 : at), it.value());
    }
    m_styles.swap(styles);
    // An unsorted -1 stays -1, since c is never negative here.
    if (m_sortColumn >= c)
        ++m_sortColumn;
    endInsertColumns();
    // Other columns' totals are unchanged, so footers are recounted only when the new column has
    // one.
    if (inserted.footer != FooterKind::None) {
        recountFooters();
        emit footersChanged();
    }
    return c;
}

// A serial stays with its column while inserts and removals change its index; the result is -1
// when no column has it.
int GridModel::columnOfSerial(quint32 serial) const
{
    for (int c = 0; c < m_columns.size(); ++c)
        if (m_columns[c].serial == serial)
            return c;
    return -1;
}

void GridModel::setColumnColor(int c, const QColor &color)
{
    if (c < 0 || c >= m_columns.size())
        return;
    m_columns[c].color = color;
    // With no rows there is nothing to refresh; otherwise only that column's BackgroundRole is
    // reported.
    if (!m_order.empty())
        emit dataChanged(index(0, c), index(rowCount() - 1, c), {Qt::BackgroundRole});
}

void GridModel::recountFooters()
{
    // Rebuilds all totals from the shown rows in m_order, so stored rows that removeRows hid are
    // left out.
    m_footers.assign(size_t(m_columns.size()), Footer());
    for (int s : m_order)
        accumulateFooters(s, s + 1);
}

void GridModel::setFooterKind(int c, FooterKind kind)
{
    if (c < 0 || c >= m_columns.size())
        return;
    m_columns[c].footer = kind;
    recountFooters();
    emit footersChanged();
}

void GridModel::setFooterValue(int c, double value)
{
    if (c < 0 || c >= m_columns.size())
        return;
    // A custom value replaces the counted total, so nothing is recounted.
    m_columns[c].footer = FooterKind::Custom;
    m_columns[c].footerValue = value;
    emit footersChanged();
}

double GridModel::footerNumber(int c) const
{
    // Average, Maximum and Minimum give 0 when no cell was counted, and an invalid column gives 0
    // too.
    if (c < 0 || c >= m_columns.size())
        return 0;
    const GridColumn &column = m_columns[c];
    const Footer &f = m_footers[size_t(c)];
    switch (column.footer) {
    case FooterKind::Sum:
        return f.sum;
    case FooterKind::Count:
        return double(f.count);
    case FooterKind::Average:
        return f.count ? f.sum / double(f.count) : 0;
    case FooterKind::Maximum:
        return f.count ? f.max : 0;
    case FooterKind::Minimum:
        return f.count ? f.min : 0;
    case FooterKind::Distinct:
        return double(f.distinct.size());
    case FooterKind::Custom:
        return column.footerValue;
    case FooterKind::None:
        break;
    }
    return 0;
}

bool GridModel::removeRows(int row, int count, const QModelIndex &parent)
{
    // Only top-level ranges that lie fully inside the shown rows are accepted.
    if (parent.isValid() || row < 0 || count <= 0 || row + count > int(m_order.size()))
        return false;
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    // Rows leave only m_order; their cells stay in storage, and bytesHeld still counts them.
    m_order.erase(m_order.begin() + row, m_order.begin() + row + count);
    recountFooters();
    endRemoveRows();
    if (hasFooters())
        emit footersChanged();
    return true;
}

GridModel::CellStyle GridModel::cellStyle(int row, int c) const
{
    // Styles are keyed by stored row, so a style stays with its row through sorting; a missing
    // entry yields a default CellStyle.
    if (row < 0 || row >= int(m_order.size()))
        return {};
    return m_styles.value(styleKey(stored(row), c));
}

void GridModel::setCellStyle(int row, int c, const CellStyle &style)
{
    if (row < 0 || row >= int(m_order.size()) || c < 0 || c >= m_columns.size())
        return;
    m_styles.insert(styleKey(stored(row), c), style);
    emit dataChanged(index(row, c), index(row, c));
}

void GridModel::appendRows(GridRows &&batch)
{
    // A batch read for other columns (a column came or went while rows were read) would put
    // cells under the wrong columns.
    if (batch.columnCount() != int(m_columns.size()))
        return;
    // The batch is left empty, with its columns still set.
    m_rows.takeRows(std::move(batch));
    announceRows();
}

void GridModel::announceRows()
{
    const int stored = m_rows.count();
    // Nothing is emitted when no stored rows are new.
    if (m_announced >= stored)
        return;
    const int first = int(m_order.size());
    // New rows go at the end of m_order in stored order, even when the grid is sorted. After 10 of
    // 100 rows were removed, a batch of 50 becomes shown rows 90..139 for stored rows 100..149.
    beginInsertRows(QModelIndex(), first, first + (stored - m_announced) - 1);
    m_order.reserve(size_t(stored));
    for (int r = m_announced; r < stored; ++r)
        m_order.push_back(r);
    // Only the new stored rows are added to the footer totals; the earlier rows are not scanned
    // again.
    accumulateFooters(m_announced, stored);
    m_announced = stored;
    endInsertRows();
    if (hasFooters())
        emit footersChanged();
}

bool GridModel::isNumeric(int c) const
{
    // Only Number columns count as numeric here; date and time columns do not.
    return m_columns[c].kind == GridColumnKind::Number;
}

QString GridModel::numberText(const GridColumn &column, double value) const
{
    // An empty cell shows nothing, without the text before or after.
    if (std::isnan(value))
        return QString();
    QString text;
    if (!column.mask.isEmpty())
        text = platform::FormatNumberPattern(value, column.mask, pascal::formatSettings());
    else
        text = platform::GeneralNumberText(value, pascal::formatSettings());
    return column.textBefore + text + column.textAfter;
}

QString GridModel::displayText(int row, int c) const
{
    if (row < 0 || row >= int(m_order.size()) || c < 0 || c >= m_columns.size())
        return QString();
    const GridColumn &column = m_columns[c];
    const int s = stored(row);
    switch (column.kind) {
    case GridColumnKind::RowNumber:
        // Numbers the shown position, so row numbers follow sorting and removals rather than
        // stored rows.
        return QString::number(row + 1);
    case GridColumnKind::List: {
        const int item = m_rows.item(c, s);
        // Choices outside the column's item list show as empty.
        return item >= 0 && item < column.items.size() ? column.items[item].text : QString();
    }
    case GridColumnKind::Number:
        return numberText(column, m_rows.number(c, s));
    case GridColumnKind::Date:
    case GridColumnKind::Time:
    case GridColumnKind::DateTime: {
        const double v = m_rows.number(c, s);
        return std::isnan(v) ? QString() : dateCellText(column.kind, v);
    }
    case GridColumnKind::Picture:
        return QString();
    case GridColumnKind::Text:
        return m_rows.text(c, s).toString();
    case GridColumnKind::CheckBox:
        // An empty tick (-1) also shows "False".
        return m_rows.item(c, s) == 1 ? QStringLiteral("True") : QStringLiteral("False");
    }
    return QString();
}

// Text is parsed by the column's kind. An unparsable number, an unknown list text and a blank tick
// are all stored as empty; RowNumber and Picture columns return without emitting anything.
void GridModel::setCellText(int c, int row, const QString &text)
{
    if (row < 0 || row >= int(m_order.size()) || c < 0 || c >= m_columns.size())
        return;
    const int s = stored(row);
    const GridColumn &column = m_columns[c];
    switch (column.kind) {
    case GridColumnKind::List: {
        int found = -1;
        for (int i = 0; i < column.items.size() && found < 0; ++i)
            if (column.items[i].text == text)
                found = i;
        m_rows.storeItem(c, s, found);
        break;
    }
    case GridColumnKind::Number: {
        const auto n = platform::ParseAnyNumber(text, pascal::formatSettings());
        m_rows.storeNumber(c, s, n ? *n : Empty);
        break;
    }
    case GridColumnKind::Date:
    case GridColumnKind::Time:
    case GridColumnKind::DateTime: {
        // Blank text stores an empty cell, because an invalid QDateTime becomes Empty.
        const QDateTime value = text.trimmed().isEmpty() ? QDateTime() : ReadUserDateTime(text);
        m_rows.storeDate(c, s, value);
        break;
    }
    case GridColumnKind::Text:
        m_rows.storeText(c, s, text);
        break;
    case GridColumnKind::CheckBox:
        m_rows.storeItem(c, s, text.trimmed().isEmpty() ? -1 : (isTicked(text) ? 1 : 0));
        break;
    default:
        return;
    }
    emit dataChanged(index(row, c), index(row, c));
}

int GridModel::itemIndex(int row, int c) const
{
    // c must be a valid column; rows out of range, and columns that are not List, give -1.
    if (row < 0 || row >= int(m_order.size()) || m_columns[c].kind != GridColumnKind::List)
        return -1;
    return m_rows.item(c, stored(row));
}

qint64 GridModel::itemId(int row, int c) const
{
    const int item = itemIndex(row, c);
    // -1 for an empty choice or one beyond the item list.
    return item >= 0 && item < m_columns[c].items.size() ? m_columns[c].items[item].id : -1;
}

double GridModel::number(int row, int c) const
{
    // c must be a valid column; non-number kinds read as Empty.
    if (row < 0 || row >= int(m_order.size()) || !usesNumbers(m_columns[c].kind))
        return Empty;
    return m_rows.number(c, stored(row));
}

QDateTime GridModel::dateValue(int row, int c) const
{
    const double v = number(row, c);
    // An empty cell gives an invalid QDateTime.
    return std::isnan(v) ? QDateTime() : dateOf(v);
}

int GridModel::itemOfId(int c, qint64 id) const
{
    // Returns the first item with that id, or -1.
    const QList<records::ValueListItem> &items = m_columns[c].items;
    for (int i = 0; i < items.size(); ++i)
        if (items[i].id == id)
            return i;
    return -1;
}

namespace
{

quint64 mixed(quint64 x)
{
    // Spreads high bits into the low ones that HashSet uses as its slot index. Each step is
    // invertible and 0 maps to 0, so distinct non-zero inputs give distinct non-zero keys.
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    return x;
}

quint64 numberHash(double v)
{
    // -0 and 0 differ in their bits, so -0 is folded to 0 first; NaN never gets here because empty
    // cells are skipped.
    if (v == 0)
        v = 0; // -0 and 0 are one value
    quint64 bits;
    std::memcpy(&bits, &v, sizeof bits);
    return mixed(bits);
}

} // namespace

// Footers look at the cells that hold something: an empty cell is not counted, not averaged
// and not a distinct value.
void GridModel::accumulateFooters(int from, int to)
{
    // Adds stored rows [from, to) to the running totals, so the same rows must not be added twice
    // without a reset in between.
    for (int c = 0; c < m_columns.size(); ++c) {
        const GridColumn &column = m_columns[c];
        const FooterKind kind = column.footer;
        if (kind == FooterKind::None)
            continue;
        Footer &f = m_footers[size_t(c)];
        const bool distinct = kind == FooterKind::Distinct;
        switch (column.kind) {
        case GridColumnKind::RowNumber:
            f.count += to - from;
            // Every row counts; for Distinct each stored row gives its own key, offset by one to
            // keep it off zero.
            for (int s = from; s < to && distinct; ++s)
                f.distinct.insert(mixed(quint64(s) + 1));
            break;
        case GridColumnKind::Number:
        case GridColumnKind::Date:
        case GridColumnKind::Time:
        case GridColumnKind::DateTime: {
            const double *values = m_rows.numbers(c).data();
            // sum starts at 0 because it is added to f.sum afterwards, while min, max and count
            // continue from earlier calls.
            double sum = 0, low = f.min, high = f.max;
            qint64 count = f.count;
            for (int s = from; s < to; ++s) {
                const double v = values[s];
                if (std::isnan(v))
                    continue;
                if (distinct)
                    f.distinct.insert(numberHash(v));
                // The first counted value seeds min and max, since f.min and f.max mean nothing
                // while count is 0. Values 5, NaN and 2 then give min 2, max 5, sum 7 and count 2.
                if (count == 0)
                    low = high = v;
                low = std::min(low, v);
                high = std::max(high, v);
                sum += v;
                ++count;
            }
            f.sum += sum;
            f.min = low;
            f.max = high;
            f.count = count;
            break;
        }
        case GridColumnKind::List:
            for (int s = from; s < to; ++s) {
                const int item = m_rows.item(c, s);
                // A choice whose item has no text counts as empty.
                if (item < 0 || item >= column.items.size() || column.items[item].text.isEmpty())
                    continue;
                ++f.count;
                if (distinct)
                    f.distinct.insert(mixed(quint64(item) + 1));
            }
            break;
        case GridColumnKind::Text:
            for (int s = from; s < to; ++s) {
                // hasText decides which cells hold something; empty cells add neither count nor
                // hash.
                if (!m_rows.hasText(c, s))
                    continue;
                ++f.count;
                if (distinct)
                    f.distinct.insert(m_rows.textHash(c, s));
            }
            break;
        case GridColumnKind::Picture:
            for (int s = from; s < to; ++s)
                if (!m_rows.picture(c, s).isNull())
                    ++f.count;
            break;
        case GridColumnKind::CheckBox: // ticked cells count, and sum as ones
            for (int s = from; s < to; ++s) {
                // For Distinct, ticked and everything else give two keys, so the count is at most
                // 2.
                const bool ticked = m_rows.item(c, s) == 1;
                if (ticked) {
                    ++f.count;
                    f.sum += 1;
                }
                if (distinct)
                    f.distinct.insert(mixed(quint64(ticked) + 1));
            }
            break;
        }
    }
}

bool GridModel::hasFooters() const
{
    // True when any column has a footer kind other than None.
    return std::any_of(m_columns.cbegin(), m_columns.cend(),
                       [](const GridColumn &c) { return c.footer != FooterKind::None; });
}

QString GridModel::footerText(int c) const
{
    // Columns without a footer show nothing.
    if (c < 0 || c >= m_columns.size() || m_columns[c].footer == FooterKind::None)
        return QString();
    const GridColumn &column = m_columns[c];
    const Footer &f = m_footers[size_t(c)];
    const bool numeric = usesNumbers(column.kind);
    QString value;
    const auto asNumber = [&](double v) {
        // The mask applies only to Number columns; other kinds use the general number form.
        if (column.kind != GridColumnKind::Number)
            return platform::GeneralNumberText(v, pascal::formatSettings());
        if (!column.mask.isEmpty())
            return platform::FormatNumberPattern(v, column.mask, pascal::formatSettings());
        return platform::GeneralNumberText(v, pascal::formatSettings());
    };
    // The highest and lowest date show as the column's dates do.
    const bool dates = column.kind == GridColumnKind::Date || column.kind == GridColumnKind::Time ||
                       column.kind == GridColumnKind::DateTime;
    const auto asValue = [&](double v) {
        return dates ? dateCellText(column.kind, v) : asNumber(v);
    };
    switch (column.footer) {
    case FooterKind::Sum:
        value = asNumber(f.sum);
        break;
    case FooterKind::Count:
        value = QString::number(f.count);
        break;
    case FooterKind::Average:
        // Average, Maximum and Minimum show only for number, date and time columns, and only once
        // a cell was counted.
        value = f.count && numeric ? asNumber(f.sum / double(f.count)) : QString();
        break;
    case FooterKind::Maximum:
        value = f.count && numeric ? asValue(f.max) : QString();
        break;
    case FooterKind::Minimum:
        value = f.count && numeric ? asValue(f.min) : QString();
        break;
    case FooterKind::Distinct:
        value = QString::number(f.distinct.size());
        break;
    case FooterKind::Custom:
        value = asNumber(column.footerValue);
        break;
    case FooterKind::None:
        break;
    }
    QString text = column.footerBefore + value + column.footerAfter;
    // footersPartial adds an ellipsis to every footer text.
    if (footersPartial)
        text += QStringLiteral(" …");
    return text;
}

void GridModel::freePictures()
{
    m_rows.freePictures();
    // Every cell is reported changed, since any column may have held pictures.
    if (!m_order.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

qint64 GridModel::bytesHeld() const
{
    // The shown-row order plus the estimate of all stored cells, hidden rows included.
    return qint64(m_order.capacity() * sizeof(int)) + m_rows.bytesHeld();
}

int GridModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: only the invalid root has rows and columns.
    return parent.isValid() ? 0 : int(m_order.size());
}

int GridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant GridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const int c = index.column();
    // A valid index is assumed to be within m_columns.
    const GridColumn &column = m_columns[c];
    switch (role) {
    case Qt::DisplayRole:
        if (column.kind == GridColumnKind::CheckBox)
            return {}; // the tick shows it
        return displayText(index.row(), c);
    case Qt::CheckStateRole:
        if (column.kind != GridColumnKind::CheckBox)
            return {};
        // An empty tick (-1) shows unchecked.
        return m_rows.item(c, stored(index.row())) == 1 ? Qt::Checked : Qt::Unchecked;
    case Qt::EditRole:
        // List editors get the item index, not its text.
        if (column.kind == GridColumnKind::List)
            return itemIndex(index.row(), c);
        // Number editors get the plain general form, without the mask or the text before and
        // after, so that it parses back.
        if (column.kind == GridColumnKind::Number) {
            const double v = number(index.row(), c);
            return std::isnan(v) ? QString()
                                 : platform::GeneralNumberText(v, pascal::formatSettings());
        }
        // Dates go to their editors as values: the shown text may have lost the century.
        if (column.kind == GridColumnKind::Date || column.kind == GridColumnKind::Time ||
            column.kind == GridColumnKind::DateTime)
            return dateValue(index.row(), c);
        // Other kinds are edited as their shown text.
        return displayText(index.row(), c);
    case Qt::DecorationRole:
        if (column.kind == GridColumnKind::Picture) {
            const QImage &p = m_rows.picture(c, stored(index.row()));
            if (!p.isNull())
                return p;
        }
        return {};
    case Qt::TextAlignmentRole:
        // Number and RowNumber columns are right-aligned even when rightAligned is not set.
        if (column.rightAligned || column.kind == GridColumnKind::Number ||
            column.kind == GridColumnKind::RowNumber)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::BackgroundRole:
    case Qt::ForegroundRole:
    case Qt::FontRole:
    case Qt::ToolTipRole: {
        // The column color is the background fallback whenever a cell has no background of its
        // own.
        const QVariant columnColor = role == Qt::BackgroundRole && column.color.isValid()
                                         ? QVariant(column.color)
                                         : QVariant();
        // With no styles at all, the key lookup is skipped.
        if (m_styles.isEmpty())
            return columnColor;
        const auto it = m_styles.constFind(styleKey(stored(index.row()), c));
        if (it == m_styles.constEnd())
            return columnColor;
        if (role == Qt::BackgroundRole)
            return it->background.isValid() ? QVariant(it->background) : columnColor;
        if (role == Qt::ForegroundRole)
            return it->text.isValid() ? QVariant(it->text) : QVariant();
        if (role == Qt::ToolTipRole)
            return it->hint.isEmpty() ? QVariant() : QVariant(it->hint);
        // A negative fontStyle means "no font set". Otherwise bits 1, 2, 4 and 8 select bold,
        // italic, underline and strike-out, so 5 gives bold underlined text.
        if (it->fontStyle < 0)
            return {};
        QFont font;
        font.setBold(it->fontStyle & 1);
        font.setItalic(it->fontStyle & 2);
        font.setUnderline(it->fontStyle & 4);
        font.setStrikeOut(it->fontStyle & 8);
        return font;
    }
    default:
        return {};
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Column headers show captions; row headers show 1-based shown positions.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < m_columns.size())
        return m_columns[section].caption;
    if (orientation == Qt::Vertical && role == Qt::DisplayRole)
        return section + 1;
    return {};
}

bool GridModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                              int role)
{
    // Only column captions set through EditRole can be changed.
    if (orientation != Qt::Horizontal || role != Qt::EditRole || section < 0 ||
        section >= m_columns.size())
        return false;
    m_columns[section].caption = value.toString();
    emit headerDataChanged(orientation, section, section);
    return true;
}

Qt::ItemFlags GridModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (!index.isValid())
        return flags;
    // Tick columns are user-checkable and never editable, whatever their editable flag says.
    if (m_columns[index.column()].kind == GridColumnKind::CheckBox)
        return flags | Qt::ItemIsUserCheckable;
    if (m_columns[index.column()].editable)
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool GridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid())
        return false;
    const int row = index.row();
    const int c = index.column();
    // A tick is the grid's own: no record holds it.
    if (role == Qt::CheckStateRole && m_columns[c].kind == GridColumnKind::CheckBox) {
        // A tick is stored directly, without commitEdit, and any footer is recounted because
        // ticked cells are counted and summed.
        m_rows.storeItem(c, stored(row), value.toInt() == Qt::Checked ? 1 : 0);
        emit dataChanged(index, index, {Qt::CheckStateRole});
        if (m_columns[c].footer != FooterKind::None) {
            recountFooters();
            emit footersChanged();
        }
        return true;
    }
    if (role != Qt::EditRole)
        return false;
    // An edit that leaves the value as it was writes nothing: what is stored may hold more
    // than its text shows (digits, the form of a date), and would be written back changed.
    if (value == data(index, Qt::EditRole))
        return true;
    // commitEdit, when set, may refuse the value; then nothing is stored and false is returned.
    if (commitEdit && !commitEdit(row, c, value))
        return false;
    // List values arrive as item indexes, as data() hands them out for EditRole, and are stored
    // unchanged.
    if (m_columns[c].kind == GridColumnKind::List) {
        m_rows.storeItem(c, stored(row), value.toInt());
        emit dataChanged(index, index);
    } else if (value.typeId() == QMetaType::QDateTime) {
        m_rows.storeDate(c, stored(row), value.toDateTime());
        emit dataChanged(index, index);
    } else {
        // Everything else is parsed by setCellText, which emits its own dataChanged.
        setCellText(c, row, value.toString());
    }
    return true;
}

void GridModel::sort(int c, Qt::SortOrder order)
{
    if (c < 0 || c >= m_columns.size())
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // The stored row behind each persistent index is noted before m_order moves, so each index can
    // be pointed back at the same record afterwards.
    const QModelIndexList before = persistentIndexList();
    std::vector<int> storedBefore;
    storedBefore.reserve(size_t(before.size()));
    for (const QModelIndex &i : before)
        storedBefore.push_back(stored(i.row()));

    const GridColumn &column = m_columns[c];
    const std::vector<double> &numbers = m_rows.numbers(c);
    const std::vector<qint32> &items = m_rows.items(c);
    const bool asc = order == Qt::AscendingOrder;
    // Descending order swaps the arguments instead of negating them, so stable_sort keeps rows
    // with equal values in their current order either way.
    const auto by = [&](auto less) {
        std::stable_sort(m_order.begin(), m_order.end(),
                         [&](int a, int b) { return asc ? less(a, b) : less(b, a); });
    };
    if (usesNumbers(column.kind)) {
        by([&](int a, int b) {
            // Empty cells sort before every value when ascending and after them when descending.
            const double x = numbers[size_t(a)], y = numbers[size_t(b)];
            if (std::isnan(x))
                return !std::isnan(y);
            return !std::isnan(y) && x < y;
        });
    } else if (column.kind == GridColumnKind::CheckBox) {
        by([&](int a, int b) { return items[size_t(a)] < items[size_t(b)]; });
    } else if (column.kind == GridColumnKind::List) {
        // Each item gets a rank by case-insensitive text: items "b", "A", "c" give byText [1,0,2]
        // and rank [1,0,2], and an empty choice ranks -1, first.
        std::vector<int> rank(size_t(column.items.size()));
        std::vector<int> byText(rank.size());
        for (size_t i = 0; i < byText.size(); ++i)
            byText[i] = int(i);
        std::stable_sort(byText.begin(), byText.end(), [&](int a, int b) {
            return column.items[a].text.compare(column.items[b].text, Qt::CaseInsensitive) < 0;
        });
        for (size_t i = 0; i < byText.size(); ++i)
            rank[size_t(byText[i])] = int(i);
        by([&](int a, int b) {
            const int x = items[size_t(a)], y = items[size_t(b)];
            return (x < 0 ? -1 : rank[size_t(x)]) < (y < 0 ? -1 : rank[size_t(y)]);
        });
    } else if (column.kind == GridColumnKind::Text) {
        by([&](int a, int b) {
            // Case-insensitive comparison, whether a text sits in the narrow or the wide buffer;
            // RowNumber and Picture columns have no branch and keep their order.
            return QAnyStringView::compare(m_rows.text(c, a), m_rows.text(c, b),
                                           Qt::CaseInsensitive) < 0;
        });
    }
    // The sort column and order are recorded even for kinds that were not reordered.
    m_sortColumn = c;
    m_sortOrder = order;

    // Maps each stored row to its new shown position; stored rows hidden by removeRows stay -1.
    std::vector<int> rowOf(size_t(m_rows.count()), -1);
    for (size_t r = 0; r < m_order.size(); ++r)
        rowOf[size_t(m_order[r])] = int(r);
    QModelIndexList after;
    for (qsizetype i = 0; i < before.size(); ++i)
        after << index(rowOf[size_t(storedBefore[size_t(i)])], before[i].column());
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

} // namespace controls
