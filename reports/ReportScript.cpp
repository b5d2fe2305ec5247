/*
 * Turns the expressions and script of a report template into one program for the embedded Pascal
 * engine, and evaluates them while the report is laid out. compileExpression gives each expression
 * an id; translate rewrites field, variable, page and aggregate references into calls of the __F,
 * __Sys, __Agg and __Get host functions. Simple results are kept for direct evaluation, and the
 * rest become generated functions. prepare joins the template script and those functions, compiles
 * the program and runs it once; afterwards only directly evaluated expressions can be added. Page,
 * line, aggregates and set variables are state shared by the layout code and the engine callbacks.
 */
#include "reports/ReportScript.h"

#include "reports/ReportFunctions.h"

#include <pascal/formatsettings.h>

#include <QRegularExpression>

#include <cmath>

namespace reports
{

namespace
{

// These are the numbers sent to __Sys; systemValueOf yields only the first three.
enum SystemValue { PageNumber, TotalPages, LineNumber, CurrentDate, CurrentTime };

bool isIdentStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}
bool isIdentPart(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// Case-insensitive. With withHash only the forms ending in # match (PAGE#, TOTALPAGES#, LINE#);
// without it the bare names match as well. Anything else gives -1.
int systemValueOf(const QString &name, bool withHash)
{
    const QString n = name.toUpper();
    if (n == QLatin1String("PAGE#") || (!withHash && n == QLatin1String("PAGE")))
        return PageNumber;
    if (n == QLatin1String("TOTALPAGES#") || (!withHash && n == QLatin1String("TOTALPAGES")))
        return TotalPages;
    if (n == QLatin1String("LINE#") || (!withHash && n == QLatin1String("LINE")))
        return LineNumber;
    return -1;
}

// Splits a function's arguments at the commas outside strings and brackets; end is the
// index of the closing parenthesis, or -1 when there is none.
QStringList splitArguments(const QString &s, qsizetype open, qsizetype *end)
{
    // Example: for SUM(<x>, MasterData1, (1+1)), with open at the first parenthesis, the arguments
    // are "<x>", "MasterData1" and "(1+1)". A quote only toggles a flag, so a doubled '' inside a
    // string toggles twice and stays inside it. An empty () still yields one empty argument.
    QStringList args;
    int depth = 0;
    bool quoted = false;
    qsizetype start = open + 1;
    for (qsizetype i = open + 1; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
        } else if (quoted) {
            continue;
        } else if (c == QLatin1Char('(') || c == QLatin1Char('[')) {
            ++depth;
        } else if (c == QLatin1Char(')') || c == QLatin1Char(']')) {
            if (depth == 0) {
                args << s.mid(start, i - start).trimmed();
                *end = i;
                return args;
            }
            --depth;
        } else if (c == QLatin1Char(',') && depth == 0) {
            args << s.mid(start, i - start).trimmed();
            start = i + 1;
        }
    }
    *end = -1;
    return {};
}

// The main block of a script: the last "begin" outside any routine, up to "end.".
qsizetype mainBlockStart(const QString &s)
{
    // Skips {...}, (*...*) and // comments and strings, so words inside them are not counted.
    // begin, case, try, record and asm open a level, and end closes one, never below zero. Routine
    // bodies also begin at level 0, so the main block, written last, is the last begin seen there.
    // The result is -1 when the script has no begin at top level.
    int depth = 0;
    qsizetype lastTopBegin = -1;
    for (qsizetype i = 0; i < s.size();) {
        const QChar c = s[i];
        if (c == QLatin1Char('{')) {
            const qsizetype e = s.indexOf(QLatin1Char('}'), i);
            i = e < 0 ? s.size() : e + 1;
        } else if (c == QLatin1Char('(') && i + 1 < s.size() && s[i + 1] == QLatin1Char('*')) {
            const qsizetype e = s.indexOf(QLatin1String("*)"), i + 2);
            i = e < 0 ? s.size() : e + 2;
        } else if (c == QLatin1Char('/') && i + 1 < s.size() && s[i + 1] == QLatin1Char('/')) {
            const qsizetype e = s.indexOf(QLatin1Char('\n'), i);
            i = e < 0 ? s.size() : e + 1;
        } else if (c == QLatin1Char('\'')) {
            const qsizetype e = s.indexOf(QLatin1Char('\''), i + 1);
            i = e < 0 ? s.size() : e + 1;
        } else if (isIdentStart(c)) {
            qsizetype j = i;
            while (j < s.size() && isIdentPart(s[j]))
                ++j;
            const QString w = s.mid(i, j - i).toLower();
            if (w == QLatin1String("begin")) {
                if (depth == 0)
                    lastTopBegin = i;
                ++depth;
            } else if (w == QLatin1String("case") || w == QLatin1String("try") ||
                       w == QLatin1String("record") || w == QLatin1String("asm")) {
                ++depth;
            } else if (w == QLatin1String("end")) {
                depth = std::max(0, depth - 1);
            }
            i = j;
        } else {
            ++i;
        }
    }
    return lastTopBegin;
}

// Numbers and booleans convert directly. A string counts when, trimmed and with the engine's
// decimal separator turned into a point, it parses as a double: with a comma separator "1,5" gives
// 1.5. Anything else is not a number (ok false, result 0).
double numberOf(const QVariant &v, bool *ok)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
        *ok = true;
        return v.toDouble();
    case QMetaType::QString: {
        QString t = v.toString().trimmed();
        t.replace(pascal::formatSettings().decimalSeparator, QLatin1Char('.'));
        return t.toDouble(ok);
    }
    default:
        *ok = false;
        return 0;
    }
}

// Uses numeric order when both sides read as numbers, so the strings "9" and "10" order as 9 < 10.
// Two date-times use date-time order; anything else uses text order.
bool lessThan(const QVariant &a, const QVariant &b)
{
    bool oka = false, okb = false;
    const double x = numberOf(a, &oka), y = numberOf(b, &okb);
    if (oka && okb)
        return x < y;
    if (a.typeId() == QMetaType::QDateTime && b.typeId() == QMetaType::QDateTime)
        return a.toDateTime() < b.toDateTime();
    return a.toString() < b.toString();
}

} // namespace

// Sum and Count come from the running totals, Avg of nothing is 0.0, and Min and Max stay invalid
// until a value arrives.
QVariant Aggregate::result() const
{
    switch (function) {
    case Sum:
        return sum;
    case Count:
        return count;
    case Avg:
        return count ? sum / double(count) : 0.0;
    case Min:
        return min;
    case Max:
        return max;
    }
    return {};
}

void Aggregate::reset()
{
    sum = 0;
    count = 0;
    min = max = QVariant();
}

// COUNT counts every call, null values included. The other functions skip null or invalid values.
// A value that is not a number still raises count and may become min or max, but leaves sum
// unchanged, so AVG over the values "a" and 4 gives 4 / 2 = 2.
void Aggregate::add(const QVariant &value)
{
    if (function == Count) {
        ++count;
        return;
    }
    if (value.isNull() || !value.isValid())
        return;
    bool ok = false;
    const double x = numberOf(value, &ok);
    if (ok)
        sum += x;
    ++count;
    if (!min.isValid() || lessThan(value, min))
        min = value;
    if (!max.isValid() || lessThan(max, value))
        max = value;
}

// One compiled expression. kind says how evaluate gets its value: index for a field, system value
// or aggregate; name for a variable or for the generated engine function; constant for a literal.
// source and object only go into error messages, and body is the translated text.
struct ReportScript::Compiled {
    enum Kind { Field, Variable, System, AggregateValue, Constant, Script } kind = Script;
    int index = 0;
    QString name;
    QVariant constant;
    QString source;
    QString object;
    QString body;
};

// Declares to the engine the class names that template scripts use, each under its base. It gives
// the common base and the dialog class properties that read and write ReportComponent fields.
// Classes listed without properties only make their names known and inherit their base's
// properties.
void registerReportClasses(pascal::Engine &e)
{
    pascal::HostClass base =
        e.addClass(QStringLiteral("TfrxComponent"), QString(), &ReportComponent::staticMetaObject);
    auto self = [](pascal::Call &c) { return static_cast<ReportComponent *>(c.self()); };
    base.addProperty(QStringLiteral("Name"), QStringLiteral("String"),
                     [](pascal::Call &c) { c.setStringResult(c.self()->objectName()); });
    base.addProperty(
        QStringLiteral("Text"), QStringLiteral("String"),
        [self](pascal::Call &c) { c.setStringResult(self(c)->text); },
        [self](pascal::Call &c) {
            // Setting Text from a script also marks the component's text as changed.
            self(c)->text = c.stringArg(0);
            self(c)->textChanged = true;
        });
    base.addProperty(
        QStringLiteral("Visible"), QStringLiteral("Boolean"),
        [self](pascal::Call &c) { c.setBoolResult(self(c)->visible); },
        [self](pascal::Call &c) { self(c)->visible = c.boolArg(0); });
    // Left, Top, Width and Height each get a getter and a setter built from the same code, picked
    // through a pointer to the double member.
    struct Bound {
        const char *name;
        double ReportComponent::*member;
    };
    for (const Bound &b :
         {Bound{"Left", &ReportComponent::left}, Bound{"Top", &ReportComponent::top},
          Bound{"Width", &ReportComponent::width}, Bound{"Height", &ReportComponent::height}}) {
        const auto member = b.member;
        base.addProperty(
            QLatin1String(b.name), QStringLiteral("Extended"),
            [self, member](pascal::Call &c) { c.setRealResult(self(c)->*member); },
            [self, member](pascal::Call &c) { self(c)->*member = c.realArg(0); });
    }
    // Dialog controls: what the user entered, read by expressions and scripts by name.
    pascal::HostClass dialog =
        e.addClass(QStringLiteral("TfrxDialogComponent"), QStringLiteral("TfrxComponent"));
    dialog.addProperty(
        QStringLiteral("Caption"), QStringLiteral("String"),
        [self](pascal::Call &c) { c.setStringResult(self(c)->caption); },
        [self](pascal::Call &c) { self(c)->caption = c.stringArg(0); });
    dialog.addProperty(
        QStringLiteral("Checked"), QStringLiteral("Boolean"),
        [self](pascal::Call &c) { c.setBoolResult(self(c)->checked); },
        [self](pascal::Call &c) { self(c)->checked = c.boolArg(0); });
    dialog.addProperty(
        QStringLiteral("ItemIndex"), QStringLiteral("Integer"),
        [self](pascal::Call &c) { c.setIntResult(self(c)->itemIndex); },
        [self](pascal::Call &c) {
            ReportComponent *r = self(c);
            r->itemIndex = int(c.intArg(0));
            // An index within the item list also puts that item into text; an index out of range
            // is stored, but text keeps its value.
            if (r->itemIndex >= 0 && r->itemIndex < r->items.size())
                r->text = r->items[r->itemIndex];
        });
    dialog.addProperty(
        QStringLiteral("ModalResult"), QStringLiteral("Integer"),
        [self](pascal::Call &c) { c.setIntResult(self(c)->modalResult); },
        [self](pascal::Call &c) { self(c)->modalResult = int(c.intArg(0)); });
    // Date and Time read and write the same dateTime field. A number set from a script is a day
    // count, with the fraction giving the time of day, measured from the origin the setter uses
    // and rounded to milliseconds: 1.25 is one day and six hours after that origin.
    for (const char *name : {"Date", "Time"})
        dialog.addProperty(
            QLatin1String(name), QStringLiteral("TDateTime"),
            [self](pascal::Call &c) { c.setResult(self(c)->dateTime); },
            [self](pascal::Call &c) {
                const QVariant v = c.arg(0);
                self(c)->dateTime =
                    v.typeId() == QMetaType::QDateTime
                        ? v.toDateTime()
                        : QDateTime(QDate(1899, 12, 30), QTime(0, 0))
                              .addMSecs(qint64(std::llround(v.toDouble() * 86400000.0)));
            });
    // The dialog page and every dialog control share TfrxDialogComponent's properties.
    e.addClass(QStringLiteral("TfrxDialogPage"), QStringLiteral("TfrxDialogComponent"));
    for (const char *c : {"TfrxLabelControl", "TfrxEditControl", "TfrxMemoControl",
                          "TfrxButtonControl", "TfrxBitBtnControl", "TfrxCheckBoxControl",
                          "TfrxRadioButtonControl", "TfrxComboBoxControl", "TfrxListBoxControl",
                          "TfrxDateEditControl", "TfrxTimeEditControl", "TfrxDialogControl"})
        e.addClass(QLatin1String(c), QStringLiteral("TfrxDialogComponent"));
    // Report objects and bands get names only, under TfrxComponent.
    e.addClass(QStringLiteral("TfrxReportComponent"), QStringLiteral("TfrxComponent"));
    e.addClass(QStringLiteral("TfrxView"), QStringLiteral("TfrxReportComponent"));
    e.addClass(QStringLiteral("TfrxBand"), QStringLiteral("TfrxReportComponent"));
    for (const char *c :
         {"TfrxMemoView", "TfrxSysMemoView", "TfrxPictureView", "TfrxLineView", "TfrxShapeView",
          "TfrxCheckBoxView", "TfrxBarCodeView", "TfrxSubreport", "TfrxQRcode"})
        e.addClass(QLatin1String(c), QStringLiteral("TfrxView"));
    for (const char *c :
         {"TfrxReportTitle", "TfrxReportSummary", "TfrxPageHeader", "TfrxPageFooter",
          "TfrxColumnHeader", "TfrxColumnFooter", "TfrxHeader", "TfrxGroupHeader", "TfrxMasterData",
          "TfrxDetailData", "TfrxSubdetailData", "TfrxGroupFooter", "TfrxFooter", "TfrxChild",
          "TfrxOverlay"})
        e.addClass(QLatin1String(c), QStringLiteral("TfrxBand"));
}

// Registers the host functions that translated expressions call, then the library functions, the
// template classes, and the Engine and Report classes. Compiling the template is left to prepare.
ReportScript::ReportScript(const ReportModel &model, ReportData *data, ReportServices *services)
    : m_model(model), m_data(data), m_services(services), m_engine(new pascal::Engine)
{
    pascal::EngineLimits limits;
    // Script calls nested deeper than 2000 are stopped by the engine's limit.
    limits.maxCallDepth = 2000;
    m_engine->setLimits(limits);
    pascal::Engine &e = *m_engine;
    // __F(index) reads the current data row at a field index that translate resolved while
    // compiling; with no data it gives null.
    e.addFunction(QStringLiteral("function __F(Index: Integer): Variant"), [this](pascal::Call &c) {
        c.setResult(m_data ? m_data->value(int(c.intArg(0))) : QVariant());
    });
    e.addFunction(QStringLiteral("function __Sys(Index: Integer): Variant"),
                  [this](pascal::Call &c) {
                      // page, totalPages and line are the public fields the layout code keeps
                      // current.
                      switch (c.intArg(0)) {
                      case PageNumber:
                          c.setIntResult(page);
                          break;
                      case TotalPages:
                          c.setIntResult(totalPages);
                          break;
                      case LineNumber:
                          c.setIntResult(line);
                          break;
                      default:
                          break;
                      }
                  });
    e.addFunction(QStringLiteral("function __Agg(Index: Integer): Variant"),
                  [this](pascal::Call &c) {
                      // With an index out of range the call sets no result.
                      const qint64 i = c.intArg(0);
                      if (i >= 0 && i < aggregates.size())
                          c.setResult(aggregates[i].result());
                  });
    // Get and __Get both read a variable: a value stored by SetVar first, otherwise the template
    // variable's expression. An unknown name raises a script error.
    auto get = [this](pascal::Call &c) {
        QString error;
        const QVariant v = variableValue(c.stringArg(0), &error);
        if (!error.isEmpty())
            c.raise(error);
        c.setResult(v);
    };
    e.addFunction(QStringLiteral("function __Get(const Name: String): Variant"), get);
    e.addFunction(QStringLiteral("function Get(const Name: String): Variant"), get);
    // SetVar stores an override that later reads of the variable return in place of its template
    // expression.
    e.addFunction(QStringLiteral("procedure SetVar(const Name: String; Value: Variant)"),
                  [this](pascal::Call &c) { setVariable(c.stringArg(0), c.arg(1)); });
    e.addFunction(
        QStringLiteral("function IIF(Expr: Boolean; TrueValue, FalseValue: Variant): Variant"),
        [](pascal::Call &c) { c.setResult(c.boolArg(0) ? c.arg(1) : c.arg(2)); });
    registerReportFunctions(e, m_services);

    registerReportClasses(e);
    registerEngineAndReport();
}

// The Engine and Report objects of template scripts: the layout's position and page breaks,
// the page numbers, the report's variables and objects by name.
void ReportScript::registerEngineAndReport()
{
    pascal::Engine &e = *m_engine;
    pascal::HostClass engine = e.addClass(QStringLiteral("TfrxEngine"), QString());
    // Each Engine property calls the matching engineAccess callback. An unset callback reads as 0,
    // and a setter or method without its callback does nothing, so scripts can run before the
    // layout code fills engineAccess.
    auto real = [](const std::function<double()> &f) { return f ? f() : 0.0; };
    engine.addProperty(
        QStringLiteral("CurY"), QStringLiteral("Extended"),
        [this, real](pascal::Call &c) { c.setRealResult(real(engineAccess.curY)); },
        [this](pascal::Call &c) {
            if (engineAccess.setCurY)
                engineAccess.setCurY(c.realArg(0));
        });
    engine.addProperty(
        QStringLiteral("FreeSpace"), QStringLiteral("Extended"),
        [this, real](pascal::Call &c) { c.setRealResult(real(engineAccess.freeSpace)); });
    engine.addProperty(
        QStringLiteral("PageHeight"), QStringLiteral("Extended"),
        [this, real](pascal::Call &c) { c.setRealResult(real(engineAccess.pageHeight)); });
    engine.addProperty(
        QStringLiteral("PageWidth"), QStringLiteral("Extended"),
        [this, real](pascal::Call &c) { c.setRealResult(real(engineAccess.pageWidth)); });
    engine.addProperty(QStringLiteral("PageNo"), QStringLiteral("Integer"),
                       [this](pascal::Call &c) { c.setIntResult(page); });
    engine.addProperty(QStringLiteral("TotalPages"), QStringLiteral("Integer"),
                       [this](pascal::Call &c) { c.setIntResult(totalPages); });
    engine.addProperty(QStringLiteral("CurLine"), QStringLiteral("Integer"),
                       [this](pascal::Call &c) { c.setIntResult(line); });
    engine.addProperty(QStringLiteral("FinalPass"), QStringLiteral("Boolean"),
                       [this](pascal::Call &c) { c.setBoolResult(engineAccess.finalPass); });
    engine.addMethod(QStringLiteral("procedure NewPage"), [this](pascal::Call &) {
        if (engineAccess.newPage)
            engineAccess.newPage();
    });
    engine.addMethod(QStringLiteral("procedure NewColumn"), [this](pascal::Call &) {
        if (engineAccess.newColumn)
            engineAccess.newColumn();
    });
    // StopReport sets Terminated before telling the layout code through stop.
    engine.addMethod(QStringLiteral("procedure StopReport"), [this](pascal::Call &) {
        m_terminated = true;
        if (engineAccess.stop)
            engineAccess.stop();
    });

    pascal::HostClass report = e.addClass(QStringLiteral("TfrxReport"), QString());
    report.addProperty(QStringLiteral("Engine"), QStringLiteral("TfrxEngine"),
                       [this](pascal::Call &c) {
                           c.setObjectResult(m_engineObject, QStringLiteral("TfrxEngine"));
                       });
    // Setting Terminated to true also calls stop; setting it to false only clears the flag.
    report.addProperty(
        QStringLiteral("Terminated"), QStringLiteral("Boolean"),
        [this](pascal::Call &c) { c.setBoolResult(m_terminated); },
        [this](pascal::Call &c) {
            m_terminated = c.boolArg(0);
            if (m_terminated && engineAccess.stop)
                engineAccess.stop();
        });
    // Report.Variables['name'] reads and writes the same way Get and SetVar do.
    report.addIndexProperty(
        QStringLiteral("Variables"), QStringLiteral("String"), QStringLiteral("Variant"),
        [this](pascal::Call &c) {
            QString error;
            const QVariant v = variableValue(c.stringArg(0), &error);
            if (!error.isEmpty())
                c.raise(error);
            c.setResult(v);
        },
        [this](pascal::Call &c) { setVariable(c.stringArg(0), c.arg(1)); });
    report.addMethod(QStringLiteral("function FindObject(const Name: String): TfrxComponent"),
                     [this](pascal::Call &c) {
                         // FindObject gives the component of that name, typed by its class name,
                         // or a null object with no class when there is none.
                         ReportComponent *found = component(c.stringArg(0));
                         c.setObjectResult(found, found ? found->className : QString());
                     });
    // The Engine and Report objects hold no data; their properties above read this ReportScript.
    // m_owner owns them, and prepare hands them to the engine.
    m_engineObject = new QObject(&m_owner);
    m_reportObject = new QObject(&m_owner);
}

ReportScript::~ReportScript() = default;

// Names are unique regardless of case. A name that differs from an earlier one only in case
// returns the first component, which keeps its class name. An empty name adds nothing. Components
// are owned by m_owner and kept in order of addition for prepare.
ReportComponent *ReportScript::addComponent(const QString &name, const QString &className)
{
    if (name.isEmpty() || m_components.contains(name.toLower()))
        return m_components.value(name.toLower());
    auto *c = new ReportComponent(&m_owner);
    c->setObjectName(name);
    c->className = className;
    m_components.insert(name.toLower(), c);
    m_componentOrder << c;
    return c;
}

void ReportScript::setVariable(const QString &name, const QVariant &value)
{
    // Keys are trimmed and lower-cased, the same way variableValue looks them up.
    m_setValues.insert(name.trimmed().toLower(), value);
}

// A value set through SetVar wins over the template's own. Otherwise the variable's compiled
// expression is evaluated anew on every read, so it follows the current row and page. An unknown
// name sets error and returns null.
QVariant ReportScript::variableValue(const QString &name, QString *error)
{
    const QString key = name.trimmed().toLower();
    const auto set = m_setValues.constFind(key);
    if (set != m_setValues.constEnd())
        return *set;
    const int id = m_variableExprs.value(key, -1);
    if (id < 0) {
        *error = QStringLiteral("the report has no variable %1").arg(name);
        return {};
    }
    QVariant v;
    if (!evaluate(id, v, error))
        return {};
    return v;
}

// Rewrites one expression from template syntax into engine code, copying strings as they are. With
// Total at field index 3, <Orders."Total"> * 2 becomes __F(3) * 2; 'Page ' + <Page#> becomes 'Page
// ' + __Sys(0); a template variable Rate becomes __Get('Rate'). Words after a dot, calls of other
// functions and unknown words pass through unchanged. The first error found is kept, and the
// result is then empty.
QString ReportScript::translate(const QString &s, const QString &objectName, QString *error,
                                int depth)
{
    auto fail = [&](const QString &why) {
        if (error->isEmpty())
            *error = why;
        return QString();
    };
    if (depth > 20)
        return fail(QStringLiteral("expressions nested too deeply"));
    // A field is found by name in the one data source. The data set name only appears in the error
    // message, shown as Report when none was written.
    auto fieldRef = [&](const QString &dataSet, const QString &field) -> QString {
        const int index = m_data ? m_data->fieldIndex(field) : -1;
        if (index < 0)
            return fail(QStringLiteral("the data set %1 has no field \"%2\"")
                            .arg(dataSet.isEmpty() ? QStringLiteral("Report") : dataSet, field));
        return QStringLiteral("__F(%1)").arg(index);
    };
    auto variableRef = [&](const QString &name) -> QString {
        const int sys = systemValueOf(name, false);
        if (sys >= 0) {
            if (sys == TotalPages)
                m_usesTotalPages = true;
            return QStringLiteral("__Sys(%1)").arg(sys);
        }
        // Quotes in the name are doubled, so it stays one Pascal string.
        QString escaped = name;
        escaped.replace(QLatin1Char('\''), QLatin1String("''"));
        return QStringLiteral("__Get('%1')").arg(escaped);
    };
    // Inside angle brackets: a name, optionally followed by ."field" or .field. A name alone is a
    // variable or a system value.
    static const QRegularExpression refPattern(
        QStringLiteral(R"re(^\s*([^<>."']+?)\s*(?:\.\s*"([^"]*)"|\.\s*([A-Za-z_]\w*))?\s*$)re"));
    QString out;
    bool afterDot = false;
    for (qsizetype i = 0; i < s.size();) {
        const QChar c = s[i];
        // Strings are copied whole, and a doubled quote stays inside the string. An unterminated
        // string runs to the end of the text.
        if (c == QLatin1Char('\'')) {
            qsizetype j = i + 1;
            while (j < s.size()) {
                if (s[j] == QLatin1Char('\'')) {
                    if (j + 1 < s.size() && s[j + 1] == QLatin1Char('\''))
                        j += 2;
                    else
                        break;
                } else {
                    ++j;
                }
            }
            out += s.mid(i, j + 1 - i);
            i = j + 1;
            afterDot = false;
            continue;
        }
        // A <...> is taken as a reference only when an identifier follows the < at once and the
        // content fits refPattern. Otherwise the < is copied like any other character.
        if (c == QLatin1Char('<')) {
            const qsizetype close = s.indexOf(QLatin1Char('>'), i + 1);
            if (close > i + 1 && isIdentStart(s[i + 1])) {
                const auto m = refPattern.match(s.mid(i + 1, close - i - 1));
                if (m.hasMatch()) {
                    const QString field = m.captured(2).isEmpty() ? m.captured(3) : m.captured(2);
                    out += field.isEmpty() && !m.capturedLength(2) ? variableRef(m.captured(1))
                                                                   : fieldRef(m.captured(1), field);
                    i = close + 1;
                    afterDot = false;
                    continue;
                }
            }
        }
        if (isIdentStart(c)) {
            qsizetype j = i;
            while (j < s.size() && isIdentPart(s[j]))
                ++j;
            QString word = s.mid(i, j - i);
            // A word after a dot is a member name, as in Memo1.Text, and is never rewritten.
            if (afterDot) {
                out += word;
                i = j;
                afterDot = false;
                continue;
            }
            // Page#, TotalPages# and Line# written without brackets.
            if (j < s.size() && s[j] == QLatin1Char('#') && systemValueOf(word + '#', true) >= 0) {
                out += variableRef(word);
                i = j + 1;
                continue;
            }
            // Spaces are skipped to see what follows the word: a dot and a quote, or an opening
            // parenthesis.
            qsizetype k = j;
            while (k < s.size() && s[k].isSpace())
                ++k;
            // DataSet."field"
            if (k + 1 < s.size() && s[k] == QLatin1Char('.') && s[k + 1] == QLatin1Char('"')) {
                const qsizetype end = s.indexOf(QLatin1Char('"'), k + 2);
                if (end < 0)
                    return fail(QStringLiteral("a field name lacks its closing quote"));
                out += fieldRef(word, s.mid(k + 2, end - k - 2));
                i = end + 1;
                continue;
            }
            const QString upper = word.toUpper();
            const bool call = k < s.size() && s[k] == QLatin1Char('(');
            static const QStringList functions = {"SUM", "COUNT", "AVG", "MIN", "MAX"};
            const int function = int(functions.indexOf(upper));
            // SUM(expr, Band[, flags]), AVG, MIN, MAX and COUNT(Band[, flags]) become aggregates
            // only when the band argument names a band of the template; otherwise the word stays
            // an ordinary call. Flag bit 1 sets countInvisible and bit 2 sets running, so SUM(<x>,
            // MasterData1, 3) sets both.
            if (call && function >= 0) {
                qsizetype end = -1;
                const QStringList args = splitArguments(s, k, &end);
                if (end < 0)
                    return fail(QStringLiteral("%1 lacks its closing parenthesis").arg(upper));
                const int bandArg = function == Aggregate::Count ? 0 : 1;
                auto isBand = [&](const QString &n) {
                    for (const QString &b : m_bandNames)
                        if (b.compare(n, Qt::CaseInsensitive) == 0)
                            return true;
                    return false;
                };
                if (args.size() > bandArg && isBand(args[bandArg])) {
                    Aggregate a;
                    a.function = Aggregate::Function(function);
                    a.dataBand = args[bandArg];
                    const int flags = args.size() > bandArg + 1 ? args[bandArg + 1].toInt() : 0;
                    a.countInvisible = flags & 1;
                    a.running = flags & 2;
                    // The summed expression is compiled as an expression of its own in the same
                    // band, so accumulate can evaluate it for each row.
                    if (function != Aggregate::Count) {
                        QString inner;
                        a.expression = compileExpression(args[0], objectName, &inner);
                        if (a.expression < 0)
                            return fail(inner);
                    }
                    // Each aggregate remembers the band being compiled, and resetAggregatesOf
                    // clears it by that band.
                    aggregates.append(a);
                    aggregateOwner.insert(int(aggregates.size() - 1), m_compilingBand);
                    out += QStringLiteral("__Agg(%1)").arg(aggregates.size() - 1);
                    i = end + 1;
                    continue;
                }
            }
            // A bare word, neither called nor followed by a dot, becomes a system value (Page,
            // TotalPages, Line), a template variable, or a name already set by SetVar. Anything
            // else, such as an object or function name, is copied.
            if (!call && (k >= s.size() || s[k] != QLatin1Char('.'))) {
                if (systemValueOf(word, false) >= 0) {
                    out += variableRef(word);
                    i = j;
                    continue;
                }
                bool isVariable = false;
                for (const ReportVariable &v : m_model.variables)
                    if (!v.isCategory() && v.name.compare(word, Qt::CaseInsensitive) == 0)
                        isVariable = true;
                if (isVariable || m_setValues.contains(word.toLower())) {
                    out += variableRef(word);
                    i = j;
                    continue;
                }
            }
            out += word;
            i = j;
            afterDot = false;
            continue;
        }
        // afterDot follows the last character that is not a space, so Memo1 . Text still counts as
        // a member access.
        if (!c.isSpace())
            afterDot = c == QLatin1Char('.');
        out += c;
        ++i;
    }
    return out;
}

// Scripts of templates read fields and variables in angle brackets as expressions do:
// <DataSet."field">, <Variable>, <Page#>. Only those forms are rewritten (a comparison such
// as a<b ... c>d stays), outside strings and comments.
QString ReportScript::scriptReferences(const QString &s)
{
    // The pattern reads at most 200 characters from the <: a name of letters, digits, underscores
    // and spaces, then an optional ."field" and an optional #, then the >.
    static const QRegularExpression reference(
        QStringLiteral(R"re(^<\s*([A-Za-z_][\w ]*?)\s*(?:\.\s*"([^"]*)")?\s*(#?)>)re"));
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size();) {
        const QChar c = s[i];
        qsizetype skipTo = -1;
        // Strings and the three kinds of comment are copied without change.
        if (c == QLatin1Char('\'')) {
            skipTo = s.indexOf(QLatin1Char('\''), i + 1);
            skipTo = skipTo < 0 ? s.size() : skipTo + 1;
        } else if (c == QLatin1Char('{')) {
            skipTo = s.indexOf(QLatin1Char('}'), i);
            skipTo = skipTo < 0 ? s.size() : skipTo + 1;
        } else if (c == QLatin1Char('/') && s.mid(i, 2) == QLatin1String("//")) {
            skipTo = s.indexOf(QLatin1Char('\n'), i);
            skipTo = skipTo < 0 ? s.size() : skipTo;
        } else if (c == QLatin1Char('(') && s.mid(i, 2) == QLatin1String("(*")) {
            skipTo = s.indexOf(QLatin1String("*)"), i);
            skipTo = skipTo < 0 ? s.size() : skipTo + 2;
        }
        if (skipTo >= 0) {
            out += s.mid(i, skipTo - i);
            i = skipTo;
            continue;
        }
        if (c == QLatin1Char('<')) {
            const auto m = reference.match(QStringView(s).mid(i, 200));
            if (m.hasMatch()) {
                const QString name = m.captured(1).trimmed();
                QString replacement;
                // A field reference is rewritten only when the data has that field. A # form is
                // rewritten only for the page, page count and line names, and a plain name only
                // for a template variable that is not a category. Anything unresolved is copied
                // unchanged, starting with its <.
                if (m.capturedLength(2) > 0 || m.captured(0).contains(QLatin1Char('"'))) {
                    const int field = m_data ? m_data->fieldIndex(m.captured(2)) : -1;
                    if (field >= 0)
                        replacement = QStringLiteral("__F(%1)").arg(field);
                } else if (!m.captured(3).isEmpty()) {
                    const int sys = systemValueOf(name + QLatin1Char('#'), true);
                    if (sys >= 0) {
                        if (sys == TotalPages)
                            m_usesTotalPages = true;
                        replacement = QStringLiteral("__Sys(%1)").arg(sys);
                    }
                } else {
                    for (const ReportVariable &v : m_model.variables)
                        if (!v.isCategory() && v.name.compare(name, Qt::CaseInsensitive) == 0) {
                            // The variable's own spelling from the template goes into __Get.
                            QString escaped = v.name;
                            escaped.replace(QLatin1Char('\''), QLatin1String("''"));
                            replacement = QStringLiteral("__Get('%1')").arg(escaped);
                        }
                }
                if (!replacement.isEmpty()) {
                    out += replacement;
                    i += m.capturedLength(0);
                    continue;
                }
            }
        }
        out += c;
        ++i;
    }
    return out;
}

// Returns the id of the translated expression, or -1 with error set; failures are not cached.
int ReportScript::compileExpression(const QString &expression, const QString &objectName,
                                    QString *error)
{
    const QString text = expression.trimmed();
    // The band is part of the key, since aggregates in the text belong to the band being compiled.
    // The same trimmed text in another band gets its own id.
    const QString key = m_compilingBand + QLatin1Char('\x01') + text;
    const auto known = m_expressionIds.constFind(key);
    if (known != m_expressionIds.constEnd())
        return *known;
    QString why;
    if (text.isEmpty())
        why = QStringLiteral("the expression is empty");
    const QString body = why.isEmpty() ? translate(text, objectName, &why, 0) : QString();
    if (!why.isEmpty()) {
        if (error)
            *error = QStringLiteral("Report template %1, object %2, expression %3: %4")
                         .arg(m_model.fileName, objectName, text, why);
        return -1;
    }
    auto c = std::make_unique<Compiled>();
    c->source = text;
    c->object = objectName;
    c->body = body;
    static const QRegularExpression simple(QStringLiteral(R"(^__(F|Sys|Agg)\((\d+)\)$)"));
    static const QRegularExpression getter(QStringLiteral(R"(^__Get\('((?:[^']|'')*)'\)$)"));
    static const QRegularExpression stringLiteral(QStringLiteral(R"(^'((?:[^']|'')*)'$)"));
    static const QRegularExpression numberLiteral(QStringLiteral(R"(^-?\d+(\.\d+)?$)"));
    // A body that is a single __F, __Sys, __Agg or __Get call, a string literal or a plain number
    // is evaluated directly, without the engine. For example, -3 becomes the integer -3 and 2.50
    // the double 2.5. Anything else needs its own engine function.
    if (const auto m = simple.match(body); m.hasMatch()) {
        c->kind = m.captured(1) == QLatin1String("F")     ? Compiled::Field
                  : m.captured(1) == QLatin1String("Sys") ? Compiled::System
                                                          : Compiled::AggregateValue;
        c->index = m.captured(2).toInt();
    } else if (const auto g = getter.match(body); g.hasMatch()) {
        c->kind = Compiled::Variable;
        // The quotes that translate doubled are undone to get the variable's name back.
        c->name = g.captured(1).replace(QLatin1String("''"), QLatin1String("'"));
    } else if (const auto l = stringLiteral.match(body); l.hasMatch()) {
        c->kind = Compiled::Constant;
        c->constant = l.captured(1).replace(QLatin1String("''"), QLatin1String("'"));
    } else if (numberLiteral.match(body).hasMatch()) {
        c->kind = Compiled::Constant;
        c->constant = body.contains(QLatin1Char('.')) ? QVariant(body.toDouble())
                                                      : QVariant(body.toLongLong());
    } else if (m_prepared) {
        if (error)
            *error = QStringLiteral("Report template %1, object %2, expression %3: the "
                                    "expression was not known when the report was prepared")
                         .arg(m_model.fileName, objectName, text);
        return -1;
    }
    const int id = int(m_expressions.size());
    // Engine functions are named __E plus the id, such as __E7, and prepare writes them into the
    // program.
    c->name = c->kind == Compiled::Script ? QStringLiteral("__E%1").arg(id) : c->name;
    m_expressions.push_back(std::move(c));
    m_expressionIds.insert(key, id);
    return id;
}

// Splits text into literal parts and expression parts between open and close. With [ and ],
// "Total: [<x>] items" gives "Total: ", an expression for <x>, and " items". Nested openings are
// counted when the two delimiters differ, and delimiters inside quotes are ignored. An opening
// with no match ends the scan, and the rest, delimiter included, stays literal. Fails at the first
// expression that does not compile.
bool ReportScript::compileText(const QString &text, const QString &open, const QString &close,
                               const QString &objectName, QList<TextPart> &parts, QString *error)
{
    parts.clear();
    qsizetype i = 0;
    QString literal;
    while (i < text.size()) {
        const qsizetype start = text.indexOf(open, i);
        if (start < 0)
            break;
        // The closing delimiter that matches, counting nested openings and skipping strings.
        int depth = 0;
        bool quoted = false;
        qsizetype end = -1;
        for (qsizetype j = start + open.size(); j < text.size(); ++j) {
            if (text[j] == QLatin1Char('\'')) {
                quoted = !quoted;
            } else if (!quoted && text.mid(j, open.size()) == open && open != close) {
                ++depth;
            } else if (!quoted && text.mid(j, close.size()) == close) {
                if (depth == 0) {
                    end = j;
                    break;
                }
                --depth;
            }
        }
        if (end < 0)
            break;
        // Text before the opening joins the pending literal, which is flushed just before each
        // expression, so two literal parts never follow each other.
        literal += text.mid(i, start - i);
        const QString expression = text.mid(start + open.size(), end - start - open.size());
        if (!literal.isEmpty()) {
            parts.append({literal, -1});
            literal.clear();
        }
        const int id = compileExpression(expression, objectName, error);
        if (id < 0)
            return false;
        parts.append({QString(), id});
        i = end + close.size();
    }
    literal += text.mid(i);
    if (!literal.isEmpty())
        parts.append({literal, -1});
    return true;
}

// Compiles the template variables, registers the objects, and builds and compiles the whole
// program, then runs its main block once. Every expression needing an engine function must be
// compiled before this call, because those functions are fixed into the program here.
bool ReportScript::prepare(QString *error)
{
    for (const ReportVariable &v : m_model.variables) {
        if (v.isCategory() || v.name.isEmpty())
            continue;
        // A variable with an empty value becomes the empty string.
        const QString value = v.value.trimmed().isEmpty() ? QStringLiteral("''") : v.value;
        const int id = compileExpression(value, QStringLiteral("variable ") + v.name, error);
        if (id < 0)
            return false;
        m_variableExprs.insert(v.name.trimmed().toLower(), id);
    }
    // The two fixed objects, then the components, become named globals of the program before it is
    // compiled. Components named Engine or Report are skipped, as those names belong to the two
    // fixed objects.
    m_engine->addObject(QStringLiteral("Engine"), m_engineObject, QStringLiteral("TfrxEngine"));
    m_engine->addObject(QStringLiteral("Report"), m_reportObject, QStringLiteral("TfrxReport"));
    for (ReportComponent *c : m_componentOrder)
        if (c->objectName().compare(QLatin1String("Engine"), Qt::CaseInsensitive) != 0 &&
            c->objectName().compare(QLatin1String("Report"), Qt::CaseInsensitive) != 0)
            m_engine->addObject(c->objectName(), c, c->className);

    // One function per expression the engine has to run, with the line where each starts
    // so that a compile error names its expression.
    QString functions;
    QList<std::pair<int, int>> lines; // first line, expression id
    auto countLines = [](const QString &t) { return int(t.count(QLatin1Char('\n'))); };
    auto build = [&](const QString &script, int *scriptLines) {
        // Both lists are cleared, so a second build without the script starts afresh.
        functions.clear();
        lines.clear();
        QString head = script, tail = QStringLiteral("begin\nend.\n");
        const qsizetype main = mainBlockStart(script);
        if (main >= 0) {
            head = script.left(main);
            tail = script.mid(main);
        }
        if (!head.isEmpty() && !head.endsWith(QLatin1Char('\n')))
            head += QLatin1Char('\n');
        int line = countLines(head) + 1;
        *scriptLines = line - 1;
        for (size_t id = 0; id < m_expressions.size(); ++id) {
            const Compiled &c = *m_expressions[id];
            if (c.kind != Compiled::Script)
                continue;
            const QString f =
                QStringLiteral("function %1: Variant;\nbegin\n  Result := %2\n;\nend;\n")
                    .arg(c.name, c.body);
            lines.append({line, int(id)});
            line += countLines(f);
            functions += f;
        }
        return head + functions + tail;
    };
    int scriptLines = 0;
    QString script = m_model.scriptText;
    // Templates call Set(...), a reserved word of the language; the engine offers SetVar.
    static const QRegularExpression setCall(QStringLiteral(R"(\bSet\s*\()"),
                                            QRegularExpression::CaseInsensitiveOption);
    script.replace(setCall, QStringLiteral("SetVar("));
    script = scriptReferences(script);
    // The page count is needed when the template asks for two passes or its script mentions
    // TotalPages in any form.
    m_scriptUsesPageCount = m_model.doublePass ||
                            script.contains(QStringLiteral("__Sys(%1)").arg(int(TotalPages))) ||
                            script.contains(QLatin1String("TotalPages"), Qt::CaseInsensitive);
    QString program = build(script, &scriptLines);
    bool ok = m_engine->compile(program, m_model.fileName);
    // A compile error on a line of the template's script part drops the script with a warning and
    // compiles the expression functions alone. Any other error fails below.
    if (!ok) {
        const pascal::ErrorInfo &e = m_engine->error();
        if (e.line > 0 && e.line <= scriptLines) {
            m_warnings << QStringLiteral("Report template %1: its script does not compile "
                                         "(line %2: %3); it is left out")
                              .arg(m_model.fileName)
                              .arg(e.line)
                              .arg(e.message);
            // scriptLines becomes 0 here, so an error in this second compile goes to the failure
            // report and is not retried.
            program = build(QString(), &scriptLines);
            ok = m_engine->compile(program, m_model.fileName);
        }
    }
    if (!ok) {
        const pascal::ErrorInfo &e = m_engine->error();
        int id = -1;
        for (const auto &l : lines)
            if (l.first <= e.line)
                id = l.second;
        if (error) {
            if (id >= 0)
                *error = QStringLiteral("Report template %1, object %2, expression %3: %4")
                             .arg(m_model.fileName, m_expressions[size_t(id)]->object,
                                  m_expressions[size_t(id)]->source, e.message);
            else
                *error = QStringLiteral("Report template %1: %2").arg(m_model.fileName, e.message);
        }
        return false;
    }
    // Runs the main block once, so whatever it sets up, such as values stored by SetVar, is in
    // place before layout.
    if (!m_engine->execute()) {
        if (error)
            *error = QStringLiteral("Report template %1: its script failed (line %2: %3)")
                         .arg(m_model.fileName)
                         .arg(m_engine->error().line)
                         .arg(m_engine->error().message);
        return false;
    }
    m_prepared = true;
    return true;
}

// An id out of range, such as -1 for no expression, gives a null value and succeeds. The direct
// kinds read the data row, page state, aggregates, constants or variables. Only Script expressions
// call the engine, and its error state decides failure.
bool ReportScript::evaluate(int expression, QVariant &value, QString *error)
{
    if (expression < 0 || size_t(expression) >= m_expressions.size()) {
        value = QVariant();
        return true;
    }
    const Compiled &c = *m_expressions[size_t(expression)];
    switch (c.kind) {
    case Compiled::Field:
        value = m_data ? m_data->value(c.index) : QVariant();
        return true;
    case Compiled::System:
        value = c.index == PageNumber   ? QVariant(page)
                : c.index == TotalPages ? QVariant(totalPages)
                                        : QVariant(line);
        return true;
    case Compiled::AggregateValue:
        value = c.index < aggregates.size() ? aggregates[c.index].result() : QVariant();
        return true;
    case Compiled::Constant:
        value = c.constant;
        return true;
    case Compiled::Variable: {
        QString why;
        value = variableValue(c.name, &why);
        if (!why.isEmpty()) {
            if (error)
                *error = QStringLiteral("Report template %1, object %2, expression %3: %4")
                             .arg(m_model.fileName, c.object, c.source, why);
            return false;
        }
        return true;
    }
    case Compiled::Script:
        break;
    }
    // The generated function is called by name; the engine's error kind after the call tells
    // whether it failed.
    value = m_engine->callFunction(c.name);
    if (m_engine->error().kind != pascal::ErrorInfo::Kind::None) {
        if (error)
            *error = QStringLiteral("Report template %1, object %2, expression %3: %4")
                         .arg(m_model.fileName, c.object, c.source, m_engine->error().message);
        return false;
    }
    return true;
}

// Gives the text of a value as shown in a report, using the engine's format settings. Doubles use
// up to 15 significant digits; when that form has an exponent though the magnitude lies from 1e-4
// up to 1e15, six fixed decimals are used. The point becomes the decimal separator, so 2.5 shows
// as 2,5 with a comma separator. A date-time at midnight shows the date alone, and others add the
// long time.
QString ReportScript::displayText(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        QString t = QString::number(d, 'g', 15);
        if (t.contains(QLatin1Char('e')) && std::abs(d) < 1e15 && std::abs(d) >= 1e-4)
            t = QString::number(d, 'f', 6);
        t.replace(QLatin1Char('.'), pascal::formatSettings().decimalSeparator);
        return t;
    }
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        const auto &fs = pascal::formatSettings();
        return dt.time() == QTime(0, 0)
                   ? pascal::formatDateTime(fs.shortDateFormat, dt)
                   : pascal::formatDateTime(
                         fs.shortDateFormat + QLatin1Char(' ') + fs.longTimeFormat, dt);
    }
    case QMetaType::QDate:
        return pascal::formatDateTime(pascal::formatSettings().shortDateFormat,
                                      QDateTime(value.toDate(), QTime(0, 0)));
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return value.toString();
    }
}

// Joins the literals and the display texts of the expressions in order. It stops at the first
// expression that fails, leaving text partial.
bool ReportScript::evaluateText(const QList<TextPart> &parts, QString &text, QString *error)
{
    text.clear();
    for (const TextPart &p : parts) {
        if (p.expression < 0) {
            text += p.literal;
            continue;
        }
        QVariant v;
        if (!evaluate(p.expression, v, error))
            return false;
        text += displayText(v);
    }
    return true;
}

// Runs a script procedure for an event, with the sender as its argument. No name, or no such
// procedure, is success with nothing run, so objects without a handler need no check.
bool ReportScript::callEvent(const QString &procedure, ReportComponent *sender, QString *error)
{
    if (procedure.isEmpty() || !m_engine->hasFunction(procedure))
        return true;
    m_engine->callFunction(procedure, {QVariant::fromValue<QObject *>(sender)});
    if (m_engine->error().kind != pascal::ErrorInfo::Kind::None) {
        if (error)
            *error = QStringLiteral("Report template %1, object %2, event %3: %4")
                         .arg(m_model.fileName, sender ? sender->objectName() : QString(),
                              procedure, m_engine->error().message);
        return false;
    }
    return true;
}

// Tells whether any script code needs the page count: either the script itself, or an engine
// function whose body calls __Sys for TotalPages. An expression that is only the page count is of
// System kind and is not counted here; isPageCount recognises those.
bool ReportScript::pageCountInsideExpressions() const
{
    if (m_scriptUsesPageCount)
        return true;
    const QString call = QStringLiteral("__Sys(%1)").arg(int(TotalPages));
    for (const auto &c : m_expressions)
        if (c->kind == Compiled::Script && c->body.contains(call))
            return true;
    return false;
}

bool ReportScript::isPageCount(int expression) const
{
    if (expression < 0 || size_t(expression) >= m_expressions.size())
        return false;
    const Compiled &c = *m_expressions[size_t(expression)];
    return c.kind == Compiled::System && c.index == TotalPages;
}

// Adds the current row to every aggregate of the band, comparing band names without regard to
// case. An expression that fails, or a missing one, contributes a null value, which only COUNT
// counts.
void ReportScript::accumulate(const QString &dataBand)
{
    for (Aggregate &a : aggregates) {
        if (a.dataBand.compare(dataBand, Qt::CaseInsensitive) != 0)
            continue;
        QVariant v;
        if (a.expression >= 0 && !evaluate(a.expression, v, nullptr))
            v = QVariant();
        a.add(v);
    }
}

// Clears the aggregates compiled in ownerBand, except those marked running, which keep totalling
// across it.
void ReportScript::resetAggregatesOf(const QString &ownerBand)
{
    for (qsizetype i = 0; i < aggregates.size(); ++i)
        if (!aggregates[i].running && aggregateOwner.value(int(i)) == ownerBand)
            aggregates[i].reset();
}

} // namespace reports
