#pragma once

#include "records/FillValueList.h"

#include <QAbstractTableModel>
#include <QAnyStringView>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <vector>

namespace controls
{

// How a grid column shows and edits its cells.
// CheckBox columns are made by scripts: a tick per cell, kept in the grid only.
enum class GridColumnKind {
    RowNumber,
    List,
    Number,
    Date,
    Time,
    DateTime,
    Picture,
    Text,
    CheckBox
};
// Custom: a value a script gives the footer.
enum class FooterKind { None, Sum, Count, Average, Maximum, Minimum, Distinct, Custom };

// One column of a record grid with its metadata.
struct GridColumn {
    QString caption;
    GridColumnKind kind = GridColumnKind::Text;
    QString FTableName;
    QString FFieldName;
    QString FForeignKey;
    QString FForeignKeyFull;
    QString FFieldType;
    // Number columns: whole numbers only; the display pattern ("#,##0.00") and the texts
    // shown around the number.
    bool integerOnly = false;
    QString mask;
    QString textBefore;
    QString textAfter;
    // Drop-down list columns: the choices, each carrying a record id.
    QList<records::ValueListItem> items;
    // A column of the main table, or the list of its reference to another table: the only
    // columns the grid can write back.
    bool writable = false;
    bool editable = false;
    bool hidden = false;
    bool rightAligned = false;
    FooterKind footer = FooterKind::None;
    QString footerBefore;
    QString footerAfter;
    double footerValue = 0; // what a Custom footer shows
    // The background of the column's cells that have none of their own (invalid: the grid's).
    QColor color;
    // Told apart from every other column of its model, also after columns came or went;
    // given by the model.
    quint32 serial = 0;
};

// Rows kept column by column in compact storage: texts in one buffer per column (one byte
// per character while every character fits, else two), numbers and dates as doubles, list
// choices as indexes. A loader fills a batch of its own, away from the window when it can, and
// the model takes the batch whole.
class GridRows
{
public:
    GridRows() = default;
    explicit GridRows(const QList<GridColumn> &columns);

    int count() const { return m_count; }
    // A new empty row at the end; its index.
    int appendRow();
    // Moves the rows of `batch` (made for the same columns) to the end.
    void takeRows(GridRows &&batch);
    void clear();
    void removeColumn(int c);
    // A column of empty cells at position c, for the rows there are.
    void insertColumn(int c, GridColumnKind kind);
    int columnCount() const { return int(m_cells.size()); }

    void storeText(int c, int row, QStringView text);
    void storeUtf8(int c, int row, QByteArrayView text);
    void storeNumber(int c, int row, double value); // NaN: empty
    void storeItem(int c, int row, int item);       // -1: empty
    void storeDate(int c, int row, const QDateTime &value);
    // A date as the database keeps it as text ("yyyy-mm-dd hh:nn:ss.zzz" and the like).
    void storeStoredDate(int c, int row, QStringView text);
    void storeStoredDate(int c, int row, QByteArrayView text);
    void storePicture(int c, int row, const QImage &picture);

    QAnyStringView text(int c, int row) const;
    bool hasText(int c, int row) const
    {
        return (m_cells[size_t(c)].texts[size_t(row)].length & 0x7fffffffu) != 0;
    }
    size_t textHash(int c, int row) const;
    double number(int c, int row) const;
    int item(int c, int row) const;
    const QImage &picture(int c, int row) const;
    const std::vector<double> &numbers(int c) const { return m_cells[size_t(c)].numbers; }
    const std::vector<qint32> &items(int c) const { return m_cells[size_t(c)].items; }
    void freePictures();
    qint64 bytesHeld() const;

private:
    struct TextRef {
        quint32 begin = 0;
        quint32 length = 0; // the top bit marks the wide buffer
    };
    struct Cells {
        GridColumnKind kind = GridColumnKind::Text;
        QByteArray narrow;
        QString wide;
        std::vector<TextRef> texts;
        std::vector<double> numbers;
        std::vector<qint32> items;
        std::vector<QImage> pictures;
    };
    std::vector<Cells> m_cells;
    int m_count = 0;
};

// A set of 64-bit hashes in one open-addressed table: counting the distinct values of a
// column costs no allocation per value.
class HashSet
{
public:
    void insert(quint64 hash);
    qsizetype size() const { return m_size + (m_hasZero ? 1 : 0); }

private:
    std::vector<quint64> m_slots;
    qsizetype m_size = 0;
    bool m_hasZero = false;
};

// The rows of one query, handed to the view only as it paints them. Rows keep their place in
// storage; sorting reorders a row index only.
class GridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit GridModel(QObject *parent = nullptr);

    // Replaces every column, and with them every row.
    void setColumns(const QList<GridColumn> &columns);
    void clearRows();
    const QList<GridColumn> &columns() const { return m_columns; }
    GridColumn &column(int c) { return m_columns[c]; }
    // Removes a column and its cells.
    void removeColumn(int c);
    // Inserts a column of empty cells at position c (clamped to the columns there are);
    // returns where it went.
    int insertColumn(int c, const GridColumn &column);
    // The position of the column with that serial, -1 when it is gone.
    int columnOfSerial(quint32 serial) const;
    void setColumnColor(int c, const QColor &color);
    // Another footer for column c, counted over the rows there are.
    void setFooterKind(int c, FooterKind kind);
    // The footer's value as a number (sum, average...; a Custom footer's own value).
    double footerNumber(int c) const;
    // Column c's footer shows value from now on.
    void setFooterValue(int c, double value);

    // Filling: a new stored row, its cells, then announceRows() hands the rows added since
    // the last call to the view (and to the footers).
    int appendStoredRow() { return m_rows.appendRow(); }
    GridRows &storedRows() { return m_rows; }
    // A batch of rows for the current columns, then announced.
    void appendRows(GridRows &&batch);
    void announceRows();
    int storedRowCount() const { return m_rows.count(); }

    // Cells in the order the view shows the rows.
    QString displayText(int row, int c) const;
    // The script's view of a cell: its display text; writing it stores the text as typed
    // (numbers, dates and list choices are read from it).
    QString cellText(int c, int row) const { return displayText(row, c); }
    void setCellText(int c, int row, const QString &text);
    // The choice index of a list cell (-1 when empty).
    int itemIndex(int row, int c) const;
    // The id a list cell's choice carries (-1 when empty).
    qint64 itemId(int row, int c) const;
    double number(int row, int c) const;
    QDateTime dateValue(int row, int c) const;
    // The index of the first choice carrying `id`, -1 when none.
    int itemOfId(int c, qint64 id) const;

    // Removes rows from the view; their cells stay in storage unused. Footers are counted
    // again over the rows left.
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;

    // How a script dressed a cell: colours (invalid: the grid's own), font style bits (1 bold,
    // 2 italic, 4 underline, 8 strike-out; -1: the grid's own) and a hint.
    struct CellStyle {
        QColor background;
        QColor text;
        int fontStyle = -1;
        QString hint;
    };
    CellStyle cellStyle(int row, int c) const;
    void setCellStyle(int row, int c, const CellStyle &style);

    // Footers, computed as rows are announced.
    bool hasFooters() const;
    QString footerText(int c) const;
    // The load ended early: the footers cover only the rows that arrived.
    bool footersPartial = false;

    int sortedColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }
    // Frees every picture.
    void freePictures();
    // The memory the cells hold, roughly.
    qint64 bytesHeld() const;

    // Asked before an edit of a cell is taken: true lets the new value in. Value: the text
    // typed, or the choice index for list columns.
    std::function<bool(int row, int c, const QVariant &value)> commitEdit;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                       int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    void sort(int column, Qt::SortOrder order) override;

signals:
    void footersChanged();

private:
    // Counted over the non-empty cells of a column.
    struct Footer {
        double sum = 0;
        qint64 count = 0;
        qint64 numbers = 0;
        double min = 0;
        double max = 0;
        HashSet distinct;
    };
    bool isNumeric(int c) const;
    void recountFooters();
    quint32 nextSerial() { return ++m_lastSerial; }
    int stored(int row) const { return m_order[size_t(row)]; }
    void accumulateFooters(int fromRow, int toRow);
    QString numberText(const GridColumn &column, double value) const;

    static quint64 styleKey(int storedRow, int c)
    {
        return (quint64(storedRow) << 32) | quint32(c);
    }

    QList<GridColumn> m_columns;
    GridRows m_rows;
    QHash<quint64, CellStyle> m_styles; // by stored row and column
    std::vector<int> m_order;
    std::vector<Footer> m_footers;
    int m_announced = 0;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    quint32 m_lastSerial = 0;
};

} // namespace controls
