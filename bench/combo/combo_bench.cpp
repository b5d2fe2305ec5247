// Fills a lookup combo box from a 100,000-row table, opens its list, types into a searchable
// box and refills linked boxes, printing each time beside the bare query's as a reference.
#include "controls/dbComboBox.h"
#include "db/SqliteDatabase.h"
#include "project/AForm.h"
#include "records/TableDefinitions.h"
#include "runtime/Runtime.h"
#include "ui/UiServices.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace
{

// The lowest of a few runs, in milliseconds: robust on a busy machine.
double best(int runs, const std::function<void()> &work)
{
    // The starting value is high enough that the first run always replaces it.
    double lowest = 1e18;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        // Pending events are handled inside the timed span, so the repaints and layout the work
        // queued count toward its time.
        QApplication::processEvents();
        lowest = std::min(lowest, timer.nsecsElapsed() / 1e6);
    }
    return lowest;
}

void report(const char *what, double ms, double goal, double reference)
{
    // With 120 ms against goal 300 and a 40 ms reference, this prints "ok" and 3.0; a reference of
    // 0 or less prints 0.0.
    std::printf("%-38s %9.1f ms  goal %6.0f ms  %s  (%.1f x the bare query)\n", what, ms, goal,
                ms <= goal ? "ok  " : "SLOW", reference > 0 ? ms / reference : 0.0);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // A count that is not a number reads as 0 and is raised to 1.
    const int rows = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    QTemporaryDir dir;
    {
        QFile tables(dir.filePath("tables.ini"));
        tables.open(QIODevice::WriteOnly);
        // The table description written here is what LoadTableDefinitions reads; the combo boxes'
        // FForeignKey values refer to its tables.
        tables.write("[clients]\n-name=TEXT\n_city=TEXT\n>id_regions=regions\n"
                     "[regions]\n-name=TEXT\n"
                     "[orders]\n>id_clients=clients\n>id_regions=regions\n");
    }
    platform::Runtime rt;
    platform::RecordingUiServices ui;
    rt.setUi(&ui);
    rt.paths.DatabaseFile = dir.filePath("bench.db");
    rt.sqlite().setDatabaseFile(rt.paths.DatabaseFile);
    records::LoadTableDefinitions(rt, dir.filePath("tables.ini"));
    platform::Database &db = rt.db();
    db.exec("CREATE TABLE regions (id INTEGER PRIMARY KEY, name TEXT)");
    db.exec("CREATE TABLE clients (id INTEGER PRIMARY KEY, name TEXT, city TEXT, id_regions "
            "INTEGER)");
    // All inserts share one transaction, so the table fills in one commit.
    db.exec("BEGIN");
    for (int r = 1; r <= 100; ++r)
        db.exec(QStringLiteral("INSERT INTO regions (name) VALUES ('Region %1')").arg(r));
    static const char *const cities[] = {"Berlin", "Bern", "Rome", "Oslo", "Москва", "Kyiv"};
    // Cities cycle every 6 rows and regions run from 1 to 100, so 100,000 clients give 1,000 per
    // region.
    for (int i = 0; i < rows; ++i)
        db.exec(QStringLiteral("INSERT INTO clients (name, city, id_regions) VALUES ('Client "
                               "%1', '%2', %3)")
                    .arg(i)
                    .arg(QString::fromUtf8(cities[i % 6]))
                    .arg(i % 100 + 1));
    db.exec("COMMIT");
    // Indexes the region column that the linked box filters on.
    db.exec("CREATE INDEX clients_region ON clients (id_regions)");

    project::TAForm form(rt);
    form.setObjectName("frmBench");
    form.resize(500, 300);
    rt.addForm(&form);
    auto *box = new controls::TdbComboBox(form.client());
    box->setObjectName("cbClient");
    box->FForeignKey = "orders.id_clients";
    box->FField = "{name}, {city}";
    box->setGeometry(10, 10, 300, 24);
    form.show();
    QApplication::processEvents();

    // Reads the same three columns as the box's "{name}, {city}" lookup, as the reference for each
    // ratio.
    const double query = best(3, [&] {
        auto rs = db.query("SELECT id, \"clients\".\"name\",\"clients\".\"city\" FROM \"clients\"");
        while (rs && rs->next()) {
            rs->integer(0);
            rs->text(1);
            rs->text(2);
        }
    });
    std::printf("%d lookup records; the bare query reads them in %.1f ms\n", rows, query);

    report("  of which the fill (dbUpdate)", best(3, [&] { box->dbUpdate(); }), 300, query);
    report("  of which opening the list",
           best(3,
                [&] {
                    // The list is closed, and its events handled, before each timed opening.
                    box->hidePopup();
                    QApplication::processEvents();
                    box->showPopup();
                }),
           300, query);
    report("fill (dbUpdate) and open the list",
           best(3,
                [&] {
                    box->hidePopup();
                    box->dbUpdate();
                    box->showPopup();
                }),
           300, query);
    box->hidePopup();

    // Typing into a searchable box: each key filters the whole stored list.
    auto *search = new controls::TdbComboBox(form.client());
    search->setObjectName("cbSearch");
    search->FForeignKey = "orders.id_clients";
    search->FField = "{name}, {city}";
    search->setGeometry(10, 50, 300, 24);
    search->makeSearchable();
    search->show();
    search->dbUpdate();
    search->setFocus();
    // Only the third round sets the worst key; the first two rounds do not count.
    double worstKey = 0;
    const QString typed = QStringLiteral("client 9");
    for (int round = 0; round < 3; ++round) {
        search->lineEdit()->clear();
        search->hidePopup();
        for (QChar c : typed) {
            QElapsedTimer timer;
            timer.start();
            // A key code of 0 with the character as text makes the line edit insert that
            // character.
            QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(search->lineEdit(), &key);
            QApplication::processEvents();
            const double ms = timer.nsecsElapsed() / 1e6;
            if (round == 2)
                worstKey = std::max(worstKey, ms);
        }
    }
    // Prints the items left after filtering beside the size of the stored list.
    std::printf("  (after typing \"%s\": %d of %d items shown)\n", qPrintable(typed),
                search->GetCount(), int(search->StoredItems().size()));
    report("slowest key typed into a searchable box", worstKey, 50, query);
    search->hidePopup();

    // Linked boxes: a region's choice refills its clients (1,000 of them).
    auto *region = new controls::TdbComboBox(form.client());
    region->setObjectName("cbRegion");
    region->FForeignKey = "clients.id_regions";
    region->FField = "name";
    region->dbUpdate();
    auto *child = new controls::TdbComboBox(form.client());
    child->setObjectName("cbChild");
    child->FForeignKey = "orders.id_clients";
    child->FField = "{name}, {city}";
    // The child box names cbRegion as its parent, so refillChildren on the region box refills it.
    child->FParentCombo = "cbRegion";
    child->FSort = true;
    // Each run selects a different region: index 1, then 2, and so on up to 5 over five runs.
    int next = 1;
    report("linked box refilled after a choice",
           best(5,
                [&] {
                    region->setCurrentIndex(next++);
                    region->refillChildren();
                }),
           100, query);
    // The count is for the region chosen in the last run.
    std::printf("  (%d clients in the chosen region)\n", child->GetCount());
    return 0;
}
