#include "shell/Program.h"

#include "shell/MySqlLoginDialog.h"
#include "shell/OptionsDialog.h"
#include "shell/SmallWindows.h"
#include "runtime/Runtime.h"

#include <QApplication>
#include <QPointer>

namespace shell {

Program::Program(platform::Runtime &runtime) : m_runtime(runtime)
{
    // The windows that exist from the first moment, in this order.
    m_mainForm = std::make_unique<TfrmMainOrvane>(runtime);
    m_viewer = std::make_unique<TfrmOrvaneImageViewer>(m_mainForm.get());
    m_login = std::make_unique<TfrmMySQLLogin>(runtime, m_mainForm.get());
    m_options = std::make_unique<TfrmOptionsOrvane>(runtime, *m_login, m_mainForm.get());
    m_about = std::make_unique<TfrmOrvaneAbout>(m_mainForm.get());
    m_mainForm->setWindows(m_viewer.get(), m_options.get(), m_about.get(), m_login.get());
    // Closing the main form ends the program, however it is closed: its close box, the
    // Close menu item or a script, even from the main form's own show procedure before the
    // message loop runs.
    QObject::connect(m_mainForm.get(), &project::TAForm::closed, m_mainForm.get(), [this] {
        m_closed = true;
        if (m_running)
            QCoreApplication::exit(0);
    });
}

Program::~Program()
{
    // The forms built from the project belong to the application until the end.
    for (const QPointer<QWidget> &form : m_runtime.forms)
        if (form && form != m_mainForm.get())
            delete form.data();
}

StartupResult Program::start()
{
    return m_mainForm->Init();
}

int Program::run()
{
    if (!m_closed)
        m_mainForm->show();
    if (m_closed)
        return 0;
    m_running = true;
    const int status = QApplication::exec();
    m_running = false;
    return status;
}

} // namespace shell
