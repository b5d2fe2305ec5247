/*
 * The program's main window. It builds the menu, installs the script host and the optional
 * designer link, and through Init carries start-up in a fixed order. That order is: fix the
 * project folder, choose the texts, load the forms, then grid layout, packed pictures, database
 * settings and table definitions, then the database bootstrap and the dictionaries. Events go to
 * the script host when this form owns one; otherwise only button clicks act. On close, the
 * script's close handler runs before the grid layout is saved and the database connection is
 * closed.
 */
#include "shell/MainForm.h"

#include "actions/ButtonActions.h"
#include "actions/FillDictionaries.h"
#include "actions/ReportActions.h"
#include "controls/ControlBuilder.h"
#include "controls/PictureView.h"
#include "controls/dbButton.h"
#include "controls/dbImage.h"
#include "db/MysqlDatabase.h"
#include "project/FormsLoader.h"
#include "records/TableDefinitions.h"
#include "reports/ReportFunctions.h"
#include "reports/designer/ReportDesigner.h"
#include "runtime/Runtime.h"
#include "script/Archive.h"
#include "script/DesignerLink.h"
#include "script/EventRouting.h"
#include "script/ScriptHost.h"
#include "shell/Bootstrap.h"
#include "shell/Lang.h"
#include "shell/MySqlLoginDialog.h"
#include "shell/OptionsDialog.h"
#include "shell/Settings.h"
#include "shell/SmallWindows.h"
#include "store/IniFile.h"
#include "ui/UiServices.h"
#include "ui/LiveChildren.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QMenuBar>

namespace shell
{

using platform::Runtime;

namespace
{
void logConnected(const Runtime &rt)
{
    rt.log(QStringLiteral("DbConnected: ") +
           (rt.flags.DbConnected ? QStringLiteral("true") : QStringLiteral("false")));
}
} // namespace

TfrmMainOrvane::TfrmMainOrvane(Runtime &runtime) : project::TAForm(runtime)
{
    setObjectName(QStringLiteral("frmMainOrvane"));
    runtime.addForm(this);
    // The callback holds a reference to the Runtime itself, so it can be used only while that
    // Runtime lives.
    runtime.fillDictionaries = [&runtime](const QString &table) {
        actions::FillDictionaries(runtime, table);
    };
    buildMenu();
    // Only an exact "/debug" in first place starts the link to the designer.
    m_designerLink =
        !runtime.paths.Arguments.isEmpty() && runtime.paths.Arguments.first() == u"/debug";
    if (m_designerLink) {
        m_link = std::make_unique<script::DesignerLink>(QStringLiteral("CP1252"));
        m_link->open();
    }
    // A test may have put its own stand-in for the script in place.
    if (!runtime.hasScriptHooks()) {
        // The host is owned through m_script, and it is registered only when this form created it.
        m_script = std::make_unique<script::ScriptHost>(runtime, this);
        m_script->setDesignerLink(m_link.get());
        runtime.setScriptHooks(m_script.get());
    }
}

TfrmMainOrvane::~TfrmMainOrvane()
{
    if (m_script)
        runtime().setScriptHooks(nullptr);
}

void TfrmMainOrvane::buildMenu()
{
    m_fileMenu = menuBar()->addMenu(QStringLiteral("File"));
    m_close = m_fileMenu->addAction(QStringLiteral("Close"));
    m_optionsMenuWidget = menuBar()->addMenu(QStringLiteral("Options"));
    m_optionsMenu = m_optionsMenuWidget->menuAction();
    m_settings = m_optionsMenuWidget->addAction(QStringLiteral("Settings"));
    m_reportDesigner = m_optionsMenuWidget->addAction(QStringLiteral("Report designer"));
    m_about = menuBar()->addAction(QStringLiteral("About"));

    connect(m_close, &QAction::triggered, this, &QWidget::close);
    // The dialogs arrive later through setWindows; until then, or if one is null, these menu
    // entries do nothing.
    connect(m_settings, &QAction::triggered, this, [this] {
        if (m_options)
            m_options->exec();
    });
    connect(m_reportDesigner, &QAction::triggered, this, &TfrmMainOrvane::OpenReportDesigner);
    connect(m_about, &QAction::triggered, this, [this] {
        if (m_aboutBox)
            m_aboutBox->exec();
    });
}

// Only the visible texts change, so the connections made in buildMenu stay in place.
void TfrmMainOrvane::useRussianCaptions()
{
    m_fileMenu->setTitle(QStringLiteral("Файл"));
    m_close->setText(QStringLiteral("Закрыть"));
    m_optionsMenuWidget->setTitle(QStringLiteral("Инструменты"));
    m_settings->setText(QStringLiteral("Настройка"));
    m_reportDesigner->setText(QStringLiteral("Открыть дизайнер отчетов"));
    m_about->setText(QStringLiteral("О программе"));
}

// The pointers are stored, not owned. Init uses m_options and m_login, so they must be set before
// Init to take effect there; each may be null.
void TfrmMainOrvane::setWindows(TfrmOrvaneImageViewer *viewer, TfrmOptionsOrvane *options,
                                TfrmOrvaneAbout *about, TfrmMySQLLogin *login)
{
    m_viewer = viewer;
    m_options = options;
    m_aboutBox = about;
    m_login = login;
}

StartupResult TfrmMainOrvane::Init()
{
    Runtime &rt = runtime();
    StartupResult result;

    // Project folder, with its separator at the end.
    QString folder = QDir::cleanPath(QFileInfo(rt.paths.ProjectFolder).absoluteFilePath());
    if (!folder.endsWith(u'/'))
        folder += u'/';
    rt.paths.ProjectFolder = folder;
    rt.log(QStringLiteral("project folder: ") + rt.paths.ProjectFolder);

    // The catalogue is filled before any message below uses rt.Lang texts.
    LoadMessageDefaults(rt);
    if (UsesRussianTexts()) {
        useRussianCaptions();
        if (m_options)
            m_options->useRussianCaptions();
    }

    rt.paths.ProgramFileName = PerUserName(rt, rt.paths.ProgramFileName);
    // ProjectFolder is final at this point, and the settings folder is chosen from it.
    rt.paths.SettingsFolder = ChooseSettingsFolder(rt, rt.paths.ProjectFolder, this);
    rt.log(QStringLiteral("settings folder: ") + rt.paths.SettingsFolder);

    QString error;
    controls::ControlBuilder builder(rt, this);
    // Forms must exist before LoadPackedPictures, which finds its images by form and control name.
    if (!project::LoadForms(rt, *this, rt.paths.ProjectFolder + QStringLiteral("forms.xml"),
                            builder, &error)) {
        // The message has no parent window, and start-up ends as fatal with the loader's error.
        rt.ui().messageBox(nullptr, error, rt.Lang.Error, platform::MessageIcon::Error);
        result.fatal = true;
        result.error = error;
        return result;
    }

    LoadGridLayout(rt);

    LoadPackedPictures();

    MySqlLoginFields login;
    ReadDatabaseSettings(rt, login);
    // Saved login fields reach the dialog only for the MySql dialect, and only when the dialog
    // exists.
    if (m_login && rt.dialect().kind() == platform::Dialect::MySql)
        m_login->setFields(login);

    // tables.ini is read once, before the bootstrap that creates its tables.
    records::LoadTableDefinitions(rt, rt.paths.tablesFile());

    // The bootstrap writes result.statementFailed directly; error is filled only for a fatal end.
    switch (DatabaseBootstrap(rt, *this, result.statementFailed, error)) {
    case BootstrapResult::Completed:
        break;
    // EndStartup returns with neither completed nor fatal set.
    case BootstrapResult::EndStartup:
        logConnected(rt);
        return result;
    case BootstrapResult::Fatal:
        result.fatal = true;
        result.error = error;
        return result;
    }
    logConnected(rt);

    // The report functions are registered here.

    if (rt.flags.DbConnected)
        actions::FillDictionaries(rt, QString());
    // dbAction is set to "Start" only when the script is enabled.
    if (rt.flags.ScriptEnabled)
        dbAction = QStringLiteral("Start");
    result.completed = true;
    return result;
}

QString TfrmMainOrvane::ArchiveCodePage() const
{
    // The settings file is read on every call, and "1252" is used when the key is absent.
    const platform::IniFile ini(runtime().paths.settingsFile());
    return ini.value(QStringLiteral("Options"), QStringLiteral("ArchiveCodePage"),
                     QStringLiteral("1252"));
}

void TfrmMainOrvane::LoadPackedPictures()
{
    const QString path = runtime().paths.ProjectFolder + QStringLiteral("graphics.dll");
    if (!QFileInfo::exists(path))
        return;
    const script::Archive archive{script::CodePage(ArchiveCodePage())};
    QString error;
    const bool ok = archive.read(
        path,
        [this](const QString &name, const QByteArray &data) {
            LoadPicture(data, name);
            // Returning true keeps the archive reading past a picture that was skipped or failed,
            // since LoadPicture only logs those cases.
            return true;
        },
        &error);
    // A damaged file is reported once; start-up goes on with the pictures read so far.
    if (!ok)
        runtime().ui().messageBox(this, error, runtime().Lang.Error, platform::MessageIcon::Error);
}

void TfrmMainOrvane::LoadPicture(const QByteArray &data, const QString &entryName)
{
    // Names are word.form.control.format; anything else is skipped.
    const QStringList parts = entryName.split(u'.');
    // Example: "img.frmMain.Logo.png" gives form "frmMain", control "Logo" and format "png";
    // "a.b.png" is skipped. The first part is not used.
    if (parts.size() != 4)
        return;
    const QString format = parts[3].toLower();
    const QString formName = parts[1];
    const QString controlName = parts[2];

    controls::TdbImage *target = nullptr;
    // Forms already deleted leave null pointers, which are skipped. When several images match, the
    // last one found is used.
    for (const QPointer<QWidget> &form : runtime().forms) {
        if (!form || form->objectName() != formName)
            continue;
        for (controls::TdbImage *image : platform::LiveChildren<controls::TdbImage>(*form))
            if (image->objectName() == controlName)
                target = image;
    }
    if (!target)
        return;

    // The same formats, and the same refusal of damaged or oversized pictures, as every other
    // picture of the program.
    const char *decoder = controls::PictureFormatOf(QStringLiteral("picture.") + format);
    if (!decoder)
        return;
    QString error;
    const QImage picture = controls::DecodePicture(data, decoder, &error);
    if (picture.isNull()) {
        runtime().log(QStringLiteral("graphics.dll: %1 is not a readable %2 picture%3")
                          .arg(entryName, format, error.isEmpty() ? QString() : u' ' + error));
        return;
    }
    target->setPicture(picture);
}

void TfrmMainOrvane::routeEvent(const char *router, QObject *sender, QEvent *event)
{
    if (m_script) {
        // When this form owns a host, only its outcome counts: Consume calls consumeEvent, and
        // there is no fallback to the button actions.
        if (script::RouteEvent(*m_script, router, sender, event) == script::RouteOutcome::Consume)
            consumeEvent();
        return;
    }
    // Without a script host (a test's stand-in) the buttons still act.
    if (qstrcmp(router, "OnButtonClick") == 0)
        if (auto *button = qobject_cast<controls::TdbButton *>(sender))
            actions::OnButtonClick(runtime(), *button);
}

void TfrmMainOrvane::OpenReportDesigner()
{
    // The menu's report has no rows of its own: the data set "Report" is empty here, and its
    // fields come from the expressions of the template opened.
    reports::openReportDesigner(runtime(), actions::ReportDesignerRequest(runtime()), this);
}

void TfrmMainOrvane::closeEvent(QCloseEvent *event)
{
    // The main form's close procedure runs first, however the form is closed (its close box,
    // the menu, a button or a script); the settings are saved after it.
    routeEvent("OnDefaultClose", this, event);
    SaveGridLayout(runtime());
    // The MySQL connection is closed on every close, whatever the project's dialect.
    runtime().mysql().close();
    project::TAForm::closeEvent(event);
}

} // namespace shell
