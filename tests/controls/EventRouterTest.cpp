#include "controls/EventRouter.h"
#include "controls/ControlBuilder.h"
#include "controls/dbButton.h"
#include "controls/dbComboBox.h"
#include "project/AForm.h"
#include "project/FormsLoader.h"
#include "runtime/Runtime.h"

#include <QPointer>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

using namespace controls;

namespace
{

const QByteArray formsXml = "<main><M Width=\"300\" Height=\"200\">"
                            "<TdbComboBox Name=\"choice\"/>"
                            "<TdbButton Name=\"go\"/></M></main>";

// Records the routers it is asked to run into a list that outlives it.
struct Recorder : EventRouter {
    explicit Recorder(QStringList &calls) : calls(calls) {}
    void routeEvent(const char *router, QObject *, QEvent *) override
    {
        calls << QString::fromLatin1(router);
    }
    QStringList &calls;
};

// A form that is its own router, as the program's main window is: its router part is gone
// while the form's base still destroys the controls.
struct RoutingForm : project::TAForm, Recorder {
    RoutingForm(platform::Runtime &rt, QStringList &calls) : project::TAForm(rt), Recorder(calls) {}
};

} // namespace

TEST(EventRouting, ControlsClosingWhileTheirRoutingFormIsDestroyedReachNoRouter)
{
    platform::Runtime rt;
    QStringList calls;
    auto *form = new RoutingForm(rt, calls);
    rt.addForm(form);
    ControlBuilder builder(rt, form);
    QString error;
    ASSERT_TRUE(project::LoadFormsFromXml(rt, *form, formsXml, "forms.xml", builder, &error))
        << error.toStdString();
    form->show();
    auto *combo = form->findChild<TdbComboBox *>("choice");
    ASSERT_NE(combo, nullptr);
    combo->showPopup();
    EXPECT_TRUE(calls.contains("OnDefaultDropDown"));
    calls.clear();
    delete form; // hides the open list: its close-up must not reach the destroyed router
    EXPECT_TRUE(calls.isEmpty()) << calls.join(u',').toStdString();
}

TEST(EventRouting, SignalsAfterTheRouterIsGoneAreDropped)
{
    platform::Runtime rt;
    QStringList calls;
    auto router = std::make_unique<Recorder>(calls);
    auto form = std::make_unique<project::TAForm>(rt);
    rt.addForm(form.get());
    ControlBuilder builder(rt, router.get());
    QString error;
    ASSERT_TRUE(project::LoadFormsFromXml(rt, *form, formsXml, "forms.xml", builder, &error))
        << error.toStdString();
    auto *button = form->findChild<TdbButton *>("go");
    ASSERT_NE(button, nullptr);
    button->click();
    EXPECT_EQ(calls, QStringList{"OnButtonClick"});
    router.reset();
    button->click();
    EXPECT_EQ(calls, QStringList{"OnButtonClick"});
}
