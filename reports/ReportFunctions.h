#pragma once

// The functions the program adds to report templates (amounts in words, folder of a file
// name, a query's first value, text replacement) and the services that connect them and the
// print hook to the running program.

#include "reports/ReportScript.h"

#include <QString>

#include <functional>

namespace pascal
{
class Engine;
}
namespace platform
{
class Runtime;
}

namespace reports
{

struct ReportFunctionInfo {
    const char *declaration;
    const char *category;
    const char *description; // empty: none
};
// The five functions in the order the designer lists them.
const QList<ReportFunctionInfo> &reportFunctions();

// Declares the functions on an engine that runs a template's expressions.
void registerReportFunctions(pascal::Engine &engine, ReportServices *services);

// The services of a running project: SQLExecute on its connection with the error box of
// report functions, and the print hook that the script host installs.
class RuntimeReportServices : public ReportServices
{
public:
    explicit RuntimeReportServices(platform::Runtime &runtime) : m_runtime(runtime) {}
    void beforePrint(ReportComponent *component) override;
    QVariant sqlExecute(const QString &sql) override;
    // Shows the dialog page to the user; without one the controls keep their values.
    bool askDialog(const DialogPageModel &page, const QList<ReportComponent *> &controls,
                   const std::function<void(ReportComponent *)> &click) override;
    // Calls the user script's frxReportBeforePrint; set by the script host.
    std::function<void(ReportComponent *)> printHook;

private:
    platform::Runtime &m_runtime;
};

} // namespace reports
