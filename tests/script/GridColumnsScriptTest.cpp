// A grid's columns made, dressed and frozen by scripts; query parameters on a script's own
// MariaDB connection.

#include "PacksHost.h"

#include "controls/GridParts.h"
#include "controls/dbStringGridEx.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QTimer>

using packstest::PacksHost;

TEST(ScriptGridColumns, ColumnsAreMadeDressedCountedAndFollowedAtRunTime)
{
    PacksHost p("grid.pas");
    ASSERT_TRUE(p.ran) << p.ui.texts().join(" | ").toStdString();
    controls::TdbStringGridEx grid;
    EXPECT_EQ(p.call("ColumnsAtRunTime", {QVariant::fromValue<QObject *>(&grid)}),
              "3 TNxCheckBoxColumn TNxGraphicColumn TNxTextColumn 2 a False "
              "True False True | TNxTextColumn Name 4 3 255 120 False | "
              "3 2 2.5 7 | 1 Name The column is no longer in the grid | "
              "True 1 cba Name 2");
    // The tick column is a check box in the view, not a text.
    controls::GridModel *model = grid.gridModel();
    EXPECT_EQ(model->columnCount(), 3);
    EXPECT_EQ(grid.fixedCols(), 2);
    ASSERT_NE(grid.frozenView(), nullptr);
}

TEST(ScriptGridColumns, TicksAreTheGridsOwnAndCountInTheirFooter)
{
    controls::TdbStringGridEx grid;
    grid.setTextColumns({"Name"});
    grid.AddRow(2);
    controls::GridColumn ticks;
    ticks.kind = controls::GridColumnKind::CheckBox;
    ticks.footer = controls::FooterKind::Sum;
    const int c = grid.insertColumn(0, ticks);
    controls::GridModel *model = grid.gridModel();
    const QModelIndex cell = model->index(1, c);
    EXPECT_TRUE(model->flags(cell) & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(model->data(cell, Qt::DisplayRole).isValid());
    EXPECT_TRUE(model->setData(cell, Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(model->data(cell, Qt::CheckStateRole).toInt(), int(Qt::Checked));
    EXPECT_EQ(model->footerText(c), "1");
    // A batch of rows read for the columns before the new one is not taken.
    controls::GridRows stale(
        QList<controls::GridColumn>{controls::GridColumn(), controls::GridColumn()});
    stale.appendRow();
    model->appendRows(std::move(stale));
    EXPECT_EQ(model->rowCount(), 2);
    // The key column stayed last, and rows still read their cells.
    EXPECT_EQ(grid.keyColumn(), 2);
    EXPECT_EQ(grid.Cells(0, 1), "True");
}

// A column made while rows still arrive on another thread: the load stops, the rows so far
// stay, each cell under its own column.
TEST(ScriptGridColumns, ColumnInsertedDuringALoadStopsItCleanly)
{
    PacksHost p("grid.pas");
    ASSERT_TRUE(p.ran);
    ASSERT_TRUE(p.rt.sqlite().exec(
        "CREATE TABLE n AS WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c "
        "WHERE x < 200000) SELECT x AS id, 'row ' || x AS name FROM c"));
    controls::TdbStringGridEx grid;
    grid.attachRuntime(&p.rt);
    grid.LoadQuietMsecs = 0;
    grid.FSQL = "SELECT name, id FROM n ORDER BY id";
    bool inserted = false;
    QObject::connect(&grid, &controls::TdbStringGridEx::loadProgress, &grid, [&] {
        if (inserted || !grid.isLoading())
            return;
        inserted = true;
        QTimer::singleShot(0, &grid, [&] {
            controls::GridColumn ticks;
            ticks.kind = controls::GridColumnKind::CheckBox;
            grid.insertColumn(0, ticks);
        });
    });
    grid.dbSQLExecute();
    ASSERT_TRUE(inserted);
    const int rows = grid.rowCount();
    ASSERT_GT(rows, 0);
    EXPECT_LT(rows, 200000);
    EXPECT_EQ(grid.gridColumn(0).kind, controls::GridColumnKind::CheckBox);
    EXPECT_EQ(grid.Cells(0, rows - 1), "False");
    EXPECT_EQ(grid.Cells(1, rows - 1), QString("row %1").arg(rows));
    EXPECT_EQ(grid.dbIndexToID(rows - 1), rows);
}

TEST(ScriptGridColumns, FrozenColumnStaysWhileTheRestScrollsUnderIt)
{
    PacksHost p("grid.pas");
    ASSERT_TRUE(p.ran);
    controls::TdbStringGridEx grid;
    grid.resize(360, 300);
    grid.show();
    const QVariant g = QVariant::fromValue<QObject *>(&grid);
    ASSERT_EQ(p.call("Freeze", {g}), "");
    QCoreApplication::processEvents();
    const int right = grid.horizontalScrollBar()->maximum();
    ASSERT_GT(right, 0);
    EXPECT_EQ(p.call("ScrollFar", {g}), QString::number(right) + " C0");
    QCoreApplication::processEvents();

    controls::GridFrozenView *frozen = grid.frozenView();
    ASSERT_NE(frozen, nullptr);
    EXPECT_TRUE(frozen->isVisible());
    EXPECT_EQ(frozen->width(), 100);
    // Rows scroll together.
    EXPECT_EQ(frozen->verticalScrollBar()->value(), grid.verticalScrollBar()->value());

    // On the screen: the frozen column's red on the left, the scrolled columns' green beside.
    const QImage shot = grid.grab().toImage();
    const QPoint inRows = grid.viewport()->geometry().topLeft() + QPoint(0, 5);
    EXPECT_EQ(shot.pixelColor(inRows + QPoint(50, 0)), QColor(Qt::red));
    EXPECT_EQ(shot.pixelColor(inRows + QPoint(150, 0)), QColor(0, 255, 0));

    // Without frozen columns the first column scrolls away like the others.
    grid.setFixedCols(0);
    QCoreApplication::processEvents();
    const QImage plain = grid.grab().toImage();
    EXPECT_EQ(plain.pixelColor(inRows + QPoint(50, 0)), QColor(0, 255, 0));
}

TEST(ScriptGridColumns, CanvasDrawingLiesOverTheGrid)
{
    PacksHost p("grid.pas");
    ASSERT_TRUE(p.ran);
    controls::TdbStringGridEx grid;
    grid.resize(200, 150);
    grid.show();
    EXPECT_EQ(p.call("DrawOnGrid", {QVariant::fromValue<QObject *>(&grid)}), "255 True True");
    grid.update();
    QCoreApplication::processEvents();
    const QImage shot = grid.grab().toImage();
    EXPECT_EQ(shot.pixelColor(20, 20), QColor(Qt::red));
    EXPECT_NE(shot.pixelColor(60, 60), QColor(Qt::red));
}

TEST(ScriptDataAccess, QueryParametersAreBoundOnTheScriptsMariaDbConnection)
{
    REQUIRE_MYSQL_OR_SKIP(server);
    testsupport::ScratchMysqlDatabase scratch(*server);
    PacksHost p("grid.pas");
    ASSERT_TRUE(p.ran) << p.ui.texts().join(" | ").toStdString();
    const QVariantList login{server->host, server->port, server->user, scratch.name()};
    // The text with a quote and a colon went in as a value; a cleared parameter binds NULL.
    EXPECT_EQ(p.call("ParamsOnMySql", login),
              "2 1 it's :born; DROP TABLE people 1990-05-17 Zoë True True utf8mb4 5 "
              "Parameter 'absent' not found");
}

TEST(ScriptDataAccess, ClientDataSetIsAnEmptyDataSetOfItsOwn)
{
    PacksHost p("grid.pas");
    ASSERT_TRUE(p.ran);
    EXPECT_EQ(p.call("ClientDataSet"), "0 True");
}
