// A second project, an order database with every kind of control and every button action
// (tests/fixtures/journey-all), walked through as its user would: searching by each kind of
// control, an order entered with every kind of value and opened again, its lines typed into
// the grid's input line and changed in a cell, customers with linked combo boxes and a
// picture, the products list edited in place, the SQL, report and spreadsheet buttons, and
// the menus. Each journey ends with the database read back.
#include "Journey.h"

#include "TestSupport.h"
#include "controls/GridParts.h"
#include "controls/dbButton.h"
#include "controls/dbCheckBox.h"
#include "controls/dbComboBox.h"
#include "controls/dbDateTimePicker.h"
#include "controls/dbEdit.h"
#include "controls/dbFileToDatabase.h"
#include "controls/dbImageDataBase.h"
#include "controls/dbLabel.h"
#include "controls/dbMemo.h"
#include "controls/dbMonthCalendar.h"
#include "controls/dbPageControl.h"
#include "controls/dbStringGridEx.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QDialog>
#include <QEnterEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>
#include <QTableView>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace controls;
using journeys::Journey;

namespace
{

// The project folder the journeys start from; Journey copies it, so journeys that write to their
// database leave this folder as it was.
QString fixture()
{
    return testsupport::fixturesFolder() + QStringLiteral("/journey-all");
}

// Each test gets a fresh Journey and so a fresh copy of the project, which is why every test can
// expect the same three example orders and compare counts exactly.
class OrdersJourney : public ::testing::Test
{
protected:
    // step and waitUntil only queue work; nothing runs until the test calls run. That makes the
    // wait for the example orders every journey's first step.
    void SetUp() override
    {
        j = std::make_unique<Journey>(fixture());
        // A fatal assertion in SetUp ends SetUp, and GoogleTest then skips the test body, so no
        // steps are queued for a program that did not start.
        ASSERT_TRUE(j->start());
        main = j->form("frmMain");
        order = j->form("frmOrder");
        ASSERT_TRUE(main && order);
        // control casts with qobject_cast, so a control of another class comes back null just as a
        // missing one does.
        orders = j->control<TdbStringGridEx>("frmMain", "gridOrders");
        j->waitUntil("the example orders are listed",
                     [this] { return orders->model()->rowCount() == 3; });
    }
    TdbButton *button(const char *formName, const char *name)
    {
        return j->control<TdbButton>(formName, name);
    }
    // Gives the grid row of the order with this number, or -1 when it is not listed. It is looked
    // up each time because searching and sorting move rows.
    int orderRow(const QString &number)
    {
        return int(Journey::columnTexts(orders, Journey::columnNamed(orders, "No.")).indexOf(number));
    }

    std::unique_ptr<Journey> j;
    project::TAForm *main = nullptr;
    project::TAForm *order = nullptr;
    TdbStringGridEx *orders = nullptr;
};

} // namespace

TEST_F(OrdersJourney, OrdersAreFoundByEachKindOfSearchControl)
{
    auto *customer = j->control<TdbEdit>("frmMain", "edSearchCustomer");
    auto *country = j->control<TdbComboBox>("frmMain", "cbSearchCountry");
    auto *city = j->control<TdbComboBox>("frmMain", "cbSearchCity");
    auto *shipped = j->control<TdbCheckBox>("frmMain", "chbSearchShipped");
    auto *minTotal = j->control<TdbEdit>("frmMain", "edSearchMinTotal");
    auto *search = button("frmMain", "btnSearch");
    // The list is sorted so the checks hold whatever order the grid shows, including after the
    // header sort further down.
    const auto numbers = [this] {
        QStringList n = Journey::columnTexts(orders, Journey::columnNamed(orders, "No."));
        n.sort();
        return n;
    };

    // The search fields keep their contents between searches, so later steps first empty the field
    // that an earlier step filled.
    j->step("a part of the customer's name", [&] {
        j->typeInto(customer, "Bakery");
        j->click(search);
    });
    j->waitUntil("order 1002 is found", [&] { return numbers() == QStringList{"1002"}; });
    j->step("France, then Paris in the linked box", [&] {
        j->typeInto(customer, "");
        j->choose(country, "France");
    });
    // The city box is refilled from the chosen country, so this waits for it; empty item texts are
    // skipped before comparing.
    j->waitUntil("the city box offers the French cities", [&] {
        QStringList cities;
        for (int i = 0; i < city->count(); ++i)
            if (!city->itemText(i).isEmpty())
                cities << city->itemText(i);
        cities.sort();
        return cities == QStringList{"Lyon", "Paris"};
    });
    j->step("Paris, search", [&] {
        j->choose(city, "Paris");
        j->click(search);
    });
    j->waitUntil("order 1003 is found", [&] { return numbers() == QStringList{"1003"}; });
    j->step("any country; shipped only", [&] {
        // Choosing the empty item clears the country. The shipped box starts partly checked, which
        // here stands for either state.
        j->choose(country, "");
        EXPECT_EQ(shipped->checkState(), Qt::PartiallyChecked);
        // One click takes the box from partly checked to checked, so only shipped orders are
        // searched.
        j->click(shipped);
        j->click(search);
    });
    j->waitUntil("order 1001 is found", [&] { return numbers() == QStringList{"1001"}; });
    j->step("shipped or not, a total of at least 120", [&] {
        j->click(shipped); // checked -> unchecked
        j->click(shipped); // -> any again
        EXPECT_EQ(shipped->checkState(), Qt::PartiallyChecked);
        j->typeInto(minTotal, "120");
        j->click(search);
    });
    j->waitUntil("orders 1001 and 1002 are found",
                 [&] { return numbers() == (QStringList{"1001", "1002"}); });
    // The total filter is emptied first; otherwise it would still narrow this search.
    j->step("a date range from the first of December", [&] {
        j->typeInto(minTotal, "");
        auto *from = j->control<TdbDateTimePicker>("frmMain", "dtSearchFrom");
        // The box is ticked only when it is shown and still clear, since a click on a ticked box
        // would clear it.
        if (from->showCheckbox() && !from->isChecked())
            j->click(from->checkBox());
        j->typeDateTime(from->editor(), QDateTime(QDate(2026, 12, 1), QTime()));
        j->click(search);
    });
    j->waitUntil("order 1003 is found", [&] { return numbers() == QStringList{"1003"}; });
    // Only the header's sort indicator is checked below, not the order of the rows.
    j->step("sort by customer with a click on its header", [&] {
        j->clickHeader(orders, Journey::columnNamed(orders, "Customer"));
    });
    j->waitUntil("the header shows the sort arrow on that column", [&] {
        QHeaderView *header = orders->horizontalHeader();
        return header->isSortIndicatorShown() &&
               header->sortIndicatorSection() == Journey::columnNamed(orders, "Customer");
    });
    j->step("Exit", [&] { j->click(button("frmMain", "btnExit")); });
    // run returns once the main form has closed, by which point every queued step has run or the
    // journey was stopped.
    j->run();
}

TEST_F(OrdersJourney, AnOrderWithEveryKindOfValueIsSavedOpenedAndDeleted)
{
    // The invoice lies in the scratch copy, so the stored blob is compared with the very file that
    // was chosen.
    const QString invoice = j->folder() + "/project/samples/invoice-1001.txt";
    const QDate deliveryDay(2027, 1, 15);

    j->step("New order", [&] { j->click(button("frmMain", "btnNewOrder")); });
    j->waitUntil("the order form is open", [&] { return order->isVisible(); });
    j->step("customer, dates, boxes, amounts and notes", [&] {
        auto *customer = j->control<TdbComboBox>("frmOrder", "cbCustomer");
        j->choose(customer, "Brandt Bakery GmbH");
        EXPECT_EQ(customer->currentText(), "Brandt Bakery GmbH");
        j->typeDateTime(j->control<TdbDateTimePicker>("frmOrder", "dtOrderDate")->editor(),
                     QDateTime(QDate(2026, 12, 24), QTime()));
        // Paid is clicked once from clear, so the read-back below expects paid as 1 and shipped,
        // left untouched, as 0.
        j->click(j->control<TdbCheckBox>("frmOrder", "chbPaid"));
        j->pickDay(j->control<TdbMonthCalendar>("frmOrder", "calDeliveryDate"), deliveryDay);
        auto *time = j->control<TdbDateTimePicker>("frmOrder", "dtDeliveryTime");
        if (time->showCheckbox() && !time->isChecked())
            j->click(time->checkBox());
        // The date part here is arbitrary; the checks look only at the time, as " 10:30:" in the
        // stored text and "10:30" in the editor.
        j->typeDateTime(time->editor(), QDateTime(QDate(2000, 1, 1), QTime(10, 30)));
        j->typeInto(j->control<TdbEdit>("frmOrder", "edDiscount"), "2.5");
        j->typeInto(j->control<TdbEdit>("frmOrder", "edTotal"), "1234.5");
        j->typeInto(j->control<TdbMemo>("frmOrder", "mmOrderNotes"), "ring twice");
    });
    j->step("choose the invoice file", [&] {
        auto *file = j->control<TdbFileToDatabase>("frmOrder", "fileInvoice");
        // The left button opens a modal file dialog; chooseFile is queued as the next step because
        // steps go on running inside the program's message loop while the dialog is open.
        j->click(Journey::actionButton(file, file->leftButton()));
    });
    j->chooseFile(invoice);
    j->step("Save", [&] { j->click(button("frmOrder", "btnSaveOrder")); });
    // Both parts are needed: three example orders plus this one make four, and the form must also
    // have closed.
    j->waitUntil("the order is listed",
                 [&] { return !order->isVisible() && orders->model()->rowCount() == 4; });
    j->step("the order holds what was entered", [&] {
        // Columns of rows[0] follow the SELECT: 0 number, 1 customer, 2 order date, 3 shipped, 4
        // paid, 5 delivery time, 6 discount, 7 total, 8 notes, 9 file name, 10 invoice length, 11
        // delivery day; every value arrives as text.
        const QList<QStringList> rows = j->rows(
            "SELECT o.record_count, c.name, o.order_date, o.shipped, o.paid, o.delivery_time, "
            "o.discount, o.total, o.notes, o.invoice_filename, length(o.invoice), o.delivery_date "
            "FROM orders o "
            "JOIN customers c ON c.id = o.id_customers WHERE o.record_count = 1004");
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows[0][1], "Brandt Bakery GmbH");
        // startsWith allows the stored text to carry a time after the date.
        EXPECT_TRUE(rows[0][11].startsWith("2027-01-15")) << rows[0][11].toStdString();
        EXPECT_TRUE(rows[0][2].startsWith("2026-12-24")) << rows[0][2].toStdString();
        EXPECT_EQ(rows[0][3], "0");
        EXPECT_EQ(rows[0][4], "1");
        EXPECT_TRUE(rows[0][5].contains(" 10:30:")) << rows[0][5].toStdString();
        // The values are compared as numbers, so a stored "2.50" passes as well as "2.5".
        EXPECT_EQ(rows[0][6].toDouble(), 2.5);
        EXPECT_EQ(rows[0][7].toDouble(), 1234.5);
        EXPECT_EQ(rows[0][8], "ring twice");
        EXPECT_EQ(QFileInfo(rows[0][9]).fileName(), "invoice-1001.txt");
        // The stored blob has the same byte count as the file, which shows that the file's
        // contents were stored and not only its name.
        EXPECT_EQ(rows[0][10], QString::number(QFileInfo(invoice).size()));
    });

    j->step("open order 1004 with a double click", [&] {
        // The row is found by number, since where the new order lands depends on the grid's order.
        j->doubleClickCell(orders, orderRow("1004"), 0);
    });
    j->waitUntil("the order form shows it", [&] { return order->isVisible(); });
    j->step("the values are back; a line through the input line", [&] {
        EXPECT_EQ(j->control<TdbComboBox>("frmOrder", "cbCustomer")->currentText(),
                  "Brandt Bakery GmbH");
        EXPECT_EQ(j->control<TdbMemo>("frmOrder", "mmOrderNotes")->toPlainText(), "ring twice");
        EXPECT_EQ(j->control<TdbDateTimePicker>("frmOrder", "dtDeliveryTime")->editor()->text(),
                  "10:30");
        // The lines grid sits on another page, which must be showing before its input line can be
        // clicked.
        j->clickTab(j->findControl("frmOrder", "pcOrder"), "Lines");
        auto *lines = j->control<TdbStringGridEx>("frmOrder", "gridLines");
        GridInputLine *input = lines->inputLine();
        ASSERT_NE(input, nullptr);
        const int product = Journey::columnNamed(lines, "Product");
        const int quantity = Journey::columnNamed(lines, "Quantity");
        // The product input is a combo box. The ASSERTs in this lambda end only the lambda, not
        // the test body.
        auto *products = qobject_cast<QComboBox *>(input->input(product));
        ASSERT_NE(products, nullptr);
        j->choose(products, "Coffee beans, 1 kg");
        j->typeInto(input->input(quantity), "4");
        // Return in the quantity field adds the line to the grid.
        j->press(input->input(quantity), Qt::Key_Return);
    });
    j->waitUntil("the line is listed", [&] {
        return j->control<TdbStringGridEx>("frmOrder", "gridLines")->model()->rowCount() == 1;
    });
    j->step("change its quantity in the cell", [&] {
        auto *lines = j->control<TdbStringGridEx>("frmOrder", "gridLines");
        const int quantity = Journey::columnNamed(lines, "Quantity");
        // Editing the cell exercises the grid's in-place editor rather than the input line; the
        // value 6 is what the database check after closing expects.
        QWidget *editor = j->editCell(lines, 0, quantity);
        ASSERT_NE(editor, nullptr);
        j->typeInto(editor, "6");
        j->press(editor, Qt::Key_Return);
    });
    j->step("close the order", [&] { j->click(button("frmOrder", "btnCloseOrder")); });
    j->waitUntil("the form closed", [&] { return !order->isVisible(); });
    // Exactly one stored line, with quantity 6, shows that both the input line and the cell edit
    // reached the database; the limit here is 5 seconds instead of the default.
    j->waitUntil("the line was stored with its order", [&] {
        return j->rows("SELECT p.name, l.quantity FROM order_lines l JOIN products p ON "
                       "p.id = l.id_products JOIN orders o ON o.id = l.id_orders "
                       "WHERE o.record_count = 1004") ==
               QList<QStringList>{{"Coffee beans, 1 kg", "6"}};
    }, 5000);
    j->step("Mark shipped", [&] {
        // The order's row is clicked first so that it is the selected row when the button is
        // pressed.
        j->clickCell(orders, orderRow("1004"), 0);
        j->click(button("frmMain", "btnMarkShipped"));
    });
    j->waitUntil("it is shipped", [&] {
        return j->value("SELECT shipped FROM orders WHERE record_count = 1004") == "1";
    });
    j->step("Delete it", [&] {
        j->clickCell(orders, orderRow("1004"), 0);
        j->click(button("frmMain", "btnDeleteOrder"));
    });
    // Delete asks in a message box; answer waits for it as the next step and presses Yes.
    j->answer("Yes");
    // orderRow gives -1 once the grid no longer lists the order.
    j->waitUntil("it left the list", [&] { return orderRow("1004") < 0; });
    j->step("Exit", [&] { j->click(button("frmMain", "btnExit")); });
    j->run();

    // After run the database is read through a separate connection. Three orders remain, and the
    // LEFT JOIN finds no line whose order is gone, so the order's lines went with it.
    EXPECT_EQ(j->value("SELECT COUNT(*) FROM orders"), "3");
    EXPECT_EQ(j->value("SELECT COUNT(*) FROM order_lines l LEFT JOIN orders o ON o.id = "
                       "l.id_orders WHERE o.id IS NULL"),
              "0");
}

TEST_F(OrdersJourney, CustomersProductsStatisticsReportsAndMenus)
{
    // Forms are looked up before any step runs, since the lambdas below keep these pointers.
    auto *customer = j->form("frmCustomer");
    auto *products = j->form("frmProducts");
    auto *pages = j->findControl("frmMain", "pcMain");
    const QString logo = j->folder() + "/project/samples/customer-logo.png";

    j->step("Customers tab, New customer", [&] {
        // The New customer button sits on the Customers page, so that page is shown first.
        j->clickTab(pages, "Customers");
        j->click(button("frmMain", "btnNewCustomer"));
    });
    j->waitUntil("the customer form is open", [&] { return customer->isVisible(); });
    j->step("name, a city through its country, VIP", [&] {
        j->typeInto(j->control<TdbEdit>("frmCustomer", "edCustomerName"), "Dune Books");
        j->choose(j->control<TdbComboBox>("frmCustomer", "cbCountry"), "Germany");
        auto *city = j->control<TdbComboBox>("frmCustomer", "cbCity");
        // With Germany chosen, the city box no longer lists a French city, which shows it is
        // linked to the country box.
        EXPECT_EQ(city->findText("Paris"), -1);
        j->choose(city, "Hamburg");
        j->click(j->control<TdbCheckBox>("frmCustomer", "chbVip"));
        auto *picture = j->control<TdbImageDataBase>("frmCustomer", "imgCustomerLogo");
        // hover comes first because actionButton finds only a button that is shown.
        Journey::hover(picture);
        j->click(Journey::actionButton(picture, picture->toolButtonOpen()));
    });
    j->chooseFile(logo);
    j->step("Save", [&] { j->click(button("frmCustomer", "btnSaveCustomer")); });
    j->waitUntil("the form closed", [&] { return !customer->isVisible(); });
    j->step("the customer holds what was entered", [&] {
        // length(c.logo) > 0 reads back as "1"; 103 is the record number expected for the new
        // customer.
        EXPECT_EQ(j->rows("SELECT c.name, t.name, c.vip, length(c.logo) > 0, c.record_count "
                          "FROM customers c JOIN cities t ON t.id = c.id_cities "
                          "WHERE c.name = 'Dune Books'"),
                  (QList<QStringList>{{"Dune Books", "Hamburg", "1", "1", "103"}}));
    });
    j->step("a customer with orders is not deleted", [&] {
        auto *grid = j->control<TdbStringGridEx>("frmMain", "gridCustomers");
        const int row = int(Journey::columnTexts(grid, Journey::columnNamed(grid, "Customer")).indexOf("Alder & Birch Ltd"));
        j->clickCell(grid, row, 0);
        j->click(button("frmMain", "btnDeleteCustomer"));
        // No wait follows the click. The refusal is checked at once, through the status line and a
        // customer count that stays at four: the three examples plus the one just added.
        EXPECT_EQ(j->control<TdbLabel>("frmMain", "lblStatus")->text(),
                  "This customer has orders and cannot be deleted.");
        EXPECT_EQ(j->value("SELECT COUNT(*) FROM customers"), "4");
    });

    j->step("Products", [&] { j->click(button("frmMain", "btnProducts")); });
    j->waitUntil("the products form is open", [&] { return products->isVisible(); });
    j->step("a price changed in its cell", [&] {
        auto *grid = j->control<TdbStringGridEx>("frmProducts", "gridProducts");
        // The row is found by product name and the column by header text, so neither depends on
        // the grid's order.
        const int row = int(Journey::columnTexts(grid, Journey::columnNamed(grid, "Product")).indexOf("Espresso cups, 6"));
        QWidget *editor = j->editCell(grid, row, Journey::columnNamed(grid, "Price"));
        ASSERT_NE(editor, nullptr);
        j->typeInto(editor, "21.5");
        j->press(editor, Qt::Key_Return);
    });
    j->waitUntil("the price is stored", [&] {
        // The price comes back as text and is compared as a number.
        return j->value("SELECT price FROM products WHERE sku = 'CUP-6'").toDouble() == 21.5;
    });
    j->step("close the products", [&] { j->click(button("frmProducts", "btnCloseProducts")); });
    j->waitUntil("they closed", [&] { return !products->isVisible(); });

    j->step("Activity: orders per customer", [&] {
        j->clickTab(pages, "Activity");
        j->click(button("frmMain", "btnStats"));
    });
    // Four rows, one per customer, including the one added above.
    j->waitUntil("a row per customer", [&] {
        return j->control<TdbStringGridEx>("frmMain", "gridStats")->model()->rowCount() == 4;
    });
    j->step("Orders tab, To spreadsheet", [&] {
        j->clickTab(pages, "Orders");
        j->click(button("frmMain", "btnExportOrders"));
    });
    // JourneyUi only notes the path instead of opening the workbook, so a non-empty list shows
    // that the export handed a file over.
    j->waitUntil("a workbook was handed to the desktop", [&] { return !j->ui().opened.isEmpty(); });
    j->step("the workbook exists", [&] {
        // QFileInfo::size is 0 for a missing file, so this checks that the workbook exists and is
        // not empty.
        EXPECT_TRUE(QFileInfo(j->ui().opened.last()).size() > 0) << j->ui().opened.last().toStdString();
    });
    j->step("Print list", [&] { j->click(button("frmMain", "btnReportOrders")); });
    // The print preview is a modal dialog; modalWindow returns the window on top, or null.
    j->waitUntil("the preview is open",
                 [&] { return qobject_cast<QDialog *>(Journey::modalWindow()) != nullptr; });
    j->step("page through it and close it", [&] {
        // The preview's buttons are found by their text, and Close ends the modal window that the
        // next wait looks for.
        QWidget *preview = Journey::modalWindow();
        j->clickButton(preview, "Zoom in");
        j->clickButton(preview, "Last");
        j->clickButton(preview, "Close");
    });
    j->waitUntil("it closed", [&] { return Journey::modalWindow() == nullptr; });
    j->step("About writes the status line", [&] {
        j->click(button("frmMain", "btnAbout"));
        // The status text is read right after the click, with no wait in between.
        EXPECT_TRUE(j->control<TdbLabel>("frmMain", "lblStatus")->text().startsWith("Orders:"));
    });
    j->step("Exit", [&] { j->click(button("frmMain", "btnExit")); });
    j->run();
    // The count after run shows that the refused delete removed no customer and that the saved one
    // is still there.
    EXPECT_EQ(j->value("SELECT COUNT(*) FROM customers"), "4");
}
