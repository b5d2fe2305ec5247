#pragma once

// A report template as it lies in its XML file: a tree of elements named by their class
// (TfrxReport, TfrxReportPage, TfrxMasterData, TfrxMemoView...) each with its attributes in
// file order. The tree keeps everything the file holds, so that a template read and written
// back keeps the attributes this engine does not use; the typed view the layout works on is
// built from it (ReportModel.h).

#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>

namespace reports
{

struct TemplateNode {
    QString className;
    QList<std::pair<QString, QString>> attributes;
    QList<TemplateNode> children;
    QString text; // character data directly inside the element (rare)

    bool has(const QString &name) const;
    QString attribute(const QString &name, const QString &fallback = QString()) const;
    void setAttribute(const QString &name, const QString &value);
    void removeAttribute(const QString &name);
    // Numbers are written with a decimal comma or point, exponents included.
    double number(const QString &name, double fallback = 0) const;
    int integer(const QString &name, int fallback = 0) const;
    // "True"/"False" in any case, or a number.
    bool boolean(const QString &name, bool fallback = false) const;
    const TemplateNode *child(const QString &className) const;
};

// A number as templates write it: "37,7953", "37.7953", "6,6E-7", "-16777208".
double parseTemplateNumber(const QString &text, bool *ok = nullptr);

struct Template {
    TemplateNode root; // TfrxReport
    QString fileName;  // for messages
};

// Reads template text. Bytes that are not valid UTF-8 are taken as Latin-1, so a stray byte
// does not lose the template. A file that is not well-formed XML or whose root is not a
// report fails with a message naming the file, line and column.
bool readTemplate(const QByteArray &bytes, const QString &fileName, Template &out, QString *error);
bool loadTemplateFile(const QString &path, Template &out, QString *error);
// The template as UTF-8 XML in the same element and attribute order.
QByteArray writeTemplate(const Template &report);
// Writes the file whole or not at all.
bool saveTemplateFile(const Template &report, const QString &path, QString *error);

} // namespace reports
