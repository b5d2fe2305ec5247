// The contacts sample as its user works with it: a new person gets a company from the
// searchable lookup box, a photo through the picture's tool bar and a CV through the file
// control; after saving, the record shows all three again, the photo enlarges in the image
// viewer and the CV opens from its stored bytes. In the search bar, the company box lists only
// the companies of the country chosen before it.
#include "KeyInput.h"
#include "ProjectDatabaseTest.h"
#include "Pictures.h"
#include "TestSupport.h"
#include "actions/ButtonActions.h"
#include "actions/FillDictionaries.h"
#include "actions/FillForm.h"
#include "controls/ControlBuilder.h"
#include "controls/EventRouter.h"
#include "controls/ImageViewer.h"
#include "controls/dbButton.h"
#include "controls/dbComboBox.h"
#include "controls/dbEdit.h"
#include "controls/dbFileToDatabase.h"
#include "controls/dbImageDataBase.h"
#include "controls/dbStringGridEx.h"
#include "project/AForm.h"
#include "project/FormsLoader.h"
#include "ui/UiServices.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QEnterEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include <functional>

using namespace controls;

namespace
{

// The main window's part in events: buttons act and lookup boxes lead their children.
struct MainForm : project::TAForm, EventRouter {
    // The runtime is handed to the form base.
    explicit MainForm(platform::Runtime &rt) : project::TAForm(rt) {}
    // Dispatches on the router name as a C string. Unknown router names, and senders of another
    // control type, are ignored because qobject_cast gives null for them.
    void routeEvent(const char *router, QObject *sender, QEvent *) override
    {
        if (qstrcmp(router, "OnButtonClick") == 0) {
            if (auto *button = qobject_cast<TdbButton *>(sender))
                actions::OnButtonClick(runtime(), *button);
        } else if (qstrcmp(router, "OnComboChange") == 0) {
            // When a lookup box's choice changes, its dependent boxes are refilled; the search
            // test relies on this for the company box that follows the country box.
            if (auto *combo = qobject_cast<TdbComboBox *>(sender))
                combo->refillChildren();
        }
    }
};

using testsupport::key;
using testsupport::type;

// (-1,-1) marks "no point given" and means the centre of the widget. The press carries LeftButton
// in its button state and the release carries none, as a real click does.
void click(QWidget *target, QPoint at = QPoint(-1, -1))
{
    if (at == QPoint(-1, -1))
        at = target->rect().center();
    for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent mouse(t, at, target->mapToGlobal(at), Qt::LeftButton,
                          t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(target, &mouse);
    }
}

// Runs `inside` once the modal form that `open` shows is up.
void whileOpen(const std::function<void()> &open, const std::function<void()> &inside)
{
    // The zero-delay timer is queued before open is called because open does not return while the
    // modal form is up. The timer then fires from the form's own event loop, so inside runs with
    // the form shown, and it must close the form for open to return.
    QTimer::singleShot(0, inside);
    open();
}

// With QUORLIN_SCREENSHOT_DIR set, the windows are saved there as the test goes.
void picture(QWidget *window, const QString &name)
{
    const QString folder = qEnvironmentVariable("QUORLIN_SCREENSHOT_DIR");
    // mkpath also creates missing parent folders; without the variable nothing is saved.
    if (!folder.isEmpty() && QDir().mkpath(folder))
        window->grab().save(folder + u'/' + name + QStringLiteral(".png"));
}

class Contacts : public testsupport::ProjectDatabaseTest
{
protected:
    // The UI services are set first so any message raised while loading is recorded. When the base
    // reports stopped, SetUp returns early and each test returns at its own stopped() check.
    void SetUp() override
    {
        rt.setUi(&ui);
        rt.Lang.loadDefaults(false);
        const QString sample = testsupport::sourceFolder() + "/examples/contacts/";
        openProject(testsupport::readFile(sample + "tables.ini").constData());
        if (stopped())
            return;
        // The name is set before the forms are loaded from forms.xml.
        main = new MainForm(rt);
        main->setObjectName("frmContacts");
        rt.addForm(main);
        ControlBuilder builder(rt, main);
        QString error;
        ASSERT_TRUE(project::LoadForms(rt, *main, sample + "forms.xml", builder, &error))
            << error.toStdString();
        // The runtime calls this hook to refill lookup lists for a table.
        rt.fillDictionaries = [this](const QString &table) {
            actions::FillDictionaries(rt, table);
        };
        // The companies get the ids 1, 2 and 3 in this order; later inserts in the tests refer to
        // them by these ids.
        for (const char *sql : {"INSERT INTO companies (name) VALUES ('Acme')",
                                "INSERT INTO companies (name) VALUES ('Globex')",
                                "INSERT INTO companies (name) VALUES ('Initech')"})
            ASSERT_TRUE(rt.db().exec(sql)) << rt.db().errorText().toStdString();
        // Called with an empty table name after the inserts, so the lookup boxes already list the
        // three companies when the tests start.
        actions::FillDictionaries(rt, QString());
        main->show();
        person = form("frmPerson");
        ASSERT_NE(person, nullptr);
    }
    // Image viewers opened by a test are top-level windows and are deleted first. Then every other
    // form is deleted, with entries that are already gone testing false, and main comes last.
    void TearDown() override
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<ImageViewer *>(w))
                delete w;
        for (const auto &f : rt.forms)
            if (f && f != main)
                delete f.data();
        delete main;
    }
    // Searches the runtime's forms by object name; it gives null when none matches or the match is
    // not a TAForm.
    project::TAForm *form(const char *name)
    {
        for (const auto &f : rt.forms)
            if (f && f->objectName() == name)
                return qobject_cast<project::TAForm *>(f.data());
        return nullptr;
    }
    // findChild searches all descendants. A missing widget is recorded as a non-fatal failure that
    // names it, and null is still returned.
    template <typename T> T *on(project::TAForm *f, const char *name)
    {
        T *w = f->findChild<T *>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    // Records messages and hands out prepared answers (answers, fileAnswers) in place of real
    // dialogs; openedFiles lists the files it was asked to open.
    platform::RecordingUiServices ui;
    MainForm *main = nullptr;
    project::TAForm *person = nullptr;
};

} // namespace

TEST_P(Contacts, APersonWithCompanyPhotoAndCvIsSavedAndShownAgain)
{
    if (stopped())
        return;
    // A 60×80 PNG; its size is checked after loading, after saving, and in the viewer.
    const QByteArray photo = testsupport::png(QSize(60, 80));
    testsupport::writeFile(m_dir.path(), "in/ann.png", photo);
    testsupport::writeFile(m_dir.path(), "in/cv.odt", "curriculum vitae of Ann");

    // Set at the end of the inside step, so it proves the modal step actually ran.
    bool filled = false;
    whileOpen([&] { click(on<TdbButton>(main, "btnNew")); },
              [&] {
                  // An ASSERT inside the lambda leaves only the lambda; the flag then stays false
                  // and the check after whileOpen fails.
                  ASSERT_TRUE(person->isVisible());
                  auto *last = on<TdbEdit>(person, "edLast");
                  last->setFocus();
                  type(last, "Lovelace");

                  // The company: typing filters the list, Down and Enter take Globex.
                  auto *company = on<TdbComboBox>(person, "cbCompany");
                  company->setFocus();
                  // Typing three letters narrows the list to the one company that matches.
                  type(company->lineEdit(), "glo");
                  EXPECT_EQ(company->GetCount(), 1);
                  key(company->view(), Qt::Key_Down);
                  key(company->view(), Qt::Key_Return);
                  QApplication::processEvents();
                  // Once a choice is taken, the full list returns: one empty item plus the three
                  // companies.
                  EXPECT_EQ(company->GetCount(), 4); // the empty item and the three companies
                  EXPECT_EQ(company->currentText(), "Globex");

                  // The photo through the tool bar's Open button.
                  auto *photo = on<TdbImageDataBase>(person, "imgPhoto");
                  // An enter event at (5,5) is sent as a pointer arriving would, before the tool
                  // bar's Open button is clicked.
                  QEnterEvent enter(QPointF(5, 5), photo->mapToGlobal(QPointF(5, 5)),
                                    photo->mapToGlobal(QPointF(5, 5)));
                  QApplication::sendEvent(photo, &enter);
                  // The recording UI gives this path as the file dialog's answer.
                  ui.fileAnswers = {m_dir.filePath("in/ann.png")};
                  click(photo->toolBar()->widgetForAction(photo->toolButtonOpen()));
                  EXPECT_EQ(photo->picture().size(), QSize(60, 80));

                  // The CV through the file control's left button.
                  auto *cv = on<TdbFileToDatabase>(person, "fileCv");
                  ui.fileAnswers = {m_dir.filePath("in/cv.odt")};
                  cv->leftButton()->trigger();
                  // Only the bare file name is shown, while the file's bytes are stored.
                  EXPECT_EQ(cv->text(), "cv.odt");

                  picture(person, "person-filled");
                  filled = true;
                  // Saving is expected to close the form, which ends the modal loop and lets open
                  // return.
                  click(on<TdbButton>(person, "btnSave"));
              });
    ASSERT_TRUE(filled);
    // A form that is still visible means the save failed; the recorded UI texts are printed to
    // show why.
    EXPECT_FALSE(person->isVisible()) << ui.texts().join('|').toStdString();

    // The join with companies proves that id_companies was stored; both blobs and the photo's full
    // source path are checked.
    auto rs = rt.db().query("SELECT p.id, p.lastname, c.name, p.photo, p.photo_filename, p.cv, "
                            "p.cv_filename FROM people p JOIN companies c ON c.id = "
                            "p.id_companies");
    ASSERT_TRUE(rs && rs->next()) << ui.texts().join('|').toStdString();
    const int id = int(rs->integer(0));
    EXPECT_EQ(rs->text(1), "Lovelace");
    EXPECT_EQ(rs->text(2), "Globex");
    EXPECT_EQ(rs->blob(3), photo);
    EXPECT_EQ(rs->text(4), m_dir.filePath("in/ann.png"));
    EXPECT_EQ(rs->blob(5), "curriculum vitae of Ann");
    // The result set is released before the next step uses the database.
    rs.reset();

    bool shown = false;
    // Loads the saved record by its id into the person form and shows it modally.
    whileOpen([&] { actions::ShowRecord(rt, *person, "people", id); },
              [&] {
                  EXPECT_EQ(on<TdbEdit>(person, "edLast")->text(), "Lovelace");
                  EXPECT_EQ(on<TdbComboBox>(person, "cbCompany")->currentText(), "Globex");
                  auto *photo = on<TdbImageDataBase>(person, "imgPhoto");
                  EXPECT_EQ(photo->picture().size(), QSize(60, 80));

                  // A click enlarges the photo in the viewer.
                  click(photo);
                  ImageViewer *viewer = nullptr;
                  // The viewer is a separate top-level window, so the visible one is looked up
                  // among them.
                  for (QWidget *w : QApplication::topLevelWidgets())
                      if (auto *v = qobject_cast<ImageViewer *>(w); v && v->isVisible())
                          viewer = v;
                  ASSERT_NE(viewer, nullptr);
                  EXPECT_EQ(viewer->pictureControl()->picture().size(), QSize(60, 80));
                  picture(person, "person-reopened");
                  picture(viewer, "viewer");
                  viewer->close();

                  // The CV opens from the stored bytes.
                  auto *cv = on<TdbFileToDatabase>(person, "fileCv");
                  EXPECT_EQ(cv->text(), "cv.odt");
                  // The stored bytes are expected to be written to a file named cv.odt and passed
                  // to the UI to open. The test then reads that file and removes its folder.
                  cv->mniRunFile()->trigger();
                  ASSERT_EQ(ui.openedFiles.size(), 1);
                  EXPECT_TRUE(ui.openedFiles[0].endsWith("/cv.odt"));
                  EXPECT_EQ(testsupport::readFile(ui.openedFiles[0]), "curriculum vitae of Ann");
                  QDir(QFileInfo(ui.openedFiles[0]).absolutePath()).removeRecursively();
                  shown = true;
                  person->close();
              });
    EXPECT_TRUE(shown);
}

// The main window's list as its user works with it: Search fills the grid, a click chooses a
// person, Open shows that person, Delete asks and removes the row.
TEST_P(Contacts, OpenShowsTheChosenPersonAndDeleteRemovesIt)
{
    if (stopped())
        return;
    // The first person refers to company 2 and the second to company 1.
    for (const char *sql :
         {"INSERT INTO people (lastname, firstname, id_companies) VALUES ('Lovelace', 'Ada', 2)",
          "INSERT INTO people (lastname, firstname, id_companies) VALUES ('Hopper', 'Grace', 1)"})
        ASSERT_TRUE(rt.db().exec(sql)) << rt.db().errorText().toStdString();
    auto *grid = on<TdbStringGridEx>(main, "gridPeople");
    click(on<TdbButton>(main, "btnSearch"));
    ASSERT_EQ(grid->rowCount(), 2) << ui.texts().join('|').toStdString();
    // Gives -1 when no row holds that last name in column 0.
    const auto rowOf = [&](const char *lastname) {
        for (int row = 0; row < grid->rowCount(); ++row)
            if (grid->Cells(0, row) == lastname)
                return row;
        return -1;
    };
    const auto choose = [&](const char *lastname) {
        const int row = rowOf(lastname);
        ASSERT_GE(row, 0) << lastname;
        // The row is scrolled into view first so that visualRect gives a point that can be
        // clicked; the click lands in column 1.
        grid->scrollTo(grid->gridModel()->index(row, 0));
        click(grid->viewport(), grid->visualRect(grid->gridModel()->index(row, 1)).center());
        EXPECT_EQ(grid->currentRow(), row);
    };

    choose("Hopper");
    bool shown = false;
    whileOpen([&] { click(on<TdbButton>(main, "btnOpen")); },
              [&] {
                  EXPECT_TRUE(person->isVisible());
                  EXPECT_EQ(on<TdbEdit>(person, "edLast")->text(), "Hopper");
                  // Company id 1 was the first company inserted in SetUp.
                  EXPECT_EQ(on<TdbComboBox>(person, "cbCompany")->currentText(), "Acme");
                  shown = true;
                  click(on<TdbButton>(person, "btnCancel"));
              });
    EXPECT_TRUE(shown) << ui.texts().join('|').toStdString();
    EXPECT_FALSE(person->isVisible());

    choose("Lovelace");
    ui.messages.clear();
    // The first Delete is answered No and must keep both rows; the second is answered Yes.
    ui.answers = {platform::No};
    click(on<TdbButton>(main, "btnDelete"));
    EXPECT_EQ(grid->rowCount(), 2);
    ui.answers = {platform::Yes};
    click(on<TdbButton>(main, "btnDelete"));
    // One confirmation for each Delete, both with the Confirm caption.
    ASSERT_EQ(ui.messages.size(), 2) << ui.texts().join('|').toStdString();
    EXPECT_EQ(ui.messages.last().caption, rt.Lang.Confirm);
    auto rs = rt.db().query("SELECT lastname FROM people");
    ASSERT_TRUE(rs && rs->next());
    EXPECT_EQ(rs->text(0), "Hopper");
    EXPECT_FALSE(rs->next());
    rs.reset();
    // The grid must also drop the deleted row without another Search.
    ASSERT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(grid->Cells(0, 0), "Hopper");
    picture(main, "main-after-delete");
}

// The search bar's company box follows the country box: choosing a country lists only its
// companies, and the search finds the people of the country, or of the company chosen.
TEST_P(Contacts, TheSearchCompanyBoxFollowsTheCountry)
{
    if (stopped())
        return;
    // The first company goes to country 1 and the other two to country 2, with one person for each
    // company (ids 1, 2 and 3).
    for (const char *sql : {"INSERT INTO countries (name) VALUES ('Fredonia')",
                            "INSERT INTO countries (name) VALUES ('Sylvania')",
                            "UPDATE companies SET id_countries = 1 WHERE name = 'Acme'",
                            "UPDATE companies SET id_countries = 2 WHERE name <> 'Acme'",
                            "INSERT INTO people (lastname, id_companies) VALUES ('Adams', 1)",
                            "INSERT INTO people (lastname, id_companies) VALUES ('Baker', 2)",
                            "INSERT INTO people (lastname, id_companies) VALUES ('Clark', 3)"})
        ASSERT_TRUE(rt.db().exec(sql)) << rt.db().errorText().toStdString();
    // The lists are refilled after the new countries and company links.
    actions::FillDictionaries(rt, QString());

    auto *country = on<TdbComboBox>(main, "cbSearchCountry");
    auto *company = on<TdbComboBox>(main, "cbSearchCompany");
    auto *grid = on<TdbStringGridEx>(main, "gridPeople");
    EXPECT_EQ(company->GetCount(), 0); // a child waits for its parent's choice
    const auto lastNames = [&] {
        QStringList names;
        for (int row = 0; row < grid->RowCount(); ++row)
            names << grid->Cells(0, row);
        return names.join(',');
    };

    country->setFocus();
    // End takes the last of the two countries, which holds two companies and two people.
    key(country, Qt::Key_End); // the last country: Sylvania
    QApplication::processEvents();
    EXPECT_EQ(country->currentText(), "Sylvania");
    ASSERT_EQ(company->GetCount(), 2);
    EXPECT_EQ(company->itemText(0), "Globex");
    EXPECT_EQ(company->itemText(1), "Initech");

    click(on<TdbButton>(main, "btnSearch"));
    EXPECT_EQ(lastNames(), "Baker,Clark") << ui.texts().join('|').toStdString();

    company->setFocus();
    // End in the company box takes the last of those two companies, so the search leaves one
    // person.
    key(company, Qt::Key_End);
    EXPECT_EQ(company->currentText(), "Initech");
    click(on<TdbButton>(main, "btnSearch"));
    EXPECT_EQ(lastNames(), "Clark") << ui.texts().join('|').toStdString();
    picture(main, "search-linked");

    // Back to no country: the company list empties and the search takes everyone.
    country->setFocus();
    // Home takes the first item, which holds no country; the company list empties and the search
    // returns all three people.
    key(country, Qt::Key_Home);
    EXPECT_EQ(company->GetCount(), 0);
    click(on<TdbButton>(main, "btnSearch"));
    EXPECT_EQ(lastNames(), "Adams,Baker,Clark") << ui.texts().join('|').toStdString();
}

// The false parameter runs each test on SQLite and the true one on MariaDB; the lambda names the
// instances after the engine.
INSTANTIATE_TEST_SUITE_P(Engines, Contacts, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "MariaDB" : "SQLite"; });
