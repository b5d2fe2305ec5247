/*
 * Builds the two-page options dialog. One page chooses between the application folder and an
 * explicit SQLite file. The other chooses between keeping settings.ini beside the application or
 * in the per-user folder. Each time the dialog is shown, FormShow reloads both choices from the
 * stores, and the radio-button handlers only enable or disable the file field and its browse
 * button. bOKClick writes in a fixed order (per-user flag, settings folder, database location,
 * then the login dialog's MySQL fields) and stops at the first failed write without accepting.
 */
#include "shell/OptionsDialog.h"

#include "shell/MainForm.h"
#include "shell/MySqlLoginDialog.h"
#include "shell/Settings.h"
#include "runtime/Runtime.h"
#include "ui/UiServices.h"

#include <QButtonGroup>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace shell {

namespace {

// A database file on a file server, as it is mounted on this system.
constexpr QLatin1String networkExample("/mnt/share/Folder/sqlite.db");

} // namespace

// The login dialog is held by reference only so bOKClick can read its current MySQL fields.
TfrmOptionsOrvane::TfrmOptionsOrvane(platform::Runtime &runtime, TfrmMySQLLogin &login,
                                     QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_runtime(runtime), m_login(login)
{
    setObjectName(QStringLiteral("frmOptionsOrvane"));
    setWindowTitle(QStringLiteral("Options"));

    pages = new QTabWidget(this);
    TabDatabaseLoc = new QWidget;
    rbAppFolder = new QRadioButton(
        QStringLiteral("Save the database file in the folder with the application."));
    rbDBFilename = new QRadioButton(QStringLiteral("Specify the filename of the database."));
    edFileName = new QLineEdit;
    bOpenFile = new QPushButton(QStringLiteral("..."));
    // The example path is shared with the translated caption, so both languages show the same
    // mount point.
    lbPath = new QLabel(QStringLiteral("You can also use a network folder (e.g. ") +
                        networkExample + u')');
    // The group keeps the two location buttons mutually exclusive within the page.
    auto *locationGroup = new QButtonGroup(TabDatabaseLoc);
    locationGroup->addButton(rbAppFolder);
    locationGroup->addButton(rbDBFilename);
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(edFileName);
    fileRow->addWidget(bOpenFile);
    auto *locLayout = new QVBoxLayout(TabDatabaseLoc);
    locLayout->addWidget(rbAppFolder);
    locLayout->addWidget(rbDBFilename);
    locLayout->addLayout(fileRow);
    locLayout->addWidget(lbPath);
    locLayout->addStretch();
    pages->addTab(TabDatabaseLoc, QStringLiteral("Database location"));

    TabSettings = new QWidget;
    GroupBoxSettings = new QGroupBox(QStringLiteral("Configuration file (settings.ini)"));
    rbSettingsIniApp = new QRadioButton(
        QStringLiteral("Save the configuration file in the folder with the application."));
    // The caption is kept apart from the folder, so showPerUserFolder can rebuild the two-line
    // text after a language switch or on each show.
    m_perUserCaption = QStringLiteral("Save the configuration file in the folder:");
    rbSettingsIniAppData = new QRadioButton;
    showPerUserFolder();
    // The application folder is only the initial choice; FormShow replaces it from the stores on
    // every show.
    rbSettingsIniApp->setChecked(true);
    auto *groupLayout = new QVBoxLayout(GroupBoxSettings);
    groupLayout->addWidget(rbSettingsIniApp);
    groupLayout->addWidget(rbSettingsIniAppData);
    auto *setLayout = new QVBoxLayout(TabSettings);
    setLayout->addWidget(GroupBoxSettings);
    setLayout->addStretch();
    pages->addTab(TabSettings, QStringLiteral("Settings"));

    bOK = new QPushButton(QStringLiteral("OK"));
    bOK->setDefault(true);
    bCancel = new QPushButton(QStringLiteral("Cancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bOK);
    buttons->addWidget(bCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pages);
    layout->addLayout(buttons);

    connect(rbAppFolder, &QRadioButton::clicked, this, &TfrmOptionsOrvane::rbAppFolderClick);
    connect(rbSettingsIniApp, &QRadioButton::clicked, this, &TfrmOptionsOrvane::rbAppFolderClick);
    connect(rbDBFilename, &QRadioButton::clicked, this, &TfrmOptionsOrvane::rbDBFilenameClick);
    connect(rbSettingsIniAppData, &QRadioButton::clicked, this,
            &TfrmOptionsOrvane::rbDBFilenameClick);
    connect(bOpenFile, &QPushButton::clicked, this, &TfrmOptionsOrvane::bOpenFileClick);
    connect(bOK, &QPushButton::clicked, this, &TfrmOptionsOrvane::bOKClick);
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmOptionsOrvane::hideDatabaseLocationPage()
{
    const int index = pages->indexOf(TabDatabaseLoc);
    // setTabVisible hides the tab but keeps the page, and the settings page is made current so the
    // dialog never opens on a hidden tab.
    if (index >= 0)
        pages->setTabVisible(index, false);
    pages->setCurrentWidget(TabSettings);
}

void TfrmOptionsOrvane::useRussianCaptions()
{
    setWindowTitle(QStringLiteral("Настройка"));
    pages->setTabText(pages->indexOf(TabDatabaseLoc), QStringLiteral(" Файл базы данных "));
    rbAppFolder->setText(QStringLiteral("Сохранять файл базы данных в папке с программой."));
    rbDBFilename->setText(QStringLiteral("Выбрать местоположение файла базы данных."));
    lbPath->setText(QStringLiteral("Допустимо использовать базу данных в сети (пример: ") +
                    networkExample + u')');
    bCancel->setText(QStringLiteral("Отмена"));
    pages->setTabText(pages->indexOf(TabSettings), QStringLiteral("Настройка"));
    GroupBoxSettings->setTitle(QStringLiteral("Файл настроек"));
    rbSettingsIniApp->setText(QStringLiteral("Файл настроек расположить в папке с программой"));
    // The caption is stored before the folder line is rebuilt, so later shows keep the new
    // language.
    m_perUserCaption = QStringLiteral("Файл настроек расположить в папке:");
    showPerUserFolder();
}

// The folder as this project will use it, the home folder written the short way.
void TfrmOptionsOrvane::showPerUserFolder()
{
    // A folder such as /home/u/.config/A/Configs/B/ loses its trailing slash, then its home
    // prefix, and shows as ~/.config/A/Configs/B; the prefix test includes the slash, so a home of
    // /home/u does not match /home/u2.
    QString folder = PerUserSettingsFolder(m_runtime);
    if (folder.endsWith(u'/'))
        folder.chop(1);
    const QString home = QDir::homePath();
    if (folder.startsWith(home + u'/'))
        folder = u'~' + folder.mid(home.size());
    rbSettingsIniAppData->setText(m_perUserCaption + u'\n' + folder);
}

void TfrmOptionsOrvane::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // FormShow runs after the base event, so each showing reloads the stored choices and drops
    // clicks left unsaved last time.
    FormShow();
}

void TfrmOptionsOrvane::FormShow()
{
    showPerUserFolder();
    // Both file controls start disabled and are enabled only when a stored location exists; an
    // empty stored location means the application folder.
    edFileName->setEnabled(false);
    bOpenFile->setEnabled(false);
    const QString location =
        ReadDatabaseLocation(m_runtime, qobject_cast<TfrmMainOrvane *>(m_runtime.mainForm()));
    if (!location.isEmpty()) {
        edFileName->setEnabled(true);
        bOpenFile->setEnabled(true);
        rbDBFilename->setChecked(true);
        edFileName->setText(location);
    } else {
        rbAppFolder->setChecked(true);
    }
    // This flag comes from the per-user store rather than settings.ini, because it decides which
    // settings.ini is read.
    if (SettingsInAppData(m_runtime))
        rbSettingsIniAppData->setChecked(true);
    else
        rbSettingsIniApp->setChecked(true);
}

void TfrmOptionsOrvane::rbAppFolderClick()
{
    edFileName->setEnabled(false);
    bOpenFile->setEnabled(false);
}

void TfrmOptionsOrvane::rbDBFilenameClick()
{
    edFileName->setEnabled(true);
    bOpenFile->setEnabled(true);
}

void TfrmOptionsOrvane::bOpenFileClick()
{
    // Only a file that exists is taken, stored as an absolute path; a cancelled file dialog
    // returns an empty name and leaves the field as it was.
    const QString file = m_runtime.ui().openFileName(this, QString(), QString(), QString());
    if (!file.isEmpty() && QFileInfo::exists(file))
        edFileName->setText(QFileInfo(file).absoluteFilePath());
}

void TfrmOptionsOrvane::bOKClick()
{
    // The folder is switched first, so that the database location is saved where the
    // settings are read at the next start.
    const bool inAppData = rbSettingsIniAppData->isChecked();
    // A failed write shows the store's file and returns before anything else changes, so the
    // dialog stays open.
    if (!WritePerUserValue(m_runtime, QStringLiteral("SettingsInAppData"),
                           inAppData ? QStringLiteral("1") : QStringLiteral("0"))) {
        m_runtime.ui().messageBox(this, m_runtime.registry().file(), m_runtime.Lang.Error,
                                  platform::MessageIcon::Error);
        return;
    }
    // ChooseSettingsFolder rereads the flag just written and falls back to the current folder if
    // the per-user folder cannot be made; the application choice points settings back at the
    // project folder.
    if (inAppData)
        m_runtime.paths.SettingsFolder =
            ChooseSettingsFolder(m_runtime, m_runtime.paths.SettingsFolder, this);
    else
        m_runtime.paths.SettingsFolder = m_runtime.paths.ProjectFolder;
    // The location goes into settings.ini in the folder just chosen; a failed save leaves the
    // dialog open.
    if (!SaveDatabaseLocation(m_runtime, rbAppFolder->isChecked(), edFileName->text(), this))
        return;
    // The MySQL fields come from the login dialog's widgets and are written to the same settings
    // file, for SQLite projects as well.
    if (!SaveMySQLSettings(m_runtime, m_login.fields()))
        return;
    accept();
}

} // namespace shell
