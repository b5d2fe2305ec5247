/*
 * Test helpers that find report fixture files and run a template through every stage up to a PDF:
 * load the template, build the model, optionally run a query for its rows, prepare with the
 * engine, then export. The PDF's text is read back through the pdftotext tool so tests can check
 * what printed. render stops at the first failing stage, leaving ok false and that stage's message
 * in error.
 */
#pragma once

#include "TestSupport.h"

#include <QString>

namespace reporttest
{

inline QString fixture(const QString &name)
{
    return testsupport::fixturesFolder() + QStringLiteral("/reports/") + name;
}

} // namespace reporttest

#include "db/Database.h"
#include "db/SqliteDatabase.h"
#include "reports/PdfExport.h"
#include "reports/ReportEngine.h"
#include "reports/ReportModel.h"
#include "reports/Template.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace reporttest
{

// The text of a PDF file as pdftotext reads it (pages separated by form feeds).
inline QString pdfText(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    // When pdftotext fails or runs past 60 seconds, the returned text is a message rather than
    // page text, so a test comparing it fails and shows the reason.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QStringLiteral("pdftotext failed: ") + QString::fromUtf8(p.readAllStandardError());
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline int pdfPages(const QString &text)
{
    QString t = text;
    // Trailing form feeds and newlines are dropped first so a final page separator is not counted:
    // "a\fb\f\n" becomes "a\fb", one form feed, so 2 pages; empty text gives 1.
    while (t.endsWith(QLatin1Char('\f')) || t.endsWith(QLatin1Char('\n')))
        t.chop(1);
    return int(t.count(QLatin1Char('\f'))) + 1;
}

// A template prepared over a query's rows and written to a PDF file in dir.
struct Rendered {
    bool ok = false;
    QString error;
    QString pdf;
    QString text;
    reports::PreparedReport prepared;
    QStringList warnings;
};

inline Rendered render(const QString &templatePath, platform::Database *db, const QString &sql,
                       const QString &dir, const QList<reports::ReportVariable> &variables = {},
                       reports::ReportServices *services = nullptr)
{
    Rendered r;
    reports::Template t;
    reports::ReportModel model;
    if (!reports::loadTemplateFile(templatePath, t, &r.error) ||
        !reports::buildReportModel(t, model, &r.error))
        return r;
    reports::ReportData data;
    // Without a database no query runs and the engine gets no data at all, not an empty data set.
    if (db) {
        auto rs = db->query(sql);
        if (!rs) {
            r.error = db->errorText();
            return r;
        }
        if (!reports::ReportData::fromResultSet(*rs, data, &r.error))
            return r;
    }
    reports::ReportEngine engine(model, db ? &data : nullptr, services);
    engine.setVariables(variables);
    if (!engine.prepare(r.prepared, &r.error))
        return r;
    // Warnings are read only after a successful prepare.
    r.warnings = engine.warnings();
    // Always the same file name, so a second render into the same dir overwrites the first.
    r.pdf = dir + QStringLiteral("/out.pdf");
    if (!reports::exportPdf(r.prepared, r.pdf, &r.error))
        return r;
    r.text = pdfText(r.pdf);
    r.ok = true;
    return r;
}

} // namespace reporttest
