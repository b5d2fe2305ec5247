#pragma once

// Prepares a report: runs the bands of each page over the data, stretches memos and bands
// to their text, breaks pages, repeats headers, prints groups with their totals, and turns
// every object into drawing commands of the prepared pages.

#include "reports/PreparedReport.h"
#include "reports/ReportData.h"
#include "reports/ReportModel.h"
#include "reports/ReportScript.h"

#include <functional>
#include <memory>

namespace reports
{

class ReportEngine
{
public:
    // The data may be null: data bands then print their RowCount times.
    ReportEngine(const ReportModel &model, ReportData *data, ReportServices *services = nullptr);
    ~ReportEngine();

    // Variables set by the program (search values): name -> expression text. With
    // replaceAll the template's own variables are dropped first.
    void setVariables(const QList<ReportVariable> &variables, bool replaceAll = false);

    // Called after each finished page (its number from 1); returning false stops preparing.
    // Texts with the page count show it only once the whole report is prepared.
    std::function<bool(const PreparedReport &, int page)> pageFinished;

    // False with a message naming the template, the object and the expression (or, when
    // the user cancelled a dialog page of the template, without a message).
    bool prepare(PreparedReport &out, QString *error);
    QStringList warnings() const;
    // Whether prepare() stopped because the user cancelled a dialog page of the template.
    bool cancelled() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace reports
