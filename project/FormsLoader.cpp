/*
 * Builds a project's windows from a forms.xml tree. LoadForms reads the file and passes its bytes
 * to LoadFormsFromXml. That function parses them with ParseElements, requires a <main> root and
 * validates every form and control name with checkNames before anything is built. The first child
 * element then configures the existing main form through applyMainForm, and each later one becomes
 * a new form from buildFurtherForm, which is handed to the runtime. A FormBuilder per form creates
 * controls through the ControlFactory, records them per parent widget and then chains keyboard
 * focus across all levels; DensityScaleFactor and ScaleForm resize each form for the screen
 * density, the main form last.
 */
#include "project/FormsLoader.h"

#include "project/AForm.h"
#include "project/ControlFactory.h"
#include "project/Element.h"
#include "project/Parsers.h"
#include "project/ValueText.h"
#include "runtime/Runtime.h"
#include "ui/LiveChildren.h"

#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QScreen>
#include <QSet>

#include <algorithm>

namespace project {

namespace {

// Names must be identifiers, unique among forms, and unique within a form whatever the
// depth of the control. Checked in document order before anything is built.
bool checkControlNames(const Element &parent, const QString &formName,
                       const ControlFactory &factory, QSet<QString> &taken, QString &error)
{
    // The taken set is shared across the whole form, so a nested control's name clashes with the
    // same name at any other depth of that form.
    for (const Element &e : parent.children) {
        const QString name = e.value(QStringLiteral("Name"));
        // Elements that make no control, or have no Name, are not registered, but their children
        // are still visited below.
        if (factory.makesControl(e, parent) && !name.isEmpty()) {
            if (!IsIdentifier(name)) {
                error = QStringLiteral("line %1: '%2' is not a valid component name (form %3)")
                            .arg(e.line)
                            .arg(name, formName);
                return false;
            }
            // Names are compared lower-cased, so Edit1 and edit1 clash.
            if (taken.contains(name.toLower())) {
                error = QStringLiteral("line %1: a component named %2 already exists on form %3")
                            .arg(e.line)
                            .arg(name, formName);
                return false;
            }
            taken.insert(name.toLower());
        }
        // The walk is depth first and stops at the first error, so the reported line is the
        // earliest clash in document order.
        if (!checkControlNames(e, formName, factory, taken, error))
            return false;
    }
    return true;
}

bool checkNames(const Element &root, const ControlFactory &factory, QString &error)
{
    // Form names are the element tag names, not a Name attribute. Each form gets a fresh control
    // set, so two forms may use the same control name.
    QSet<QString> formNames;
    for (const Element &form : root.children) {
        if (!IsIdentifier(form.name)) {
            error = QStringLiteral("line %1: '%2' is not a valid form name")
                        .arg(form.line)
                        .arg(form.name);
            return false;
        }
        if (formNames.contains(form.name.toLower())) {
            error = QStringLiteral("line %1: a form named %2 already exists")
                        .arg(form.line)
                        .arg(form.name);
            return false;
        }
        formNames.insert(form.name.toLower());
        QSet<QString> controlNames;
        if (!checkControlNames(form, form.name, factory, controlNames, error))
            return false;
    }
    return true;
}

// One tab-taking control of a level, with its parsed TabOrder and its Name.
struct TabEntry {
    int order;
    QString name;
    QWidget *control;
};

class FormBuilder
{
public:
    FormBuilder(TAForm &form, ControlFactory &factory) : m_form(form), m_factory(factory) {}

    // Creates the controls for the children of element under parent, recursing into containers,
    // and keeps this level's tab entries sorted by TabOrder. It must run before applyTabOrder,
    // which reads only what this records.
    void loadControls(QWidget *parent, const Element &element)
    {
        QList<TabEntry> tabOrder;
        for (const Element &child : element.children) {
            const ControlFactory::Created made = m_factory.create(child, parent, m_form);
            if (made.control) {
                // Every created control of a level is kept here in creation order; the nesting
                // search below and collect both read it.
                m_children[parent].append(made.control);
                // A missing or unreadable TabOrder falls back to 999, so such controls sort after
                // those with smaller explicit orders.
                if (made.takesTabOrder)
                    tabOrder.append(TabEntry{ToInteger(child.value(QStringLiteral("TabOrder")), 999),
                                             child.value(QStringLiteral("Name")), made.control});
            }
            // Nesting: the element's children go into the control of the same name, found
            // among the controls of this level, when it holds controls.
            const QString name = child.value(QStringLiteral("Name"));
            // Only controls already created at this level are candidates. The first
            // case-insensitive match ends the search even when it is not a container.
            for (QWidget *candidate : m_children.value(parent)) {
                if (candidate->objectName().compare(name, Qt::CaseInsensitive) != 0)
                    continue;
                if (QWidget *inner = m_factory.containerOf(candidate))
                    loadControls(inner, child);
                break;
            }
        }
        // The stable sort keeps document order among equal orders: controls A, B and C with orders
        // 2, 1 and 2 become B, A, C.
        std::stable_sort(tabOrder.begin(), tabOrder.end(),
                         [](const TabEntry &a, const TabEntry &b) { return a.order < b.order; });
        for (const TabEntry &t : tabOrder)
            t.control->setProperty("TabOrder", t.order);
        // This overwrites any earlier list for the same parent, so each parent widget is loaded
        // once.
        m_tabOrder[parent] = tabOrder;
    }

    // Chains the focus through every level in tab order, a container's controls right
    // after the container.
    void applyTabOrder()
    {
        // Neighbouring pairs are linked, so a chain of n controls makes n-1 setTabOrder calls, and
        // with fewer than two nothing changes.
        QList<QWidget *> chain;
        collect(m_form.client(), chain);
        for (qsizetype i = 1; i < chain.size(); ++i)
            QWidget::setTabOrder(chain[i - 1], chain[i]);
    }

private:
    // Depth first from one parent widget: each listed control is followed at once by the contents
    // of its container.
    void collect(QWidget *parent, QList<QWidget *> &chain)
    {
        for (const TabEntry &t : m_tabOrder.value(parent)) {
            chain.append(t.control);
            if (QWidget *inner = m_factory.containerOf(t.control))
                collect(inner, chain);
        }
        // Controls that hold others but take no part in the order themselves (tab sheets).
        for (QWidget *c : m_children.value(parent)) {
            // This second pass reaches containers that were created but not listed, so their
            // controls still join the chain, after all listed controls of this level.
            bool listed = false;
            for (const TabEntry &t : m_tabOrder.value(parent))
                listed = listed || t.control == c;
            if (!listed)
                if (QWidget *inner = m_factory.containerOf(c))
                    collect(inner, chain);
        }
    }

    TAForm &m_form;
    ControlFactory &m_factory;
    // Keyed by the widget the controls were created under: the form's client or a container's
    // inner widget.
    QHash<QWidget *, QList<QWidget *>> m_children;
    // Uses the same keys but holds only tab-taking controls, already sorted.
    QHash<QWidget *, QList<TabEntry>> m_tabOrder;
};

void applyEventNames(TAForm &form, const Element &e)
{
    // A missing attribute leaves the handler name empty, because value returns empty text for it.
    form.dbOnClick = e.value(QStringLiteral("dbOnClick"));
    form.dbOnClose = e.value(QStringLiteral("dbOnClose"));
    form.dbOnDoubleClick = e.value(QStringLiteral("dbOnDoubleClick"));
    form.dbOnKeyDown = e.value(QStringLiteral("dbOnKeyDown"));
    form.dbOnKeyPress = e.value(QStringLiteral("dbOnKeyPress"));
    form.dbOnKeyUp = e.value(QStringLiteral("dbOnKeyUp"));
    form.dbOnMouseDown = e.value(QStringLiteral("dbOnMouseDown"));
    form.dbOnMouseEnter = e.value(QStringLiteral("dbOnMouseEnter"));
    form.dbOnMouseLeave = e.value(QStringLiteral("dbOnMouseLeave"));
    form.dbOnMouseMove = e.value(QStringLiteral("dbOnMouseMove"));
    form.dbOnMouseUp = e.value(QStringLiteral("dbOnMouseUp"));
    form.dbOnResize = e.value(QStringLiteral("dbOnResize"));
    form.dbOnShow = e.value(QStringLiteral("dbOnShow"));
}

void applySize(TAForm &form, const Element &e)
{
    // Missing sizes give a 640 by 480 client area.
    form.setClientSize(ToInteger(e.value(QStringLiteral("Width")), 640),
                       ToInteger(e.value(QStringLiteral("Height")), 480));
}

// Frame, colours and the rest of the window's look, shared by both kinds of form.
void applyWindowLook(TAForm &form, const Element &e)
{
    const int colour = ToInteger(e.value(QStringLiteral("Color")), -16777201);
    // The colour is applied only when the attribute is present and not the default marker;
    // otherwise the client keeps its inherited palette.
    if (e.has(QStringLiteral("Color")) && !IsDefaultColor(colour)) {
        QPalette pal = form.client()->palette();
        pal.setColor(QPalette::Window, ColorFromInteger(colour));
        form.client()->setPalette(pal);
        // Without auto-fill the client widget would not paint the palette's Window colour.
        form.client()->setAutoFillBackground(true);
    }
    const bool alphaBlend = ToBoolean(e.value(QStringLiteral("AlphaBlend")), false);
    const int alpha = ToInteger(e.value(QStringLiteral("AlphaBlendValue")), 255);
    // Opacity applies only with AlphaBlend on, and the value is clamped: 128 gives 128/255, about
    // 0.502, and 300 gives 1.0.
    form.setWindowOpacity(alphaBlend ? qBound(0, alpha, 255) / 255.0 : 1.0);
    form.AutoScroll = ToBoolean(e.value(QStringLiteral("AutoScroll")), false);
    const TBiDiMode bidi = StrToBiDiMode(e.value(QStringLiteral("BiDiMode")));
    // Every named mode other than bdLeftToRight gives right to left; unknown text parses as
    // bdLeftToRight.
    form.setLayoutDirection(bidi == TBiDiMode::bdLeftToRight ? Qt::LeftToRight : Qt::RightToLeft);
}

TAForm::Frame frameOf(TFormBorderStyle style)
{
    // The cast keeps the ordinal, so TAForm::Frame must list its values in the order of
    // TFormBorderStyle.
    return static_cast<TAForm::Frame>(static_cast<int>(style));
}

void applyFrameAndConstraints(TAForm &form, const Element &e)
{
    QString icons = e.value(QStringLiteral("BorderIcons"));
    if (icons.isEmpty())
        icons = QStringLiteral("[biSystemMenu,biMinimize]");
    quint32 iconSet = StrToSetValue(BorderIconNames(), icons);
    TFormBorderStyle style = StrToFormBorderStyle(e.value(QStringLiteral("BorderStyle")));
    const int maxH = ToInteger(e.value(QStringLiteral("MaxHeight")), 0);
    const int maxW = ToInteger(e.value(QStringLiteral("MaxWidth")), 0);
    const int minH = ToInteger(e.value(QStringLiteral("MinHeight")), 0);
    const int minW = ToInteger(e.value(QStringLiteral("MinWidth")), 0);
    // The constraints are set before the frame and before the caller's second applySize.
    form.setSizeConstraints(minW, minH, maxW, maxH);
    form.setCursor(CursorShapeOf(StrToCursor(e.value(QStringLiteral("Cursor")))));
    form.KeyPreview = ToBoolean(e.value(QStringLiteral("KeyPreview")), false);
    form.TransparentColor = ToBoolean(e.value(QStringLiteral("TransparentColor")), false);
    // The resizable frame wins over whatever the style and icons said.
    if (ToBoolean(e.value(QStringLiteral("Sizeable")), false)) {
        style = TFormBorderStyle::bsSizeable;
        iconSet = TAForm::SystemMenu | TAForm::Minimize | TAForm::Maximize;
    } else if (style == TFormBorderStyle::bsSizeToolWin) {
        // A sizeable tool window without Sizeable set falls back to a fixed single frame.
        style = TFormBorderStyle::bsSingle;
    }
    form.setFrame(frameOf(style), iconSet);
}

void applyMainForm(platform::Runtime &runtime, TAForm &form, const Element &e,
                   FormBuilder &builder, ControlFactory &factory)
{
    form.Position = static_cast<TAForm::Placement>(StrToPosition(e.value(QStringLiteral("Position"))));
    applySize(form, e);
    // ScriptEnabled is runtime-wide and comes from the main form only. ConnectDialogDisabled is
    // only ever set here, never cleared, and the directive must match exactly, letter case
    // included.
    runtime.flags.ScriptEnabled = ToBoolean(e.value(QStringLiteral("ScriptEnabled")), false);
    if (runtime.flags.ScriptEnabled &&
        e.value(QStringLiteral("Directives")).contains(QLatin1String("{$MySQL disable_connectdialog}")))
        runtime.flags.ConnectDialogDisabled = true;
    // Controls are built at the first designed size, before the frame is set. Tab order and stored
    // tabs follow at once because both need the built controls.
    builder.loadControls(form.client(), e);
    builder.applyTabOrder();
    factory.activateStoredTabs(form);
    form.setWindowTitle(e.value(QStringLiteral("Caption")));
    form.setObjectName(e.name);
    applyWindowLook(form, e);
    // The main form scales by default, unlike further forms.
    form.Scaled = ToBoolean(e.value(QStringLiteral("Scaled")), true);
    applyFrameAndConstraints(form, e);
    // The size is set again after the frame and constraints, so the designed client size is what
    // remains.
    applySize(form, e);
    form.WindowState = static_cast<TAForm::State>(StrToWindowState(e.value(QStringLiteral("WindowState"))));
    form.DefaultMonitor = static_cast<int>(StrToDefaultMonitor(e.value(QStringLiteral("DefaultMonitor"))));
    applyEventNames(form, e);
    // The main form's events are wired after its controls exist.
    factory.wireFormEvents(form, false);
}

TAForm *buildFurtherForm(platform::Runtime &runtime, const Element &e, ControlFactory &factory)
{
    // Ownership passes to the caller, which hands the form to runtime.addForm.
    auto *form = new TAForm(runtime);
    form->setObjectName(e.name);
    form->Position = static_cast<TAForm::Placement>(StrToPosition(e.value(QStringLiteral("Position"))));
    applyWindowLook(*form, e);
    form->setWindowTitle(e.value(QStringLiteral("Caption")));
    applySize(*form, e);
    // A further form scales only when Scaled says so.
    form->Scaled = ToBoolean(e.value(QStringLiteral("Scaled")), false);
    applyFrameAndConstraints(*form, e);
    applySize(*form, e);
    form->WindowState = static_cast<TAForm::State>(StrToWindowState(e.value(QStringLiteral("WindowState"))));
    applyEventNames(*form, e);
    // Here the form's events are wired before any control is built, the reverse of the main form's
    // order.
    factory.wireFormEvents(*form, true);
    FormBuilder builder(*form, factory);
    builder.loadControls(form->client(), e);
    builder.applyTabOrder();
    const double factor = DensityScaleFactor(form->Scaled);
    // Each further form is scaled as soon as it is built, and its stored tabs are activated after
    // scaling.
    if (factor != 1.0) {
        ScaleForm(*form, factor);
        factory.formScaled(*form);
    }
    factory.activateStoredTabs(*form);
    return form;
}

} // namespace

double DensityScaleFactor(bool scaled)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    // With no primary screen nothing is scaled.
    if (!screen)
        return 1.0;
    return DensityScaleFactor(scaled, screen->logicalDotsPerInch(), screen->devicePixelRatio());
}

double DensityScaleFactor(bool scaled, double logicalDpi, double pixelRatio)
{
    // The negated test also catches NaN, so a zero, negative or NaN ratio counts as 1.
    if (!(pixelRatio > 0.0))
        pixelRatio = 1.0;
    // For example, a scaled form at 144 dpi with ratio 1 gives 1.5, and an unscaled form at ratio
    // 2 gives 1/2 = 0.5. A scaled form at 96 dpi with ratio 2 has density 192 and gives 2/2 = 1.
    const double density = logicalDpi * pixelRatio;
    const double wanted = scaled && density > 96.0 ? density / 96.0 : 1.0;
    return wanted / pixelRatio;
}

void ScaleForm(TAForm &form, double factor)
{
    // Rounds half away from zero: at factor 1.5, 3 becomes 4.5 + 0.5 = 5 and -3 becomes -5.
    const auto scaled = [factor](int v) { return int(v * factor + (v >= 0 ? 0.5 : -0.5)); };
    // The client size is read before any child moves, so the factor applies to the designed size.
    const QSize client = form.clientSize();
    for (QWidget *w : platform::LiveChildren<QWidget>(*form.client())) {
        // Only descendants carrying a true dbControl property are moved and resized; all others
        // are skipped.
        if (!w->property("dbControl").toBool())
            continue;
        const QRect g = w->geometry();
        w->setGeometry(scaled(g.x()), scaled(g.y()), scaled(g.width()), scaled(g.height()));
        QFont f = w->font();
        // Pixel-sized fonts round like geometry, and point-sized fonts scale without rounding. A
        // font with neither size set is left as it is.
        if (f.pixelSize() > 0)
            f.setPixelSize(scaled(f.pixelSize()));
        else if (f.pointSizeF() > 0)
            f.setPointSizeF(f.pointSizeF() * factor);
        w->setFont(f);
    }
    // The client area grows last, by the same rounding as the controls.
    form.setClientSize(scaled(client.width()), scaled(client.height()));
}

bool LoadForms(platform::Runtime &runtime, TAForm &mainForm, const QString &path,
               ControlFactory &factory, QString *error)
{
    const auto fail = [&](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    return LoadFormsFromXml(runtime, mainForm, file.readAll(), path, factory, error);
}

bool LoadFormsFromXml(platform::Runtime &runtime, TAForm &mainForm, const QByteArray &xml,
                      const QString &path, ControlFactory &factory, QString *error)
{
    const auto fail = [&](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    Element root;
    QString why;
    if (!ParseElements(xml, root, &why))
        return fail(path + u':' + why);
    if (root.name != u"main")
        return fail(QStringLiteral("%1: the root element is <%2>, not <main>").arg(path, root.name));
    // All names are checked before the first form is touched, so a bad name leaves the main form
    // as it was.
    if (!checkNames(root, factory, why))
        return fail(path + QStringLiteral(": ") + why);

    for (qsizetype i = 0; i < root.children.size(); ++i) {
        const Element &e = root.children[i];
        // Only the first child configures the existing main form. Its FormBuilder lives for this
        // call only, and its maps are discarded afterwards.
        if (i == 0) {
            FormBuilder builder(mainForm, factory);
            applyMainForm(runtime, mainForm, e, builder, factory);
        } else {
            // Further forms reach the runtime in document order.
            runtime.addForm(buildFurtherForm(runtime, e, factory));
        }
    }
    // The main window is scaled last of all.
    const double factor = DensityScaleFactor(mainForm.Scaled);
    // An empty <main> configures no form, so the main form is not scaled.
    if (factor != 1.0 && !root.children.isEmpty()) {
        ScaleForm(mainForm, factor);
        factory.formScaled(mainForm);
    }
    return true;
}

} // namespace project
