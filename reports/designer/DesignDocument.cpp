#include "reports/designer/DesignDocument.h"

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

// The space between bands on the design surface, where each band's caption stands.
constexpr double bandGap = 20;

} // namespace

// One edit: the tree before and after it.
class SnapshotCommand : public QUndoCommand
{
public:
    SnapshotCommand(DesignDocument *doc, const QString &text, TemplateNode before,
                    TemplateNode after)
        : QUndoCommand(text), m_doc(doc), m_before(std::move(before)), m_after(std::move(after))
    {
    }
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
        {"TfrxQRcode", "QR code"},
    };
    return list;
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

DesignDocument::DesignDocument(QObject *parent) : QObject(parent)
{
    newReport();
}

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

bool DesignDocument::open(const QString &path, QString *error)
{
    Template t;
    if (!loadTemplateFile(path, t, error))
        return false;
    m_report = std::move(t);
    m_fileName = path;
    // A file that writes its numbers with a decimal comma gets new numbers written so too.
    static const QRegularExpression comma(QStringLiteral("^-?\\d+,\\d+$"));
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
    Template t = m_report;
    t.fileName = path;
    if (!saveTemplateFile(t, path, error))
        return false;
    m_fileName = path;
    m_report.fileName = path;
    m_undo.setClean();
    return true;
}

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

QList<NodePath> DesignDocument::pages() const
{
    QList<NodePath> out;
    for (int i = 0; i < m_report.root.children.size(); ++i)
        if (m_report.root.children[i].className == QLatin1String("TfrxReportPage"))
            out.append(NodePath{i});
    return out;
}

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

QList<NodePath> DesignDocument::objects(const NodePath &band) const
{
    QList<NodePath> out;
    const TemplateNode *b = node(band);
    if (!b)
        return out;
    for (int i = 0; i < b->children.size(); ++i)
        if (b->children[i].has(QStringLiteral("Name")) && !isBandClass(b->children[i].className))
            out.append(band + NodePath{i});
    return out;
}

NodePath DesignDocument::pageOf(const NodePath &path) const
{
    return path.isEmpty() ? NodePath() : NodePath{path.first()};
}

NodePath DesignDocument::bandOf(const NodePath &path) const
{
    for (int len = 1; len <= path.size(); ++len) {
        const NodePath p = path.first(len);
        if (const TemplateNode *n = node(p); n && isBandClass(n->className))
            return p;
    }
    return {};
}

double DesignDocument::pageWidth(const NodePath &page) const
{
    const TemplateNode *p = node(page);
    if (!p)
        return 718.1107;
    const double mm = p->number(QStringLiteral("PaperWidth"), 210) -
                      p->number(QStringLiteral("LeftMargin"), 10) -
                      p->number(QStringLiteral("RightMargin"), 10);
    return std::max(10.0, mm) * pixelsPerMm;
}

QRectF DesignDocument::rectOf(const TemplateNode &n)
{
    return QRectF(n.number(QStringLiteral("Left")), n.number(QStringLiteral("Top")),
                  std::max(0.0, n.number(QStringLiteral("Width"))),
                  std::max(0.0, n.number(QStringLiteral("Height"))));
}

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

QString DesignDocument::uniqueName(const QString &prefix) const
{
    QSet<QString> names;
    std::function<void(const TemplateNode &)> collect = [&](const TemplateNode &n) {
        if (n.has(QStringLiteral("Name")))
            names.insert(n.attribute(QStringLiteral("Name")).toLower());
        for (const TemplateNode &c : n.children)
            collect(c);
    };
    collect(m_report.root);
    for (int i = 1;; ++i) {
        const QString name = prefix + QString::number(i);
        if (!names.contains(name.toLower()))
            return name;
    }
}

void DesignDocument::edit(const QString &text,
                          const std::function<void(TemplateNode &root)> &change)
{
    TemplateNode before = m_report.root;
    change(m_report.root);
    m_undo.push(new SnapshotCommand(this, text, std::move(before), m_report.root));
    emit changed();
}

void DesignDocument::restore(const TemplateNode &root)
{
    m_report.root = root;
    emit changed();
}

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

NodePath DesignDocument::addBand(const NodePath &page, const QString &className,
                                 const NodePath &childOf)
{
    const TemplateNode *p = node(page);
    if (!p || p->className != QLatin1String("TfrxReportPage") || !isBandClass(className))
        return {};
    QList<NodePath> order = bands(page);
    const int rank = rankOf(className);
    int at = 0;
    for (int i = 0; i < order.size(); ++i)
        if (rankOf(node(order[i])->className) <= rank)
            at = i + 1;
    const bool child = className == QLatin1String("TfrxChild") && order.contains(childOf);
    if (child)
        at = int(order.indexOf(childOf)) + 1;
    QString prefix = className.mid(4); // without "Tfrx"
    const QString name = uniqueName(prefix);
    const bool data = isDataBandClass(className);
    const double width = pageWidth(page);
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
        // One under the other, in the order they print.
        double top = bandGap;
        for (const NodePath &b : order) {
            TemplateNode *n = mutableNode(root, b);
            if (std::abs(n->number(QStringLiteral("Top")) - top) > 0.001)
                n->setAttribute(QStringLiteral("Top"), number(top));
            top += n->number(QStringLiteral("Height")) + bandGap;
        }
    });
    return path;
}

TemplateNode DesignDocument::makeObject(const QString &className, const QRectF &rect,
                                        const QList<std::pair<QString, QString>> &attributes) const
{
    QString prefix = className.mid(4); // without "Tfrx"
    if (prefix.endsWith(QLatin1String("View")))
        prefix.chop(4);
    TemplateNode n;
    n.className = className;
    n.attributes = {{"Name", uniqueName(prefix)},
                    {"Left", number(rect.left())},
                    {"Top", number(rect.top())},
                    {"Width", number(rect.width())},
                    {"Height", number(rect.height())}};
    const bool text =
        className == QLatin1String("TfrxMemoView") || className == QLatin1String("TfrxSysMemoView");
    if (text)
        n.attributes += {{"Font.Charset", "1"},
                         {"Font.Color", "0"},
                         {"Font.Height", "-13"},
                         {"Font.Name", "Arial"},
                         {"Font.Style", "0"}};
    if (className == QLatin1String("TfrxSysMemoView"))
        n.attributes.append(Attr{"Text", "[Date]"});
    else if (text || className == QLatin1String("TfrxQRcode"))
        n.attributes.append(Attr{"Text", ""});
    if (className == QLatin1String("TfrxLineView"))
        n.attributes += {{"Frame.Typ", "4"}, {"Frame.Width", "1"}};
    if (className == QLatin1String("TfrxShapeView"))
        n.attributes.append(Attr{"Shape", "skRectangle"});
    if (className == QLatin1String("TfrxCheckBoxView"))
        n.attributes.append(Attr{"Checked", "True"});
    for (const auto &a : attributes)
        n.setAttribute(a.first, a.second);
    return n;
}

NodePath DesignDocument::addObject(const NodePath &band, const QString &className,
                                   const QRectF &rect,
                                   const QList<std::pair<QString, QString>> &attributes)
{
    const TemplateNode *b = node(band);
    if (!b || !isBandClass(b->className))
        return {};
    const TemplateNode object = makeObject(className, rect, attributes);
    const NodePath path = band + NodePath{int(b->children.size())};
    edit(tr("Add %1").arg(object.attribute(QStringLiteral("Name"))),
         [&](TemplateNode &root) { mutableNode(root, band)->children.append(object); });
    return path;
}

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
        targets.append(b && isBandClass(b->className) && paths[i].size() >= 1 &&
                               to != paths[i].first(paths[i].size() - 1)
                           ? to
                           : NodePath());
    }
    QStringList names;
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
             std::sort(moving.begin(), moving.end(), [&](int a, int b) {
                 return std::lexicographical_compare(paths[b].begin(), paths[b].end(),
                                                     paths[a].begin(), paths[a].end());
             });
             QList<std::pair<int, TemplateNode>> taken;
             for (int i : moving) {
                 TemplateNode *parent = mutableNode(root, paths[i].first(paths[i].size() - 1));
                 taken.append({i, parent->children.takeAt(paths[i].last())});
             }
             for (auto &t : taken) {
                 TemplateNode *band = mutableNode(root, targets[t.first]);
                 band->children.append(std::move(t.second));
             }
         });
    // Paths of the objects now, found by their names (siblings of a moved object shift).
    QList<NodePath> result = paths;
    for (int i = 0; i < paths.size(); ++i) {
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

void DesignDocument::setAttribute(const NodePath &path, const QString &name, const QString &value)
{
    setAttributes(path, {{name, value}}, tr("Change %1").arg(name));
}

void DesignDocument::setAttributes(const NodePath &path,
                                   const QList<std::pair<QString, QString>> &values,
                                   const QString &text)
{
    const TemplateNode *n = node(path);
    if (!n || values.isEmpty())
        return;
    edit(text, [&](TemplateNode &root) {
        TemplateNode *m = mutableNode(root, path);
        for (const auto &v : values)
            m->setAttribute(v.first, v.second);
    });
}

void DesignDocument::removeNodes(QList<NodePath> paths)
{
    paths.removeIf([&](const NodePath &p) { return p.isEmpty() || !node(p); });
    if (paths.isEmpty())
        return;
    // Deepest and last first, so that the paths still to go stay valid.
    std::sort(paths.begin(), paths.end(), [](const NodePath &a, const NodePath &b) {
        return std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end());
    });
    edit(tr("Delete"), [&](TemplateNode &root) {
        for (const NodePath &p : paths) {
            TemplateNode *parent = mutableNode(root, p.first(p.size() - 1));
            if (parent && p.last() < parent->children.size())
                parent->children.removeAt(p.last());
        }
    });
}

QList<ReportVariable> DesignDocument::variables() const
{
    QList<ReportVariable> out;
    if (const TemplateNode *v = m_report.root.child(QStringLiteral("Variables")))
        for (const TemplateNode &item : v->children)
            out.append(
                {item.attribute(QStringLiteral("Name")), item.attribute(QStringLiteral("Value"))});
    return out;
}

void DesignDocument::setVariables(const QList<ReportVariable> &variables)
{
    TemplateNode list;
    list.className = QStringLiteral("Variables");
    for (const ReportVariable &v : variables) {
        TemplateNode item;
        item.className = QStringLiteral("item");
        item.attributes.append(Attr{QStringLiteral("Name"), v.name});
        if (!v.isCategory())
            item.attributes.append(Attr{QStringLiteral("Value"), v.value});
        list.children.append(item);
    }
    auto &children = m_report.root.children;
    auto it = std::find_if(children.begin(), children.end(), [](const TemplateNode &c) {
        return c.className == QLatin1String("Variables");
    });
    if (it != children.end())
        *it = list;
    else
        children.insert(0, list);
    emit changed();
}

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
