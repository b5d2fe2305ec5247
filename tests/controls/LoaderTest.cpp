/*
 * Loads a fixture holding every control kind through LoadForms and ControlBuilder, and checks how
 * XML attributes end up on forms and controls: frames, actions, tab order, filters, fonts,
 * colours, option sets, nesting, hints and anchoring. The Loader fixture builds all forms afresh
 * for each test with a RecordingRouter, which captures control events such as button clicks as a
 * router name and a sender. TearDown deletes every form the runtime holds. The free tests feed bad
 * XML to LoadFormsFromXml and check form scaling.
 */
#include "project/AForm.h"
#include "controls/ControlBuilder.h"
#include "project/FormsLoader.h"
#include "TestSupport.h"
#include "controls/dbButton.h"
#include "controls/dbCheckBox.h"
#include "controls/dbComboBox.h"
#include "controls/dbDateTimePicker.h"
#include "controls/dbEdit.h"
#include "controls/dbEditCount.h"
#include "controls/dbFileToDatabase.h"
#include "controls/dbImage.h"
#include "controls/dbImageDataBase.h"
#include "controls/dbLabel.h"
#include "controls/dbMap.h"
#include "controls/dbMemo.h"
#include "controls/dbMonthCalendar.h"
#include "controls/dbPageControl.h"
#include "controls/dbPanel.h"
#include "controls/dbStringGridEx.h"
#include "controls/dbTabSheet.h"
#include "project/Parsers.h"
#include "controls/ShowControlHint.h"
#include "ui/UiServices.h"
#include "runtime/Runtime.h"

#include <QApplication>
#include <QFile>

#include <gtest/gtest.h>

using namespace controls;

namespace {

// One routed event: the router name copied as text, and the sending object, which is not owned.
struct Routed {
    QString router;
    QObject *sender;
};

struct RecordingRouter : EventRouter {
    QList<Routed> calls;
    void routeEvent(const char *router, QObject *sender, QEvent *) override
    {
        // Calls are appended in order, so calls.last() is the latest event.
        calls.append({QString::fromLatin1(router), sender});
    }
};

// Loads the fixture with every control kind once per test.
class Loader : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The main form is created and registered before loading, and the tests expect the
        // loader's other forms at indices 1 to 3 of rt.forms.
        main = new project::TAForm(rt);
        rt.addForm(main);
        // The builder is local to SetUp, but the router it is given is the fixture member, which
        // lives for the whole test.
        ControlBuilder builder(rt, &router);
        QString error;
        ok = project::LoadForms(rt, *main, testsupport::fixturesFolder() + "/forms/every_kind.xml",
                                builder, &error);
        ASSERT_TRUE(ok) << error.toStdString();
    }
    void TearDown() override
    {
        // Deletes every registered form, the main one included; QPointer gives null for a form
        // already gone, and deleting null does nothing.
        for (const QPointer<QWidget> &f : rt.forms)
            delete f.data();
    }

    template <typename T> T *find(const char *name)
    {
        // A missing control records a non-fatal failure naming it, and null is returned.
        T *w = main->findChild<T *>(QLatin1String(name));
        EXPECT_TRUE(w) << name;
        return w;
    }
    // Returns null when the index is out of range or the form there is not a TAForm.
    project::TAForm *form(int i) { return qobject_cast<project::TAForm *>(rt.forms.value(i)); }

    platform::Runtime rt;
    RecordingRouter router;
    project::TAForm *main = nullptr;
    bool ok = false;
};

} // namespace

TEST_F(Loader, FormsTakeTheirFrames)
{
    EXPECT_EQ(main->objectName(), "frmMain");
    EXPECT_EQ(main->clientSize(), QSize(512, 400));
    // A resizable frame gets system menu, minimise and maximise whatever else was written.
    EXPECT_EQ(main->frame(), project::TAForm::Frame::Sizeable);
    EXPECT_EQ(main->borderIcons(), 7u);
    EXPECT_TRUE(main->Scaled);

    ASSERT_EQ(rt.forms.size(), 4);
    EXPECT_EQ(form(1)->clientSize(), QSize(640, 480));
    EXPECT_EQ(form(1)->frame(), project::TAForm::Frame::Single);
    EXPECT_EQ(form(1)->borderIcons(), 0u);
    EXPECT_FALSE(form(1)->Scaled);
    EXPECT_EQ(form(2)->frame(), project::TAForm::Frame::Sizeable);
    EXPECT_EQ(form(2)->borderIcons(), 0u); // one wrong name empties the set
    EXPECT_EQ(form(3)->borderIcons(), 3u);  // system menu and minimise
    EXPECT_FALSE(form(3)->isVisible());
}

TEST_F(Loader, ButtonsKeepTheirActionsAndTexts)
{
    auto *a = find<TdbButton>("btnA");
    auto *b = find<TdbButton>("btnB");
    auto *c = find<TdbButton>("btnC");
    EXPECT_EQ(a->FActionType, TActionDbType::adbSearch);
    EXPECT_EQ(a->FGeneralTableId, -1);
    EXPECT_EQ(b->FActionType, TActionDbType::adbSaveRecord);
    EXPECT_EQ(b->FGeneralTableId, -1);
    EXPECT_EQ(b->FSQL, "SELECT *\r\nFROM people");
    EXPECT_FALSE(b->FSortAsc); // only the exact text "True"
    EXPECT_TRUE(b->FConfirmDelete);
    EXPECT_EQ(c->property("dbOnClick").toString(), "CClick");
    EXPECT_EQ(c->FOnAfterClick, "CAfter");
    EXPECT_EQ(a->geometry(), QRect(10, 10, 80, 25));
    EXPECT_EQ(a->iconIndex(), 10);
    EXPECT_EQ(b->iconIndex(), -1); // names match exactly: "search" is none of them
    EXPECT_EQ(b->FIconName, "none");
    // An unknown icon name leaves the icon index as it was; 'none' removes the icon.
    a->setIconName("Bogus");
    EXPECT_EQ(a->iconIndex(), 10);
    a->setIconName("none");
    EXPECT_TRUE(a->icon().isNull());

    // The click reaches the RecordingRouter as OnButtonClick, with the button as its sender.
    c->click();
    ASSERT_FALSE(router.calls.isEmpty());
    EXPECT_EQ(router.calls.last().router, "OnButtonClick");
    EXPECT_EQ(router.calls.last().sender, c);
}

TEST_F(Loader, TabOrderFollowsTheNumbers)
{
    auto *a = find<TdbButton>("btnA");
    auto *b = find<TdbButton>("btnB");
    auto *c = find<TdbButton>("btnC");
    // btnA directly follows btnC, whose TabOrder is 0.
    EXPECT_EQ(c->nextInFocusChain(), a);
    // The button without a number comes after both numbered ones.
    QWidget *w = a;
    bool bAfterA = false;
    // Walks at most 200 steps from btnA until it reaches btnC again, noting whether btnB comes up
    // on the way; the bound stops the loop if the chain never reaches btnC.
    for (int i = 0; i < 200 && w != c; ++i) {
        w = w->nextInFocusChain();
        if (w == b)
            bAfterA = true;
    }
    EXPECT_TRUE(bAfterA);
    EXPECT_EQ(c->property("TabOrder").toInt(), 0);
    // The button written without a number reads back TabOrder 999.
    EXPECT_EQ(b->property("TabOrder").toInt(), 999);
    EXPECT_FALSE(find<TdbEdit>("edLower")->property("TabStop").toBool());
    EXPECT_TRUE(a->property("TabStop").toBool());
}

TEST_F(Loader, SearchComparisonCodes)
{
    // The stored comparison codes come back as operator text; a code that is not recognised is
    // kept as written, as cbPlain shows.
    EXPECT_EQ(find<TdbEdit>("edLower")->FFilter, "<=");
    EXPECT_EQ(find<TdbEdit>("edGt")->FFilter, ">");
    EXPECT_EQ(find<TdbEdit>("edWord")->FFilter, "=");
    EXPECT_EQ(find<TdbEdit>("edContains")->FFilter, "%s%");
    EXPECT_EQ(find<TdbDateTimePicker>("dtp")->FFilter, "=");
    EXPECT_EQ(find<TdbMonthCalendar>("cal")->FFilter, "<");
    EXPECT_EQ(find<TdbComboBox>("cbPlain")->FFilter, "(x)"); // stored as written
}

TEST_F(Loader, FontsColoursAndDefaults)
{
    auto *lower = find<TdbEdit>("edLower");
    EXPECT_EQ(lower->font().pixelSize(), 11); // unreadable height: -11, size ignored
    EXPECT_EQ(find<TdbEdit>("edGt")->font().pointSize(), 12);
    EXPECT_EQ(find<TdbButton>("btnA")->font().pointSize(), 8);
    // These colour values stay as numbers on the Color property.
    EXPECT_EQ(find<TdbLabel>("lbl")->property("Color").toInt(), -16777201);
    EXPECT_EQ(lower->property("Color").toInt(), -16777211);
    EXPECT_EQ(find<TdbMemo>("mm")->palette().color(QPalette::Base), QColor(0, 0, 255));
    EXPECT_EQ(find<TdbMemo>("mm")->FDefaultValue, "dflt");
    // The default value is kept in FDefaultValue but is not put into the text at load.
    EXPECT_TRUE(find<TdbMemo>("mm")->toPlainText().isEmpty());
    EXPECT_EQ(find<TdbEditCount>("cnt")->FBeginValue, 100);
    EXPECT_TRUE(find<TdbEditCount>("cnt")->isReadOnly());
    EXPECT_EQ(find<TdbEdit>("edGt")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(find<TdbEdit>("edGt")->maxLength(), 5);

    auto *chb = find<TdbCheckBox>("chb");
    EXPECT_EQ(chb->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(chb->FDefaultState, TCheckBoxState::cbGrayed);
    auto *dtp = find<TdbDateTimePicker>("dtp");
    EXPECT_TRUE(dtp->isChecked());
    EXPECT_EQ(dtp->FKind, "dtkTime");

    auto *searchable = find<TdbComboBox>("cbSearch");
    // The combo style is stored as the number of a TComboBoxStyle value.
    EXPECT_EQ(searchable->property("Style").toInt(), int(project::TComboBoxStyle::csDropDown));
    EXPECT_FALSE(searchable->property("AutoComplete").toBool());
    EXPECT_EQ(find<TdbComboBox>("cbPlain")->FDeafaultId, 3);
    EXPECT_EQ(find<TdbComboBox>("cbPlain")->property("Style").toInt(),
              int(project::TComboBoxStyle::csDropDownList));

    EXPECT_FALSE(find<TdbImage>("img")->Stretch); // "true" in lower case
    EXPECT_TRUE(find<TdbImage>("img")->Proportional);
    EXPECT_EQ(find<TdbImageDataBase>("imgDb")->FType, TTypeFileDatabase::tflStore);
    EXPECT_FALSE(find<TdbImageDataBase>("imgDb")->FShowButtons);
    auto *file = find<TdbFileToDatabase>("file");
    EXPECT_EQ(file->FType, TTypeFileDatabase::tflLinkFolder);
    EXPECT_NE(file->height(), 300); // the height follows the font, not the attribute
    auto *map = find<TdbMap>("map");
    EXPECT_EQ(map->DefaultLatitude, 0.0); // one unreadable number keeps both
    EXPECT_EQ(map->ZoomMap, 7);
}

TEST_F(Loader, GridsTakeTheirOptionSets)
{
    const QStringList &names = project::GridOptionNames();
    // Each option's bit is 1 shifted by the name's index in GridOptionNames, so the name at index
    // 3 gives 8.
    const auto bit = [&](const char *o) { return 1u << names.indexOf(QLatin1String(o)); };
    auto *grid = find<TdbStringGridEx>("gridDefault");
    EXPECT_EQ(grid->Options, bit("goGrid") | bit("goHeader") | bit("goSelectFullRow") |
                                 bit("goDisableColumnMoving") | bit("goSecondClickEdit"));
    EXPECT_TRUE(grid->FSortAsc);
    auto *bad = find<TdbStringGridEx>("gridBad");
    // gridBad ends up with no grid options at all and with exactly the aoHideFocus appearance bit.
    EXPECT_EQ(bad->Options, 0u);
    EXPECT_EQ(bad->AppearanceOptions,
              1u << project::AppearanceOptionNames().indexOf(QLatin1String("aoHideFocus")));
    // Neither a grid written under a wrong element name nor a tab sheet placed straight on a form
    // is built.
    EXPECT_EQ(main->findChild<QWidget *>("gridWrongElement"), nullptr);
    EXPECT_EQ(main->findChild<QWidget *>("sheetOnForm"), nullptr);
}

TEST_F(Loader, NestingPagesAndActiveTab)
{
    auto *pages = find<TdbPageControl>("pages");
    auto *deep = find<TdbEdit>("edDeep");
    ASSERT_TRUE(pages && deep);
    // edDeep is nested inside grp, yet its window is still the main form.
    EXPECT_EQ(deep->parentWidget()->objectName(), "grp");
    EXPECT_EQ(deep->window(), main);
    const QList<TdbTabSheet *> sheets = pages->sheets();
    ASSERT_EQ(sheets.size(), 3);
    EXPECT_EQ(sheets[0]->objectName(), "sheet0");
    EXPECT_EQ(sheets[1]->objectName(), "sheet1");
    EXPECT_EQ(sheets[2]->objectName(), "sheet2");
    // The active page is sheet2 at index 2, and the tab of sheet1 is hidden.
    EXPECT_EQ(pages->currentIndex(), 2);
    EXPECT_FALSE(pages->isTabVisible(1));
    // The unknown element named like the panel built nothing, and the panel still holds its
    // own page control.
    EXPECT_EQ(pages->parentWidget()->objectName(), "pnl");
}

TEST_F(Loader, ControlHintBringsItsPageForward)
{
    platform::RecordingUiServices ui;
    rt.setUi(&ui);
    auto *pages = find<TdbPageControl>("pages");
    auto *sheet1 = find<TdbTabSheet>("sheet1");
    // A control added at run time on sheet1, which is not the active page. Showing its hint
    // switches the page control to sheet1 and records one hint, '|' followed by the text.
    auto *inner = new TdbEdit(sheet1);
    ShowControlHint(rt, inner, "Not a number.", -1, -1);
    EXPECT_EQ(pages->currentWidget(), sheet1);
    ASSERT_EQ(ui.hints.size(), 1);
    EXPECT_EQ(ui.hints[0], "|Not a number.");
}

TEST_F(Loader, AnchoredEdgesKeepTheirDistance)
{
    auto *all = find<TdbEdit>("edContains");   // 2222
    auto *label = find<TdbLabel>("lbl");       // "22": left and top, as before
    auto *bottom = find<TdbMonthCalendar>("cal"); // 0002: bottom only
    main->show();
    QApplication::processEvents();
    // Geometries are taken after the form is shown and events are processed; then the window grows
    // by 100 by 50, and the client grows by exactly that.
    const QRect a0 = all->geometry(), l0 = label->geometry(), b0 = bottom->geometry();
    ASSERT_EQ(main->client()->size(), QSize(512, 400));
    main->resize(main->width() + 100, main->height() + 50);
    QApplication::processEvents();
    ASSERT_EQ(main->client()->size(), QSize(612, 450));
    EXPECT_EQ(all->geometry(), QRect(a0.x(), a0.y(), a0.width() + 100, a0.height() + 50));
    EXPECT_EQ(label->geometry(), l0);
    EXPECT_EQ(bottom->geometry().bottom(), b0.bottom() + 50);
    EXPECT_EQ(bottom->height(), b0.height());
    // Without a horizontal anchor the control keeps its relative place.
    EXPECT_GT(bottom->x(), b0.x());
}

TEST(LoaderErrors, BadNamesStopLoadingWithTheName)
{
    struct Case {
        const char *xml;
        const char *mentions;
    };
    // Each case fails the load, and the error text contains the given mention. The cases are a
    // name starting with a digit, a control name or form name matching an earlier one but for
    // case, an unclosed element (the error contains ':1:'), and a root other than main.
    const Case cases[] = {
        {"<main><F><TdbEdit Name=\"1bad\"/></F></main>", "1bad"},
        {"<main><F><TdbPanel Name=\"p\"><TdbEdit Name=\"e\"/></TdbPanel><TdbEdit Name=\"E\"/>"
         "</F></main>",
         "E"},
        {"<main><F/><G/><f/></main>", "f"},
        {"<main><F><TdbEdit Name=\"e\"></F></main>", ":1:"},
        {"<other/>", "other"},
    };
    for (const Case &c : cases) {
        platform::Runtime rt;
        project::TAForm main(rt);
        ControlBuilder builder(rt, nullptr);
        QString error;
        EXPECT_FALSE(project::LoadFormsFromXml(rt, main, c.xml, "forms.xml", builder, &error))
            << c.xml;
        EXPECT_TRUE(error.contains(QLatin1String(c.mentions))) << error.toStdString();
        // No control named e exists after a failed load, even when the bad name comes after
        // controls that were read without fault.
        EXPECT_TRUE(main.findChildren<QWidget *>("e").isEmpty()) << "nothing built";
    }
}

TEST(LoaderScaling, OnlyFormsThatAskAreScaled)
{
    platform::Runtime rt;
    project::TAForm main(rt);
    ControlBuilder builder(rt, nullptr);
    QString error;
    ASSERT_TRUE(project::LoadFormsFromXml(
        rt, main,
        "<main><M Width=\"400\" Height=\"300\"><TdbEdit Name=\"e\" Left=\"10\" Top=\"20\" "
        "Width=\"100\" Height=\"22\" FontHeight=\"-12\"/></M></main>",
        "forms.xml", builder, &error));
    ASSERT_TRUE(main.Scaled);
    // Scaling by 1.5 turns the 400 by 300 client into 600 by 450, the geometry 10, 20, 100, 22
    // into 15, 30, 150, 33, and FontHeight -12 into pixel size 18.
    project::ScaleForm(main, 1.5);
    EXPECT_EQ(main.clientSize(), QSize(600, 450));
    auto *e = main.findChild<TdbEdit *>("e");
    EXPECT_EQ(e->geometry(), QRect(15, 30, 150, 33));
    EXPECT_EQ(e->font().pixelSize(), 18);
}
