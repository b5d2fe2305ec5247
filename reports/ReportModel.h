#pragma once

// The typed view of a template that the layout works on: pages with their bands in printing
// order and the objects on each band, with sizes in pixels at 96 per inch. Each item points
// back at its element of the template tree (which it does not own).

#include "reports/Template.h"

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QList>
#include <QRectF>
#include <QString>

namespace reports
{

enum class BandKind {
    ReportTitle,
    ReportSummary,
    PageHeader,
    PageFooter,
    ColumnHeader,
    ColumnFooter,
    Header,
    GroupHeader,
    MasterData,
    DetailData,
    SubdetailData,
    GroupFooter,
    Footer,
    Child,
    Overlay,
};

enum class ViewKind {
    Memo,
    SystemMemo,
    Picture,
    Line,
    Shape,
    CheckBox,
    Barcode,
    SubReport,
    QRCode,
};

enum class ShapeKind { Rectangle, RoundRectangle, Ellipse, Triangle, Diagonal1, Diagonal2 };
enum class StretchMode { None, ActualHeight, MaxHeight };
enum class DisplayKind { Text, Numeric, DateTime, Boolean };

struct FrameLine {
    QColor color = Qt::black;
    double width = 1;
    Qt::PenStyle style = Qt::SolidLine;
};

struct Frame {
    int sides = 0;     // 1 left, 2 right, 4 top, 8 bottom
    FrameLine line[4]; // left, right, top, bottom
};

struct ViewModel {
    ViewKind kind = ViewKind::Memo;
    QString className;
    QString name;
    QRectF rect; // relative to its band (or the page's printable area)
    bool visible = true;
    // text of memos, system memos, barcodes and QR codes; checked expression of check boxes
    QString text;
    QString expression; // barcode and check box expression
    QFont font;
    QColor fontColor = Qt::black;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop;
    bool justify = false;
    bool wordWrap = true;
    bool allowExpressions = true;
    QString openDelimiter = QStringLiteral("[");
    QString closeDelimiter = QStringLiteral("]");
    Frame frame;
    QColor fill; // invalid: none
    DisplayKind displayKind = DisplayKind::Text;
    QString displayFormat;
    QString highlightCondition;
    QColor highlightFontColor;
    QColor highlightFill;
    int rotation = 0;
    bool autoWidth = false;
    QString fileLink;      // a picture's file, possibly an expression in brackets
    bool htmlTags = false; // AllowHTMLTags: <b>, <i>, <font color>… in the text are drawn
    StretchMode stretch = StretchMode::None;
    bool hideZeros = false;
    QString dataSet;
    QString dataField;
    double gapX = 2, gapY = 1;
    QByteArray pictureData; // encoded image bytes
    bool keepAspect = true;
    bool stretched = true;
    bool center = false;
    bool diagonal = false;
    ShapeKind shape = ShapeKind::Rectangle;
    bool checked = false;
    QString barType;
    QString subReportPage;
    // the QR code object
    double qrPixelSize = 2.0;
    int qrMargin = 2;
    int qrEncoding = 0;
    QString onBeforePrint;
    const TemplateNode *node = nullptr;
};

struct BandModel {
    BandKind kind = BandKind::MasterData;
    QString className;
    QString name;
    double top = 0;
    double height = 0;
    bool visible = true;
    bool stretched = false;
    bool startNewPage = false;
    bool printOnFirstPage = true;
    bool printOnLastPage = true;
    bool keepTogether = false;
    bool allowSplit = false; // continues on the next page instead of moving there whole
    bool reprintOnNewPage = false;
    bool printIfDetailEmpty = false;
    QString dataSet; // empty: prints RowCount times
    int rowCount = 1;
    QString condition; // group header
    QString filter;
    QString childName;
    int columns = 1;
    double columnWidth = 0;
    double columnGap = 0;
    QString onBeforePrint;
    QList<ViewModel> views;
    const TemplateNode *node = nullptr;
};

struct PageModel {
    QString name;
    double paperWidthMm = 210, paperHeightMm = 297;
    bool landscape = false;
    double leftMm = 10, topMm = 10, rightMm = 10, bottomMm = 10;
    int columns = 1;
    double columnWidthMm = 0;
    bool titleBeforeHeader = true;
    bool isSubReport = false; // named by a sub-report object: printed only through it
    QList<BandModel> bands;   // ordered by kind, then position
    QList<ViewModel> views;   // objects placed on the page outside any band
    const TemplateNode *node = nullptr;
};

enum class DialogControlKind {
    Label,
    Edit,
    Memo,
    Button,
    CheckBox,
    RadioButton,
    ComboBox,
    ListBox,
    DateEdit,
    TimeEdit,
    Other, // kept in the template, not shown
};

// A control of a dialog page: asked before the report prints, read by its expressions and
// script by name (Edit1.Text, CheckBox1.Checked...).
struct DialogControlModel {
    DialogControlKind kind = DialogControlKind::Other;
    QString className;
    QString name;
    QRectF rect;
    QString caption;
    QString text;
    QStringList items;
    int itemIndex = -1;
    bool checked = false;
    int modalResult = 0; // buttons: 1 OK, 2 Cancel...
    QDateTime dateTime;  // date and time edits
    QString onClick;
    const TemplateNode *node = nullptr;
};

struct DialogPageModel {
    QString name;
    QString caption;
    QSizeF size;
    QString onShow;
    QList<DialogControlModel> controls;
    const TemplateNode *node = nullptr;
};

struct ReportVariable {
    QString name;
    QString value; // an expression text
    bool isCategory() const { return name.startsWith(QLatin1Char(' ')); }
};

struct ReportModel {
    QString fileName;
    QString scriptText;
    bool doublePass = false; // the page count is known from the first page on
    QList<ReportVariable> variables;
    QStringList dataSetNames; // DataSetName of each template data set
    QList<PageModel> pages;
    QList<DialogPageModel> dialogs; // shown before the report pages, in template order
};

// Builds the typed view; an unknown object class is an error naming the class and object.
bool buildReportModel(const Template &report, ReportModel &out, QString *error);

// Colours of templates: $00BBGGRR integers, system colours (negative), clNone.
QColor templateColor(const QString &text, const QColor &fallback = QColor());

constexpr double pixelsPerMm = 96.0 / 25.4;

} // namespace reports
