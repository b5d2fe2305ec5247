/*
 * Tests the loader that reads a forms XML file into the runtime, using a control factory that
 * builds nothing, so only the forms' own attributes matter. The load helper writes the given XML
 * into a temporary folder, calls LoadForms with the main form, and returns the success flag
 * together with the error text. Each case builds a fresh Runtime and main form, and the cases that
 * expect success register the main form with addForm before loading. After a load, rt.forms holds
 * the main form first and then each further form the loader created.
 */
#include "project/AForm.h"
#include "project/ControlFactory.h"
#include "project/FormsLoader.h"
#include "TestSupport.h"
#include "runtime/Runtime.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Builds no controls: these tests are about the forms themselves.
struct NoControls : project::ControlFactory {
    // Returns an empty Created for every element, so no element ever becomes a widget.
    Created create(const project::Element &, QWidget *, project::TAForm &) override { return {}; }
    bool makesControl(const project::Element &, const project::Element &) const override
    {
        // Answers false for every pair of elements.
        return false;
    }
    QWidget *containerOf(QWidget *) override { return nullptr; }
    void activateStoredTabs(project::TAForm &) override {}
    void wireFormEvents(project::TAForm &, bool) override {}
};

// Result of one load: ok is LoadForms' return value and error is the message it wrote, if any.
struct Loaded {
    bool ok;
    QString error;
};

Loaded load(platform::Runtime &rt, project::TAForm &main, const QByteArray &xml)
{
    // The folder and its file are removed when load returns, which is after LoadForms has finished
    // with them.
    QTemporaryDir dir;
    testsupport::writeFile(dir.path(), "forms.xml", xml);
    Loaded r;
    NoControls factory;
    r.ok = project::LoadForms(rt, main, dir.filePath("forms.xml"), factory, &r.error);
    return r;
}

} // namespace

// The flags come only from the first form. In the third case F1's "1" wins over F2's "0", and in
// the fourth an F1 with no attribute gives false even though F2 says "True". The directive is
// found inside surrounding text, but the second case shows it leaves ConnectDialogDisabled false
// when ScriptEnabled is false.
TEST(FormsLoader, StartupFlagsComeFromTheFirstForm)
{
    struct Case {
        const char *xml;
        bool script;
        bool noDialog;
    };
    const Case cases[] = {
        {"<main><F1 ScriptEnabled=\"True\" Directives=\"x{$MySQL disable_connectdialog}y\"/></main>",
         true, true},
        {"<main><F1 ScriptEnabled=\"false\" Directives=\"{$MySQL disable_connectdialog}\"/></main>",
         false, false},
        {"<main><F1 ScriptEnabled=\"1\"/><F2 ScriptEnabled=\"0\"/></main>", true, false},
        {"<main><F1/><F2 ScriptEnabled=\"True\"/></main>", false, false},
    };
    for (const Case &c : cases) {
        platform::Runtime rt;
        project::TAForm main(rt);
        rt.addForm(&main);
        ASSERT_TRUE(load(rt, main, c.xml).ok) << c.xml;
        EXPECT_EQ(rt.flags.ScriptEnabled, c.script) << c.xml;
        EXPECT_EQ(rt.flags.ConnectDialogDisabled, c.noDialog) << c.xml;
        // The main form takes the name of the first element in every case.
        EXPECT_EQ(main.objectName(), "F1");
    }
}

TEST(FormsLoader, FurtherFormsAreHiddenAndNamed)
{
    platform::Runtime rt;
    project::TAForm main(rt);
    rt.addForm(&main);
    // Names may use letters of any script.
    ASSERT_TRUE(load(rt, main,
                     "<main><Main Caption=\"Hello\" Width=\"$200\"/>"
                     "<frmB Caption=\"B\" dbOnShow=\"BShow\"/>"
                     "<фОтчеты Caption=\"Отчёты\"/></main>")
                    .ok);
    EXPECT_EQ(main.windowTitle(), "Hello");
    // The main form plus the two further elements gives three entries, in document order.
    ASSERT_EQ(rt.forms.size(), 3);
    auto *b = qobject_cast<project::TAForm *>(rt.forms[1].data());
    ASSERT_TRUE(b);
    EXPECT_EQ(b->objectName(), "frmB");
    EXPECT_EQ(b->dbOnShow, "BShow");
    EXPECT_FALSE(b->isVisible());
    EXPECT_EQ(rt.forms[2]->objectName(), QStringLiteral("фОтчеты"));
    // The test deletes the two further forms itself, before main and rt go out of scope.
    delete b;
    delete rt.forms[2].data();
}

TEST(FormsLoader, BadFilesAreErrors)
{
    // The duplicate case differs only in letter case, so form names clash regardless of case.
    const char *bad[] = {
        "<main><F1></main>",               // malformed
        "<root><F1/></root>",              // wrong root
        "<main><F1/><f1/></main>",         // duplicate name
        "",                                // empty document
    };
    for (const char *xml : bad) {
        platform::Runtime rt;
        project::TAForm main(rt);
        const Loaded r = load(rt, main, xml);
        EXPECT_FALSE(r.ok) << xml;
        EXPECT_FALSE(r.error.isEmpty()) << xml;
    }
    platform::Runtime rt;
    project::TAForm main(rt);
    QString error;
    NoControls factory;
    // A path that does not exist also fails; only the return value is checked here.
    EXPECT_FALSE(project::LoadForms(rt, main, "/no/such/forms.xml", factory, &error));
}

// $20000000 stands for "the default colour": the form keeps the colour it would have had.
TEST(FormsLoader, TheDefaultColourLeavesTheFormsOwn)
{
    // The hexadecimal "$" spelling and its decimal value, since 0x20000000 is 536870912, must
    // behave the same.
    for (const char *value : {"$20000000", "536870912"}) {
        platform::Runtime rt;
        project::TAForm main(rt);
        rt.addForm(&main);
        const QColor before = main.client()->palette().color(QPalette::Window);
        ASSERT_TRUE(load(rt, main, QByteArray("<main><M Color=\"") + value + "\"/></main>").ok);
        EXPECT_EQ(main.client()->palette().color(QPalette::Window), before) << value;
        // Also rules out the value being taken as an ordinary colour, which would come out black.
        EXPECT_NE(main.client()->palette().color(QPalette::Window), QColor(Qt::black)) << value;
    }
}
