// The contacts sample as a new user walks through it: searching, entering a person with a
// company, a birthday, a photo, notes and a CV, opening the record again and again, changing,
// cancelling and deleting, sorting, the companies form with its map, the print preview, the
// menus and closing. Each journey ends with the database read back.
#include "Journey.h"

#include "Pictures.h"
#include "TestSupport.h"
#include "controls/dbButton.h"
#include "controls/dbCheckBox.h"
#include "controls/dbComboBox.h"
#include "controls/dbDateTimePicker.h"
#include "controls/dbEdit.h"
#include "controls/dbFileToDatabase.h"
#include "controls/dbImageDataBase.h"
#include "controls/dbMemo.h"
#include "controls/dbStringGridEx.h"
#include "reports/ReportPreview.h"
#include "shell/MainForm.h"
#include "shell/Program.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDateTimeEdit>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QEnterEvent>
#include <QImage>
#include <QMessageBox>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace controls;
using journeys::Journey;

namespace
{

QString sample()
{
    // The contacts sample in the source tree, from which every journey is started.
    return testsupport::sourceFolder() + QStringLiteral("/examples/contacts");
}

class ContactsJourney : public ::testing::Test
{
protected:
    void SetUp() override
    {
        j = std::make_unique<Journey>(sample());
        // A fatal failure in SetUp skips the test body, so no journey runs against a program that
        // did not start.
        ASSERT_TRUE(j->start());
        // Forms are looked up once by name. Tests then use their visibility to know when a form
        // opened or closed.
        main = j->form("frmContacts");
        person = j->form("frmPerson");
        ASSERT_TRUE(main && person);
        // The list of people on the main form. Most waits and row lookups read its first column,
        // the last name.
        grid = j->control<TdbStringGridEx>("frmContacts", "gridPeople");
        // The sample fills a new database with three people when its window first shows.
        j->waitUntil("the example people are listed",
                     [this] { return grid->model()->rowCount() == 3; });
    }
    TdbButton *button(const char *formName, const char *name)
    {
        return j->control<TdbButton>(formName, name);
    }
    // Position of the row whose first column holds the name, or -1 when no row does, which the
    // deletion check relies on. Rows move after sorts and saves, so it is looked up every time.
    int rowOf(const QString &lastName)
    {
        return int(Journey::columnTexts(grid, 0).indexOf(lastName));
    }

    // Tests describe their steps and waits through this object and end with run(). Database checks
    // written after run() see the state the journey left behind.
    std::unique_ptr<Journey> j;
    project::TAForm *main = nullptr;
    project::TAForm *person = nullptr;
    TdbStringGridEx *grid = nullptr;
};

} // namespace

TEST_F(ContactsJourney, SearchesByNameCountryCompanyAndTheActiveBox)
{
    auto *name = j->control<TdbEdit>("frmContacts", "edSearchName");
    auto *country = j->control<TdbComboBox>("frmContacts", "cbSearchCountry");
    auto *company = j->control<TdbComboBox>("frmContacts", "cbSearchCompany");
    auto *active = j->control<TdbCheckBox>("frmContacts", "chbSearchActive");
    auto *search = button("frmContacts", "btnSearch");

    // Searching for the first letters of a last name narrows the list to the single person whose
    // name starts with them.
    j->step("type the start of a last name and search", [&] {
        j->typeInto(name, "Som");
        j->click(search);
    });
    j->waitUntil("only Somerville is found", [&] { return Journey::columnTexts(grid, 0) == QStringList{"Somerville"}; });
    // Ctrl+C on one cell copies the whole row: the clipboard must hold the e-mail address, which
    // sits in another column.
    j->step("copy her row with Ctrl+C", [&] {
        j->clickCell(grid, 0, 0);
        j->press(grid, Qt::Key_C, Qt::ControlModifier);
        EXPECT_TRUE(QApplication::clipboard()->text().contains("mary@example.org"))
            << QApplication::clipboard()->text().toStdString();
    });
    j->step("clear the name, choose Germany", [&] {
        // typeInto with an empty string clears the name, so only the country filters the next
        // search.
        j->typeInto(name, "");
        j->choose(country, "Germany");
    });
    // Choosing a country limits the company box to that country's companies. The blank entry is
    // left out of the comparison.
    j->waitUntil("the company box offers only the German company", [&] {
        QStringList offered;
        for (int i = 0; i < company->count(); ++i)
            if (!company->itemText(i).isEmpty())
                offered << company->itemText(i);
        return offered == QStringList{"Zuse Werke"};
    });
    j->step("search", [&] { j->click(search); });
    j->waitUntil("only Zuse is found", [&] { return Journey::columnTexts(grid, 0) == QStringList{"Zuse"}; });
    j->step("back to any country; tick Active only; search", [&] {
        // The empty choice sets the country filter back to any country.
        j->choose(country, "");
        // The box starts in its third state, "any": one click ticks it.
        EXPECT_EQ(active->checkState(), Qt::PartiallyChecked);
        j->click(active);
        EXPECT_EQ(active->checkState(), Qt::Checked);
        j->click(search);
    });
    j->waitUntil("the two active people are found", [&] {
        QStringList names = Journey::columnTexts(grid, 0);
        names.sort();
        return names == QStringList{"Babbage", "Somerville"};
    });
    // The first header click may sort either way. The order it gives is kept so the check can
    // require that a second click reverses it exactly.
    QStringList firstOrder;
    j->step("sort by last name with a click on its header", [&] { j->clickHeader(grid, 0); });
    j->waitUntil("the list is sorted by last name", [&] {
        firstOrder = Journey::columnTexts(grid, 0);
        QStringList ascending = firstOrder;
        ascending.sort();
        QStringList descending(ascending.rbegin(), ascending.rend());
        // Both active people must be listed, sorted in one direction or the other.
        return firstOrder.size() == 2 && (firstOrder == ascending || firstOrder == descending);
    });
    j->step("a second click on the header", [&] { j->clickHeader(grid, 0); });
    j->waitUntil("the order turned round", [&] {
        return Journey::columnTexts(grid, 0) == QStringList(firstOrder.rbegin(), firstOrder.rend());
    });
    j->step("close with the Close button", [&] { j->click(button("frmContacts", "btnClose")); });
    j->run();
}

TEST_F(ContactsJourney, APersonIsEnteredOpenedAgainChangedAndDeleted)
{
    const QByteArray photo = testsupport::png(QSize(60, 80));
    // The photo and the CV are written under in/ in the journey's folder, so the file dialogs can
    // pick them by full path.
    testsupport::writeFile(j->folder(), "in/ada.png", photo);
    testsupport::writeFile(j->folder(), "in/cv.odt", "curriculum vitae of Ada");
    const QString photoFile = j->folder() + "/in/ada.png";
    const QString cvFile = j->folder() + "/in/cv.odt";

    j->step("New person", [&] { j->click(button("frmContacts", "btnNew")); });
    j->waitUntil("the person form is open", [&] { return person->isVisible(); });
    j->step("type the names and choose the company", [&] {
        j->typeInto(j->control<TdbEdit>("frmPerson", "edLast"), "Lovelace");
        j->typeInto(j->control<TdbEdit>("frmPerson", "edFirst"), "Ada");
        j->typeInto(j->control<TdbEdit>("frmPerson", "edEmail"), "ada@example.org");
        j->choose(j->control<TdbComboBox>("frmPerson", "cbCompany"), "Babbage & Co");
    });
    j->step("type the birthday", [&] {
        // The birthday is typed into the picker's editor. As the date picker test shows, an edit
        // there also ticks the box, so the date is saved rather than NULL.
        j->typeDateTime(j->control<TdbDateTimePicker>("frmPerson", "dtBirthday")->editor(),
                        QDateTime(QDate(1815, 12, 10), QTime()));
    });
    j->step("open the photo from the picture's tool bar", [&] {
        auto *picture = j->control<TdbImageDataBase>("frmPerson", "imgPhoto");
        Journey::hover(picture);
        // The picture is hovered first, and then the Open button of its tool bar is clicked.
        j->click(Journey::actionButton(picture, picture->toolButtonOpen()));
    });
    // chooseFile answers the file dialog that the click just opened.
    j->chooseFile(photoFile);
    j->step("the photo shows; go to the notes tab", [&] {
        EXPECT_EQ(j->control<TdbImageDataBase>("frmPerson", "imgPhoto")->picture().size(),
                  QSize(60, 80));
        j->clickTab(j->findControl("frmPerson", "pcPerson"), "Notes and files");
        j->typeInto(j->control<TdbMemo>("frmPerson", "mmNotes"), "met at the Royal Society");
    });
    j->step("choose the CV with the file control's button", [&] {
        auto *cv = j->control<TdbFileToDatabase>("frmPerson", "fileCv");
        j->click(Journey::actionButton(cv, cv->leftButton()));
    });
    j->chooseFile(cvFile);
    j->step("Save", [&] {
        // The file control shows only the chosen file's name, while the record keeps the full path
        // in cv_filename.
        EXPECT_EQ(j->control<TdbFileToDatabase>("frmPerson", "fileCv")->text(), "cv.odt");
        j->click(button("frmPerson", "btnSave"));
    });
    j->waitUntil("the form closed and the list shows four people",
                 [&] { return !person->isVisible() && grid->model()->rowCount() == 4; });
    j->step("the record holds what was entered", [&] {
        // Besides the names, the query reads the birthday and the memo's text from status. It also
        // reads both stored paths and the photo's byte length, compared with the PNG written
        // above, and checks that a new person is saved as active.
        const QList<QStringList> rows =
            j->rows("SELECT p.lastname, p.firstname, p.email, c.name, p.birthday, p.status, "
                    "p.photo_filename, p.cv_filename, length(p.photo), p.active "
                    "FROM people p LEFT JOIN companies c ON c.id = p.id_companies "
                    "WHERE p.lastname = 'Lovelace'");
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows[0].mid(0, 4),
                  (QStringList{"Lovelace", "Ada", "ada@example.org", "Babbage & Co"}));
        EXPECT_TRUE(rows[0][4].startsWith("1815-12-10")) << rows[0][4].toStdString();
        EXPECT_EQ(rows[0][5], "met at the Royal Society");
        EXPECT_EQ(rows[0][6], photoFile);
        EXPECT_EQ(rows[0][7], cvFile);
        EXPECT_EQ(rows[0][8], QString::number(photo.size()));
        EXPECT_EQ(rows[0][9], "1");
    });

    // Opened three ways, one after another: the memo and the grids are loaded each time.
    j->step("double-click Lovelace", [&] {
        // Double-clicking a cell is the first of three ways to open a person.
        j->doubleClickCell(grid, rowOf("Lovelace"), 0);
    });
    j->waitUntil("the person is shown", [&] { return person->isVisible(); });
    j->step("the form shows the record; Cancel", [&] {
        EXPECT_EQ(j->control<TdbEdit>("frmPerson", "edLast")->text(), "Lovelace");
        EXPECT_EQ(j->control<TdbMemo>("frmPerson", "mmNotes")->toPlainText(),
                  "met at the Royal Society");
        EXPECT_EQ(j->control<TdbComboBox>("frmPerson", "cbCompany")->currentText(),
                  "Babbage & Co");
        j->click(button("frmPerson", "btnCancel"));
    });
    j->waitUntil("the form closed", [&] { return !person->isVisible(); });
    j->step("choose Lovelace and press Open", [&] {
        // Clicking the second column shows that a row can be chosen from any of its cells before
        // pressing Open.
        j->clickCell(grid, rowOf("Lovelace"), 1);
        j->click(button("frmContacts", "btnOpen"));
    });
    j->waitUntil("the person is shown again", [&] { return person->isVisible(); });
    j->step("back to the person tab, change the first name and save", [&] {
        j->clickTab(j->findControl("frmPerson", "pcPerson"), "Person");
        // typeInto replaces the field's whole text, so the first name becomes exactly the new
        // value.
        j->typeInto(j->control<TdbEdit>("frmPerson", "edFirst"), "Augusta Ada");
        j->click(button("frmPerson", "btnSave"));
    });
    j->waitUntil("the form closed", [&] { return !person->isVisible(); });
    j->step("Enter on the grid opens the chosen person", [&] {
        j->clickCell(grid, rowOf("Lovelace"), 0);
        j->press(grid, Qt::Key_Return);
    });
    j->waitUntil("the person is shown a third time", [&] { return person->isVisible(); });
    j->step("the change was kept; close with Escape", [&] {
        EXPECT_EQ(j->control<TdbEdit>("frmPerson", "edFirst")->text(), "Augusta Ada");
        // The first name checked here comes from the saved change. Escape then closes the form
        // without any further edit.
        j->press(person, Qt::Key_Escape);
    });
    j->waitUntil("the form closed", [&] { return !person->isVisible(); });
    // A new record opened right after loading one must start empty, not with the last record's
    // fields or notes.
    j->step("New person after an open shows an empty form", [&] {
        j->click(button("frmContacts", "btnNew"));
    });
    j->waitUntil("the person form is open", [&] { return person->isVisible(); });
    j->step("the form is empty; Cancel", [&] {
        EXPECT_EQ(j->control<TdbEdit>("frmPerson", "edLast")->text(), "");
        EXPECT_EQ(j->control<TdbMemo>("frmPerson", "mmNotes")->toPlainText(), "");
        j->click(button("frmPerson", "btnCancel"));
    });
    j->waitUntil("the form closed", [&] { return !person->isVisible(); });

    // Deleting asks for confirmation first, and answering No must leave the row in the database.
    j->step("Delete Zuse, but answer No", [&] {
        j->clickCell(grid, rowOf("Zuse"), 0);
        j->click(button("frmContacts", "btnDelete"));
    });
    // answer clicks the named button of the confirmation box that the delete opened.
    j->answer("No");
    j->step("Zuse is still there; Delete again and answer Yes", [&] {
        EXPECT_EQ(j->value("SELECT COUNT(*) FROM people WHERE lastname = 'Zuse'"), "1");
        j->clickCell(grid, rowOf("Zuse"), 0);
        j->click(button("frmContacts", "btnDelete"));
    });
    j->answer("Yes");
    // Answering Yes removes the row, and rowOf returns -1 once the list no longer shows it.
    j->waitUntil("Zuse left the list", [&] { return rowOf("Zuse") < 0; });
    j->step("close through the File menu", [&] { j->chooseMenu(main, "File", "Close"); });
    j->run();

    // Read after run(): the deleted person is gone and the changed first name is stored.
    EXPECT_EQ(j->rows("SELECT lastname, firstname FROM people ORDER BY lastname"),
              (QList<QStringList>{{"Babbage", "Charles"},
                                  {"Lovelace", "Augusta Ada"},
                                  {"Somerville", "Mary"}}));
}

TEST_F(ContactsJourney, CompaniesFormMenusAndDialogs)
{
    auto *companies = j->form("frmCompany");
    j->step("Companies", [&] { j->click(button("frmContacts", "btnCompanies")); });
    // The form must list the sample's two companies when it first opens.
    j->waitUntil("the companies form with its two companies", [&] {
        auto *list = j->control<TdbStringGridEx>("frmCompany", "gridCompanies");
        return companies->isVisible() && list->model()->rowCount() == 2;
    });
    j->step("close it", [&] { j->click(button("frmCompany", "btnCloseCompany")); });
    j->waitUntil("it closed", [&] { return !companies->isVisible(); });
    // A second opening checks that the form can be shown again after it was closed.
    j->step("Companies a second time", [&] { j->click(button("frmContacts", "btnCompanies")); });
    j->waitUntil("the companies form", [&] { return companies->isVisible(); });
    j->step("close it", [&] { j->click(button("frmCompany", "btnCloseCompany")); });
    j->waitUntil("it closed", [&] { return !companies->isVisible(); });

    j->step("Options, Settings", [&] { j->chooseMenu(main, "Options", "Settings"); });
    // Dialogs are found as the current modal window. Closing one with Escape leaves no modal
    // window.
    j->waitUntil("the settings dialog is open",
                 [&] { return qobject_cast<QDialog *>(Journey::modalWindow()) != nullptr; });
    j->step("leave it with Escape", [&] { j->press(Journey::modalWindow(), Qt::Key_Escape); });
    j->waitUntil("it closed", [&] { return Journey::modalWindow() == nullptr; });
    // About is chosen by its menu title alone, with no item under it.
    j->step("About", [&] { j->chooseMenu(main, "About", QString()); });
    j->waitUntil("the about box is open", [&] { return Journey::modalWindow() != nullptr; });
    j->step("close it", [&] { j->press(Journey::modalWindow(), Qt::Key_Escape); });
    j->waitUntil("it closed", [&] { return Journey::modalWindow() == nullptr; });
    j->step("close through the File menu", [&] { j->chooseMenu(main, "File", "Close"); });
    j->run();
    // Nothing in this journey writes, so the two companies are still the only ones.
    EXPECT_EQ(j->value("SELECT COUNT(*) FROM companies"), "2");
}

TEST_F(ContactsJourney, PrintPreviewExportACardAndTheDesigner)
{
    const QString pdf = j->folder() + "/out/people.pdf";
    QDir().mkpath(j->folder() + "/out");
    // The preview is looked up as the modal window each time it is needed, so once closed it reads
    // as null.
    const auto preview = [] { return qobject_cast<reports::ReportPreview *>(Journey::modalWindow()); };

    j->step("Print list", [&] { j->click(button("frmContacts", "btnPrintList")); });
    j->waitUntil("the preview is open", [&] { return preview() != nullptr; });
    j->step("the page is readable; zoom in; find a name", [&] {
        reports::ReportPreview *p = preview();
        // The page fitted on opening must be shown at more than half size, and Zoom in must
        // enlarge it beyond that.
        const double fitted = p->zoom();
        EXPECT_GT(fitted, 0.5) << "the page is shown at " << fitted;
        j->clickButton(p, "Zoom in");
        EXPECT_GT(p->zoom(), fitted);
        j->clickButton(p, "Whole page");
        // After jumping to the last page, Find next must land on the first page, where the
        // searched name is expected.
        j->clickButton(p, "Last");
        auto *find = p->findChild<QLineEdit *>();
        ASSERT_NE(find, nullptr);
        j->typeInto(find, "Zuse");
        j->clickButton(p, "Find next");
        EXPECT_EQ(p->currentPage(), 0);
    });
    j->step("Export to PDF", [&] { j->clickButton(preview(), "Export to PDF"); });
    j->chooseFile(pdf);
    // Confirms the message naming the exported file.
    j->answer("OK", "people.pdf");
    j->step("the file is a PDF; close the preview", [&] {
        // A PDF file begins with the bytes %PDF, so a real PDF was written.
        EXPECT_TRUE(testsupport::readFile(pdf).startsWith("%PDF"));
        j->clickButton(preview(), "Close");
    });
    j->waitUntil("it closed", [&] { return preview() == nullptr; });

    j->step("open Babbage and print the card", [&] {
        // Opening a person and printing the card checks that the card's preview can be reached
        // from the person form.
        j->doubleClickCell(grid, rowOf("Babbage"), 0);
    });
    j->waitUntil("the person is shown", [&] { return person->isVisible(); });
    j->step("Print card", [&] { j->click(button("frmPerson", "btnPrintCard")); });
    j->waitUntil("the card's preview is open", [&] { return preview() != nullptr; });
    j->step("close it and the person", [&] {
        j->clickButton(preview(), "Close");
        j->click(button("frmPerson", "btnCancel"));
    });
    j->waitUntil("both closed", [&] { return preview() == nullptr && !person->isVisible(); });

    j->step("Options, Report designer", [&] { j->chooseMenu(main, "Options", "Report designer"); });
    j->waitUntil("the designer is open", [&] { return Journey::modalWindow() != nullptr; });
    // The designer is closed as a window rather than through one of its buttons.
    j->step("close the designer", [&] { Journey::modalWindow()->close(); });
    j->waitUntil("it closed", [&] { return Journey::modalWindow() == nullptr; });
    j->step("close through the File menu", [&] { j->chooseMenu(main, "File", "Close"); });
    j->run();
    // Printing changes nothing: the card saved nothing new.
    EXPECT_EQ(j->value("SELECT COUNT(*) FROM people"), "3");
}
