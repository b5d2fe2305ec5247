#pragma once

#include "shell/MainForm.h"

#include <memory>

namespace platform {
class Runtime;
}

namespace shell {

class TfrmMySQLLogin;
class TfrmOptionsOrvane;
class TfrmOrvaneAbout;
class TfrmOrvaneImageViewer;

// The running program: the windows that exist from the first moment, the start-up and the
// message loop that lasts until the main form closes. main() and the tests that drive the
// program through its windows build it the same way.
class Program
{
public:
    explicit Program(platform::Runtime &runtime);
    ~Program();
    Program(const Program &) = delete;
    Program &operator=(const Program &) = delete;

    // The whole start-up, in its fixed order.
    StartupResult start();

    // Shows the main form and runs until it closes (also when it closed before the loop
    // started, from its own show procedure); returns the loop's status.
    int run();

    // True once the main form was closed.
    bool mainFormClosed() const { return m_closed; }

    TfrmMainOrvane &mainForm() const { return *m_mainForm; }
    TfrmOrvaneImageViewer &imageViewer() const { return *m_viewer; }
    TfrmMySQLLogin &loginDialog() const { return *m_login; }
    TfrmOptionsOrvane &optionsDialog() const { return *m_options; }
    TfrmOrvaneAbout &aboutBox() const { return *m_about; }

private:
    platform::Runtime &m_runtime;
    std::unique_ptr<TfrmMainOrvane> m_mainForm;
    std::unique_ptr<TfrmOrvaneImageViewer> m_viewer;
    std::unique_ptr<TfrmMySQLLogin> m_login;
    std::unique_ptr<TfrmOptionsOrvane> m_options;
    std::unique_ptr<TfrmOrvaneAbout> m_about;
    bool m_closed = false;
    bool m_running = false;
};

} // namespace shell
