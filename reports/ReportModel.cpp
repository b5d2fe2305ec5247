/*
 * Turns a parsed report template into the ReportModel that the engine lays out. buildReportModel()
 * walks the root's children and reads data set names, variables, dialog pages and report pages.
 * Each page's bands go through bandOf(), and the views inside bands or on the page go through
 * collectViews() and viewOf(). These read geometry, fonts, frames, colours and kind-specific
 * settings, using a default for any attribute that is missing. The models keep pointers to their
 * template nodes, so the Template must outlive them. The first view of an unknown class stops the
 * build with an error naming the file, the object and the class.
 */
#include "reports/ReportModel.h"

#include "reports/PropData.h"

#include <algorithm>
#include <cmath>

namespace reports
{

QColor templateColor(const QString &text, const QColor &fallback)
{
    // Accepts "$" followed by hex, a decimal number, or a name starting with "cl". Empty or
    // unparsable text gives the fallback.
    QString t = text.trimmed();
    if (t.isEmpty())
        return fallback;
    bool ok = false;
    qint64 v;
    if (t.startsWith(QLatin1Char('$')))
        v = t.mid(1).toLongLong(&ok, 16);
    else if (t.startsWith(QLatin1String("cl")))
        return QColor(); // named colours other than the usual ones carry no fill
    else
        v = qint64(parseTemplateNumber(t, &ok));
    if (!ok)
        return fallback;
    // The cast keeps the low 32 bits, so a negative value gets its top byte set and is read below
    // as a system or ARGB colour. For example -1 becomes 0xFFFFFFFF, whose low byte 0xFF hits the
    // default case and gives black.
    const quint32 u = quint32(v);
    if (u == 0x1FFFFFFF) // clNone
        return QColor();
    // A top byte of 0xFF marks a system colour; its index is taken from the low byte only.
    if ((u & 0xFF000000u) == 0xFF000000u) {
        // System colours: the usual desktop scheme.
        switch (u & 0xFF) {
        case 5:  // window
        case 14: // highlight text
            return Qt::white;
        case 15: // button face
        case 4:  // menu
            return QColor(240, 240, 240);
        case 13: // highlight
            return QColor(0, 120, 215);
        case 16: // button shadow
        case 17: // gray text
            return QColor(160, 160, 160);
        default:
            return Qt::black;
        }
    }
    if ((u & 0xFF000000u) != 0) // a file that writes ARGB
        return QColor::fromRgba(u);
    // With a zero top byte the value is in blue-green-red order, with red in the low byte. So
    // "$0000FF", or the decimal 255, is pure red.
    return QColor(int(u & 0xFF), int((u >> 8) & 0xFF), int((u >> 16) & 0xFF));
}

namespace
{

struct BandClass {
    const char *name;
    BandKind kind;
};
// Maps template class names to band kinds. isBandClass() searches this table in order.
const BandClass bandClasses[] = {
    {"TfrxReportTitle", BandKind::ReportTitle},
    {"TfrxReportSummary", BandKind::ReportSummary},
    {"TfrxPageHeader", BandKind::PageHeader},
    {"TfrxPageFooter", BandKind::PageFooter},
    {"TfrxColumnHeader", BandKind::ColumnHeader},
    {"TfrxColumnFooter", BandKind::ColumnFooter},
    {"TfrxHeader", BandKind::Header},
    {"TfrxGroupHeader", BandKind::GroupHeader},
    {"TfrxMasterData", BandKind::MasterData},
    {"TfrxDetailData", BandKind::DetailData},
    {"TfrxSubdetailData", BandKind::SubdetailData},
    {"TfrxGroupFooter", BandKind::GroupFooter},
    {"TfrxFooter", BandKind::Footer},
    {"TfrxChild", BandKind::Child},
    {"TfrxOverlay", BandKind::Overlay},
};

struct ViewClass {
    const char *name;
    ViewKind kind;
};
// Maps template class names to view kinds. A class that is neither here, nor a band, nor in
// isIgnoredClass() makes viewOf() fail.
const ViewClass viewClasses[] = {
    {"TfrxMemoView", ViewKind::Memo},       {"TfrxSysMemoView", ViewKind::SystemMemo},
    {"TfrxPictureView", ViewKind::Picture}, {"TfrxLineView", ViewKind::Line},
    {"TfrxShapeView", ViewKind::Shape},     {"TfrxCheckBoxView", ViewKind::CheckBox},
    {"TfrxBarCodeView", ViewKind::Barcode}, {"TfrxSubreport", ViewKind::SubReport},
    {"TfrxQRcode", ViewKind::QRCode},
};

// Containers that may sit on a page or band and whose contents the engine does not draw;
// they are kept in the template and skipped by the layout.
bool isIgnoredClass(const QString &c)
{
    static const QStringList names = {
        "TfrxDBDataset",     "TfrxUserDataSet",        "TfrxADOQuery",     "TfrxIBXQuery",
        "TfrxFIBQuery",      "TfrxDBXQuery",           "TfrxBDEQuery",     "TfrxDialogControls",
        "TfrxCrossView",     "TfrxDBCrossView",        "TfrxChartView",    "TfrxRichView",
        "TfrxOLEView",       "TfrxTableObject",        "TfrxGradientView", "TfrxMapView",
        "TfrxBarcode2DView", "TfrxCellularTextObject", "TfrxZipCodeView",  "TfrxDotMatrixMemoView",
    };
    return names.contains(c);
}

bool isBandClass(const QString &c, BandKind *kind)
{
    for (const auto &b : bandClasses)
        if (c == QLatin1String(b.name)) {
            // The kind pointer is optional, so callers that only test the class can pass null.
            if (kind)
                *kind = b.kind;
            return true;
        }
    return false;
}

QRectF rectOf(const TemplateNode &n)
{
    // Only the size is clamped at zero. Left and Top may be negative.
    return QRectF(n.number(QStringLiteral("Left")), n.number(QStringLiteral("Top")),
                  std::max(0.0, n.number(QStringLiteral("Width"))),
                  std::max(0.0, n.number(QStringLiteral("Height"))));
}

// Returns a side mask of left 1, right 2, top 4 and bottom 8. Bit i matches f.line[i] in
// frameOf(). A numeric value keeps its low four bits, so 21 gives 5. A set text such as
// "[ftLeft,ftTop]" also gives 5.
int frameSides(const QString &text)
{
    bool ok = false;
    const double v = parseTemplateNumber(text, &ok);
    if (ok) // a number beyond any int frames nothing
        return std::isfinite(v) && std::abs(v) < 2147483648.0 ? int(v) & 15 : 0;
    int sides = 0;
    if (text.contains(QLatin1String("ftLeft")))
        sides |= 1;
    if (text.contains(QLatin1String("ftRight")))
        sides |= 2;
    if (text.contains(QLatin1String("ftTop")))
        sides |= 4;
    if (text.contains(QLatin1String("ftBottom")))
        sides |= 8;
    return sides;
}

Qt::PenStyle penStyle(const QString &s)
{
    if (s == QLatin1String("fsDash"))
        return Qt::DashLine;
    if (s == QLatin1String("fsDot"))
        return Qt::DotLine;
    if (s == QLatin1String("fsDashDot"))
        return Qt::DashDotLine;
    if (s == QLatin1String("fsDashDotDot"))
        return Qt::DashDotDotLine;
    // Empty or unknown style names draw solid lines.
    return Qt::SolidLine;
}

Frame frameOf(const TemplateNode &n)
{
    Frame f;
    f.sides = frameSides(n.attribute(QStringLiteral("Frame.Typ")));
    // The shared colour, width and style are read first. Each side then overrides only what its
    // own attributes give, because an absent per-side colour returns the shared colour as
    // fallback.
    FrameLine common;
    common.color = templateColor(n.attribute(QStringLiteral("Frame.Color")), Qt::black);
    common.width = n.number(QStringLiteral("Frame.Width"), 1);
    common.style = penStyle(n.attribute(QStringLiteral("Frame.Style")));
    static const char *const sides[4] = {"Left", "Right", "Top", "Bottom"};
    for (int i = 0; i < 4; ++i) {
        FrameLine l = common;
        const QString prefix = QStringLiteral("Frame.%1Line.").arg(QLatin1String(sides[i]));
        l.color = templateColor(n.attribute(prefix + "Color"), l.color);
        l.width = n.number(prefix + "Width", l.width);
        // Only an explicit per-side style is read, because penStyle() of an absent attribute would
        // turn a shared dashed style back to solid.
        if (n.has(prefix + "Style"))
            l.style = penStyle(n.attribute(prefix + "Style"));
        f.line[i] = l;
    }
    return f;
}

QFont fontOf(const TemplateNode &n, QColor *color)
{
    QFont font(n.attribute(QStringLiteral("Font.Name"), QStringLiteral("Arial")));
    double px = 13;
    // Font.Height is already in pixels and may be negative, so its absolute value is used.
    // Font.Size is in points and is converted at 96 DPI: 10 pt becomes 13.33 px, then 13 px after
    // rounding. With neither, 13 px is used.
    if (n.has(QStringLiteral("Font.Height")))
        px = std::abs(n.number(QStringLiteral("Font.Height"), -13));
    else if (n.has(QStringLiteral("Font.Size")))
        px = std::abs(n.number(QStringLiteral("Font.Size"), 10)) * 96.0 / 72.0;
    // Clamped as a double: a damaged template may give any size, even one no int holds.
    font.setPixelSize(std::isfinite(px) ? int(std::clamp(px + 0.5, 1.0, 1000.0)) : 13);
    // The style bits are 1 bold, 2 italic, 4 underline and 8 strike-out.
    const int style = n.integer(QStringLiteral("Font.Style"), 0);
    font.setBold(style & 1);
    font.setItalic(style & 2);
    font.setUnderline(style & 4);
    font.setStrikeOut(style & 8);
    // Ligatures would turn "fi" into one glyph that text search and copying in PDF readers
    // no longer find.
    font.setStyleStrategy(QFont::PreferNoShaping);
    *color = templateColor(n.attribute(QStringLiteral("Font.Color")), Qt::black);
    // A "cl" name or clNone yields an invalid colour. Text falls back to black so that it is
    // always drawn.
    if (!color->isValid())
        *color = Qt::black;
    return font;
}

bool viewOf(const TemplateNode &n, ViewModel &v, QString *error, const QString &fileName)
{
    bool known = false;
    // Class names in the table are distinct, so at most one entry matches.
    for (const auto &c : viewClasses)
        if (n.className == QLatin1String(c.name)) {
            v.kind = c.kind;
            known = true;
        }
    v.className = n.className;
    v.name = n.attribute(QStringLiteral("Name"));
    // v.kind and the other fields stay unset here. The caller gets false, and collectViews() and
    // buildReportModel() stop with this message.
    if (!known) {
        if (error)
            *error = QStringLiteral("Report template %1: object %2 is of the unknown class %3")
                         .arg(fileName, v.name, n.className);
        return false;
    }
    // A pointer into the template tree; the node must outlive this ViewModel.
    v.node = &n;
    v.rect = rectOf(n);
    v.visible = n.boolean(QStringLiteral("Visible"), true);
    // The text is taken from the first non-empty source in this order: Text, Memo.Text, Memo.UTF8
    // and Memo.UTF8W.
    v.text = n.attribute(QStringLiteral("Text"), n.attribute(QStringLiteral("Memo.Text")));
    // Older files keep the text as UTF-8 bytes written one character per byte.
    if (v.text.isEmpty() && n.has(QStringLiteral("Memo.UTF8")))
        v.text = QString::fromUtf8(n.attribute(QStringLiteral("Memo.UTF8")).toLatin1());
    if (v.text.isEmpty() && n.has(QStringLiteral("Memo.UTF8W")))
        v.text = n.attribute(QStringLiteral("Memo.UTF8W"));
    v.font = fontOf(n, &v.fontColor);
    const QString h = n.attribute(QStringLiteral("HAlign"));
    const QString va = n.attribute(QStringLiteral("VAlign"));
    Qt::Alignment a = h == QLatin1String("haRight")    ? Qt::AlignRight
                      : h == QLatin1String("haCenter") ? Qt::AlignHCenter
                                                       : Qt::AlignLeft;
    // Block alignment sets justify and keeps the horizontal alignment at left.
    v.justify = h == QLatin1String("haBlock");
    a |= va == QLatin1String("vaBottom")   ? Qt::AlignBottom
         : va == QLatin1String("vaCenter") ? Qt::AlignVCenter
                                           : Qt::AlignTop;
    v.alignment = a;
    v.wordWrap = n.boolean(QStringLiteral("WordWrap"), true);
    v.allowExpressions = n.boolean(QStringLiteral("AllowExpressions"), true);
    const QStringList delimiters =
        n.attribute(QStringLiteral("ExpressionDelimiters"), QStringLiteral("[,]"))
            .split(QLatin1Char(','));
    // The default "[,]" splits into "[" and "]". A value that does not split into exactly two
    // non-empty parts leaves the ViewModel's own delimiters.
    if (delimiters.size() == 2 && !delimiters[0].isEmpty() && !delimiters[1].isEmpty()) {
        v.openDelimiter = delimiters[0];
        v.closeDelimiter = delimiters[1];
    }
    v.frame = frameOf(n);
    // Fill.BackColor takes precedence over Color. With neither, templateColor() of empty text
    // returns its default.
    v.fill = templateColor(
        n.attribute(QStringLiteral("Fill.BackColor"), n.attribute(QStringLiteral("Color"))));
    const QString dk = n.attribute(QStringLiteral("DisplayFormat.Kind"));
    v.displayFormat = n.attribute(QStringLiteral("DisplayFormat.FormatStr"));
    // A format string with no kind is treated as numeric.
    v.displayKind = dk == QLatin1String("fkNumeric")               ? DisplayKind::Numeric
                    : dk == QLatin1String("fkDateTime")            ? DisplayKind::DateTime
                    : dk == QLatin1String("fkBoolean")             ? DisplayKind::Boolean
                    : (dk.isEmpty() && !v.displayFormat.isEmpty()) ? DisplayKind::Numeric
                                                                   : DisplayKind::Text;
    v.highlightCondition = n.attribute(QStringLiteral("Highlight.Condition"));
    v.highlightFontColor = templateColor(n.attribute(QStringLiteral("Highlight.Font.Color")));
    v.highlightFill = templateColor(n.attribute(QStringLiteral("Highlight.Fill.BackColor"),
                                                n.attribute(QStringLiteral("Highlight.Color"))));
    // Normalises any angle into 0 to 359. For example -90 becomes ((-90 % 360) + 360) % 360 = 270
    // and is kept, while 45 becomes 0, because only quarter turns that swap width and height are
    // supported.
    const int r = ((n.integer(QStringLiteral("Rotation"), 0) % 360) + 360) % 360;
    v.rotation = (r == 90 || r == 270) ? r : 0;
    v.autoWidth = n.boolean(QStringLiteral("AutoWidth"), false);
    v.htmlTags = n.boolean(QStringLiteral("AllowHTMLTags"), false);
    const QString sm = n.attribute(QStringLiteral("StretchMode"));
    v.stretch = sm == QLatin1String("smActualHeight") ? StretchMode::ActualHeight
                : sm == QLatin1String("smMaxHeight")  ? StretchMode::MaxHeight
                                                      : StretchMode::None;
    v.hideZeros = n.boolean(QStringLiteral("HideZeros"), false);
    v.dataSet = n.attribute(QStringLiteral("DataSetName"), n.attribute(QStringLiteral("DataSet")));
    v.dataField = n.attribute(QStringLiteral("DataField"));
    v.gapX = n.number(QStringLiteral("GapX"), 2);
    v.gapY = n.number(QStringLiteral("GapY"), 1);
    v.expression = n.attribute(QStringLiteral("Expression"));
    v.onBeforePrint = n.attribute(QStringLiteral("OnBeforePrint"));
    switch (v.kind) {
    case ViewKind::Picture:
        v.pictureData = pictureBytes(n.attribute(QStringLiteral("Picture.PropData")));
        v.fileLink = n.attribute(QStringLiteral("FileLink"));
        v.keepAspect = n.boolean(QStringLiteral("KeepAspectRatio"), true);
        v.stretched = n.boolean(QStringLiteral("Stretched"), true);
        v.center = n.boolean(QStringLiteral("Center"), false);
        break;
    case ViewKind::Line:
        v.diagonal = n.boolean(QStringLiteral("Diagonal"), false);
        break;
    case ViewKind::Shape: {
        const QString s = n.attribute(QStringLiteral("Shape"));
        v.shape = s == QLatin1String("skRoundRectangle") ? ShapeKind::RoundRectangle
                  : s == QLatin1String("skEllipse")      ? ShapeKind::Ellipse
                  : s == QLatin1String("skTriangle")     ? ShapeKind::Triangle
                  : s == QLatin1String("skDiagonal1")    ? ShapeKind::Diagonal1
                  : s == QLatin1String("skDiagonal2")    ? ShapeKind::Diagonal2
                                                         : ShapeKind::Rectangle;
        break;
    }
    case ViewKind::CheckBox:
        v.checked = n.boolean(QStringLiteral("Checked"), true);
        break;
    case ViewKind::Barcode:
        v.barType = n.attribute(QStringLiteral("BarType"), QStringLiteral("bcCode39"));
        break;
    case ViewKind::SubReport:
        v.subReportPage = n.attribute(QStringLiteral("Page"));
        break;
    case ViewKind::QRCode: {
        // Only an absent Text attribute gets the fixed sample text, which replaces any Memo.Text
        // read above. An explicit empty Text stays empty.
        if (!n.has(QStringLiteral("Text")))
            v.text = QStringLiteral("Quorlin");
        v.qrPixelSize = n.number(QStringLiteral("CodeParams.PixelSize"), 2.0);
        v.qrMargin = n.integer(QStringLiteral("CodeParams.Margin"), 2);
        static const QStringList encodings = {"qrAuto",     "qrNumeric",   "qrAlphanumeric",
                                              "qrISO88591", "qrUTF8NoBOM", "qrUTF8BOM"};
        // An unknown or missing encoding name gives index -1, which is raised to 0, the automatic
        // encoding.
        v.qrEncoding = std::max<int>(
            0, int(encodings.indexOf(n.attribute(QStringLiteral("CodeParams.Encoding")))));
        break;
    }
    default:
        break;
    }
    return true;
}

bool collectViews(const TemplateNode &parent, QList<ViewModel> &views, QString *error,
                  const QString &fileName)
{
    for (const TemplateNode &c : parent.children) {
        // Data sets, unsupported objects and nested bands are skipped rather than treated as
        // unknown views.
        if (isIgnoredClass(c.className) || isBandClass(c.className, nullptr))
            continue;
        ViewModel v;
        // The first unknown view stops the loop. The views already appended stay in the list.
        if (!viewOf(c, v, error, fileName))
            return false;
        views.append(std::move(v));
    }
    return true;
}

bool bandOf(const TemplateNode &n, BandKind kind, BandModel &b, QString *error,
            const QString &fileName)
{
    b.kind = kind;
    b.className = n.className;
    b.node = &n;
    b.name = n.attribute(QStringLiteral("Name"));
    b.top = n.number(QStringLiteral("Top"));
    b.height = std::max(0.0, n.number(QStringLiteral("Height")));
    b.visible = n.boolean(QStringLiteral("Visible"), true);
    b.stretched = n.boolean(QStringLiteral("Stretched"), false);
    b.startNewPage = n.boolean(QStringLiteral("StartNewPage"), false);
    b.printOnFirstPage = n.boolean(QStringLiteral("PrintOnFirstPage"), true);
    b.printOnLastPage = n.boolean(QStringLiteral("PrintOnLastPage"), true);
    b.keepTogether = n.boolean(QStringLiteral("KeepTogether"), false);
    b.allowSplit = n.boolean(QStringLiteral("AllowSplit"), false);
    b.reprintOnNewPage = n.boolean(QStringLiteral("ReprintOnNewPage"), false);
    b.printIfDetailEmpty = n.boolean(QStringLiteral("PrintIfDetailEmpty"), false);
    b.dataSet = n.attribute(QStringLiteral("DataSetName"), n.attribute(QStringLiteral("DataSet")));
    // RowCount is clamped to 0 to 100000 and Columns to 1 to 100, so a damaged value cannot make
    // the engine print a huge or negative count of rows or columns.
    b.rowCount = std::clamp(n.integer(QStringLiteral("RowCount"), 1), 0, 100000);
    b.condition = n.attribute(QStringLiteral("Condition"));
    b.filter = n.attribute(QStringLiteral("Filter"));
    b.childName = n.attribute(QStringLiteral("Child"));
    b.columns = std::clamp(n.integer(QStringLiteral("Columns"), 1), 1, 100);
    b.columnWidth = n.number(QStringLiteral("ColumnWidth"), 0);
    b.columnGap = n.number(QStringLiteral("ColumnGap"), 0);
    b.onBeforePrint = n.attribute(QStringLiteral("OnBeforePrint"));
    // The band's success is that of its views, so an unknown view class fails the whole band.
    return collectViews(n, b.views, error, fileName);
}

// Dialog controls by class; a class not listed is kept in the template and not shown.
DialogControlKind dialogControlKind(const QString &className)
{
    static const std::pair<const char *, DialogControlKind> kinds[] = {
        {"TfrxLabelControl", DialogControlKind::Label},
        {"TfrxEditControl", DialogControlKind::Edit},
        {"TfrxMemoControl", DialogControlKind::Memo},
        {"TfrxButtonControl", DialogControlKind::Button},
        {"TfrxBitBtnControl", DialogControlKind::Button},
        {"TfrxCheckBoxControl", DialogControlKind::CheckBox},
        {"TfrxRadioButtonControl", DialogControlKind::RadioButton},
        {"TfrxComboBoxControl", DialogControlKind::ComboBox},
        {"TfrxListBoxControl", DialogControlKind::ListBox},
        {"TfrxDateEditControl", DialogControlKind::DateEdit},
        {"TfrxTimeEditControl", DialogControlKind::TimeEdit},
    };
    for (const auto &[name, kind] : kinds)
        if (className == QLatin1String(name))
            return kind;
    return DialogControlKind::Other;
}

// A date as templates write it: days since 30 December 1899, the fraction the time of day.
QDateTime templateDateTime(const TemplateNode &n, const QString &name)
{
    bool ok = false;
    const double days = parseTemplateNumber(n.attribute(name), &ok);
    // Missing or non-numeric text, or more than about 8200 years from the epoch, gives an invalid
    // QDateTime.
    if (!ok || !std::isfinite(days) || std::abs(days) > 3e6)
        return QDateTime();
    const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0));
    // The fraction is rounded to whole milliseconds. For example 1.25 gives 31 December 1899 at
    // 06:00.
    return epoch.addMSecs(qint64(std::llround(days * 86400000.0)));
}

QStringList linesOf(QString text)
{
    // "a\r\nb\r\n" becomes ["a", "b"]. Empty text splits into one empty line, which is dropped,
    // giving an empty list.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

DialogPageModel dialogOf(const TemplateNode &page)
{
    DialogPageModel d;
    d.node = &page;
    d.name = page.attribute(QStringLiteral("Name"));
    d.caption = page.attribute(QStringLiteral("Caption"), d.name);
    // Missing sizes default to 300 by 200, and any size is kept within 50 to 4000.
    d.size = QSizeF(std::clamp(page.number(QStringLiteral("Width"), 300), 50.0, 4000.0),
                    std::clamp(page.number(QStringLiteral("Height"), 200), 50.0, 4000.0));
    d.onShow = page.attribute(QStringLiteral("OnShow"));
    // Every child becomes a control, including unknown classes, which get
    // DialogControlKind::Other.
    for (const TemplateNode &n : page.children) {
        DialogControlModel c;
        c.node = &n;
        c.className = n.className;
        c.kind = dialogControlKind(n.className);
        c.name = n.attribute(QStringLiteral("Name"));
        c.rect = rectOf(n);
        c.caption = n.attribute(QStringLiteral("Caption"));
        c.text = n.attribute(QStringLiteral("Text"), n.attribute(QStringLiteral("Lines.Text")));
        c.items = linesOf(n.attribute(QStringLiteral("Items.Text")));
        c.itemIndex = n.integer(QStringLiteral("ItemIndex"), -1);
        c.checked = n.boolean(QStringLiteral("Checked"), false);
        const QString result = n.attribute(QStringLiteral("ModalResult"));
        static const QStringList results = {"mrNone",  "mrOk",     "mrCancel", "mrAbort",
                                            "mrRetry", "mrIgnore", "mrYes",    "mrNo"};
        // A name is turned into its position in the list, so "mrOk" gives 1. Other text is read as
        // a number.
        c.modalResult = results.contains(result) ? int(results.indexOf(result))
                                                 : n.integer(QStringLiteral("ModalResult"), 0);
        // Time editors read their value from the Time attribute, and all other controls from Date.
        c.dateTime =
            templateDateTime(n, c.kind == DialogControlKind::TimeEdit ? QStringLiteral("Time")
                                                                      : QStringLiteral("Date"));
        c.onClick = n.attribute(QStringLiteral("OnClick"));
        // A combo box with no text of its own shows its selected item, if the index is in range.
        if (c.kind == DialogControlKind::ComboBox && c.text.isEmpty() && c.itemIndex >= 0 &&
            c.itemIndex < c.items.size())
            c.text = c.items[c.itemIndex];
        d.controls.append(std::move(c));
    }
    return d;
}

} // namespace

bool buildReportModel(const Template &report, ReportModel &out, QString *error)
{
    const TemplateNode &root = report.root;
    // The output is reset before reading, so after a failure it holds only what was read up to the
    // error.
    out = ReportModel();
    out.fileName = report.fileName;
    out.scriptText = root.attribute(QStringLiteral("ScriptText.Text"));
    out.doublePass = root.boolean(QStringLiteral("EngineOptions.DoublePass"), false);
    // Root children of other classes are ignored.
    for (const TemplateNode &c : root.children) {
        if (c.className == QLatin1String("Datasets")) {
            for (const TemplateNode &item : c.children)
                out.dataSetNames << item.attribute(QStringLiteral("DataSetName"),
                                                   item.attribute(QStringLiteral("DataSet")));
        } else if (c.className == QLatin1String("Variables")) {
            for (const TemplateNode &item : c.children)
                out.variables.append({item.attribute(QStringLiteral("Name")),
                                      item.attribute(QStringLiteral("Value"))});
        } else if (c.className == QLatin1String("TfrxDialogPage")) {
            out.dialogs.append(dialogOf(c));
        } else if (c.className == QLatin1String("TfrxReportPage")) {
            PageModel p;
            p.node = &c;
            p.name = c.attribute(QStringLiteral("Name"));
            // The paper size defaults to 210 by 297 mm and each margin to 10 mm.
            p.paperWidthMm = c.number(QStringLiteral("PaperWidth"), 210);
            p.paperHeightMm = c.number(QStringLiteral("PaperHeight"), 297);
            p.landscape =
                c.attribute(QStringLiteral("Orientation")) == QLatin1String("poLandscape");
            p.leftMm = c.number(QStringLiteral("LeftMargin"), 10);
            p.rightMm = c.number(QStringLiteral("RightMargin"), 10);
            p.topMm = c.number(QStringLiteral("TopMargin"), 10);
            p.bottomMm = c.number(QStringLiteral("BottomMargin"), 10);
            p.columns = std::clamp(c.integer(QStringLiteral("Columns"), 1), 1, 50);
            p.columnWidthMm = c.number(QStringLiteral("ColumnWidth"), 0);
            p.titleBeforeHeader = c.boolean(QStringLiteral("TitleBeforeHeader"), true);
            // Paper of implausible size would make every later step meaningless.
            auto sane = [](double mm) { return std::clamp(mm, 10.0, 5000.0); };
            p.paperWidthMm = sane(p.paperWidthMm);
            p.paperHeightMm = sane(p.paperHeightMm);
            for (double *m : {&p.leftMm, &p.rightMm, &p.topMm, &p.bottomMm})
                *m = std::clamp(*m, 0.0, 1000.0);
            // Margins that would leave less than 5 mm are dropped in pairs. For a width of 210
            // with left 150 and right 60, 210 > 205, so both become 0.
            if (p.leftMm + p.rightMm > p.paperWidthMm - 5)
                p.leftMm = p.rightMm = 0;
            if (p.topMm + p.bottomMm > p.paperHeightMm - 5)
                p.topMm = p.bottomMm = 0;
            // Only band classes are taken here. The page's other children are read as views by
            // collectViews() below.
            for (const TemplateNode &b : c.children) {
                BandKind kind;
                if (isBandClass(b.className, &kind)) {
                    BandModel band;
                    if (!bandOf(b, kind, band, error, report.fileName))
                        return false;
                    p.bands.append(std::move(band));
                }
            }
            if (!collectViews(c, p.views, error, report.fileName))
                return false;
            // The sort is stable, so bands with equal Top keep their file order.
            std::stable_sort(p.bands.begin(), p.bands.end(),
                             [](const BandModel &a, const BandModel &b) { return a.top < b.top; });
            out.pages.append(std::move(p));
        }
    }
    // Older templates keep their data sets and variables in a binary blob instead; each list
    // is taken from there only when no element holds it (the designer writes edited variables
    // as an element and leaves the data sets in the blob).
    if (root.has(QStringLiteral("PropData")) &&
        (out.dataSetNames.isEmpty() || !root.child(QStringLiteral("Variables")))) {
        const PropDataLists lists = readRootPropData(root.attribute(QStringLiteral("PropData")));
        if (out.dataSetNames.isEmpty())
            out.dataSetNames = lists.dataSetNames;
        if (!root.child(QStringLiteral("Variables")))
            for (const auto &[name, value] : lists.variables)
                out.variables.append({name, value});
    }
    // A page is marked as a subreport when a SubReport view inside any band names it, compared
    // case-insensitively. Views placed directly on a page are not checked.
    for (const PageModel &p : out.pages)
        for (const BandModel &b : p.bands)
            for (const ViewModel &v : b.views)
                if (v.kind == ViewKind::SubReport)
                    for (PageModel &q : out.pages)
                        if (q.name.compare(v.subReportPage, Qt::CaseInsensitive) == 0)
                            q.isSubReport = true;
    return true;
}

} // namespace reports
