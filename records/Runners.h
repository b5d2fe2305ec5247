#pragma once

#include "db/Database.h"

#include <QString>

#include <memory>

class QWidget;

namespace platform
{
class Runtime;
}

namespace records
{

// The two ways every generated statement runs. A failure goes first to the script's
// OnSQLException function with (control, message, statement); when the script does not
// handle it, an error box over `form` names the error and the component and offers to show
// the statement. Either way the runner reports failure and never throws. `control` may be
// null; the box then names the form followed by "." alone.

// Runs one statement on the project's connection with its parameters (named ":name" in the
// text).
bool ExecSQL(platform::Runtime &runtime, const QString &sql, QWidget *form, QWidget *control,
             const platform::BlobParams &params = {});

// Runs a query and hands its rows to the caller, positioned before the first row; null after
// a failure. The caller owns the result: holding it keeps the rows (for a report's data
// source, say), dropping it frees them. The first row is fetched before returning, so that an
// error the engine only finds while stepping is reported here like any other.
std::unique_ptr<platform::ResultSet> OpenResultSet(platform::Runtime &runtime, const QString &sql,
                                                   QWidget *form, QWidget *control);

// The error hook and box of the runners, for callers that run statements some other way.
// `scriptFunction` names the control's routine that a script called, when one did.
void ReportSqlError(platform::Runtime &runtime, const QString &sql, const QString &error,
                    QWidget *form, QWidget *control, const QString &scriptFunction = QString());

} // namespace records
