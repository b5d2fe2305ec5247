#pragma once

// Expressions of a template and its script, run by the Pascal engine. Every expression of
// the template ([Report."name"], [<Variable>], [SUM(<Report."amount">, MasterData1)],
// [IIF(...)]...) is compiled once, before printing, into a function of one program together
// with the template's own script; the simple ones (a field, a variable, a page number) are
// answered without the engine.

#include "reports/ReportData.h"
#include "reports/ReportModel.h"

#include <pascal/engine.h>

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QVariant>

#include <functional>
#include <memory>
#include <utility>

namespace reports
{

// A report object as the template's script and the print hook see it.
class ReportComponent : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    QString className;
    QString text;
    bool visible = true;
    double left = 0, top = 0, width = 0, height = 0;
    bool textChanged = false;
    // dialog controls
    QString caption;
    QStringList items;
    int itemIndex = -1;
    bool checked = false;
    QDateTime dateTime;
    int modalResult = 0;
};

// What the Engine object of a template's script reaches of the layout; the layout fills it
// in.
struct EngineAccess {
    std::function<double()> curY;
    std::function<void(double)> setCurY;
    std::function<double()> freeSpace;
    std::function<double()> pageHeight;
    std::function<double()> pageWidth;
    std::function<void()> newPage;
    std::function<void()> newColumn;
    std::function<void()> stop;
    bool finalPass = true;
};

// What the engine's functions need from the program around it. The program installs its own;
// without one, the print hook does nothing and SQLExecute answers null.
class ReportServices
{
public:
    virtual ~ReportServices() = default;
    // Called before each object is printed (the user script's frxReportBeforePrint).
    virtual void beforePrint(ReportComponent *) {}
    // The first column of the first row of a statement, or null.
    virtual QVariant sqlExecute(const QString &) { return {}; }
    // Asks a dialog page of the template; its controls' components are changed in place and
    // click calls the script's event procedure of a control. True when the report goes on.
    // Without a user the controls keep their values and the report goes on, as the default
    // button would have it.
    virtual bool askDialog(const DialogPageModel &,
                           const QList<ReportComponent *> & /*controls, in order*/,
                           const std::function<void(ReportComponent *)> & /*click*/)
    {
        return true;
    }
};

// The classes of report objects (TfrxComponent, TfrxReportComponent, TfrxView, TfrxMemoView,
// TfrxQRcode with its ancestor TfrxView, the bands...) with their Name, Text, Visible and
// bounds, for a template's script and for the user script's print hook.
void registerReportClasses(pascal::Engine &engine);

struct TextPart {
    QString literal; // used when expression is -1
    int expression = -1;
};

struct Aggregate {
    enum Function { Sum, Count, Avg, Min, Max } function = Sum;
    int expression = -1;  // -1 for COUNT
    QString dataBand;     // the band whose rows are counted
    bool running = false; // flag 2: not reset
    bool countInvisible = false;
    // state
    double sum = 0;
    qint64 count = 0;
    QVariant min, max;
    QVariant result() const;
    void reset();
    void add(const QVariant &value);
};

class ReportScript
{
public:
    ReportScript(const ReportModel &model, ReportData *data, ReportServices *services);
    ~ReportScript();
    ReportScript(const ReportScript &) = delete;
    ReportScript &operator=(const ReportScript &) = delete;

    // Splits text into literal and expression parts; objectName names where it stands for
    // messages. False with a message naming the template, object and expression.
    bool compileText(const QString &text, const QString &open, const QString &close,
                     const QString &objectName, QList<TextPart> &parts, QString *error);
    // -1 with a message on failure.
    int compileExpression(const QString &expression, const QString &objectName, QString *error);
    // The names of bands that data bands may be aggregated over (set before compiling).
    void setBandNames(const QStringList &names) { m_bandNames = names; }
    // Report objects the script can reach by name; the script's events are called on them.
    ReportComponent *addComponent(const QString &name, const QString &className);
    ReportComponent *component(const QString &name) const
    {
        return m_components.value(name.toLower());
    }

    // Compiles the program of every expression and the template's script, and runs the
    // script's main block. Messages that did not stop the report go to warnings().
    bool prepare(QString *error);
    const QStringList &warnings() const { return m_warnings; }

    // Evaluates; a run-time error gives false with a message naming object and expression.
    bool evaluate(int expression, QVariant &value, QString *error);
    bool evaluateText(const QList<TextPart> &parts, QString &text, QString *error);
    // Values as memo texts show them (numbers with the decimal separator of the settings).
    static QString displayText(const QVariant &value);
    // Whether any expression refers to the page count; whether one does inside a larger
    // expression (a bare [TotalPages#] can be filled in after the last page).
    bool usesTotalPages() const { return m_usesTotalPages; }
    bool pageCountInsideExpressions() const;
    bool isPageCount(int expression) const;
    // Calls an event procedure of the template's script (a name the script lacks is ignored).
    bool callEvent(const QString &procedure, ReportComponent *sender, QString *error);

    // Variables: template values (expression texts) and values set while printing.
    void setVariable(const QString &name, const QVariant &value);
    QVariant variable(const QString &name, QString *error) { return variableValue(name, error); }

    // The Engine object's view of the layout; set by the layout before prepare().
    EngineAccess engineAccess;
    // Report.Terminated set by the script.
    bool terminated() const { return m_terminated; }

    QList<Aggregate> aggregates;
    // Adds the current row to every aggregate over that band; resets the aggregates printed
    // in a band after it printed.
    void accumulate(const QString &dataBand);
    void resetAggregatesOf(const QString &ownerBand);
    // The band whose aggregates are being compiled: totals printed in it reset after it.
    void setCompilingBand(const QString &band) { m_compilingBand = band; }
    QHash<int, QString> aggregateOwner; // aggregate index -> band that prints it

    int page = 1;
    int totalPages = 0;
    int line = 0;
    QDateTime startedAt = QDateTime::currentDateTime();

private:
    struct Compiled;
    void registerEngineAndReport();
    QString scriptReferences(const QString &script);
    QString translate(const QString &expression, const QString &objectName, QString *error,
                      int depth);
    QVariant variableValue(const QString &name, QString *error);

    const ReportModel &m_model;
    ReportData *m_data;
    ReportServices *m_services;
    std::unique_ptr<pascal::Engine> m_engine;
    std::vector<std::unique_ptr<Compiled>> m_expressions;
    QHash<QString, int> m_expressionIds; // by text
    QHash<QString, ReportComponent *> m_components;
    QList<ReportComponent *> m_componentOrder;
    QHash<QString, QVariant> m_setValues; // by lower-case name
    QHash<QString, int> m_variableExprs;  // lower-case name -> expression
    QStringList m_bandNames;
    QStringList m_warnings;
    QString m_compilingBand;
    bool m_usesTotalPages = false;
    bool m_prepared = false;
    bool m_scriptUsesPageCount = false;
    bool m_terminated = false;
    QObject m_owner;
    QObject *m_engineObject = nullptr;
    QObject *m_reportObject = nullptr;
};

} // namespace reports
