/*
 * Builds and runs the report designer dialog: a tool bar of named actions, a left column with the
 * page list, paper and margin settings and a tree of bands and objects, the design surface in the
 * middle, and the data tree and object inspector on the right. Every edit goes through the
 * DesignDocument, whose changed signal drives refresh(), which rebuilds the page list, band tree,
 * data tree and title from the document. The surface holds the current page and the selection. The
 * tree and the surface mirror each other's selection, and m_refreshing stops the echo. A modified
 * document is offered for saving before it is replaced or the window closes.
 */
#include "reports/designer/DesignerWindow.h"

#include "reports/PreparedReport.h"
#include "reports/ReportEngine.h"
#include "reports/ReportOutput.h"
#include "reports/ReportPreview.h"
#include "reports/designer/DesignPanels.h"
#include "reports/designer/DesignSurface.h"

#include "ui/UiServices.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace reports::designer
{

namespace
{

// One choice of the paper combo box: its label, the number written to the page's PaperSize
// attribute, and its portrait width and height in millimetres. A zero width marks the entry that
// sets no size.
struct Paper {
    const char *name;
    int size; // the template's PaperSize
    double width, height;
};
// The combo box rows are added in this order and the paper handler indexes this array by row, so
// the two must stay aligned. The last row is the one refreshPages falls back to for an unknown
// PaperSize.
const Paper papers[] = {
    {"A4", 9, 210, 297},         {"A3", 8, 297, 420},        {"A5", 11, 148, 210},
    {"Letter", 1, 215.9, 279.4}, {"Legal", 5, 215.9, 355.6}, {"Custom", 256, 0, 0},
};

// Attribute names of the six page spin boxes, in the order of their labels. refreshPages and
// pageSettingChanged index both by position, and pageSettingChanged relies on the two Paper
// entries coming first.
const char *const pageAttributes[] = {"PaperWidth", "PaperHeight", "LeftMargin",
                                      "TopMargin",  "RightMargin", "BottomMargin"};

const QString fileFilter = QStringLiteral("Reports (*.fr3)|*.fr3|All files (*.*)|*.*");

// Item data role under which each band tree item keeps its node path.
enum { PathRole = Qt::UserRole + 10 };

// Paths are stored as QList<int> so a tree item hands them back with value<QList<int>>() and they
// compare directly with the surface's selection.
QVariant pathData(const NodePath &p)
{
    return QVariant::fromValue(QList<int>(p));
}

} // namespace

// Order matters: buildUi creates the surface before the document's signal is connected and before
// setPage. refresh then fills the lists once for the first page, or for an empty path when the
// document has no page.
DesignerWindow::DesignerWindow(platform::UiServices &ui, QWidget *parent)
    : QDialog(parent), m_ui(ui)
{
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    buildUi();
    connect(&m_doc, &DesignDocument::changed, this, &DesignerWindow::refresh);
    // The title is also redrawn whenever the undo stack becomes clean or dirty, not only on
    // document changes.
    connect(m_doc.undoStack(), &QUndoStack::cleanChanged, this, &DesignerWindow::updateTitle);
    m_surface->setPage(m_doc.pages().value(0));
    refresh();
    resize(1200, 800);
}

void DesignerWindow::buildUi()
{
    auto *bar = new QToolBar(this);
    // Makes a tool bar action with an object name, which action() looks it up by, an optional
    // shortcut and a slot. Every action also goes into m_actions, which updateTools and the tool
    // toggles walk.
    auto add = [&](const QString &name, const QString &text, std::function<void()> slot,
                   const QKeySequence &keys = {}) {
        auto *a = bar->addAction(text);
        a->setObjectName(name);
        if (!keys.isEmpty())
            a->setShortcut(keys);
        connect(a, &QAction::triggered, this, [slot] { slot(); });
        m_actions.append(a);
        return a;
    };
    // A cancelled save question leaves the report as it is. After newReport the surface is moved
    // to the first page here.
    add("new", tr("New"), [this] {
        if (askToSave()) {
            m_doc.newReport();
            m_surface->setPage(m_doc.pages().value(0));
        }
    });
    add(
        "open", tr("Open..."),
        [this] {
            if (!askToSave())
                return;
            const QString path =
                m_ui.openFileName(this, tr("Open report"), m_openFolder, fileFilter);
            if (!path.isEmpty())
                openFile(path);
        },
        QKeySequence::Open);
    add(
        "save", tr("Save"), [this] { save(); }, QKeySequence::Save);
    add("saveAs", tr("Save as..."), [this] { saveAs(); });
    bar->addSeparator();
    QAction *undo = m_doc.undoStack()->createUndoAction(this, tr("Undo"));
    undo->setObjectName("undo");
    undo->setShortcut(QKeySequence::Undo);
    QAction *redo = m_doc.undoStack()->createRedoAction(this, tr("Redo"));
    redo->setObjectName("redo");
    redo->setShortcut(QKeySequence::Redo);
    bar->addAction(undo);
    bar->addAction(redo);
    m_actions << undo << redo;
    add("preview", tr("Preview"), [this] { preview(); });
    bar->addSeparator();
    // The new page becomes current on the surface first, then the page list is rebuilt so it
    // selects it.
    add("addPage", tr("Add page"), [this] {
        const NodePath p = m_doc.addPage();
        m_surface->setPage(p);
        refreshPages();
    });
    // The band tree is rebuilt too, because a dialog page shows its controls under the page
    // itself.
    add("addDialogPage", tr("Add dialog page"), [this] {
        const NodePath p = m_doc.addDialogPage();
        m_surface->setPage(p);
        refreshPages();
        refreshBands();
    });
    add("removePage", tr("Remove page"), [this] {
        // The report keeps one report page to print on.
        int reportPages = 0;
        for (const NodePath &p : m_doc.pages())
            reportPages += m_doc.isDialogPage(p) ? 0 : 1;
        // A dialog page can always go; a report page only while another report page remains. With
        // pages [report, dialog], removing the report page is refused because reportPages is 1.
        if (m_doc.isDialogPage(currentPage()) || reportPages > 1)
            m_doc.removeNodes({currentPage()});
    });
    bar->addSeparator();
    add(
        "copy", tr("Copy"), [this] { copy(); }, QKeySequence::Copy);
    add(
        "cut", tr("Cut"), [this] { cut(); }, QKeySequence::Cut);
    add(
        "paste", tr("Paste"), [this] { paste(); }, QKeySequence::Paste);
    // Bands of every kind the engine prints.
    auto *bandMenu = new QMenu(this);
    for (const ClassInfo &c : bandClasses()) {
        auto *a = bandMenu->addAction(c.caption);
        a->setObjectName(QStringLiteral("band:") + c.className);
        // The band goes on the current page under the band holding the first selected node. With
        // nothing selected, bandOf gets an empty path. The new band is then selected.
        connect(a, &QAction::triggered, this, [this, name = c.className] {
            // A child band belongs to the band chosen on the surface.
            const NodePath chosen = m_doc.bandOf(m_surface->selection().value(0));
            const NodePath b = m_doc.addBand(currentPage(), name, chosen);
            m_surface->select({b});
        });
        m_actions.append(a);
    }
    auto *bandButton = new QToolButton(this);
    bandButton->setText(tr("Add band"));
    bandButton->setMenu(bandMenu);
    bandButton->setPopupMode(QToolButton::InstantPopup);
    bar->addWidget(bandButton);
    // Object tools: the next click on a band places one; on a dialog page, the controls.
    auto *controlMenu = new QMenu(this);
    // Object tools go straight on the tool bar, dialog controls into the Controls menu. All are
    // checkable and behave as one exclusive group: checking one unchecks every other checkable
    // action and arms the surface to insert that class. Unchecking clears the insert class only
    // while it still names this tool.
    auto tool = [&](const ClassInfo &c, const QString &prefix) {
        auto *a = prefix == QLatin1String("object:") ? bar->addAction(c.caption)
                                                     : controlMenu->addAction(c.caption);
        a->setObjectName(prefix + c.className);
        a->setCheckable(true);
        connect(a, &QAction::toggled, this, [this, a, name = c.className](bool on) {
            if (on) {
                for (QAction *o : m_actions)
                    if (o != a && o->isCheckable())
                        o->setChecked(false);
                m_surface->setInsertClass(name);
            } else if (m_surface->insertClass() == name) {
                m_surface->setInsertClass(QString());
            }
        });
        m_actions.append(a);
    };
    for (const ClassInfo &c : objectClasses())
        tool(c, QStringLiteral("object:"));
    for (const ClassInfo &c : dialogControlClasses())
        tool(c, QStringLiteral("control:"));
    auto *controlButton = new QToolButton(this);
    controlButton->setText(tr("Controls"));
    controlButton->setObjectName(QStringLiteral("controls"));
    controlButton->setMenu(controlMenu);
    controlButton->setPopupMode(QToolButton::InstantPopup);
    bar->addWidget(controlButton);
    bar->addSeparator();
    add("delete", tr("Delete"), [this] { m_surface->deleteSelection(); });
    add("text", tr("Text..."), [this] {
        const QList<NodePath> s = m_surface->selection();
        if (!s.isEmpty())
            editText(s.first());
    });
    add("variables", tr("Variables..."), [this] { editVariables(); });
    using A = DesignSurface::Align;
    // Paired by index with alignTexts. The loop below runs over seven entries, the length of both
    // arrays.
    const std::pair<const char *, A> aligns[] = {
        {"alignLeft", A::Left},
        {"alignRight", A::Right},
        {"alignTop", A::Top},
        {"alignBottom", A::Bottom},
        {"alignCenter", A::CenterInBand},
        {"sameWidth", A::SameWidth},
        {"sameHeight", A::SameHeight},
    };
    const char *alignTexts[] = {"Align left",     "Align right", "Align top",  "Align bottom",
                                "Center in band", "Same width",  "Same height"};
    auto *alignMenu = new QMenu(this);
    for (int i = 0; i < 7; ++i) {
        auto *a = alignMenu->addAction(tr(alignTexts[i]));
        a->setObjectName(QLatin1String(aligns[i].first));
        connect(a, &QAction::triggered, this,
                [this, how = aligns[i].second] { m_surface->alignSelection(how); });
        m_actions.append(a);
    }
    auto *alignButton = new QToolButton(this);
    alignButton->setText(tr("Align"));
    alignButton->setMenu(alignMenu);
    alignButton->setPopupMode(QToolButton::InstantPopup);
    bar->addWidget(alignButton);
    bar->addSeparator();
    // Each step is shown as a rounded percentage with the factor as item data, so 1.5 shows as
    // 150%. The box starts on the step equal to 1.0.
    m_zoom = new QComboBox(this);
    m_zoom->setObjectName(QStringLiteral("zoom"));
    m_zoom->setEditable(true);
    m_zoom->setInsertPolicy(QComboBox::NoInsert);
    for (double z : DesignSurface::zoomSteps())
        m_zoom->addItem(QStringLiteral("%1%").arg(std::lround(z * 100)), z);
    m_zoom->setCurrentIndex(int(DesignSurface::zoomSteps().indexOf(1.0)));
    // Accepts "150%", "150" and " 150 % " alike: the trailing percent sign is cut and the rest is
    // parsed, so 150 sets zoom 1.5. Unparsable text, zero and negatives change nothing. Either way
    // the box is rewritten with the surface's actual zoom.
    auto zoomTo = [this](const QString &text) {
        QString t = text.trimmed();
        if (t.endsWith(QLatin1Char('%')))
            t.chop(1);
        bool ok = false;
        const double percent = t.trimmed().toDouble(&ok);
        if (ok && percent > 0)
            m_surface->setZoom(percent / 100);
        // Shows what was taken: a number out of range is brought into it.
        m_zoom->setEditText(QStringLiteral("%1%").arg(std::lround(m_surface->zoom() * 100)));
    };
    // Both picking a step and finishing typed text apply the zoom.
    connect(m_zoom, &QComboBox::textActivated, this, zoomTo);
    connect(m_zoom->lineEdit(), &QLineEdit::editingFinished, this,
            [this, zoomTo] { zoomTo(m_zoom->currentText()); });
    bar->addWidget(m_zoom);
    for (QAction *a : m_actions)
        addAction(a);

    // Left: pages, their paper, the bands.
    m_pageList = new QListWidget(this);
    // Choosing a row switches the surface to that page, through pageChosen.
    connect(m_pageList, &QListWidget::currentRowChanged, this, &DesignerWindow::pageChosen);
    auto *pageBox = new QWidget(this);
    m_pageBox = pageBox;
    auto *form = new QFormLayout(pageBox);
    m_paper = new QComboBox(pageBox);
    // The item data is the PaperSize number, which refreshPages looks up with findData.
    for (const Paper &p : papers)
        m_paper->addItem(QLatin1String(p.name), p.size);
    form->addRow(tr("Paper"), m_paper);
    m_orientation = new QComboBox(pageBox);
    m_orientation->addItems({tr("Portrait"), tr("Landscape")});
    // Row 1 is Landscape; the document is told only whether the page is landscape.
    connect(m_orientation, &QComboBox::activated, this,
            [this](int i) { m_doc.setLandscape(currentPage(), i == 1); });
    form->addRow(tr("Orientation"), m_orientation);
    // The row indexes papers directly. Custom has width 0, so choosing it changes no attribute.
    // Otherwise size, width and height are set as one change, with width and height swapped for
    // landscape: A4 in landscape gives PaperWidth 297 and PaperHeight 210.
    connect(m_paper, &QComboBox::activated, this, [this](int i) {
        const Paper &p = papers[i];
        if (p.width <= 0)
            return;
        // The paper keeps the page's orientation.
        const bool landscape = m_orientation->currentIndex() == 1;
        m_doc.setAttributes(currentPage(),
                            {{"PaperSize", QString::number(p.size)},
                             {"PaperWidth", m_doc.number(landscape ? p.height : p.width)},
                             {"PaperHeight", m_doc.number(landscape ? p.width : p.height)}},
                            tr("Paper size"));
    });
    const char *labels[] = {"Width, mm",  "Height, mm",   "Left margin",
                            "Top margin", "Right margin", "Bottom margin"};
    for (int i = 0; i < 6; ++i) {
        auto *spin = new QDoubleSpinBox(pageBox);
        spin->setObjectName(QLatin1String(pageAttributes[i]));
        // Paper width and height take 10 to 5000, margins 0 to 1000, with one decimal each.
        // Keyboard tracking is off so valueChanged fires once typing ends, not at every digit.
        spin->setRange(i < 2 ? 10 : 0, i < 2 ? 5000 : 1000);
        spin->setDecimals(1);
        spin->setKeyboardTracking(false);
        connect(spin, &QDoubleSpinBox::valueChanged, this, &DesignerWindow::pageSettingChanged);
        form->addRow(tr(labels[i]), spin);
        m_pageSettings.append(spin);
    }
    m_bandTree = new QTreeWidget(this);
    m_bandTree->setHeaderLabels({tr("Bands and objects")});
    // Selecting in the tree selects the same paths on the surface. This is skipped while the tree
    // is rebuilt or synced from the surface, which would otherwise send the selection back and
    // forth.
    connect(m_bandTree, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (m_refreshing)
            return;
        QList<NodePath> paths;
        for (QTreeWidgetItem *i : m_bandTree->selectedItems())
            paths.append(i->data(0, PathRole).value<QList<int>>());
        m_surface->select(paths);
    });
    auto *left = new QSplitter(Qt::Vertical, this);
    left->addWidget(m_pageList);
    left->addWidget(pageBox);
    left->addWidget(m_bandTree);

    m_surface = new DesignSurface(m_doc, this);
    connect(m_surface, &DesignSurface::selectionChanged, this, &DesignerWindow::selectionChanged);
    // After an object is placed its tool is released. Only object tools are unchecked; a control
    // tool stays armed.
    connect(m_surface, &DesignSurface::objectPlaced, this, [this] {
        for (QAction *o : m_actions)
            if (o->objectName().startsWith(QLatin1String("object:")))
                o->setChecked(false);
    });
    connect(m_surface, &DesignSurface::editRequested, this, &DesignerWindow::editText);
    // The surface's zoom is written into the box unless the user is typing in it, so typed text is
    // not overwritten.
    connect(m_surface, &DesignSurface::zoomChanged, this, [this](double z) {
        if (!m_zoom->lineEdit()->hasFocus())
            m_zoom->setEditText(QStringLiteral("%1%").arg(std::lround(z * 100)));
    });

    m_dataTree = new DataTree(this);
    m_inspector = new ObjectInspector(m_doc, m_ui, this);
    auto *right = new QSplitter(Qt::Vertical, this);
    right->addWidget(m_dataTree);
    right->addWidget(m_inspector);

    auto *split = new QSplitter(this);
    split->addWidget(left);
    split->addWidget(m_surface);
    split->addWidget(right);
    split->setStretchFactor(1, 1);
    // The surface takes any extra width. The three columns start at 220, 700 and 280 pixels.
    split->setSizes({220, 700, 280});

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(split, 1);
}

// Linear search by object name; the first match wins, and the result is null when no action has
// the name.
QAction *DesignerWindow::action(const QString &name) const
{
    for (QAction *a : m_actions)
        if (a->objectName() == name)
            return a;
    return nullptr;
}

// Finds a page spin box by its attribute name, such as "LeftMargin", or returns null.
QDoubleSpinBox *DesignerWindow::pageSetting(const QString &attribute) const
{
    for (QDoubleSpinBox *s : m_pageSettings)
        if (s->objectName() == attribute)
            return s;
    return nullptr;
}

void DesignerWindow::setFolders(const QString &openFolder, const QString &saveFolder)
{
    m_openFolder = openFolder;
    m_saveFolder = saveFolder;
    // The open folder also serves as the inspector's folder for pictures.
    m_inspector->setPictureFolder(openFolder);
}

NodePath DesignerWindow::currentPage() const
{
    // The current page is whatever the surface shows; the window keeps no page of its own.
    return m_surface->page();
}

void DesignerWindow::refresh()
{
    // The surface has rebuilt itself already: it hears the document first.
    refreshPages();
    refreshBands();
    refreshData();
    updateTitle();
}

void DesignerWindow::refreshPages()
{
    // m_refreshing stays set while the list and spin boxes are loaded, so their row and value
    // signals do not write back into the document.
    m_refreshing = true;
    const QList<NodePath> pages = m_doc.pages();
    m_pageList->clear();
    int current = 0;
    for (int i = 0; i < pages.size(); ++i) {
        m_pageList->addItem(m_doc.node(pages[i])->attribute(QStringLiteral("Name")));
        if (pages[i] == currentPage())
            current = i;
    }
    m_pageList->setCurrentRow(current);
    const TemplateNode *page = m_doc.node(currentPage());
    // Missing attributes fall back to 210 by 297 for the paper and 10 for each margin. With no
    // current page the boxes keep their values.
    for (int i = 0; i < 6 && page; ++i)
        m_pageSettings[i]->setValue(page->number(QLatin1String(pageAttributes[i]), i == 0   ? 210
                                                                                   : i == 1 ? 297
                                                                                            : 10));
    if (page) {
        // A missing PaperSize counts as 9, the A4 row. A number not in the table selects the last
        // row, Custom.
        const int size = page->integer(QStringLiteral("PaperSize"), 9);
        const int at = m_paper->findData(size);
        m_paper->setCurrentIndex(at >= 0 ? at : m_paper->count() - 1);
        const QString orientation = page->attribute(QStringLiteral("Orientation"));
        // Landscape when the page says poLandscape. With no orientation written, the page is
        // landscape if it is wider than tall, so 297 by 210 reads as landscape. Any other written
        // value is portrait.
        m_orientation->setCurrentIndex(
            orientation == QLatin1String("poLandscape") ||
                    (orientation.isEmpty() && page->number(QStringLiteral("PaperWidth"), 210) >
                                                  page->number(QStringLiteral("PaperHeight"), 297))
                ? 1
                : 0);
    }
    // A dialog page has no paper: its size is set in the inspector.
    m_pageBox->setEnabled(!m_doc.isDialogPage(currentPage()));
    m_refreshing = false;
    // Tools are re-enabled to suit the page kind, which may have changed.
    updateTools();
}

void DesignerWindow::updateTools()
{
    // Band and object tools work only on report pages, control tools only on dialog pages. A tool
    // being disabled is unchecked first, and its toggled handler then clears the surface's insert
    // class.
    const bool dialog = m_doc.isDialogPage(currentPage());
    for (QAction *a : m_actions) {
        const QString name = a->objectName();
        const bool object =
            name.startsWith(QLatin1String("object:")) || name.startsWith(QLatin1String("band:"));
        const bool control = name.startsWith(QLatin1String("control:"));
        if (!object && !control)
            continue;
        const bool on = control ? dialog : !dialog;
        if (!on && a->isChecked())
            a->setChecked(false);
        a->setEnabled(on);
    }
}

void DesignerWindow::refreshBands()
{
    m_refreshing = true;
    m_bandTree->clear();
    QList<NodePath> containers = m_doc.bands(currentPage());
    // The dialog page's controls and the objects lying on the report page itself.
    if (m_doc.isDialogPage(currentPage()) || !m_doc.objects(currentPage()).isEmpty())
        containers.prepend(currentPage());
    for (const NodePath &b : containers) {
        const TemplateNode *band = m_doc.node(b);
        // Each top item is labelled with the band's name and its class name with the first four
        // characters dropped.
        auto *item = new QTreeWidgetItem(m_bandTree, {band->attribute(QStringLiteral("Name")) +
                                                      QStringLiteral(" (") +
                                                      band->className.mid(4) + QLatin1Char(')')});
        item->setData(0, PathRole, pathData(b));
        for (const NodePath &o : m_doc.objects(b)) {
            auto *child =
                new QTreeWidgetItem(item, {m_doc.node(o)->attribute(QStringLiteral("Name"))});
            child->setData(0, PathRole, pathData(o));
        }
    }
    m_bandTree->expandAll();
    m_refreshing = false;
    // The tree is rebuilt with nothing selected, so the surface's selection is copied back into it
    // and the inspector is updated.
    selectionChanged();
}

QStringList DesignerWindow::fieldNames() const
{
    // The data set's fields come first, then any field the template uses on "Report" that the data
    // lacks, compared case-insensitively so "Name" and "NAME" count once. Without data only the
    // used fields remain.
    QStringList fields = m_data ? m_data->fields : QStringList();
    for (const QString &f : m_doc.fieldsUsed(QStringLiteral("Report")))
        if (!fields.contains(f, Qt::CaseInsensitive))
            fields.append(f);
    return fields;
}

void DesignerWindow::refreshData()
{
    m_dataTree->setContents(QStringLiteral("Report"), fieldNames(), m_doc.variables());
}

void DesignerWindow::selectionChanged()
{
    const QList<NodePath> selected = m_surface->selection();
    // The inspector shows the first selected node, or the page when nothing is selected. This
    // happens even during a refresh.
    m_inspector->setNode(selected.isEmpty() ? currentPage() : selected.first());
    if (m_refreshing)
        return;
    m_refreshing = true;
    // Each tree item is selected exactly when its path is in the surface's selection.
    for (QTreeWidgetItemIterator it(m_bandTree); *it; ++it)
        (*it)->setSelected(selected.contains((*it)->data(0, PathRole).value<QList<int>>()));
    m_refreshing = false;
}

void DesignerWindow::pageChosen(int row)
{
    // Ignored during rebuilds and for no row (-1).
    if (m_refreshing || row < 0)
        return;
    const NodePath page = m_doc.pages().value(row);
    // A row past the pages gives an empty path through value(), and so does nothing; neither does
    // the page already shown.
    if (page.isEmpty() || page == currentPage())
        return;
    m_surface->setPage(page);
    refreshPages();
    refreshBands();
}

void DesignerWindow::pageSettingChanged()
{
    if (m_refreshing)
        return;
    const TemplateNode *page = m_doc.node(currentPage());
    if (!page)
        return;
    QList<std::pair<QString, QString>> changes;
    // Only attributes that are missing or differ from the box by more than 0.001 are written, so
    // reloading the same values changes nothing. Raising the left margin from 10 to 12 on a page
    // that has all six attributes yields one change.
    for (int i = 0; i < 6; ++i) {
        const QString name = QLatin1String(pageAttributes[i]);
        const double v = m_pageSettings[i]->value();
        if (!page->has(name) || std::abs(page->number(name) - v) > 0.001)
            changes.append({name, m_doc.number(v)});
    }
    if (changes.isEmpty())
        return;
    // A size that no longer matches its paper is a paper of its own.
    if (changes.first().first.startsWith(QLatin1String("Paper")))
        changes.append({QStringLiteral("PaperSize"), QStringLiteral("256")});
    m_doc.setAttributes(currentPage(), changes, tr("Page setup"));
}

void DesignerWindow::updateTitle()
{
    // Shows the file's name without its folder, or "new report", followed by an asterisk while the
    // document is modified.
    const QString name =
        m_doc.fileName().isEmpty() ? tr("new report") : QFileInfo(m_doc.fileName()).fileName();
    setWindowTitle(tr("Report designer - %1%2").arg(name, m_doc.isModified() ? "*" : ""));
}

bool DesignerWindow::openFile(const QString &path)
{
    QString error;
    // On failure the document's message is shown and false is returned.
    if (!m_doc.open(path, &error)) {
        m_ui.messageBox(this, error, tr("Error"), platform::MessageIcon::Error);
        return false;
    }
    // The surface moves to the first page before refresh, because refresh reads the current page
    // from the surface.
    m_surface->setPage(m_doc.pages().value(0));
    refresh();
    return true;
}

bool DesignerWindow::save()
{
    // With no file name yet this goes to saveAs. Otherwise the file is written in place and the
    // path is recorded for savedPath.
    if (m_doc.fileName().isEmpty())
        return saveAs();
    QString error;
    if (!m_doc.save(m_doc.fileName(), &error)) {
        m_ui.messageBox(this, error, tr("Error"), platform::MessageIcon::Error);
        return false;
    }
    m_saved = m_doc.fileName();
    updateTitle();
    return true;
}

bool DesignerWindow::saveAs()
{
    // The dialog starts in the current file's folder, else in the configured save folder.
    QString folder = m_saveFolder;
    if (!m_doc.fileName().isEmpty())
        folder = QFileInfo(m_doc.fileName()).absolutePath();
    QString path = m_ui.saveFileName(this, tr("Save report"), folder, fileFilter);
    if (path.isEmpty())
        return false;
    // A name without a suffix gets .fr3, so "sales" is saved as "sales.fr3" while "sales.xml"
    // stays as it is.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".fr3");
    QString error;
    if (!m_doc.save(path, &error)) {
        m_ui.messageBox(this, error, tr("Error"), platform::MessageIcon::Error);
        return false;
    }
    m_saved = path;
    updateTitle();
    return true;
}

bool DesignerWindow::preview()
{
    QString error;
    ReportModel model;
    // The model is built from a copy of the template, named "new report" when unsaved.
    Template t = m_doc.report();
    if (t.fileName.isEmpty())
        t.fileName = tr("new report");
    if (!buildReportModel(t, model, &error)) {
        m_ui.messageBox(this, error, tr("Error"), platform::MessageIcon::Error);
        return false;
    }
    // The engine moves through the rows; the designer's copy stays as it was given.
    ReportData rows;
    if (m_data)
        rows = *m_data;
    // Without data the engine gets a null pointer, not an empty copy.
    ReportEngine engine(model, m_data ? &rows : nullptr, m_services);
    PreparedReport prepared;
    if (!engine.prepare(prepared, &error)) {
        m_ui.messageBox(this, error, tr("Error"), platform::MessageIcon::Error);
        return false;
    }
    // The prepared pages go to the hook first, then to a modal preview window when
    // showPreviewWindow is set.
    if (previewPrepared)
        previewPrepared(prepared);
    if (showPreviewWindow) {
        ReportPreview window(this);
        // The export handler captures the local window by reference; the window outlives exec, the
        // only time the handler can run.
        window.exportRequested = [this, &window](const PreparedReport &r) {
            exportPdfAsked(m_ui, &window, r, tr("Error"), tr("Information"));
        };
        window.setReport(prepared, true);
        window.exec();
    }
    return true;
}

void DesignerWindow::editText(const NodePath &path)
{
    const TemplateNode *n = m_doc.node(path);
    // Bands and unknown paths are not edited.
    if (!n || isBandClass(n->className))
        return;
    // The text is read from Text, or from Memo.Text when only that one exists.
    const QString attribute = !n->has(QStringLiteral("Text")) && n->has(QStringLiteral("Memo.Text"))
                                  ? QStringLiteral("Memo.Text")
                                  : QStringLiteral("Text");
    ExpressionEditor editor(QStringLiteral("Report"), fieldNames(), m_doc.variables(), this);
    editor.setText(n->attribute(attribute));
    // The document is written only if the accepted text differs, so an unchanged OK writes
    // nothing.
    if (editor.exec() == QDialog::Accepted && editor.text() != n->attribute(attribute))
        m_doc.setAttribute(path, attribute, editor.text());
}

void DesignerWindow::editVariables()
{
    VariablesEditor editor(m_doc.variables(), this);
    // The accepted list and the editor's renames go to the document together.
    if (editor.exec() == QDialog::Accepted)
        m_doc.changeVariables(editor.variables(), editor.renamed());
}

void DesignerWindow::copy()
{
    const QString xml = m_doc.copyObjects(m_surface->selection());
    // An empty result from copyObjects leaves the clipboard untouched.
    if (!xml.isEmpty())
        m_ui.setClipboardText(xml);
}

void DesignerWindow::cut()
{
    QList<NodePath> objects;
    // Selected nodes that still exist are kept if they are not containers, except that bands are
    // kept too. Pages are therefore not cut. copy() below takes the surface's full selection.
    for (const NodePath &p : m_surface->selection())
        if (const TemplateNode *n = m_doc.node(p);
            n && (!isContainerClass(n->className) || isBandClass(n->className)))
            objects.append(p);
    if (objects.isEmpty())
        return;
    copy();
    m_doc.removeNodes(objects, tr("Cut"));
}

void DesignerWindow::paste()
{
    // Objects go where the surface's pasteTarget says. The pasted nodes become the selection, and
    // nothing changes when the clipboard yields none.
    const QList<NodePath> added =
        m_doc.pasteObjects(m_ui.clipboardText(), m_surface->pasteTarget());
    if (!added.isEmpty())
        m_surface->select(added);
}

bool DesignerWindow::askToSave()
{
    // True means go on. An unmodified document goes on without asking.
    if (!m_doc.isModified())
        return true;
    const int answer =
        m_ui.messageBox(this, tr("The report has changed. Save the changes?"), tr("Confirm"),
                        platform::MessageIcon::Question,
                        platform::Yes | platform::No | platform::Cancel, platform::Yes);
    // Cancel stops, and No discards the changes.
    if (answer == platform::Cancel)
        return false;
    if (answer == platform::No)
        return true;
    // Yes goes on only if saving succeeded, so cancelling the Save as dialog also stops.
    return save();
}

void DesignerWindow::closeEvent(QCloseEvent *event)
{
    // The close is refused when the user does not go on.
    if (!askToSave()) {
        event->ignore();
        return;
    }
    m_doc.undoStack()->setClean(); // asked once is enough for the reject() that follows
    QDialog::closeEvent(event);
}

void DesignerWindow::reject()
{
    // Escape and the close button lead here. The same question is asked, and marking the stack
    // clean keeps a later close from asking again.
    if (!askToSave())
        return;
    m_doc.undoStack()->setClean();
    QDialog::reject();
}

} // namespace reports::designer
