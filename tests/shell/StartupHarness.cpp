/*
 * Builds an isolated start-up setup for one test: a project folder (a temporary one unless a
 * folder is given), and a runtime wired to recording UI and script hooks. Tests call write() to
 * place project files, then start() to create the main, login and options forms and run the main
 * form's Init. The destructor deletes any other forms in rt.forms first, then options, login and
 * the main form.
 */
#include "StartupHarness.h"

#include "TestSupport.h"

#include <QDir>

StartupHarness::StartupHarness(const QString &projectFolder)
{
    if (projectFolder.isEmpty()) {
        // The temporary folder belongs to the harness and goes when the harness does; the trailing
        // '/' lets names be appended directly, as in m_folder + ".config".
        m_dir = std::make_unique<QTemporaryDir>();
        m_folder = m_dir->path() + u'/';
    } else {
        // Used as given, so it must already end in '/', as folder() does.
        m_folder = projectFolder;
    }
    // Per-user files go under the project's temporary folder, never the real home.
    qputenv("XDG_CONFIG_HOME", (m_folder + ".config").toUtf8());
    rt.setUi(&ui);
    rt.setScriptHooks(&script);
    rt.setRegistryFile(m_folder + ".config/registry.ini");
    rt.paths.ProgramFileName = QStringLiteral("crm.exe");
    rt.paths.ProjectFolder = m_folder;
    rt.flags.Unattended = true;
    // Keeps every start-up line for logged().
    rt.startupLog = [this](const QString &line) { log << line; };
}

StartupHarness::~StartupHarness()
{
    // The main form is skipped here because mainForm's unique_ptr deletes it; forms already gone
    // read as null through QPointer.
    for (const QPointer<QWidget> &form : rt.forms)
        if (form && form != mainForm.get())
            delete form.data();
    // Options and login were created with the main form, so they are released before it.
    options.reset();
    login.reset();
    mainForm.reset();
}

void StartupHarness::write(const QString &name, const QByteArray &text)
{
    testsupport::writeFile(m_folder, name, text);
}

shell::StartupResult StartupHarness::start()
{
    mainForm = std::make_unique<shell::TfrmMainOrvane>(rt);
    // Order matters: login needs the main form, and options needs login.
    login = std::make_unique<shell::TfrmMySQLLogin>(rt, mainForm.get());
    options = std::make_unique<shell::TfrmOptionsOrvane>(rt, *login, mainForm.get());
    mainForm->setWindows(nullptr, options.get(), nullptr, login.get());
    return mainForm->Init();
}

QStringList StartupHarness::logged(const QString &prefix) const
{
    QStringList lines;
    for (const QString &l : log)
        if (l.startsWith(prefix))
            lines << l;
    return lines;
}

QByteArray formsXml(bool scriptEnabled, const QString &directives)
{
    // Directives are HTML-escaped so quotes or '&' cannot break the attribute; frmOther adds a
    // second form.
    return QStringLiteral("<?xml version=\"1.0\"?>\n<main><frmMain Caption=\"Test\" "
                          "ScriptEnabled=\"%1\" Directives=\"%2\"/><frmOther/></main>\n")
        .arg(scriptEnabled ? "True" : "False", directives.toHtmlEscaped())
        .toUtf8();
}
