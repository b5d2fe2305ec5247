#pragma once

#include "project/AForm.h"
#include "controls/EventRouter.h"

#include <QByteArray>

#include <memory>

class QAction;
class QMenu;

namespace script {
class DesignerLink;
class ScriptHost;
}

namespace shell {

class TfrmMySQLLogin;
class TfrmOptionsOrvane;
class TfrmOrvaneAbout;
class TfrmOrvaneImageViewer;

// How start-up went.
struct StartupResult {
    bool completed = false;       // every step ran
    bool statementFailed = false; // a schema statement failed
    bool fatal = false;           // the program cannot go on (no usable project or database)
    QString error;                // what made it fatal
};

// The main window: the first form of the project, and the owner of the program's services.
class TfrmMainOrvane : public project::TAForm, public controls::EventRouter
{
    Q_OBJECT
public:
    explicit TfrmMainOrvane(platform::Runtime &runtime);
    ~TfrmMainOrvane() override;

    // The other windows that exist from the start.
    void setWindows(TfrmOrvaneImageViewer *viewer, TfrmOptionsOrvane *options,
                    TfrmOrvaneAbout *about, TfrmMySQLLogin *login);
    TfrmOptionsOrvane *optionsDialog() const { return m_options; }
    TfrmMySQLLogin *loginDialog() const { return m_login; }

    // The whole start-up, in its fixed order.
    StartupResult Init();

    // Assigns one packed picture to the image control its name points at.
    void LoadPicture(const QByteArray &data, const QString &entryName);
    // Every picture of graphics.dll in the project folder, in archive order.
    void LoadPackedPictures();
    // The code page of entry names in archives: settings.ini [Options] ArchiveCodePage.
    QString ArchiveCodePage() const;

    // True when the first argument asked for the link to the designer.
    bool designerLinkRequested() const { return m_designerLink; }
    // The script host this window made (null when a test installed its own hooks).
    script::ScriptHost *scriptHost() const { return m_script.get(); }

    QAction *mniClose() const { return m_close; }
    QAction *mniOptions() const { return m_optionsMenu; }
    QAction *mniSettings() const { return m_settings; }
    QAction *mniReportDesigner() const { return m_reportDesigner; }
    QAction *mniAbout() const { return m_about; }
    QMenu *fileMenu() const { return m_fileMenu; }

    // Replaces the menu captions with the Russian ones.
    void useRussianCaptions();

    void OpenReportDesigner();

    // Every form and control event arrives here, named by its handler; the script host
    // turns them into calls of the project's script procedures.
    void routeEvent(const char *router, QObject *sender, QEvent *event) override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildMenu();

    TfrmOrvaneImageViewer *m_viewer = nullptr;
    TfrmOptionsOrvane *m_options = nullptr;
    TfrmOrvaneAbout *m_aboutBox = nullptr;
    TfrmMySQLLogin *m_login = nullptr;
    bool m_designerLink = false;
    std::unique_ptr<script::DesignerLink> m_link;
    std::unique_ptr<script::ScriptHost> m_script;

    QMenu *m_fileMenu = nullptr;
    QMenu *m_optionsMenuWidget = nullptr;
    QAction *m_close = nullptr;
    QAction *m_optionsMenu = nullptr;
    QAction *m_settings = nullptr;
    QAction *m_reportDesigner = nullptr;
    QAction *m_about = nullptr;
};

} // namespace shell
