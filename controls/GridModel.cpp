#include "controls/GridModel.h"

#include "records/Dialect.h"
#include "runtime/LocaleText.h"

#include <pascal/formatsettings.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace controls
{

namespace
{

const double Empty = std::numeric_limits<double>::quiet_NaN();
const quint32 WideText = 0x80000000u;

bool usesNumbers(GridColumnKind kind)
{
    return kind == GridColumnKind::Number || kind == GridColumnKind::Date ||
           kind == GridColumnKind::Time || kind == GridColumnKind::DateTime;
}

const qint64 DayZeroJulian = QDate(1899, 12, 30).toJulianDay();

// Dates are kept as milliseconds from day zero, without time zones: what is stored is what
// is shown.
double msecsOf(const QDateTime &value)
{
    if (!value.isValid())
        return Empty;
    const qint64 days = value.date().toJulianDay() - DayZeroJulian;
    const qint64 ms = value.time().msecsSinceStartOfDay();
    if (days == 0 && ms == 0)
        return Empty;
    return double(days * 86400000 + ms);
}

QDateTime dateOf(double msecs)
{
    const qint64 ms = qint64(msecs);
    qint64 days = ms / 86400000;
    qint64 rest = ms % 86400000;
    if (rest < 0) {
        rest += 86400000;
        --days;
    }
    return QDateTime(QDate::fromJulianDay(DayZeroJulian + days),
                     QTime::fromMSecsSinceStartOfDay(int(rest)));
}

int digits(QStringView text, qsizetype from, int count)
{
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const char16_t c = text[from + i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// The stored forms "yyyy-mm-dd" and "yyyy-mm-dd hh:nn:ss[.zzz]" read directly; anything else
// goes the long way.
std::optional<double> quickStoredMsecs(QStringView t)
{
    if (t.size() != 10 && t.size() != 19 && t.size() != 23)
        return std::nullopt;
    if (t[4] != u'-' || t[7] != u'-')
        return std::nullopt;
    const int y = digits(t, 0, 4), m = digits(t, 5, 2), d = digits(t, 8, 2);
    if (y < 0 || m < 1 || d < 1)
        return std::nullopt;
    const QDate date(y, m, d);
    if (!date.isValid())
        return std::nullopt;
    int ms = 0;
    if (t.size() > 10) {
        if (t[10] != u' ' || t[13] != u':' || t[16] != u':')
            return std::nullopt;
        const int h = digits(t, 11, 2), n = digits(t, 14, 2), sec = digits(t, 17, 2);
        const int z = t.size() == 23 ? digits(t, 20, 3) : 0;
        if (h < 0 || h > 23 || n < 0 || n > 59 || sec < 0 || sec > 59 || z < 0)
            return std::nullopt;
        ms = ((h * 60 + n) * 60 + sec) * 1000 + z;
    }
    const qint64 days = date.toJulianDay() - DayZeroJulian;
    if (days == 0 && ms == 0)
        return Empty;
    return double(days * 86400000 + ms);
}

} // namespace

GridModel::GridModel(QObject *parent) : QAbstractTableModel(parent) {}

void GridModel::setColumns(const QList<GridColumn> &columns)
{
    beginResetModel();
    m_columns = columns;
    m_cells.assign(size_t(columns.size()), Cells());
    m_footers.assign(size_t(columns.size()), Footer());
    std::vector<int>().swap(m_order);
    m_stored = m_announced = 0;
    m_sortColumn = -1;
    footersPartial = false;
    endResetModel();
    emit footersChanged();
}

void GridModel::clearRows()
{
    beginResetModel();
    for (Cells &cells : m_cells)
        cells = Cells();
    m_footers.assign(size_t(m_columns.size()), Footer());
    std::vector<int>().swap(m_order);
    m_stored = m_announced = 0;
    footersPartial = false;
    endResetModel();
    emit footersChanged();
}

void GridModel::removeColumn(int c)
{
    if (c < 0 || c >= m_columns.size())
        return;
    beginRemoveColumns(QModelIndex(), c, c);
    m_columns.removeAt(c);
    m_cells.erase(m_cells.begin() + c);
    m_footers.erase(m_footers.begin() + c);
    if (m_sortColumn == c)
        m_sortColumn = -1;
    else if (m_sortColumn > c)
        --m_sortColumn;
    endRemoveColumns();
}

void GridModel::growTo(int rows)
{
    for (int c = 0; c < m_columns.size(); ++c) {
        Cells &cells = m_cells[size_t(c)];
        const GridColumnKind kind = m_columns[c].kind;
        if (usesNumbers(kind))
            cells.numbers.resize(size_t(rows), Empty);
        else if (kind == GridColumnKind::List)
            cells.items.resize(size_t(rows), -1);
        else if (kind == GridColumnKind::Picture)
            cells.pictures.resize(size_t(rows));
        else if (kind == GridColumnKind::Text)
            cells.texts.resize(size_t(rows));
    }
}

int GridModel::appendStoredRow()
{
    growTo(m_stored + 1);
    return m_stored++;
}

void GridModel::storeText(int c, int row, QStringView text)
{
    Cells &cells = m_cells[size_t(c)];
    if (cells.texts.size() <= size_t(row))
        return;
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
        cells.texts[size_t(row)] = {quint32(cells.wide.size()), quint32(text.size()) | WideText};
        cells.wide.append(text);
    }
}

void GridModel::storeUtf8(int c, int row, QByteArrayView text)
{
    Cells &cells = m_cells[size_t(c)];
    if (cells.texts.size() <= size_t(row))
        return;
    for (char ch : text)
        if (uchar(ch) >= 0x80) {
            storeText(c, row, QString::fromUtf8(text));
            return;
        }
    cells.texts[size_t(row)] = {quint32(cells.narrow.size()), quint32(text.size())};
    cells.narrow.append(text.data(), text.size());
}

void GridModel::storeNumber(int c, int row, double value)
{
    Cells &cells = m_cells[size_t(c)];
    if (cells.numbers.size() > size_t(row))
        cells.numbers[size_t(row)] = value;
}

void GridModel::storeItem(int c, int row, int item)
{
    Cells &cells = m_cells[size_t(c)];
    if (cells.items.size() > size_t(row))
        cells.items[size_t(row)] = item;
}

void GridModel::storeDate(int c, int row, const QDateTime &value)
{
    storeNumber(c, row, msecsOf(value));
}

void GridModel::storeStoredDate(int c, int row, QStringView text)
{
    if (const auto quick = quickStoredMsecs(text))
        storeNumber(c, row, *quick);
    else
        storeNumber(c, row, msecsOf(records::ParseStoredDateTime(text.toString())));
}

void GridModel::storePicture(int c, int row, const QImage &picture)
{
    Cells &cells = m_cells[size_t(c)];
    if (cells.pictures.size() > size_t(row))
        cells.pictures[size_t(row)] = picture;
}

void GridModel::announceRows()
{
    if (m_announced >= m_stored)
        return;
    const int first = int(m_order.size());
    beginInsertRows(QModelIndex(), first, first + (m_stored - m_announced) - 1);
    for (int r = m_announced; r < m_stored; ++r)
        m_order.push_back(r);
    accumulateFooters(m_announced, m_stored);
    m_announced = m_stored;
    endInsertRows();
    if (hasFooters())
        emit footersChanged();
}

bool GridModel::isNumeric(int c) const
{
    return m_columns[c].kind == GridColumnKind::Number;
}

size_t GridModel::textHash(int c, int row) const
{
    const Cells &cells = m_cells[size_t(c)];
    const TextRef ref = cells.texts[size_t(row)];
    const qsizetype length = ref.length & ~WideText;
    if (ref.length & WideText)
        return qHash(QStringView(cells.wide).mid(ref.begin, length), 1);
    return qHash(QByteArrayView(cells.narrow.constData() + ref.begin, length), 2);
}

QAnyStringView GridModel::storedText(int c, int row) const
{
    const Cells &cells = m_cells[size_t(c)];
    if (cells.texts.size() <= size_t(row))
        return {};
    const TextRef ref = cells.texts[size_t(row)];
    const qsizetype length = ref.length & ~WideText;
    if (ref.length & WideText)
        return QStringView(cells.wide).mid(ref.begin, length);
    return QLatin1StringView(cells.narrow.constData() + ref.begin, length);
}

QString GridModel::numberText(const GridColumn &column, double value) const
{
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
    const Cells &cells = m_cells[size_t(c)];
    switch (column.kind) {
    case GridColumnKind::RowNumber:
        return QString::number(row + 1);
    case GridColumnKind::List: {
        const int item = cells.items[size_t(s)];
        return item >= 0 && item < column.items.size() ? column.items[item].text : QString();
    }
    case GridColumnKind::Number:
        return numberText(column, cells.numbers[size_t(s)]);
    case GridColumnKind::Date:
    case GridColumnKind::Time:
    case GridColumnKind::DateTime: {
        const double v = cells.numbers[size_t(s)];
        if (std::isnan(v))
            return QString();
        const QDateTime value = dateOf(v);
        if (column.kind == GridColumnKind::Date)
            return platform::DateText(value);
        if (column.kind == GridColumnKind::Time)
            return platform::TimeText(value);
        return platform::DateTimeText(value);
    }
    case GridColumnKind::Picture:
        return QString();
    case GridColumnKind::Text:
        return storedText(c, s).toString();
    }
    return QString();
}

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
        storeItem(c, s, found);
        break;
    }
    case GridColumnKind::Number: {
        const auto n = platform::ParseAnyNumber(text, pascal::formatSettings());
        storeNumber(c, s, n ? *n : Empty);
        break;
    }
    case GridColumnKind::Date:
    case GridColumnKind::Time:
    case GridColumnKind::DateTime: {
        const pascal::FormatSettings &f = pascal::formatSettings();
        Q_UNUSED(f);
        QDateTime value = QLocale().toDateTime(text, QLocale::ShortFormat);
        if (!value.isValid())
            value = records::ParseStoredDateTime(text);
        storeDate(c, s, value);
        break;
    }
    case GridColumnKind::Text:
        storeText(c, s, text);
        break;
    default:
        return;
    }
    emit dataChanged(index(row, c), index(row, c));
}

int GridModel::itemIndex(int row, int c) const
{
    if (row < 0 || row >= int(m_order.size()) || m_columns[c].kind != GridColumnKind::List)
        return -1;
    return m_cells[size_t(c)].items[size_t(stored(row))];
}

qint64 GridModel::itemId(int row, int c) const
{
    const int item = itemIndex(row, c);
    return item >= 0 && item < m_columns[c].items.size() ? m_columns[c].items[item].id : -1;
}

double GridModel::number(int row, int c) const
{
    if (row < 0 || row >= int(m_order.size()) || !usesNumbers(m_columns[c].kind))
        return Empty;
    return m_cells[size_t(c)].numbers[size_t(stored(row))];
}

QDateTime GridModel::dateValue(int row, int c) const
{
    const double v = number(row, c);
    return std::isnan(v) ? QDateTime() : dateOf(v);
}

int GridModel::itemOfId(int c, qint64 id) const
{
    const QList<records::ValueListItem> &items = m_columns[c].items;
    for (int i = 0; i < items.size(); ++i)
        if (items[i].id == id)
            return i;
    return -1;
}

void GridModel::accumulateFooters(int from, int to)
{
    for (int c = 0; c < m_columns.size(); ++c) {
        const FooterKind kind = m_columns[c].footer;
        if (kind == FooterKind::None)
            continue;
        Footer &f = m_footers[size_t(c)];
        const bool numeric = usesNumbers(m_columns[c].kind);
        for (int s = from; s < to; ++s) {
            ++f.count;
            if (kind == FooterKind::Distinct) {
                if (numeric)
                    f.distinctNumbers.insert(m_cells[size_t(c)].numbers[size_t(s)]);
                else if (m_columns[c].kind == GridColumnKind::Text)
                    f.distinctTexts.insert(textHash(c, s));
                else if (m_columns[c].kind == GridColumnKind::List)
                    f.distinctNumbers.insert(m_cells[size_t(c)].items[size_t(s)]);
                continue;
            }
            if (!numeric)
                continue;
            const double v = m_cells[size_t(c)].numbers[size_t(s)];
            if (std::isnan(v))
                continue;
            f.sum += v;
            f.min = f.any ? std::min(f.min, v) : v;
            f.max = f.any ? std::max(f.max, v) : v;
            f.any = true;
        }
    }
}

bool GridModel::hasFooters() const
{
    return std::any_of(m_columns.cbegin(), m_columns.cend(),
                       [](const GridColumn &c) { return c.footer != FooterKind::None; });
}

QString GridModel::footerText(int c) const
{
    if (c < 0 || c >= m_columns.size() || m_columns[c].footer == FooterKind::None)
        return QString();
    const GridColumn &column = m_columns[c];
    const Footer &f = m_footers[size_t(c)];
    QString value;
    const auto asNumber = [&](double v) {
        if (column.kind != GridColumnKind::Number)
            return platform::GeneralNumberText(v, pascal::formatSettings());
        if (!column.mask.isEmpty())
            return platform::FormatNumberPattern(v, column.mask, pascal::formatSettings());
        return platform::GeneralNumberText(v, pascal::formatSettings());
    };
    switch (column.footer) {
    case FooterKind::Sum:
        value = asNumber(f.sum);
        break;
    case FooterKind::Count:
        value = QString::number(f.count);
        break;
    case FooterKind::Average:
        value = f.any ? asNumber(f.sum / double(f.count)) : QString();
        break;
    case FooterKind::Maximum:
        value = f.any ? asNumber(f.max) : QString();
        break;
    case FooterKind::Minimum:
        value = f.any ? asNumber(f.min) : QString();
        break;
    case FooterKind::Distinct:
        value = QString::number(qsizetype(f.distinctTexts.size()) +
                                qsizetype(f.distinctNumbers.size()));
        break;
    case FooterKind::None:
        break;
    }
    QString text = column.footerBefore + value + column.footerAfter;
    if (footersPartial)
        text += QStringLiteral(" …");
    return text;
}

void GridModel::freePictures()
{
    for (int c = 0; c < m_columns.size(); ++c)
        for (QImage &picture : m_cells[size_t(c)].pictures)
            picture = QImage();
    if (!m_order.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

qint64 GridModel::bytesHeld() const
{
    qint64 bytes = qint64(m_order.capacity() * sizeof(int));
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

int GridModel::rowCount(const QModelIndex &parent) const
{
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
    const GridColumn &column = m_columns[c];
    switch (role) {
    case Qt::DisplayRole:
        return displayText(index.row(), c);
    case Qt::EditRole:
        if (column.kind == GridColumnKind::List)
            return itemIndex(index.row(), c);
        if (column.kind == GridColumnKind::Number) {
            const double v = number(index.row(), c);
            return std::isnan(v) ? QString()
                                 : platform::GeneralNumberText(v, pascal::formatSettings());
        }
        return displayText(index.row(), c);
    case Qt::DecorationRole:
        if (column.kind == GridColumnKind::Picture) {
            const QImage &p = m_cells[size_t(c)].pictures[size_t(stored(index.row()))];
            if (!p.isNull())
                return p;
        }
        return {};
    case Qt::TextAlignmentRole:
        if (column.rightAligned || column.kind == GridColumnKind::Number ||
            column.kind == GridColumnKind::RowNumber)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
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
    if (index.isValid() && m_columns[index.column()].editable)
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool GridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    const int row = index.row();
    const int c = index.column();
    if (commitEdit && !commitEdit(row, c, value))
        return false;
    if (m_columns[c].kind == GridColumnKind::List) {
        storeItem(c, stored(row), value.toInt());
        emit dataChanged(index, index);
    } else {
        setCellText(c, row, value.toString());
    }
    return true;
}

void GridModel::sort(int c, Qt::SortOrder order)
{
    if (c < 0 || c >= m_columns.size())
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    std::vector<int> storedBefore;
    storedBefore.reserve(size_t(before.size()));
    for (const QModelIndex &i : before)
        storedBefore.push_back(stored(i.row()));

    const GridColumn &column = m_columns[c];
    const Cells &cells = m_cells[size_t(c)];
    const bool asc = order == Qt::AscendingOrder;
    const auto by = [&](auto less) {
        std::stable_sort(m_order.begin(), m_order.end(),
                         [&](int a, int b) { return asc ? less(a, b) : less(b, a); });
    };
    if (usesNumbers(column.kind)) {
        by([&](int a, int b) {
            const double x = cells.numbers[size_t(a)], y = cells.numbers[size_t(b)];
            if (std::isnan(x))
                return !std::isnan(y);
            return !std::isnan(y) && x < y;
        });
    } else if (column.kind == GridColumnKind::List) {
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
            const int x = cells.items[size_t(a)], y = cells.items[size_t(b)];
            return (x < 0 ? -1 : rank[size_t(x)]) < (y < 0 ? -1 : rank[size_t(y)]);
        });
    } else if (column.kind == GridColumnKind::Text) {
        by([&](int a, int b) {
            return QAnyStringView::compare(storedText(c, a), storedText(c, b),
                                           Qt::CaseInsensitive) < 0;
        });
    }
    m_sortColumn = c;
    m_sortOrder = order;

    std::vector<int> rowOf(size_t(m_stored), -1);
    for (size_t r = 0; r < m_order.size(); ++r)
        rowOf[size_t(m_order[r])] = int(r);
    QModelIndexList after;
    for (qsizetype i = 0; i < before.size(); ++i)
        after << index(rowOf[size_t(storedBefore[size_t(i)])], before[i].column());
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

} // namespace controls
