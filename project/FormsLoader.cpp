#include "FormsLoader.h"

#include "AForm.h"
#include "ValueText.h"
#include "runtime/Runtime.h"

#include <QFile>
#include <QSet>
#include <QXmlStreamReader>

namespace project {

namespace {

struct FormElement {
    QString name;
    QXmlStreamAttributes attributes;
};

void applyCommon(TAForm &form, const FormElement &e)
{
    const auto attr = [&](const char *name) { return e.attributes.value(QLatin1String(name)).toString(); };
    form.setObjectName(e.name);
    form.setWindowTitle(attr("Caption"));
    form.resize(ToInteger(attr("Width"), 640), ToInteger(attr("Height"), 480));
    form.dbOnClick = attr("dbOnClick");
    form.dbOnClose = attr("dbOnClose");
    form.dbOnDoubleClick = attr("dbOnDoubleClick");
    form.dbOnKeyDown = attr("dbOnKeyDown");
    form.dbOnKeyPress = attr("dbOnKeyPress");
    form.dbOnKeyUp = attr("dbOnKeyUp");
    form.dbOnMouseDown = attr("dbOnMouseDown");
    form.dbOnMouseEnter = attr("dbOnMouseEnter");
    form.dbOnMouseLeave = attr("dbOnMouseLeave");
    form.dbOnMouseMove = attr("dbOnMouseMove");
    form.dbOnMouseUp = attr("dbOnMouseUp");
    form.dbOnResize = attr("dbOnResize");
    form.dbOnShow = attr("dbOnShow");
}

} // namespace

bool LoadForms(platform::Runtime &runtime, TAForm &mainForm, const QString &path, QString *error)
{
    const auto fail = [&](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("Cannot open %1: %2").arg(path, file.errorString()));

    // Read every form element first, so a malformed file builds nothing.
    QXmlStreamReader xml(&file);
    QList<FormElement> forms;
    int depth = 0;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            if (depth == 1 && xml.name() != u"main")
                return fail(QStringLiteral("%1: the root element is <%2>, not <main>")
                                .arg(path, xml.name().toString()));
            if (depth == 2)
                forms.append(FormElement{xml.name().toString(), xml.attributes()});
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    if (xml.hasError())
        return fail(QStringLiteral("%1:%2:%3: %4")
                        .arg(path)
                        .arg(xml.lineNumber())
                        .arg(xml.columnNumber())
                        .arg(xml.errorString()));

    QSet<QString> names;
    for (const FormElement &f : forms) {
        if (!IsIdentifier(f.name))
            return fail(QStringLiteral("'%1' is not a valid component name").arg(f.name));
        if (names.contains(f.name.toLower()))
            return fail(QStringLiteral("A component named %1 already exists").arg(f.name));
        names.insert(f.name.toLower());
    }

    for (qsizetype i = 0; i < forms.size(); ++i) {
        const FormElement &f = forms[i];
        if (i == 0) {
            runtime.ScriptEnabled = ToBoolean(f.attributes.value(QLatin1String("ScriptEnabled")).toString(), false);
            if (runtime.ScriptEnabled &&
                f.attributes.value(QLatin1String("Directives")).contains(u"{$MySQL disable_connectdialog}"))
                runtime.ConnectDialogDisabled = true;
            applyCommon(mainForm, f);
        } else {
            auto *form = new TAForm(runtime, mainForm.parentWidget());
            form->setAttribute(Qt::WA_DeleteOnClose, false);
            applyCommon(*form, f);
            runtime.addForm(form);
        }
    }
    return true;
}

} // namespace project
