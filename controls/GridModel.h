#pragma once

#include "records/FillValueList.h"

#include <QAbstractTableModel>
#include <QAnyStringView>
#include <QImage>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <unordered_set>
#include <vector>

namespace controls
{

// How a grid column shows and edits its cells.
enum class GridColumnKind { RowNumber, List, Number, Date, Time, DateTime, Picture, Text };
enum class FooterKind { None, Sum, Count, Average, Maximum, Minimum, Distinct };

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
    bool editable = false;
    bool hidden = false;
    bool rightAligned = false;
    FooterKind footer = FooterKind::None;
    QString footerBefore;
    QString footerAfter;
};

// The rows of one query, kept column by column in compact storage (texts in one buffer per
// column, numbers and dates as doubles, list choices as indexes) and handed to the view only
// as it paints them. Rows keep their place in storage; sorting reorders a row index only.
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

    // Filling: a new stored row, its cells, then announceRows() hands the rows added since
    // the last call to the view (and to the footers).
    int appendStoredRow();
    void storeText(int c, int storedRow, QStringView text);
    void storeUtf8(int c, int storedRow, QByteArrayView text);
    void storeNumber(int c, int storedRow, double value);         // NaN: empty
    void storeItem(int c, int storedRow, int item);               // -1: empty
    void storeDate(int c, int storedRow, const QDateTime &value); // invalid: empty
    // A date as the database keeps it as text ("yyyy-mm-dd hh:nn:ss.zzz" and the like).
    void storeStoredDate(int c, int storedRow, QStringView text);
    void storePicture(int c, int storedRow, const QImage &picture);
    void announceRows();
    int storedRowCount() const { return m_stored; }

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
    // A text in one of the two buffers of its column: one byte per character while every
    // character fits, else two.
    struct TextRef {
        quint32 begin = 0;
        quint32 length = 0; // the top bit marks the wide buffer
    };
    struct Cells {
        QByteArray narrow;
        QString wide;
        std::vector<TextRef> texts;
        std::vector<double> numbers;
        std::vector<qint32> items;
        std::vector<QImage> pictures;
    };
    struct Footer {
        double sum = 0;
        qint64 count = 0;
        double min = 0;
        double max = 0;
        bool any = false;
        // Texts by a 64-bit hash: the count is exact unless two of them collide.
        std::unordered_set<size_t> distinctTexts;
        std::unordered_set<double> distinctNumbers;
    };
    bool isNumeric(int c) const;
    QAnyStringView storedText(int c, int storedRow) const;
    size_t textHash(int c, int storedRow) const;
    int stored(int row) const { return m_order[size_t(row)]; }
    void growTo(int storedRows);
    void accumulateFooters(int fromRow, int toRow);
    QString numberText(const GridColumn &column, double value) const;

    QList<GridColumn> m_columns;
    std::vector<Cells> m_cells;
    std::vector<int> m_order;
    std::vector<Footer> m_footers;
    int m_stored = 0;
    int m_announced = 0;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};

} // namespace controls
