/*
 * Builds small forms from inline XML through the real ControlBuilder and drives them with
 * synthetic key and mouse events to check how controls behave at run time. The checks cover text
 * limits, case conversion, Enter in memos, date formats, default colours, anchoring under display
 * scaling, grid sort arrows and the look of a partial check box. BuiltForm owns a runtime and the
 * main form. The helpers deliver events straight to a widget with QApplication::sendEvent instead
 * of posting them to the event loop.
 */
#include "controls/ControlBuilder.h"
#include "controls/dbButton.h"
#include "controls/dbCheckBox.h"
#include "controls/dbDateTimePicker.h"
#include "controls/dbEdit.h"
#include "controls/dbMemo.h"
#include "controls/dbStringGridEx.h"
#include "project/AForm.h"
#include "project/FormsLoader.h"
#include "runtime/Runtime.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>

#include <gtest/gtest.h>

#include <memory>

using namespace controls;

namespace
{

// One main form built from `controls` (the inner XML of its element) by the real builder.
struct BuiltForm {
    // rt is declared before form, so the form is destroyed first and the runtime it was built on
    // outlives it.
    platform::Runtime rt;
    std::unique_ptr<project::TAForm> form;
    QString error;
    bool ok = false;

    // The builder is given a null event router. formAttributes is spliced into the M element, e.g.
    // 'Scaled="False" Sizeable="True"'. ok and error hold the loader's result for the test to
    // assert.
    explicit BuiltForm(const QByteArray &controls, const QByteArray &formAttributes = {})
    {
        form = std::make_unique<project::TAForm>(rt);
        rt.addForm(form.get());
        ControlBuilder builder(rt, nullptr);
        ok = project::LoadFormsFromXml(rt, *form,
                                       "<main><M Width=\"400\" Height=\"300\" " + formAttributes +
                                           ">" + controls + "</M></main>",
                                       "forms.xml", builder, &error);
    }
    // Deletes any other forms the loader registered with the runtime and leaves the main form to
    // the unique_ptr; QPointer gives null for a form already destroyed, so it is skipped.
    ~BuiltForm()
    {
        for (const QPointer<QWidget> &f : rt.forms)
            if (f && f != form.get())
                delete f.data();
    }
    // Returns null when no child with that type and name exists.
    template <typename T> T *find(const char *name) const
    {
        return form->findChild<T *>(QLatin1String(name));
    }
};

// Sends one KeyPress per character, with key code 0 and the character as its text, so controls see
// typed text rather than keys; no key releases are sent.
void type(QWidget *target, const QString &text)
{
    for (QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(target, &press);
    }
}

// Return carries the text "\r", as the Enter key does; other keys carry no text.
void press(QWidget *target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent event(QEvent::KeyPress, key, modifiers,
                    key == Qt::Key_Return ? QStringLiteral("\r") : QString());
    QApplication::sendEvent(target, &event);
}

// A press followed by a release at the same point, with the release reporting no buttons held,
// makes a click for widgets that act on release.
void click(QWidget *target, const QPoint &at)
{
    QMouseEvent press(QEvent::MouseButtonPress, at, target->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, target->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

// The lightness of the darkest and of the lightest pixel of a row between two columns.
std::pair<int, int> rowLightness(const QImage &image, int y, int fromX, int toX)
{
    // Starting from (255, 0) lets the first pixel set both ends. Both columns are included, so
    // columns 6 to 10 read five pixels.
    std::pair<int, int> range(255, 0);
    for (int x = fromX; x <= toX; ++x) {
        const int v = image.pixelColor(x, y).lightness();
        range = {std::min(range.first, v), std::max(range.second, v)};
    }
    return range;
}

} // namespace

TEST(TextInput, MaxLengthZeroIsNoLimit)
{
    // The edit without MaxLength takes 40000 characters and more by typing, while MaxLength 5
    // stops typing at five characters.
    BuiltForm f("<TdbEdit Name=\"free\"/><TdbEdit Name=\"five\" MaxLength=\"5\"/>"
                "<TdbMemo Name=\"memo\" MaxLength=\"5\"/>");
    ASSERT_TRUE(f.ok) << f.error.toStdString();
    const QString longText(40000, u'x');
    auto *free = f.find<TdbEdit>("free");
    free->setText(longText);
    EXPECT_EQ(free->text().size(), 40000);
    type(free, "yz");
    EXPECT_EQ(free->text().size(), 40002);

    auto *five = f.find<TdbEdit>("five");
    type(five, "abcdefg");
    EXPECT_EQ(five->text(), "abcde");

    // The memo limits what is typed, and keeps a longer text that the program loads.
    auto *memo = f.find<TdbMemo>("memo");
    // setPlainText is not cut at the limit; only typed input is.
    memo->setPlainText("0123456789");
    EXPECT_EQ(memo->toPlainText(), "0123456789");
    memo->clear();
    memo->setFocus();
    type(memo, "abcdefg");
    EXPECT_EQ(memo->toPlainText(), "abcde");
}

TEST(TextInput, CharCaseConvertsWhileTyping)
{
    BuiltForm f("<TdbEdit Name=\"up\" CharCase=\"ecUpperCase\"/>"
                "<TdbEdit Name=\"low\" CharCase=\"ecLowerCase\"/>"
                "<TdbEdit Name=\"same\"/>"
                "<TdbMemo Name=\"memoUp\" CharCase=\"ecUpperCase\"/>");
    ASSERT_TRUE(f.ok) << f.error.toStdString();
    // Upper case uses full case mapping, so ß becomes SS and the text grows by one character; the
    // edit without CharCase keeps mixed case.
    const struct {
        const char *name;
        const char *typed;
        const char *shown;
    } cases[] = {
        {"up", "Straße 1a", "STRASSE 1A"},
        {"low", "ÄBC Def", "äbc def"},
        {"same", "MiXed", "MiXed"},
    };
    for (const auto &c : cases) {
        auto *edit = f.find<TdbEdit>(c.name);
        type(edit, QString::fromUtf8(c.typed));
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.shown)) << c.name;
    }
    auto *memo = f.find<TdbMemo>("memoUp");
    // In the upper-case memo, Return still adds a line break, and conversion goes on after it.
    type(memo, "ab");
    press(memo, Qt::Key_Return);
    type(memo, "c");
    EXPECT_EQ(memo->toPlainText(), "AB\nC");
}

TEST(TextInput, MemoWithoutWantReturnsLeavesEnterToTheForm)
{
    BuiltForm f("<TdbMemo Name=\"wants\"/><TdbMemo Name=\"not\" WantReturns=\"False\"/>"
                "<TdbButton Name=\"ok\" Default=\"True\"/>");
    ASSERT_TRUE(f.ok) << f.error.toStdString();
    int clicks = 0;
    QObject::connect(f.find<TdbButton>("ok"), &QPushButton::clicked, [&] { ++clicks; });
    f.form->show();

    auto *wants = f.find<TdbMemo>("wants");
    type(wants, "a");
    press(wants, Qt::Key_Return);
    EXPECT_EQ(wants->toPlainText(), "a\n");
    EXPECT_EQ(clicks, 0);

    // A memo with WantReturns False lets a plain Return click the default button without adding a
    // line, while Ctrl+Return adds a line and clicks nothing.
    auto *memo = f.find<TdbMemo>("not");
    type(memo, "a");
    press(memo, Qt::Key_Return);
    EXPECT_EQ(memo->toPlainText(), "a");
    EXPECT_EQ(clicks, 1);
    press(memo, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(memo->toPlainText(), "a\n");
    EXPECT_EQ(clicks, 1);
}

// An explicit display format is the one shown, whatever DateFormat says.
TEST(DatePicker, FormatWinsOverDateFormat)
{
    BuiltForm f("<TdbDateTimePicker Name=\"both\" Format=\"yyyy-MM-dd\" DateFormat=\"dfLong\"/>"
                "<TdbDateTimePicker Name=\"long\" DateFormat=\"dfLong\"/>");
    ASSERT_TRUE(f.ok) << f.error.toStdString();
    EXPECT_EQ(f.find<TdbDateTimePicker>("both")->editor()->displayFormat(), "yyyy-MM-dd");
    // Without Format, dfLong shows the long date format of the current locale.
    EXPECT_EQ(f.find<TdbDateTimePicker>("long")->editor()->displayFormat(),
              QLocale().dateFormat(QLocale::LongFormat));
}

// $20000000 is "the default colour": the control keeps the colours it would have had.
TEST(Colours, TheDefaultColourIsNotBlack)
{
    // The application palette gets a distinctive text colour, so the test can tell that the edit
    // kept the colour it inherits; the saved palette is put back at the end.
    const QPalette saved = QApplication::palette();
    QPalette marked = saved;
    marked.setColor(QPalette::Text, QColor(1, 2, 3));
    marked.setColor(QPalette::WindowText, QColor(1, 2, 3));
    QApplication::setPalette(marked);
    {
        // Color is written in hexadecimal and FontColor as 536870912, the same value in decimal.
        // The edit's base colour must match that of an edit with no Color at all, and must not be
        // black.
        BuiltForm f("<TdbEdit Name=\"e\" Color=\"$20000000\" FontColor=\"536870912\"/>"
                    "<TdbEdit Name=\"plain\"/>");
        ASSERT_TRUE(f.ok) << f.error.toStdString();
        auto *e = f.find<TdbEdit>("e");
        const QPalette plain = f.find<TdbEdit>("plain")->palette();
        EXPECT_EQ(e->palette().color(QPalette::Base), plain.color(QPalette::Base));
        EXPECT_NE(e->palette().color(QPalette::Base), QColor(Qt::black));
        EXPECT_EQ(e->palette().color(QPalette::Text), QColor(1, 2, 3));
    }
    QApplication::setPalette(saved);
}

// Run with QT_SCALE_FACTOR=2 (its own ctest entry), where a form that is not scaled is
// shrunk to its designed pixels: anchored controls keep the distances of the scaled form.
TEST(HighDensity, AnchoredControlsFollowTheScaledForm)
{
    const double ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
    if (ratio == 1.0)
        GTEST_SKIP() << "needs a screen that the toolkit scales";
    BuiltForm f("<TdbEdit Name=\"all\" Left=\"20\" Top=\"40\" Width=\"200\" Height=\"100\" "
                "dbAnchors=\"2222\"/>"
                "<TdbEdit Name=\"corner\" Left=\"300\" Top=\"200\" Width=\"80\" Height=\"60\" "
                "dbAnchors=\"0022\"/>",
                "Scaled=\"False\" Sizeable=\"True\"");
    ASSERT_TRUE(f.ok) << f.error.toStdString();
    // With ratio 2, k is 0.5 and scaled(20, 40, 200, 100) gives QRect(10, 20, 100, 50). A half
    // rounds up: 25 becomes int(12.5 + 0.5) = 13.
    const double k = 1.0 / ratio;
    const auto scaled = [k](int x, int y, int w, int h) {
        const auto s = [k](int v) { return int(v * k + 0.5); };
        return QRect(s(x), s(y), s(w), s(h));
    };
    f.form->show();
    QApplication::processEvents();
    // The client of the unscaled 400 by 300 form shrinks by k.
    ASSERT_EQ(f.form->client()->size(), QSize(400, 300) * k);
    EXPECT_EQ(f.find<TdbEdit>("all")->geometry(), scaled(20, 40, 200, 100));
    EXPECT_EQ(f.find<TdbEdit>("corner")->geometry(), scaled(300, 200, 80, 60));

    // The window grows by 30 by 20 unscaled pixels. The edit with dbAnchors 2222 grows by exactly
    // that, and the one with 0022 moves by it without changing size.
    f.form->resize(f.form->width() + 30, f.form->height() + 20);
    QApplication::processEvents();
    const QRect all = scaled(20, 40, 200, 100), corner = scaled(300, 200, 80, 60);
    EXPECT_EQ(f.find<TdbEdit>("all")->geometry(), all.adjusted(0, 0, 30, 20));
    EXPECT_EQ(f.find<TdbEdit>("corner")->geometry(), corner.translated(30, 20));
}

// A header click sorts, and the grid whose appearance options ask for it shows the sort
// arrow on that column; the others show none, and no grid shows one before its first sort.
TEST(Grid, SortedColumnShowsItsArrowWhenAskedFor)
{
    BuiltForm built("<TdbStringGrid Name=\"marked\" Left=\"0\" Top=\"0\" Width=\"300\" "
                    "Height=\"100\" dbListFieldsNames=\"Alpha,Beta\" "
                    "AppearanceOptions=\"[aoIndicateSortedColumn]\"/>"
                    "<TdbStringGrid Name=\"plain\" Left=\"0\" Top=\"110\" Width=\"300\" "
                    "Height=\"100\" dbListFieldsNames=\"Alpha,Beta\"/>");
    ASSERT_TRUE(built.ok) << built.error.toStdString();
    built.form->show();
    for (const char *name : {"marked", "plain"}) {
        SCOPED_TRACE(name);
        auto *grid = built.find<TdbStringGridEx>(name);
        ASSERT_TRUE(grid);
        // Column 0 gets 0, 1, 2 and column 1 gets 9, 8, 7, so sorting by column 1 ascending brings
        // 7 to the first row.
        grid->AddRow(3);
        for (int r = 0; r < 3; ++r) {
            grid->setCells(0, r, QString::number(r));
            grid->setCells(1, r, QString::number(9 - r));
        }
        QApplication::processEvents();
        QHeaderView *header = grid->horizontalHeader();
        // The Beta section's rectangle in viewport coordinates; its image before and after the
        // click shows whether an arrow was drawn.
        const QRect beta(header->sectionViewportPosition(1), 0, header->sectionSize(1),
                         header->height());
        const QImage before = header->viewport()->grab(beta).toImage();
        EXPECT_EQ(header->sortIndicatorSection(), -1);
        click(header->viewport(), beta.center());
        QApplication::processEvents();
        EXPECT_EQ(grid->Cells(1, 0), "7"); // sorted by that column, smallest first
        const QImage after = header->viewport()->grab(beta).toImage();
        const bool marked = std::string(name) == "marked";
        // Both grids sort, but only the grid with aoIndicateSortedColumn changes its header image
        // and reports the indicator as shown.
        EXPECT_EQ(before != after, marked);
        EXPECT_EQ(header->isSortIndicatorShown(), marked);
    }
}

// The partial ("either") state of a three-state box is a bar across the middle of an empty
// box: plainly neither the tick nor the empty box.
TEST(CheckBox, PartialStateIsABarInAnEmptyBox)
{
    BuiltForm built(
        "<TdbCheckBox Name=\"any\" Caption=\"Active only\" Left=\"10\" Top=\"10\" "
        "Width=\"120\" Height=\"20\" AllowGrayed=\"True\" dbDefaultState=\"cbGrayed\"/>");
    ASSERT_TRUE(built.ok) << built.error.toStdString();
    auto *box = built.find<TdbCheckBox>("any");
    ASSERT_TRUE(box);
    built.form->show();
    QApplication::processEvents();
    // The indicator square is found through the widget's style, using an option filled from the
    // box, so only the square is grabbed and the caption is left out.
    QStyleOptionButton option;
    option.initFrom(box);
    option.text = box->text();
    const QRect square = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    QImage shown[3];
    const Qt::CheckState states[3] = {Qt::PartiallyChecked, Qt::Checked, Qt::Unchecked};
    // Each state is set and grabbed in turn; the partial image must differ from both the ticked
    // one and the empty one.
    for (int i = 0; i < 3; ++i) {
        box->setCheckState(states[i]);
        shown[i] = box->grab(square).toImage();
    }
    EXPECT_NE(shown[0], shown[1]);
    EXPECT_NE(shown[0], shown[2]);
    const QImage &partial = shown[0];
    // Only the middle quarter of the width is sampled; with w = 16 that is columns 6 to 10. The
    // middle row must hold a pixel darker than 100, while the rows at 30% and 70% of the height
    // may hold only pixels lighter than 200.
    const int w = partial.width(), h = partial.height();
    // A dark bar through the middle...
    EXPECT_LT(rowLightness(partial, h / 2, w * 3 / 8, w * 5 / 8).second, 100);
    // ...and nothing but the empty box above and below it.
    for (int y : {h * 3 / 10, h * 7 / 10})
        EXPECT_GT(rowLightness(partial, y, w * 3 / 8, w * 5 / 8).first, 200) << y;
}
