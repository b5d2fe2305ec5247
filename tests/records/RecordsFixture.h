#pragma once

#include "TestSupport.h"
#include "runtime/Runtime.h"
#include "ui/UiServices.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// Readable failure messages for texts and lists of texts.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace recordstest
{

// The tables.ini every test of this folder works on.
extern const char *const tablesIni;

// Stands in for the script's OnSQLException: records each call and answers as told.
class RecordingHooks : public platform::ScriptHooks
{
public:
    struct Call {
        QObject *control;
        QString message;
        QString sql;
        bool waitCursor; // an override cursor was showing during the call
    };
    QList<Call> calls;
    bool handled = false;

    bool onSQLException(QObject *control, const QString &message, const QString &sql) override
    {
        calls.append(Call{control, message, sql, QGuiApplication::overrideCursor() != nullptr});
        return handled;
    }
};

// A project folder holding the fixture's tables.ini, a runtime whose table definitions were
// loaded from it, a recording user and fixed formats (decimal ",", thousands ".", dates
// "dd.mm.yyyy", times "hh:nn:ss").
class Project
{
public:
    Project();
    testsupport::ScopedFormatSettings formats{testsupport::commaFormats()};
    QTemporaryDir dir;
    platform::RecordingUiServices ui;
    RecordingHooks hooks;
    platform::Runtime rt;
};

// A project on a live engine (SQLite file or a scratch MariaDB database) with the fixture's
// tables created.
class EngineTest : public ::testing::TestWithParam<platform::Dialect>
{
protected:
    void SetUp() override;
    bool mysql() const { return GetParam() == platform::Dialect::MySql; }
    platform::Runtime &rt() { return project.rt; }
    // Runs a statement that must succeed.
    void run(const QString &sql);
    // The first column of the first row as text.
    QString scalar(const QString &sql);

    Project project;
    std::unique_ptr<testsupport::ScratchMysqlDatabase> scratch;
};

// Display formats with their strftime and DATE_FORMAT patterns for the date separator "."
// and the time separator "-".
struct DateFormatCase {
    const char *display, *kind, *sqlite, *mysql;
};
extern const DateFormatCase dateFormatCases[];
extern const int dateFormatCaseCount;

std::string engineName(const ::testing::TestParamInfo<platform::Dialect> &info);

} // namespace recordstest
