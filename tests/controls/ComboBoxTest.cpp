/*
 * Tests of TdbComboBox: how it derives names from its foreign key and field template, its
 * multi-select check state, filling from the database, default choices, dbSQLExecute, linked
 * parent and child lists, and searchable filtering. The database tests use the Combo fixture. It
 * seeds clients, countries, cities and streets, and registers a ComboForm that records every
 * routed event and refills a combo's children on OnComboChange, so linked lists follow their
 * parent without a script. Forms are built either directly or through the forms.xml loader, and
 * key presses are sent through the test key and type helpers. The suite runs once on SQLite and
 * once on MariaDB.
 */
#include "KeyInput.h"
#include "ProjectDatabaseTest.h"
#include "TestSupport.h"
#include "controls/ControlBuilder.h"
#include "controls/DataControl.h"
#include "controls/EventRouter.h"
#include "controls/dbButton.h"
#include "controls/dbComboBox.h"
#include "project/AForm.h"
#include "project/FormsLoader.h"
#include "ui/UiServices.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <gtest/gtest.h>

using namespace controls;

// gtest prints QString values quoted in its failure messages.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace
{

// The revenue formatting lines give the "$1.234,50!" text seen below, with the comma formats
// active. twice is a calculated column. cities, streets and orders give the chain of links that
// the linked-list tests follow.
const char *TablesIni = "[clients]\n-name=TEXT\n_city=TEXT\n_revenue=CURRENCY\n"
                        "@1revenue=$\n@2revenue=!\n@3revenue=2\n@4revenue=1\n"
                        "%twice=revenue * 2\n"
                        "[countries]\n-name=TEXT\n"
                        "[cities]\n-name=TEXT\n>id_countries=countries\n"
                        "[streets]\n-name=TEXT\n>id_cities=cities\n"
                        "[orders]\n>id_clients=clients\n>id_cities=cities\n>id_streets=streets\n";

// The form's change handling as the program's main window does it, minus the script.
struct ComboForm : project::TAForm, EventRouter {
    explicit ComboForm(platform::Runtime &rt) : project::TAForm(rt) {}
    // Every routed event is stored as "router:objectName". Only OnComboChange coming from a combo
    // refills that combo's children.
    void routeEvent(const char *router, QObject *sender, QEvent *) override
    {
        calls << QString::fromLatin1(router) + u':' + sender->objectName();
        if (qstrcmp(router, "OnComboChange") == 0)
            if (auto *combo = qobject_cast<TdbComboBox *>(sender))
                combo->refillChildren();
    }
    QStringList calls;
};

// Reads the visible list, which a search filter or an edit can make differ from the stored items.
QStringList texts(const TdbComboBox *box)
{
    QStringList out;
    for (const ComboItem &item : box->visibleItems())
        out << item.text;
    return out;
}

using testsupport::key;
using testsupport::type;

class Combo : public testsupport::ProjectDatabaseTest
{
protected:
    // With fresh tables the rows get these ids: clients Ann 1, Bob 2, Cid 3; countries Germany 1,
    // Italy 2; cities Berlin 1, Bonn 2, Rome 3; one street in Rome with id 1.
    void SetUp() override
    {
        rt.setUi(&ui);
        openProject(TablesIni);
        if (stopped())
            return;
        for (const char *sql :
             {"INSERT INTO clients (name, city, revenue) VALUES ('Ann', 'Oslo', 1234.5)",
              "INSERT INTO clients (name, city, revenue) VALUES ('Bob', 'Bern', 7)",
              "INSERT INTO clients (name, city, revenue) VALUES ('Cid', 'Rome', NULL)",
              "INSERT INTO countries (name) VALUES ('Germany')",
              "INSERT INTO countries (name) VALUES ('Italy')",
              "INSERT INTO cities (name, id_countries) VALUES ('Berlin', 1)",
              "INSERT INTO cities (name, id_countries) VALUES ('Bonn', 1)",
              "INSERT INTO cities (name, id_countries) VALUES ('Rome', 2)",
              "INSERT INTO streets (name, id_cities) VALUES ('Via Appia', 3)"})
            ASSERT_TRUE(rt.db().exec(sql)) << rt.db().errorText().toStdString();
        form = new ComboForm(rt);
        form->setObjectName("frmOrder");
        rt.addForm(form);
    }
    // Deleting the form also deletes the combos parented to it.
    void TearDown() override { delete form; }

    // A box built from forms.xml attributes, as the loader builds it.
    TdbComboBox *build(const QString &attributes)
    {
        const QByteArray xml = "<main><frmOrder Width=\"400\" Height=\"300\">" +
                               attributes.toUtf8() + "</frmOrder></main>";
        // The builder creates the controls on the fixture's form; the loader reports failure
        // through error.
        ControlBuilder builder(rt, form);
        QString error;
        EXPECT_TRUE(project::LoadFormsFromXml(rt, *form, xml, "forms.xml", builder, &error))
            << error.toStdString();
        // Returns the first combo on the form, or nullptr when the XML built none.
        return form->findChildren<TdbComboBox *>().value(0);
    }

    TdbComboBox *box(const char *foreignKey, const char *field)
    {
        auto *c = new TdbComboBox(form->client());
        c->FForeignKey = foreignKey;
        c->FField = field;
        return c;
    }

    // The statement the box ran, read from the error box's "show the SQL" answer.
    QString statementOf(TdbComboBox *c, const QString &badFilter)
    {
        c->FFilter = badFilter;
        // Answering Yes makes the error flow show a second message that holds the statement.
        // Anything other than exactly two messages gives an empty string.
        ui.answers = {platform::Yes};
        ui.messages.clear();
        c->dbUpdate();
        return ui.messages.size() == 2 ? ui.messages[1].text : QString();
    }

    // Numbers format with comma formats for the whole test, hence the 1.234,50 below.
    testsupport::ScopedFormatSettings formats{testsupport::commaFormats()};
    platform::RecordingUiServices ui;
    ComboForm *form = nullptr;
};

} // namespace

// The lookup table is the part after the dot, without the "id_" prefix and any trailing digits.
// The short key is the whole part after the dot. A key with no dot is used whole for both, and
// case is kept as written.
TEST(ComboNames, LookupTableAndShortKeyFromTheForeignKey)
{
    struct Case {
        const char *key, *table, *shortKey;
    } cases[] = {
        {"clients.id", "clients", "id"},
        {"Clients.ID", "Clients", "ID"},
        {"orders.id_clients", "clients", "id_clients"},
        {"orders.id_clients2", "clients", "id_clients2"},
        {"orders.id_clients12", "clients", "id_clients12"},
        {"clients", "clients", "clients"},
        {"", "", ""},
    };
    for (const Case &c : cases) {
        TdbComboBox box;
        box.FForeignKey = c.key;
        EXPECT_EQ(box.dbGetTableName(), c.table) << c.key;
        EXPECT_EQ(box.dbForeignKeyShort(), c.shortKey) << c.key;
    }
}

// A plain field is one column. With braces, reading stops at the first brace that does not close,
// so "{name} {city" yields only name.
TEST(ComboNames, TemplateColumnsStopAtTheFirstUnbalancedBrace)
{
    struct Case {
        const char *field;
        QStringList columns;
    } cases[] = {
        {"name", {"name"}},
        {"{name}, {city}", {"name", "city"}},
        {"{name} {name}", {"name", "name"}},
        {"{name} }city{", {"name"}},
        {"{name} {city", {"name"}},
    };
    for (const Case &c : cases) {
        TdbComboBox box;
        box.FField = c.field;
        EXPECT_EQ(box.shownColumns(), c.columns) << c.field;
    }
}

TEST(CheckCombo, CheckBoxesCountAndClearTogether)
{
    TdbComboBox box;
    // Four records with ids 10 to 13 and texts "0" to "3".
    for (int i = 0; i < 4; ++i)
        box.dbAddRecord(10 + i, QString::number(i));
    box.setMultiSelect(true);
    // Turning multi-select on adds no empty item, so the count stays four.
    EXPECT_EQ(box.GetCount(), 4);
    box.setItemsChecked(1, true);
    box.setItemsChecked(3, true);
    EXPECT_TRUE(box.ItemsChecked(1));
    EXPECT_FALSE(box.ItemsChecked(2));
    // A position past the end reads as unchecked.
    EXPECT_FALSE(box.ItemsChecked(9));
    EXPECT_EQ(box.checkedIds(), (QList<int>{11, 13})); // position 0 is the empty item
    EXPECT_EQ(box.checkedText(), "1, 3");
    box.SetAllCheckBoxes(true);
    EXPECT_EQ(box.checkedCount(), 4);
    // A box with multi-select on refuses saving, which SaveRecord reports as an error.
    EXPECT_TRUE(box.refusesSaving());
    EXPECT_EQ(box.dbIndexToID(2), 12);
    // A position out of range maps to id -1.
    EXPECT_EQ(box.dbIndexToID(7), -1);
    box.dbEditRecord(12, "two");
    // The edit and the delete are both addressed by id: 12 is renamed and 10 removed.
    box.dbDeleteRecord(10);
    EXPECT_EQ(texts(&box), (QStringList{"1", "two", "3"}));
    EXPECT_EQ(box.StoredItems().size(), 4); // edits touch the visible list only
    box.Clear();
    EXPECT_EQ(box.GetCount(), 0);
    EXPECT_TRUE(box.StoredItems().isEmpty());
}

TEST_P(Combo, TemplateCurrencyAndEmptyFirstItem)
{
    if (stopped())
        return;
    // Placeholders are replaced case-insensitively, so {NAME} repeats the name. Cid's NULL revenue
    // leaves an empty gap, which gives the two spaces.
    TdbComboBox *c = box("orders.id_clients2", "{name}, {city} {revenue} {NAME}");
    c->FSort = true;
    c->dbUpdate();
    EXPECT_EQ(texts(c), (QStringList{"", "Ann, Oslo $1.234,50! Ann", "Bob, Bern $7,00! Bob",
                                     "Cid, Rome  Cid"}));
    // The first item is the empty one with id -1, and it saves as SQL NULL.
    EXPECT_EQ(c->itemID(), -1);
    EXPECT_EQ(c->sqlValue(), "NULL");
    c->setItemID(2);
    EXPECT_EQ(c->sqlValue(), "2");
    EXPECT_EQ(c->currentText(), "Bob, Bern $7,00! Bob");
    // The choice survives a refill.
    c->dbUpdate();
    EXPECT_EQ(c->itemID(), 2);
    // An id that is not in the list leaves the box unchosen.
    c->setItemID(99);
    EXPECT_EQ(c->itemID(), -1);
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_P(Combo, FilterSortAndCalculatedColumnsInTheStatement)
{
    if (stopped())
        return;
    // The box takes its records from the clients table itself.
    TdbComboBox *c = box("clients.id", "{twice} {name}");
    c->FSort = true;
    c->FFilter = "city <> 'Rome'";
    // With no empty first item, the filter leaves two rows: Rome is excluded.
    c->FFirstEmptyItem = false;
    c->dbUpdate();
    ASSERT_EQ(c->GetCount(), 2);
    EXPECT_TRUE(c->visibleItems()[0].text.endsWith("Bob")); // 14 before 2469
    EXPECT_EQ(c->dbIndexToID(1), 1);
    // The statement selects id and the calculated expression under its alias, followed by the
    // qualified, quoted template columns. The filter is copied verbatim, and the result is ordered
    // by each shown column.
    const QString q = rt.dialect().identifierQuote();
    const QString expected = "SELECT id, revenue * 2 AS 'twice'," + q + "clients" + q + "." + q +
                             "name" + q + " FROM " + q + "clients" + q +
                             " WHERE nonsense( ORDER BY " + q + "twice" + q + "," + q + "clients" +
                             q + "." + q + "name" + q;
    EXPECT_EQ(statementOf(c, "nonsense("), expected);
    ASSERT_FALSE(ui.messages.isEmpty());
    // The error message names the form that holds the failing box.
    EXPECT_TRUE(ui.messages[0].text.contains("\r\rComponent: \rfrmOrder."));
}

TEST_P(Combo, DefaultPositionAfterEveryFillAndForANewRecord)
{
    if (stopped())
        return;
    TdbComboBox *c = box("orders.id_clients", "name");
    // Position 3 holds id 3, because the empty item takes position 0.
    c->FDeafaultId = 3;
    c->dbUpdate();
    EXPECT_EQ(c->currentIndex(), 3);
    EXPECT_EQ(c->currentText(), "Cid");
    c->setItemID(1);
    // Resetting for a new record brings back the default id after a different choice.
    c->resetForNewRecord(RecordContext::of(rt));
    EXPECT_EQ(c->itemID(), 3);
    TdbComboBox *child = box("orders.id_cities", "name");
    // A box with a parent combo is emptied on reset, not put back to a default.
    child->FParentCombo = "x";
    child->dbAddRecord(5, "five");
    child->resetForNewRecord(RecordContext::of(rt));
    EXPECT_EQ(child->GetCount(), 0);
}

TEST_P(Combo, SqlExecuteTakesTheTextBesideTheId)
{
    if (stopped())
        return;
    // Each case loads the box from SQL alone, with no foreign key or field.
    TdbComboBox *c = box("", "");
    struct Case {
        const char *sql;
        QStringList texts;
        QList<int> ids;
    } cases[] = {
        {"SELECT id, name FROM countries ORDER BY id", {"", "Germany", "Italy"}, {-1, 1, 2}},
        {"SELECT name, id FROM countries ORDER BY id", {"", "Germany", "Italy"}, {-1, 1, 2}},
        {"SELECT name FROM countries ORDER BY id", {"", "Germany", "Italy"}, {-1, -1, -1}},
        {"SELECT id FROM countries ORDER BY id", {""}, {-1}},
        {"SELECT id, name FROM countries WHERE id < 0", {}, {}},
    };
    for (const Case &k : cases) {
        ASSERT_TRUE(c->dbSQLExecute(k.sql)) << k.sql;
        EXPECT_EQ(texts(c), k.texts) << k.sql;
        QList<int> ids;
        for (int i = 0; i < c->GetCount(); ++i)
            ids << c->dbIndexToID(i);
        EXPECT_EQ(ids, k.ids) << k.sql;
    }
    c->dbSQLExecute("SELECT id, name FROM countries");
    ui.answers = {platform::No};
    EXPECT_FALSE(c->dbSQLExecute("SELECT nothing FROM nowhere"));
    // A failed statement leaves the previous three items in place.
    EXPECT_EQ(c->GetCount(), 3); // unchanged after the error
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(
        ui.messages[0].text.contains("\r\rScript:\rfunction dbSQLExecute\r\rDisplay the SQL "
                                     "query for debugging?"));
    EXPECT_EQ(ui.messages[0].caption, "Error");
}

TEST_P(Combo, LinkedListsFollowTheirParentWhenTheUserChooses)
{
    if (stopped())
        return;
    // dbIncremSearch links the country box to the search button bFind, which a change of country
    // clicks.
    build("<TdbComboBox Name=\"cbCountry\" dbForeignKey=\"cities.id_countries\" dbField=\"name\" "
          "dbIncremSearch=\"bFind\"/>"
          "<TdbComboBox Name=\"cbCity\" dbForeignKey=\"orders.id_cities\" dbField=\"name\" "
          "dbParentCombo=\"cbCountry\" dbSort=\"True\"/>"
          "<TdbComboBox Name=\"cbStreet\" dbForeignKey=\"orders.id_streets\" dbField=\"name\" "
          "dbParentCombo=\"cbCity\"/>"
          "<TdbButton Name=\"bFind\" dbActionType=\"adbSearch\"/>");
    auto *country = form->findChild<TdbComboBox *>("cbCountry");
    auto *city = form->findChild<TdbComboBox *>("cbCity");
    auto *street = form->findChild<TdbComboBox *>("cbStreet");
    ASSERT_TRUE(country && city && street);
    country->dbUpdate();
    // The stale street record must disappear once the country changes.
    street->dbAddRecord(9, "stale");
    form->show();
    country->setFocus();
    key(country, Qt::Key_Down); // the empty item, then Germany
    key(country, Qt::Key_Down);
    EXPECT_EQ(country->itemID(), 1);
    // The city list is refilled with Germany's cities, sorted, and has no choice yet.
    EXPECT_EQ(texts(city), (QStringList{"Berlin", "Bonn"}));
    EXPECT_EQ(city->itemID(), -1);
    EXPECT_EQ(street->GetCount(), 0); // filtered by the city's unchosen value
    EXPECT_TRUE(form->calls.contains("OnButtonClick:bFind"));

    key(country, Qt::Key_Home); // back to the empty item
    EXPECT_EQ(country->itemID(), -1);
    // Going back to the empty country empties the city list.
    EXPECT_EQ(city->GetCount(), 0);

    // Loading a record chooses the street and, upwards, its city and country.
    street->setLinkedValue(1);
    EXPECT_EQ(street->itemID(), 1);
    EXPECT_EQ(texts(city), (QStringList{"Rome"}));
    EXPECT_EQ(city->itemID(), 3);
    EXPECT_EQ(country->itemID(), 2);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.texts().join(u'|').toStdString();
}

// A parent that reports its choice again without changing it, chosen once more from its list
// or a searchable list closing, leaves the record chosen in its child.
TEST_P(Combo, ChildKeepsItsRecordWhenTheParentStaysTheSame)
{
    if (stopped())
        return;
    // Both the plain and the searchable variant are checked, each on a newly built form.
    for (const char *searchable : {"False", "True"}) {
        SCOPED_TRACE(searchable);
        delete form;
        form = new ComboForm(rt);
        form->setObjectName("frmOrder");
        build(QString("<TdbComboBox Name=\"cbCountry\" dbForeignKey=\"cities.id_countries\" "
                      "dbField=\"name\" Searchable=\"%1\"/>"
                      "<TdbComboBox Name=\"cbCity\" dbForeignKey=\"orders.id_cities\" "
                      "dbField=\"name\" dbParentCombo=\"cbCountry\"/>")
                  .arg(searchable));
        auto *country = form->findChild<TdbComboBox *>("cbCountry");
        auto *city = form->findChild<TdbComboBox *>("cbCity");
        ASSERT_TRUE(country && city);
        country->dbUpdate();
        form->show();
        // Choosing Germany and raising the change fills the city list before Bonn is picked.
        country->setItemID(1);
        country->DoOnChange();
        city->setFocus();
        key(city, Qt::Key_Down);
        key(city, Qt::Key_Down);
        ASSERT_EQ(city->itemID(), 2); // Bonn

        // The list opens and Germany, still chosen, is taken again.
        country->setFocus();
        form->calls.clear();
        country->showPopup();
        key(country->view(), Qt::Key_Return);
        // Lets the queued change from the list close and reach the router before the checks.
        QApplication::processEvents();
        EXPECT_TRUE(form->calls.contains("OnComboChange:cbCountry"));
        EXPECT_EQ(country->itemID(), 1);
        EXPECT_EQ(texts(city), (QStringList{"Berlin", "Bonn"}));
        EXPECT_EQ(city->itemID(), 2);

        // Another country still empties the city's choice.
        country->setItemID(2);
        country->DoOnChange();
        EXPECT_EQ(texts(city), (QStringList{"Rome"}));
        EXPECT_EQ(city->itemID(), -1);
    }
}

TEST_P(Combo, TypingFiltersTheStoredItemsAndClosingBringsThemBack)
{
    if (stopped())
        return;
    TdbComboBox *c = build("<TdbComboBox Name=\"cbCity\" dbForeignKey=\"orders.id_cities\" "
                           "dbField=\"name\" Searchable=\"True\"/>");
    ASSERT_TRUE(c);
    // The list holds the empty item, three cities and, after the next line, a fourth record: five
    // items in all.
    c->dbSQLExecute("SELECT id, name FROM cities");
    c->dbAddRecord(7, QStringLiteral("БЕРЕЗНИКИ"));
    form->show();
    c->setFocus();
    form->calls.clear();
    // Typing filters the visible items case-insensitively, and the typed text stays in the editor.
    type(c->lineEdit(), "ber");
    EXPECT_EQ(texts(c), (QStringList{"Berlin"}));
    EXPECT_EQ(c->lineEdit()->text(), "ber");
    key(c->lineEdit(), Qt::Key_Backspace);
    key(c->lineEdit(), Qt::Key_Backspace);
    EXPECT_EQ(texts(c), (QStringList{"Berlin", "Bonn"}));
    c->lineEdit()->clear();
    // The filter also matches Cyrillic text without regard to case.
    type(c->lineEdit(), QStringLiteral("берез"));
    EXPECT_EQ(texts(c), (QStringList{QStringLiteral("БЕРЕЗНИКИ")}));
    c->setCurrentIndex(0);
    // Closing the list brings back all stored items, keeps the record chosen from the filtered
    // list and raises the change.
    c->hidePopup();
    QApplication::processEvents();
    EXPECT_EQ(c->GetCount(), 5);
    EXPECT_EQ(c->itemID(), 7);
    EXPECT_TRUE(form->calls.contains("OnComboChange:cbCity"));
}

TEST_P(Combo, SearchableFilterOfTheStoredItems)
{
    if (stopped())
        return;
    // No data settings: the items are set directly as stored items.
    TdbComboBox *c = build("<TdbComboBox Name=\"cbCity\" Searchable=\"True\"/>");
    ASSERT_TRUE(c);
    c->setStoredItems({{"Berlin", 1}, {"Bern", 2}, {"Rome", 3}});
    form->show();
    c->setFocus();
    type(c->lineEdit(), "ber");
    EXPECT_EQ(texts(c), (QStringList{"Berlin", "Bern"}));
    // The user moves down to Bern in the open list and takes it with Enter.
    key(c->view(), Qt::Key_Down);
    key(c->view(), Qt::Key_Down);
    key(c->view(), Qt::Key_Return);
    QApplication::processEvents();
    // Taking an item restores the full list while keeping Bern chosen.
    EXPECT_EQ(texts(c), (QStringList{"Berlin", "Bern", "Rome"}));
    EXPECT_EQ(c->itemID(), 2);
}

// true runs the suite on MariaDB and false on SQLite.
INSTANTIATE_TEST_SUITE_P(Engines, Combo, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "MariaDB" : "SQLite"; });
