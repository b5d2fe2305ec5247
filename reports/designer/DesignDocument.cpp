/*
 * Holds the report template being designed and applies edits to it. Nodes are addressed by
 * NodePath, a list of child indices from the root, so the first index names a page. Callers
 * recompute paths after each edit, because inserting or removing a sibling shifts them. Editing
 * methods pass their change as a lambda to edit, which snapshots the whole tree before and after
 * into a SnapshotCommand on the undo stack and emits changed. New or pasted bands are slotted by
 * the rank table, and stackBands then rewrites the Top of each band on the page. Numbers written
 * into attributes go through number(), which uses the decimal separator chosen when the file was
 * opened.
 */
#include "reports/designer/DesignDocument.h"

#include "reports/PropData.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace reports::designer
{

using Attr = std::pair<QString, QString>;

namespace
{

struct BandRank {
    const char *className;
    const char *caption;
    int rank; // where the kind stands among the bands of a page, top to bottom
};
// Every rank is distinct and below 99. rankOf returns 99 for a class not in the table, and
// isBandClass relies on that value.
const BandRank bandRanks[] = {
    {"TfrxReportTitle", "Report title", 0},
    {"TfrxPageHeader", "Page header", 1},
    {"TfrxColumnHeader", "Column header", 2},
    {"TfrxHeader", "Header", 3},
    {"TfrxGroupHeader", "Group header", 4},
    {"TfrxMasterData", "Master data", 5},
    {"TfrxDetailData", "Detail data", 6},
    {"TfrxSubdetailData", "Subdetail data", 7},
    {"TfrxChild", "Child", 8},
    {"TfrxGroupFooter", "Group footer", 9},
    {"TfrxFooter", "Footer", 10},
    {"TfrxColumnFooter", "Column footer", 11},
    {"TfrxReportSummary", "Report summary", 12},
    {"TfrxPageFooter", "Page footer", 13},
    {"TfrxOverlay", "Overlay", 14},
};

int rankOf(const QString &className)
{
    for (const auto &b : bandRanks)
        if (className == QLatin1String(b.className))
            return b.rank;
    return 99;
}

// The names of the element and everything under it, in lower case.
void collectNames(const TemplateNode &n, QSet<QString> &names)
{
    // Stored in lower case, so uniqueName and pasteObjects find clashes regardless of case.
    if (n.has(QStringLiteral("Name")))
        names.insert(n.attribute(QStringLiteral("Name")).toLower());
    for (const TemplateNode &c : n.children)
        collectNames(c, names);
}

// The space between bands on the design surface, where each band's caption stands.
constexpr double bandGap = 20;

} // namespace

// One edit: the tree before and after it.
class SnapshotCommand : public QUndoCommand
{
public:
    // Holds two full copies of the tree, so each undo step costs memory in proportion to the
    // template's size.
    SnapshotCommand(DesignDocument *doc, const QString &text, TemplateNode before,
                    TemplateNode after)
        : QUndoCommand(text), m_doc(doc), m_before(std::move(before)), m_after(std::move(after))
    {
    }
    // QUndoStack::push calls redo at once. Only that first call is skipped, and later redos after
    // an undo restore the after state.
    void redo() override
    {
        // The edit is already in the document when the command is pushed.
        if (m_first) {
            m_first = false;
            return;
        }
        m_doc->restore(m_after);
    }
    void undo() override { m_doc->restore(m_before); }

private:
    DesignDocument *m_doc;
    TemplateNode m_before, m_after;
    bool m_first = true;
};

// Built once from the rank table, so it lists the bands in their print order.
const QList<ClassInfo> &bandClasses()
{
    static const QList<ClassInfo> list = [] {
        QList<ClassInfo> l;
        for (const auto &b : bandRanks)
            l.append({QLatin1String(b.className), QLatin1String(b.caption)});
        return l;
    }();
    return list;
}

const QList<ClassInfo> &objectClasses()
{
    static const QList<ClassInfo> list = {
        {"TfrxMemoView", "Text"},       {"TfrxSysMemoView", "System text"},
        {"TfrxPictureView", "Picture"}, {"TfrxLineView", "Line"},
        {"TfrxShapeView", "Shape"},     {"TfrxCheckBoxView", "Check box"},
        {"TfrxQRcode", "QR code"},      {"TfrxBarCodeView", "Barcode"},
    };
    return list;
}

const QList<ClassInfo> &dialogControlClasses()
{
    static const QList<ClassInfo> list = {
        {"TfrxLabelControl", "Label"},        {"TfrxEditControl", "Edit"},
        {"TfrxMemoControl", "Memo"},          {"TfrxButtonControl", "Button"},
        {"TfrxCheckBoxControl", "Check box"}, {"TfrxRadioButtonControl", "Radio button"},
        {"TfrxComboBoxControl", "Combo box"}, {"TfrxListBoxControl", "List box"},
        {"TfrxDateEditControl", "Date edit"}, {"TfrxTimeEditControl", "Time edit"},
    };
    return list;
}

bool isDialogPageClass(const QString &className)
{
    return className == QLatin1String("TfrxDialogPage");
}

bool isContainerClass(const QString &className)
{
    return isBandClass(className) || isDialogPageClass(className) ||
           className == QLatin1String("TfrxReportPage");
}

bool isBandClass(const QString &className)
{
    return rankOf(className) != 99;
}

bool isDataBandClass(const QString &className)
{
    return className == QLatin1String("TfrxMasterData") ||
           className == QLatin1String("TfrxDetailData") ||
           className == QLatin1String("TfrxSubdetailData");
}

// Font.Height is taken as pixels, with its sign ignored. Font.Size is taken as points at 96 per
// inch, so a size of 10 gives 13.33 pixels, which rounds to 13. Without either attribute the font
// is 13 pixels. Style bits are 1 bold, 2 italic, 4 underline and 8 strike-out.
QFont fontOfNode(const TemplateNode &n)
{
    QFont f(n.attribute(QStringLiteral("Font.Name"), QStringLiteral("Arial")));
    double px = 13;
    if (n.has(QStringLiteral("Font.Height")))
        px = std::abs(n.number(QStringLiteral("Font.Height"), -13));
    else if (n.has(QStringLiteral("Font.Size")))
        px = std::abs(n.number(QStringLiteral("Font.Size"), 10)) * 96.0 / 72.0;
    f.setPixelSize(std::clamp(int(px + 0.5), 1, 200));
    const int style = n.integer(QStringLiteral("Font.Style"), 0);
    f.setBold(style & 1);
    f.setItalic(style & 2);
    f.setUnderline(style & 4);
    f.setStrikeOut(style & 8);
    return f;
}

// Puts red in the low byte and blue in the high one: pure red gives "255" and pure blue gives
// "16711680".
QString colorText(const QColor &color)
{
    return QString::number((color.blue() << 16) | (color.green() << 8) | color.red());
}

DesignDocument::DesignDocument(QObject *parent) : QObject(parent)
{
    newReport();
}

// Starts a report with a Datasets element holding one item, an empty Variables element and one
// page of 210 by 297 with margins of 10. loaded runs after the page is added, so the fresh undo
// history already includes the page.
void DesignDocument::newReport()
{
    Template t;
    t.root.className = QStringLiteral("TfrxReport");
    t.root.attributes = {{"Version", "4.15"}, {"ScriptLanguage", "PascalScript"}};
    TemplateNode datasets;
    datasets.className = QStringLiteral("Datasets");
    TemplateNode item;
    item.className = QStringLiteral("item");
    item.attributes = {{"DataSet", "Report"}, {"DataSetName", "Report"}};
    datasets.children.append(item);
    TemplateNode variables;
    variables.className = QStringLiteral("Variables");
    t.root.children = {datasets, variables};
    m_report = std::move(t);
    m_fileName.clear();
    m_decimalComma = false;
    TemplateNode page;
    page.className = QStringLiteral("TfrxReportPage");
    page.attributes = {{"Name", "Page1"},   {"PaperWidth", "210"}, {"PaperHeight", "297"},
                       {"PaperSize", "9"},  {"LeftMargin", "10"},  {"RightMargin", "10"},
                       {"TopMargin", "10"}, {"BottomMargin", "10"}};
    m_report.root.children.append(page);
    loaded();
}

// If loading fails, the current document is left as it was.
bool DesignDocument::open(const QString &path, QString *error)
{
    Template t;
    if (!loadTemplateFile(path, t, error))
        return false;
    m_report = std::move(t);
    m_fileName = path;
    // A file that writes its numbers with a decimal comma gets new numbers written so too.
    static const QRegularExpression comma(QStringLiteral("^-?\\d+,\\d+$"));
    // The pattern matches plain decimals such as "37,7953" or "-1,5", and one match anywhere in
    // the tree is enough. A value such as "6,6E-7" does not match.
    m_decimalComma = false;
    std::function<void(const TemplateNode &)> scan = [&](const TemplateNode &n) {
        for (const auto &a : n.attributes)
            if (!m_decimalComma && comma.match(a.second).hasMatch())
                m_decimalComma = true;
        for (const TemplateNode &c : n.children)
            scan(c);
    };
    scan(m_report.root);
    loaded();
    return true;
}

// Clearing the history and marking it clean means a new or just-opened document does not count as
// modified.
void DesignDocument::loaded()
{
    m_undo.clear();
    m_undo.setClean();
    emit changed();
}

bool DesignDocument::save(const QString &path, QString *error)
{
    const QFileInfo info(path);
    // The file is replaced by renaming a new one over it, which the folder's rights allow
    // even when the file itself is marked read-only: that mark is checked here.
    if (info.exists() && (!info.isWritable() || !(info.permissions() & QFileDevice::WriteOwner))) {
        if (error)
            *error = QStringLiteral("The report template %1 is read-only and was not saved. "
                                    "Save it under another name.")
                         .arg(QDir::toNativeSeparators(path));
        return false;
    }
    // The save works on a copy, so m_report's file name changes only after the write succeeds.
    Template t = m_report;
    t.fileName = path;
    if (!saveTemplateFile(t, path, error))
        return false;
    m_fileName = path;
    m_report.fileName = path;
    // The undo stack's current index becomes the saved state, so undoing past it marks the
    // document modified again.
    m_undo.setClean();
    return true;
}

// An empty path gives the root. Any index out of range gives nullptr rather than some other node.
const TemplateNode *DesignDocument::node(const NodePath &path) const
{
    const TemplateNode *n = &m_report.root;
    for (int i : path) {
        if (i < 0 || i >= n->children.size())
            return nullptr;
        n = &n->children[i];
    }
    return n;
}

// The same walk over a tree passed in. Edit lambdas use it on the root they receive.
TemplateNode *DesignDocument::mutableNode(TemplateNode &root, const NodePath &path) const
{
    TemplateNode *n = &root;
    for (int i : path) {
        if (i < 0 || i >= n->children.size())
            return nullptr;
        n = &n->children[i];
    }
    return n;
}

// Only direct children of the root that are report or dialog pages count, each as a one-index
// path.
QList<NodePath> DesignDocument::pages() const
{
    QList<NodePath> out;
    for (int i = 0; i < m_report.root.children.size(); ++i)
        if (m_report.root.children[i].className == QLatin1String("TfrxReportPage") ||
            isDialogPageClass(m_report.root.children[i].className))
            out.append(NodePath{i});
    return out;
}

bool DesignDocument::isDialogPage(const NodePath &page) const
{
    const TemplateNode *p = node(page);
    return p && isDialogPageClass(p->className);
}

// Only the page's direct children that are bands are included.
QList<NodePath> DesignDocument::bands(const NodePath &page) const
{
    QList<NodePath> out;
    const TemplateNode *p = node(page);
    if (!p)
        return out;
    for (int i = 0; i < p->children.size(); ++i)
        if (isBandClass(p->children[i].className))
            out.append(page + NodePath{i});
    // The engine prints bands by position, so that is the order they are shown in.
    std::stable_sort(out.begin(), out.end(), [&](const NodePath &a, const NodePath &b) {
        return node(a)->number(QStringLiteral("Top")) < node(b)->number(QStringLiteral("Top"));
    });
    return out;
}

// The direct children that have a Name and are not bands. For a page, these are the objects lying
// on the page itself.
QList<NodePath> DesignDocument::objects(const NodePath &band) const
{
    QList<NodePath> out;
    const TemplateNode *b = node(band);
    if (b && !isContainerClass(b->className))
        return out;
    if (!b)
        return out;
    for (int i = 0; i < b->children.size(); ++i)
        if (b->children[i].has(QStringLiteral("Name")) && !isBandClass(b->children[i].className))
            out.append(band + NodePath{i});
    return out;
}

// Takes the first index as the page: {2,4,1} lies on page {2}.
NodePath DesignDocument::pageOf(const NodePath &path) const
{
    return path.isEmpty() ? NodePath() : NodePath{path.first()};
}

// Prefixes are tried shortest first, so the outermost band on the path wins. For {2,4,1} it checks
// {2}, then {2,4}, then {2,4,1}. An empty path, or one with no band on it, gives an empty path.
NodePath DesignDocument::bandOf(const NodePath &path) const
{
    for (int len = 1; len <= path.size(); ++len) {
        const NodePath p = path.first(len);
        if (const TemplateNode *n = node(p); n && isBandClass(n->className))
            return p;
    }
    return {};
}

// For a report page this is PaperWidth minus both side margins, at least 10, times pixelsPerMm, so
// the defaults give 190 before scaling. A dialog page's own Width is clamped to 50–4000.
double DesignDocument::pageWidth(const NodePath &page) const
{
    const TemplateNode *p = node(page);
    if (!p)
        return 718.1107;
    if (isDialogPageClass(p->className))
        return std::clamp(p->number(QStringLiteral("Width"), 300), 50.0, 4000.0);
    const double mm = p->number(QStringLiteral("PaperWidth"), 210) -
                      p->number(QStringLiteral("LeftMargin"), 10) -
                      p->number(QStringLiteral("RightMargin"), 10);
    return std::max(10.0, mm) * pixelsPerMm;
}

// Missing attributes read as 0, and a negative width or height becomes 0.
QRectF DesignDocument::rectOf(const TemplateNode &n)
{
    return QRectF(n.number(QStringLiteral("Left")), n.number(QStringLiteral("Top")),
                  std::max(0.0, n.number(QStringLiteral("Width"))),
                  std::max(0.0, n.number(QStringLiteral("Height"))));
}

// Prints four decimals, then strips trailing zeros and a bare point: 37.7953 stays "37.7953", 10
// becomes "10" and 0.5 becomes "0.5". A tiny negative value that prints as "-0" becomes "0". With
// a decimal comma the result is "37,7953".
QString DesignDocument::number(double value) const
{
    QString t = QString::number(value, 'f', 4);
    while (t.contains(QLatin1Char('.')) && (t.endsWith(QLatin1Char('0')) || t.endsWith('.')))
        t.chop(1);
    if (t == QLatin1String("-0"))
        t = QStringLiteral("0");
    if (m_decimalComma)
        t.replace(QLatin1Char('.'), QLatin1Char(','));
    return t;
}

// Counts up from 1 and compares in lower case. With "Memo1" and "memo2" present, the prefix "Memo"
// gives "Memo3". Each call rescans the whole tree.
QString DesignDocument::uniqueName(const QString &prefix) const
{
    QSet<QString> names;
    collectNames(m_report.root, names);
    for (int i = 1;; ++i) {
        const QString name = prefix + QString::number(i);
        if (!names.contains(name.toLower()))
            return name;
    }
}

// The lambda receives m_report.root itself, so node() and pageWidth() called inside it see a tree
// that is half changed. Callers therefore read such values before calling edit. The after state
// pushed is a copy of the tree once the change returns.
void DesignDocument::edit(const QString &text,
                          const std::function<void(TemplateNode &root)> &change)
{
    TemplateNode before = m_report.root;
    change(m_report.root);
    m_undo.push(new SnapshotCommand(this, text, std::move(before), m_report.root));
    emit changed();
}

// Replaces the whole tree and signals the change without touching the undo stack.
void DesignDocument::restore(const TemplateNode &root)
{
    m_report.root = root;
    emit changed();
}

// The path is set inside the lambda: the new page is the last child of the root.
NodePath DesignDocument::addPage()
{
    NodePath path;
    const QString name = uniqueName(QStringLiteral("Page"));
    edit(tr("Add page"), [&](TemplateNode &root) {
        TemplateNode page;
        page.className = QStringLiteral("TfrxReportPage");
        page.attributes = {{"Name", name},      {"PaperWidth", "210"}, {"PaperHeight", "297"},
                           {"PaperSize", "9"},  {"LeftMargin", "10"},  {"RightMargin", "10"},
                           {"TopMargin", "10"}, {"BottomMargin", "10"}};
        root.children.append(page);
        path = {int(root.children.size()) - 1};
    });
    return path;
}

NodePath DesignDocument::addDialogPage()
{
    NodePath path;
    const QString name = uniqueName(QStringLiteral("DialogPage"));
    edit(tr("Add dialog page"), [&](TemplateNode &root) {
        TemplateNode page;
        page.className = QStringLiteral("TfrxDialogPage");
        page.attributes = {{"Name", name},
                           {"Caption", tr("Report settings")},
                           {"Width", "300"},
                           {"Height", "200"},
                           {"Position", "poScreenCenter"}};
        // Dialogs show before the report pages, in the order they stand.
        int at = int(root.children.size());
        // When there is no report page, the dialog goes at the end.
        for (int i = 0; i < root.children.size(); ++i)
            if (root.children[i].className == QLatin1String("TfrxReportPage")) {
                at = i;
                break;
            }
        root.children.insert(at, page);
        path = {at};
    });
    return path;
}

// Does nothing for anything other than a report page, or when both the paper's shape and the
// Orientation attribute already match the request. Width and height are swapped only when the
// shape disagrees, so a page already the right shape just gets its Orientation rewritten.
void DesignDocument::setLandscape(const NodePath &page, bool landscape)
{
    const TemplateNode *p = node(page);
    if (!p || p->className != QLatin1String("TfrxReportPage"))
        return;
    const double width = p->number(QStringLiteral("PaperWidth"), 210);
    const double height = p->number(QStringLiteral("PaperHeight"), 297);
    const bool wide = width > height;
    const QString orientation =
        landscape ? QStringLiteral("poLandscape") : QStringLiteral("poPortrait");
    if (wide == landscape &&
        p->attribute(QStringLiteral("Orientation"), "poPortrait") == orientation)
        return;
    // Read before edit, because the lambda changes the same tree these calls read.
    const double oldWidth = pageWidth(page);
    const QList<NodePath> pageBands = bands(page);
    edit(landscape ? tr("Landscape") : tr("Portrait"), [&](TemplateNode &root) {
        TemplateNode *n = mutableNode(root, page);
        if (wide != landscape) {
            n->setAttribute(QStringLiteral("PaperWidth"), number(height));
            n->setAttribute(QStringLiteral("PaperHeight"), number(width));
        }
        n->setAttribute(QStringLiteral("Orientation"), orientation);
        const double newWidth = std::max(10.0, n->number(QStringLiteral("PaperWidth"), 210) -
                                                   n->number(QStringLiteral("LeftMargin"), 10) -
                                                   n->number(QStringLiteral("RightMargin"), 10)) *
                                pixelsPerMm;
        // Bands that spanned the page span the new one; narrower ones keep their width.
        for (const NodePath &b : pageBands) {
            TemplateNode *band = mutableNode(root, b);
            // A band within one pixel of the old printable width counts as spanning the page.
            if (std::abs(band->number(QStringLiteral("Width")) - oldWidth) < 1)
                band->setAttribute(QStringLiteral("Width"), number(newWidth));
        }
    });
}

// Returns an empty path unless the page is a report page and the class is a band. Otherwise it
// returns the new band's path, with every band on the page restacked in print order.
NodePath DesignDocument::addBand(const NodePath &page, const QString &className,
                                 const NodePath &childOf)
{
    const TemplateNode *p = node(page);
    if (!p || p->className != QLatin1String("TfrxReportPage") || !isBandClass(className))
        return {};
    QList<NodePath> order = bands(page);
    // The band goes after the last existing band whose rank is not higher. With ranks [1, 5, 13]
    // on the page, a Header (rank 3) gets slot 1, and a second band of the same kind goes after
    // the first one.
    int at = bandSlot(order, className);
    // A child band goes right after the band named by childOf, provided that band is on this page.
    // That band's Child attribute is then set to the new band's name.
    const bool child = className == QLatin1String("TfrxChild") && order.contains(childOf);
    if (child)
        at = int(order.indexOf(childOf)) + 1;
    QString prefix = className.mid(4); // without "Tfrx"
    // For "TfrxMasterData" the names run "MasterData1", "MasterData2", and so on.
    const QString name = uniqueName(prefix);
    const bool data = isDataBandClass(className);
    const double width = pageWidth(page);
    // The new band is appended, so its path uses the page's current child count. order places it
    // at its print position for stackBands.
    NodePath path = page + NodePath{int(p->children.size())};
    order.insert(at, path);
    edit(tr("Add %1").arg(prefix), [&](TemplateNode &root) {
        TemplateNode band;
        band.className = className;
        band.attributes = {{"Name", name},
                           {"Left", "0"},
                           {"Top", "0"},
                           {"Width", number(width)},
                           {"Height", number(data ? 18.89765 : 37.7953)}};
        if (data) {
            band.attributes.append(Attr{"DataSet", "Report"});
            band.attributes.append(Attr{"DataSetName", "Report"});
            band.attributes.append(Attr{"RowCount", "0"});
        }
        if (className == QLatin1String("TfrxGroupHeader"))
            band.attributes.append(Attr{"Condition", ""});
        mutableNode(root, page)->children.append(band);
        if (child)
            mutableNode(root, childOf)->setAttribute(QStringLiteral("Child"), name);
        stackBands(root, order);
    });
    return path;
}

// Bands follow one after another with a gap of 20 before each. With heights 37.7953 and 18.89765,
// the Tops are 20 and 77.7953, and a third band would start at 116.69295. Every path in order must
// exist in root.
void DesignDocument::stackBands(TemplateNode &root, const QList<NodePath> &order) const
{
    // One under the other, in the order they print.
    double top = bandGap;
    for (const NodePath &b : order) {
        TemplateNode *n = mutableNode(root, b);
        // Top is rewritten only when the band moved, so unchanged bands keep their attribute text.
        if (std::abs(n->number(QStringLiteral("Top")) - top) > 0.001)
            n->setAttribute(QStringLiteral("Top"), number(top));
        top += n->number(QStringLiteral("Height")) + bandGap;
    }
}

// Each band already in order is looked up in the document's own tree, so those paths must be valid
// there.
int DesignDocument::bandSlot(const QList<NodePath> &order, const QString &className) const
{
    const int rank = rankOf(className);
    int at = 0;
    for (int i = 0; i < order.size(); ++i)
        if (rankOf(node(order[i])->className) <= rank)
            at = i + 1;
    return at;
}

TemplateNode DesignDocument::makeObject(const QString &className, const QRectF &rect,
                                        const QList<std::pair<QString, QString>> &attributes) const
{
    // "TfrxMemoView" gives the name prefix "Memo", "TfrxLabelControl" gives "Label", and
    // "TfrxQRcode" stays "QRcode".
    QString prefix = className.mid(4); // without "Tfrx"
    if (prefix.endsWith(QLatin1String("View")))
        prefix.chop(4);
    else if (prefix.endsWith(QLatin1String("Control")))
        prefix.chop(7);
    TemplateNode n;
    n.className = className;
    n.attributes = {{"Name", uniqueName(prefix)},
                    {"Left", number(rect.left())},
                    {"Top", number(rect.top())},
                    {"Width", number(rect.width())},
                    {"Height", number(rect.height())}};
    const bool text =
        className == QLatin1String("TfrxMemoView") || className == QLatin1String("TfrxSysMemoView");
    const bool barcode = className == QLatin1String("TfrxBarCodeView");
    if (text || barcode)
        n.attributes += {{"Font.Charset", "1"},
                         {"Font.Color", "0"},
                         {"Font.Height", "-13"},
                         {"Font.Name", "Arial"},
                         {"Font.Style", "0"}};
    if (className == QLatin1String("TfrxSysMemoView"))
        n.attributes.append(Attr{"Text", "[Date]"});
    else if (text || className == QLatin1String("TfrxQRcode"))
        n.attributes.append(Attr{"Text", ""});
    // A barcode starts with a sample text that its kind can hold; an expression replaces it.
    if (barcode)
        n.attributes += {{"BarType", "bcCode128"},
                         {"Expression", ""},
                         {"ShowText", "True"},
                         {"Text", "12345678"},
                         {"Zoom", "1"}};
    if (className == QLatin1String("TfrxLineView"))
        n.attributes += {{"Frame.Typ", "4"}, {"Frame.Width", "1"}};
    if (className == QLatin1String("TfrxShapeView"))
        n.attributes.append(Attr{"Shape", "skRectangle"});
    if (className == QLatin1String("TfrxCheckBoxView"))
        n.attributes.append(Attr{"Checked", "True"});
    if (className.endsWith(QLatin1String("Control"))) {
        // Drops "Tfrx" and "Control": "TfrxLabelControl" has 16 characters, so this takes 5 from
        // index 4, giving "Label".
        const QString kind = className.mid(4, className.size() - 11); // "Label", "Edit"...
        if (kind == QLatin1String("Label") || kind == QLatin1String("Button") ||
            kind == QLatin1String("CheckBox") || kind == QLatin1String("RadioButton"))
            n.attributes.append(Attr{"Caption", n.attribute(QStringLiteral("Name"))});
        if (kind == QLatin1String("Edit") || kind == QLatin1String("ComboBox"))
            n.attributes.append(Attr{"Text", ""});
        if (kind == QLatin1String("ComboBox") || kind == QLatin1String("ListBox"))
            n.attributes.append(Attr{"Items.Text", ""});
        if (kind == QLatin1String("Button"))
            n.attributes.append(Attr{"ModalResult", "1"});
        if (kind == QLatin1String("CheckBox") || kind == QLatin1String("RadioButton"))
            n.attributes.append(Attr{"Checked", "False"});
    }
    // The caller's attributes win. Existing names are overwritten in place and new ones are
    // appended.
    for (const auto &a : attributes)
        n.setAttribute(a.first, a.second);
    return n;
}

// Returns an empty path when the target is not a page, band or dialog page, or when the object's
// kind does not fit it. Otherwise the object is appended and its path returned.
NodePath DesignDocument::addObject(const NodePath &band, const QString &className,
                                   const QRectF &rect,
                                   const QList<std::pair<QString, QString>> &attributes)
{
    const TemplateNode *b = node(band);
    if (!b || !isContainerClass(b->className))
        return {};
    // Dialog pages hold controls only, report pages and bands no controls.
    if (isDialogPageClass(b->className) != className.endsWith(QLatin1String("Control")))
        return {};
    const TemplateNode object = makeObject(className, rect, attributes);
    // The object is appended, so its index is the container's current child count.
    const NodePath path = band + NodePath{int(b->children.size())};
    edit(tr("Add %1").arg(object.attribute(QStringLiteral("Name"))),
         [&](TemplateNode &root) { mutableNode(root, band)->children.append(object); });
    return path;
}

// Builds a text object bound to the field, whose text for data set "Orders" and field "Price" is
// [Orders."Price"]. Only bands accept it.
NodePath DesignDocument::addFieldMemo(const NodePath &band, const QString &dataSet,
                                      const QString &field, const QPointF &at)
{
    const TemplateNode *b = node(band);
    if (!b || !isBandClass(b->className) || field.isEmpty() || dataSet.isEmpty())
        return {};
    const QString text = QStringLiteral("[%1.\"%2\"]").arg(dataSet, field);
    const TemplateNode memo = makeObject(
        QStringLiteral("TfrxMemoView"), QRectF(at, QSizeF(120.94496, 18.89765)),
        {{"DataField", field}, {"DataSet", dataSet}, {"DataSetName", dataSet}, {"Text", text}});
    // True for a data band whose DataSetName (or DataSet, when DataSetName is absent) is empty.
    const bool bindBand =
        isDataBandClass(b->className) &&
        b->attribute(QStringLiteral("DataSetName"), b->attribute(QStringLiteral("DataSet")))
            .isEmpty();
    const NodePath path = band + NodePath{int(b->children.size())};
    edit(tr("Add %1").arg(field), [&](TemplateNode &root) {
        TemplateNode *n = mutableNode(root, band);
        n->children.append(memo);
        // A data band prints once per row only when it knows its data set.
        if (bindBand) {
            n->setAttribute(QStringLiteral("DataSet"), dataSet);
            n->setAttribute(QStringLiteral("DataSetName"), dataSet);
        }
    });
    return path;
}

// Applies new rectangles to the objects and moves objects into the given bands, all as one undo
// step. It returns the objects' paths after the move. Mismatched or empty lists return the input
// unchanged.
QList<NodePath> DesignDocument::setGeometry(const QList<NodePath> &paths,
                                            const QList<QRectF> &rects,
                                            const QList<NodePath> &bands)
{
    if (paths.isEmpty() || paths.size() != rects.size())
        return paths;
    // Where each object ends up: its own band unless it was dropped onto another one.
    QList<NodePath> targets;
    for (int i = 0; i < paths.size(); ++i) {
        const NodePath to = bands.value(i);
        const TemplateNode *b = node(to);
        // A target counts only when it is a band other than the object's current parent. Otherwise
        // the object stays where it is and its target entry is empty.
        targets.append(b && isBandClass(b->className) && paths[i].size() >= 1 &&
                               to != paths[i].first(paths[i].size() - 1)
                           ? to
                           : NodePath());
    }
    QStringList names;
    // Names are read before the edit so the objects can be found again afterwards.
    for (const NodePath &p : paths)
        names.append(node(p) ? node(p)->attribute(QStringLiteral("Name")) : QString());
    edit(paths.size() == 1 ? tr("Move") : tr("Move %1 objects").arg(paths.size()),
         [&](TemplateNode &root) {
             for (int i = 0; i < paths.size(); ++i) {
                 TemplateNode *n = mutableNode(root, paths[i]);
                 if (!n)
                     continue;
                 const QRectF old = rectOf(*n);
                 const QRectF r = rects[i];
                 auto put = [&](const char *name, double now, double was) {
                     // An edge is written only when it moved by more than 0.0001 or its attribute
                     // is missing, so unmoved edges keep their text.
                     if (std::abs(now - was) > 0.0001 || !n->has(QLatin1String(name)))
                         n->setAttribute(QLatin1String(name), number(now));
                 };
                 put("Left", r.left(), old.left());
                 put("Top", r.top(), old.top());
                 put("Width", r.width(), old.width());
                 put("Height", r.height(), old.height());
             }
             // Objects taken to another band: removed last index first, so that the paths
             // still to be taken stay valid, then appended to their new bands.
             QList<int> moving;
             for (int i = 0; i < paths.size(); ++i)
                 if (!targets[i].isEmpty() && mutableNode(root, paths[i]))
                     moving.append(i);
             // Reverse lexicographic order puts {1,3,5} before {1,3,2}, so each removal shifts
             // only siblings already taken.
             std::sort(moving.begin(), moving.end(), [&](int a, int b) {
                 return std::lexicographical_compare(paths[b].begin(), paths[b].end(),
                                                     paths[a].begin(), paths[a].end());
             });
             QList<std::pair<int, TemplateNode>> taken;
             for (int i : moving) {
                 TemplateNode *parent = mutableNode(root, paths[i].first(paths[i].size() - 1));
                 taken.append({i, parent->children.takeAt(paths[i].last())});
             }
             // Objects are appended in the order they were taken, so several objects moved to one
             // band arrive in reverse path order.
             for (auto &t : taken) {
                 TemplateNode *band = mutableNode(root, targets[t.first]);
                 band->children.append(std::move(t.second));
             }
         });
    // Paths of the objects now, found by their names (siblings of a moved object shift).
    QList<NodePath> result = paths;
    for (int i = 0; i < paths.size(); ++i) {
        // When nothing changed band, the old paths still hold. Otherwise each object is looked up
        // by name in its current or target band. An object without a name keeps its old path.
        if (targets[i].isEmpty() && !std::any_of(targets.begin(), targets.end(),
                                                 [](const NodePath &t) { return !t.isEmpty(); }))
            continue;
        const NodePath band =
            targets[i].isEmpty() ? paths[i].first(paths[i].size() - 1) : targets[i];
        for (const NodePath &o : objects(band))
            if (!names[i].isEmpty() && node(o)->attribute(QStringLiteral("Name")) == names[i])
                result[i] = o;
    }
    return result;
}

// The undo text names the attribute, as in "Change Width".
void DesignDocument::setAttribute(const NodePath &path, const QString &name, const QString &value)
{
    setAttributes(path, {{name, value}}, tr("Change %1").arg(name));
}

void DesignDocument::setAttributes(const NodePath &path,
                                   const QList<std::pair<QString, QString>> &values,
                                   const QString &text)
{
    // A missing node or an empty list adds no undo entry.
    const TemplateNode *n = node(path);
    if (!n || values.isEmpty())
        return;
    edit(text, [&](TemplateNode &root) {
        TemplateNode *m = mutableNode(root, path);
        for (const auto &v : values)
            m->setAttribute(v.first, v.second);
    });
}

// Empty paths (the root) and paths that point nowhere are dropped first. The rest are sorted in
// reverse lexicographic order, so {1,2} goes before {1,0}, and a child such as {1,0} goes before
// its parent {1}. Each removal then shifts only paths already handled.
void DesignDocument::removeNodes(QList<NodePath> paths, const QString &text)
{
    paths.removeIf([&](const NodePath &p) { return p.isEmpty() || !node(p); });
    if (paths.isEmpty())
        return;
    // Deepest and last first, so that the paths still to go stay valid.
    std::sort(paths.begin(), paths.end(), [](const NodePath &a, const NodePath &b) {
        return std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end());
    });
    edit(text.isEmpty() ? tr("Delete") : text, [&](TemplateNode &root) {
        for (const NodePath &p : paths) {
            TemplateNode *parent = mutableNode(root, p.first(p.size() - 1));
            if (parent && p.last() < parent->children.size())
                parent->children.removeAt(p.last());
        }
    });
}

// Produces XML whose TfrxReport root holds the copied nodes directly, in selection order, for
// pasteObjects to read back. Returns an empty string when nothing qualifies.
QString DesignDocument::copyObjects(const QList<NodePath> &paths) const
{
    Template t;
    t.root.className = QStringLiteral("TfrxReport");
    for (const NodePath &p : paths) {
        const TemplateNode *n = node(p);
        const TemplateNode *parent = p.isEmpty() ? nullptr : node(p.first(p.size() - 1));
        // A node is copied only when its parent is a page, band or dialog page.
        if (!n || !parent || !isContainerClass(parent->className))
            continue;
        // A band goes with its objects (then not copied a second time on their own).
        const bool band =
            isBandClass(n->className) && parent->className == QLatin1String("TfrxReportPage");
        const NodePath inBand = bandOf(p);
        // A non-container object is copied on its own unless its band is also selected, since the
        // band brings it along.
        if (band || (!isContainerClass(n->className) && (inBand == p || !paths.contains(inBand))))
            t.root.children.append(*n);
    }
    if (t.root.children.isEmpty())
        return QString();
    return QString::fromUtf8(writeTemplate(t));
}

// Puts the copied objects into container and the copied bands onto container's page, as one undo
// step. It returns the new paths, objects first and bands after. Unreadable text, an unsuitable
// container or nothing that fits gives an empty list and no edit.
QList<NodePath> DesignDocument::pasteObjects(const QString &xml, const NodePath &container)
{
    const TemplateNode *c = node(container);
    if (!c || !isContainerClass(c->className) || xml.isEmpty())
        return {};
    Template t;
    if (!readTemplate(xml.toUtf8(), QString(), t, nullptr))
        return {};
    const bool dialog = isDialogPageClass(c->className);
    // The room objects are kept in: a band's or dialog's size, the printable page.
    const QSizeF room(pageWidth(pageOf(container)),
                      isBandClass(c->className) || dialog
                          ? c->number(QStringLiteral("Height"))
                          : std::max(10.0, c->number(QStringLiteral("PaperHeight"), 297) -
                                               c->number(QStringLiteral("TopMargin"), 10) -
                                               c->number(QStringLiteral("BottomMargin"), 10)) *
                                pixelsPerMm);
    QList<TemplateNode> pasted;
    QSet<QString> taken;
    collectNames(m_report.root, taken);
    QHash<QString, QString> renamed; // bands: old name → new name
    // A name taken gets the first free one of its kind ("Memo3" may become "Memo5").
    auto freeName = [&](TemplateNode &n) {
        const QString name = n.attribute(QStringLiteral("Name"));
        if (name.isEmpty() || taken.contains(name.toLower())) {
            QString prefix = name;
            // Trailing digits are stripped to get the kind, and a name of digits only gets
            // "Object". Each name, kept or new, goes into taken, so two pasted nodes do not get
            // the same name. The old name is returned for the band renaming map.
            while (!prefix.isEmpty() && prefix.back().isDigit())
                prefix.chop(1);
            if (prefix.isEmpty())
                prefix = QStringLiteral("Object");
            QString fresh;
            for (int i = 1;; ++i) {
                fresh = prefix + QString::number(i);
                if (!taken.contains(fresh.toLower()))
                    break;
            }
            n.setAttribute(QStringLiteral("Name"), fresh);
        }
        taken.insert(n.attribute(QStringLiteral("Name")).toLower());
        return name;
    };
    // Bands go onto the report page the container lies in, each where its kind prints.
    const NodePath page = pageOf(container);
    const TemplateNode *pageNode = node(page);
    const bool reportPage = pageNode && pageNode->className == QLatin1String("TfrxReportPage");
    QList<TemplateNode> bandsPasted;
    for (TemplateNode n : t.root.children) {
        // Bands are pasted only when the page is a report page. A band without a Name is left out.
        if (!reportPage || !isBandClass(n.className) || !n.has(QStringLiteral("Name")))
            continue;
        const QString old = freeName(n);
        renamed.insert(old, n.attribute(QStringLiteral("Name")));
        for (TemplateNode &o : n.children)
            if (o.has(QStringLiteral("Name")))
                freeName(o);
        // A band wider than the page's printable width is narrowed to it.
        if (n.number(QStringLiteral("Width")) > pageWidth(page))
            n.setAttribute(QStringLiteral("Width"), number(pageWidth(page)));
        bandsPasted.append(std::move(n));
    }
    // A child band stays the child of a band pasted with it; another band keeps its own.
    for (TemplateNode &b : bandsPasted) {
        const QString child = b.attribute(QStringLiteral("Child"));
        if (child.isEmpty())
            continue;
        if (renamed.contains(child))
            b.setAttribute(QStringLiteral("Child"), renamed.value(child));
        else
            b.attributes.removeIf([](const Attr &a) { return a.first == QLatin1String("Child"); });
    }
    for (TemplateNode n : t.root.children) {
        const bool control = n.className.endsWith(QLatin1String("Control"));
        // Left out here are unnamed nodes, containers, and objects of the wrong kind for the
        // container: controls outside a dialog page and non-controls inside one.
        if (!n.has(QStringLiteral("Name")) || isContainerClass(n.className) || control != dialog)
            continue;
        freeName(n);
        QRectF r = rectOf(n);
        // Kept inside the room. With room width 718, an object 100 wide at left 700 moves to 618,
        // and a negative Top becomes 0.
        r.moveLeft(std::clamp(r.left(), 0.0, std::max(0.0, room.width() - r.width())));
        r.moveTop(std::clamp(r.top(), 0.0, std::max(0.0, room.height() - r.height())));
        if (std::abs(r.left() - n.number(QStringLiteral("Left"))) > 0.0001)
            n.setAttribute(QStringLiteral("Left"), number(r.left()));
        if (std::abs(r.top() - n.number(QStringLiteral("Top"))) > 0.0001)
            n.setAttribute(QStringLiteral("Top"), number(r.top()));
        pasted.append(std::move(n));
    }
    if (pasted.isEmpty() && bandsPasted.isEmpty())
        return {};
    QList<NodePath> paths;
    // Objects are appended after the container's existing children, in the order they were read.
    for (int i = 0; i < pasted.size(); ++i)
        paths.append(container + NodePath{int(c->children.size()) + i});
    // The bands stay together in the order they had, where the first one's kind prints
    // (a child band copied with its band stays under it).
    std::stable_sort(bandsPasted.begin(), bandsPasted.end(),
                     [](const TemplateNode &a, const TemplateNode &b) {
                         return a.number(QStringLiteral("Top")) < b.number(QStringLiteral("Top"));
                     });
    QList<NodePath> order = bandsPasted.isEmpty() ? QList<NodePath>() : bands(page);
    // Every pasted band takes the slot of the first band's kind and follows on from it.
    const int slot = bandsPasted.isEmpty() ? 0 : bandSlot(order, bandsPasted[0].className);
    // After the objects when those go onto the page itself.
    const int first = bandsPasted.isEmpty() ? 0
                                            : int(pageNode->children.size()) +
                                                  (container == page ? int(pasted.size()) : 0);
    for (int i = 0; i < bandsPasted.size(); ++i) {
        const NodePath band = page + NodePath{first + i};
        order.insert(slot + i, band);
        paths.append(band);
    }
    // After appending, stackBands rewrites the Tops of all the page's bands in the new order.
    edit(tr("Paste"), [&](TemplateNode &root) {
        mutableNode(root, container)->children.append(pasted);
        if (!bandsPasted.isEmpty()) {
            mutableNode(root, page)->children.append(bandsPasted);
            stackBands(root, order);
        }
    });
    return paths;
}

QList<ReportVariable> DesignDocument::variables() const
{
    QList<ReportVariable> out;
    // Each item gives its Name and Value, and a missing attribute reads as an empty string.
    if (const TemplateNode *v = m_report.root.child(QStringLiteral("Variables"))) {
        for (const TemplateNode &item : v->children)
            out.append(
                {item.attribute(QStringLiteral("Name")), item.attribute(QStringLiteral("Value"))});
    } else if (m_report.root.has(QStringLiteral("PropData"))) {
        // Older templates keep them in the root's binary blob; once edited they are written
        // as an element, which the engine then reads instead.
        for (const auto &[name, value] :
             readRootPropData(m_report.root.attribute(QStringLiteral("PropData"))).variables)
            out.append({name, value});
    }
    return out;
}

// Builds a fresh Variables element in the given order and keeps the old element's own attributes.
// A category gets no Value attribute.
TemplateNode DesignDocument::variablesNode(const QList<ReportVariable> &variables) const
{
    const TemplateNode *old = m_report.root.child(QStringLiteral("Variables"));
    TemplateNode list;
    list.className = QStringLiteral("Variables");
    if (old)
        list.attributes = old->attributes;
    for (const ReportVariable &v : variables) {
        TemplateNode item;
        item.className = QStringLiteral("item");
        // A variable that stays keeps what else its item says.
        if (old)
            for (const TemplateNode &o : old->children)
                if (o.attribute(QStringLiteral("Name")) == v.name) {
                    item = o;
                    break;
                }
        item.setAttribute(QStringLiteral("Name"), v.name);
        if (!v.isCategory())
            item.setAttribute(QStringLiteral("Value"), v.value);
        else
            item.removeAttribute(QStringLiteral("Value"));
        list.children.append(item);
    }
    return list;
}

// Replaces the first Variables element where it stands. If there is none, the new one goes after
// the last Datasets element, or first when there is no Datasets element.
void DesignDocument::putVariables(TemplateNode &root, TemplateNode list)
{
    auto &children = root.children;
    auto it = std::find_if(children.begin(), children.end(), [](const TemplateNode &c) {
        return c.className == QLatin1String("Variables");
    });
    if (it != children.end()) {
        *it = std::move(list);
        return;
    }
    // After the data sets, as report files keep them.
    int at = 0;
    for (int i = 0; i < children.size(); ++i)
        if (children[i].className == QLatin1String("Datasets"))
            at = i + 1;
    children.insert(at, std::move(list));
}

// Changes the tree directly, with no undo entry.
void DesignDocument::setVariables(const QList<ReportVariable> &variables)
{
    putVariables(m_report.root, variablesNode(variables));
    emit changed();
}

void DesignDocument::changeVariables(const QList<ReportVariable> &variables,
                                     const QList<std::pair<QString, QString>> &renamed)
{
    // With no renames, the same count, the same names in the same order and the same values
    // (ignored for categories), there is nothing to change and no undo entry is made.
    if (renamed.isEmpty() && variables.size() == this->variables().size()) {
        bool same = true;
        const QList<ReportVariable> now = this->variables();
        for (int i = 0; i < now.size() && same; ++i)
            same = now[i].name == variables[i].name &&
                   (now[i].isCategory() || now[i].value == variables[i].value);
        if (same)
            return;
    }
    TemplateNode list = variablesNode(variables);
    QList<std::pair<QRegularExpression, QString>> renames;
    // Each rename becomes a case-insensitive pattern for the old name between [ or < and ] or >.
    // Renaming "Total" to "Sum" turns "[total]" into "[Sum]" and "<Total>" into "<Sum>", keeping
    // the brackets. Names that are blank or unchanged are skipped.
    for (const auto &[from, to] : renamed)
        if (!from.trimmed().isEmpty() && from != to)
            renames.append({QRegularExpression(QStringLiteral("([<\\[])") +
                                                   QRegularExpression::escape(from.trimmed()) +
                                                   QStringLiteral("([>\\]])"),
                                               QRegularExpression::CaseInsensitiveOption),
                            QStringLiteral("\\1") + to.trimmed() + QStringLiteral("\\2")});
    std::function<void(TemplateNode &)> rename = [&](TemplateNode &n) {
        for (auto &a : n.attributes)
            for (const auto &[pattern, replacement] : renames)
                if (a.second.contains(pattern))
                    a.second.replace(pattern, replacement);
        // The Variables element is skipped, since it has just been rebuilt with the new names.
        for (TemplateNode &c : n.children)
            if (c.className != QLatin1String("Variables"))
                rename(c);
    };
    edit(tr("Variables"), [&](TemplateNode &root) {
        putVariables(root, list);
        if (!renames.isEmpty())
            rename(root);
    });
}

// Collects, in the order found, the field names referenced as DataSet."Field" in any attribute.
// For data set "Orders", the text [orders."Price"] yields "Price". Duplicates that differ only in
// case are listed once.
QStringList DesignDocument::fieldsUsed(const QString &dataSet) const
{
    QStringList out;
    const QRegularExpression ref(QRegularExpression::escape(dataSet) +
                                     QStringLiteral("\\.\"([^\"]+)\""),
                                 QRegularExpression::CaseInsensitiveOption);
    std::function<void(const TemplateNode &)> scan = [&](const TemplateNode &n) {
        for (const auto &a : n.attributes) {
            auto it = ref.globalMatch(a.second);
            while (it.hasNext()) {
                const QString f = it.next().captured(1);
                if (!out.contains(f, Qt::CaseInsensitive))
                    out.append(f);
            }
        }
        for (const TemplateNode &c : n.children)
            scan(c);
    };
    scan(m_report.root);
    return out;
}

} // namespace reports::designer
