/*
 * Tests how form and control sizes follow screen density. DensityScaleFactor is checked directly
 * against a table of scaled flag, reported dots per inch and the toolkit's own pixel ratio. The
 * second test loads two forms through LoadFormsFromXml, with a factory that places every element
 * as a plain widget at its designed Left, Top, Width and Height. It then compares sizes in device
 * pixels: the first form is scaled by density and the further one is not. That test is skipped
 * unless the primary screen's device pixel ratio differs from 1.
 */
#include "project/AForm.h"
#include "project/ControlFactory.h"
#include "project/FormsLoader.h"
#include "project/ValueText.h"
#include "runtime/Runtime.h"

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

#include <memory>

namespace
{

// Every element is a plain control at its designed place.
struct PlainControls : project::ControlFactory {
    // Missing geometry attributes fall back to 0 through ToInteger's default.
    Created create(const project::Element &e, QWidget *parent, project::TAForm &) override
    {
        auto *w = new QWidget(parent);
        w->setObjectName(e.value("Name"));
        w->setProperty("dbControl", true);
        w->setGeometry(
            project::ToInteger(e.value("Left"), 0), project::ToInteger(e.value("Top"), 0),
            project::ToInteger(e.value("Width"), 0), project::ToInteger(e.value("Height"), 0));
        return {w, false};
    }
    bool makesControl(const project::Element &, const project::Element &) const override
    {
        // Every child element is accepted, so each C element becomes a widget.
        return true;
    }
    QWidget *containerOf(QWidget *) override { return nullptr; }
    void activateStoredTabs(project::TAForm &) override {}
    void wireFormEvents(project::TAForm &, bool) override {}
};

} // namespace

// Scaled forms get dpi / 96 and ignore the ratio, for example 120 dpi gives 1.25 even at ratio 2,
// and 72 dpi gives 1, not 0.75. Forms that are not scaled get 1 / ratio and ignore the dpi, so
// ratio 2 gives 0.5, undoing the toolkit's doubling. A ratio of 0 gives 1.
TEST(DensityScaleFactor, ScaledFormsGrowAndOthersKeepTheirDevicePixels)
{
    struct Case {
        bool scaled;
        double dpi;   // as the toolkit reports it
        double ratio; // the toolkit's own scaling
        // Expected result of DensityScaleFactor for the three inputs.
        double factor;
    };
    const Case cases[] = {
        {true, 96, 1, 1},          {false, 96, 1, 1},  {true, 144, 1, 1.5}, {false, 144, 1, 1},
        {true, 72, 1, 1},          {true, 96, 2, 1},   {false, 96, 2, 0.5}, {true, 120, 2, 1.25},
        {false, 96, 1.5, 1 / 1.5}, {true, 96, 1.5, 1}, {false, 96, 0, 1},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(project::DensityScaleFactor(c.scaled, c.dpi, c.ratio), c.factor)
            << c.scaled << ' ' << c.dpi << ' ' << c.ratio;
}

// Run with QT_SCALE_FACTOR=2 (its own ctest entry): the toolkit then doubles every window.
TEST(HighDensity, FormsThatAreNotScaledKeepTheirDesignedPixels)
{
    const double ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
    // At ratio 1, logical and device pixels are the same, so the test would prove nothing.
    if (ratio == 1.0)
        GTEST_SKIP() << "needs a screen that the toolkit scales";
    platform::Runtime rt;
    project::TAForm main(rt);
    rt.addForm(&main);
    PlainControls factory;
    QString error;
    ASSERT_TRUE(project::LoadFormsFromXml(
        rt, main,
        "<main><M Width=\"400\" Height=\"300\"><C Name=\"a\" Left=\"10\" Top=\"20\" Width=\"100\" "
        "Height=\"22\"/></M><F Width=\"200\" Height=\"100\"><C Name=\"b\" Left=\"10\" Top=\"20\" "
        "Width=\"100\" Height=\"22\"/></F></main>",
        "forms.xml", factory, &error))
        << error.toStdString();
    ASSERT_EQ(rt.forms.size(), 2);
    // Takes ownership of the further form so it is deleted when the test ends, including after a
    // failed assertion below.
    std::unique_ptr<QWidget> further(rt.forms[1].data());
    auto *f = qobject_cast<project::TAForm *>(further.get());
    ASSERT_TRUE(f);
    // Converts a logical rectangle to device pixels by multiplying position and size by the ratio.
    // At ratio 2, a logical 50 by 11 becomes 100 by 22.
    const auto device = [ratio](const QRect &r) {
        return QRect((r.topLeft().toPointF() * ratio).toPoint(),
                     (r.size().toSizeF() * ratio).toSize());
    };
    // Not scaled: the designed pixels are device pixels.
    EXPECT_EQ(f->clientSize().toSizeF() * ratio, QSizeF(200, 100));
    EXPECT_EQ(device(f->findChild<QWidget *>("b")->geometry()), QRect(10, 20, 100, 22));
    // Scaled: the density already grows it as much as it should.
    const double density = QGuiApplication::primaryScreen()->logicalDotsPerInch() * ratio;
    // If the density came to 192, the 400 by 300 main form would have to cover 800 by 600 device
    // pixels.
    EXPECT_EQ(main.clientSize().toSizeF() * ratio, QSizeF(400, 300) * (density / 96.0));
}
