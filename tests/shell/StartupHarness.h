#pragma once

#include "shell/MainForm.h"
#include "shell/MySqlLoginDialog.h"
#include "shell/OptionsDialog.h"
#include "shell/SmallWindows.h"
#include "runtime/Runtime.h"
#include "ui/UiServices.h"

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

// Stands in for the script host: records when the user script runs.
struct RecordingScript : platform::ScriptHooks {
    std::function<void()> onRun;
    int runs = 0;
    ScriptRun runUserScript() override
    {
        ++runs;
        if (onRun)
            onRun();
        return ScriptRun::Ran;
    }
};

// A project folder in a temporary place and everything start-up needs, with a recording
// user in place of a person. Several harnesses may share one folder to start it again.
class StartupHarness
{
public:
    explicit StartupHarness(const QString &projectFolder = QString());
    ~StartupHarness();

    void write(const QString &name, const QByteArray &text);
    QString folder() const { return m_folder; }

    shell::StartupResult start();

    // Lines that start-up logged which begin with `prefix`.
    QStringList logged(const QString &prefix) const;

    platform::Runtime rt;
    platform::RecordingUiServices ui;
    RecordingScript script;
    QStringList log;
    std::unique_ptr<shell::TfrmMainOrvane> mainForm;
    std::unique_ptr<shell::TfrmMySQLLogin> login;
    std::unique_ptr<shell::TfrmOptionsOrvane> options;

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_folder;
};

// A minimal forms.xml whose main form has the script switched on or off.
QByteArray formsXml(bool scriptEnabled, const QString &directives = QString());
