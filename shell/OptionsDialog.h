#pragma once

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace platform {
class Runtime;
}

namespace shell {

class TfrmMySQLLogin;

// Where the SQLite file lies and where settings.ini is kept.
class TfrmOptionsOrvane : public QDialog
{
    Q_OBJECT
public:
    TfrmOptionsOrvane(platform::Runtime &runtime, TfrmMySQLLogin &login,
                      QWidget *parent = nullptr);

    // MySQL projects have no database file to choose.
    void hideDatabaseLocationPage();
    // Reads the current choices into the dialog, as it does whenever it is shown.
    void FormShow();

    void rbAppFolderClick();
    void rbDBFilenameClick();
    void bOpenFileClick();
    void bOKClick();

    QTabWidget *pages;
    QWidget *TabDatabaseLoc;
    QWidget *TabSettings;
    QRadioButton *rbAppFolder;
    QRadioButton *rbDBFilename;
    QLineEdit *edFileName;
    QPushButton *bOpenFile;
    QLabel *lbPath;
    QGroupBox *GroupBoxSettings;
    QRadioButton *rbSettingsIniApp;
    QRadioButton *rbSettingsIniAppData;
    QPushButton *bOK;
    QPushButton *bCancel;

    // Replaces the captions with the Russian ones.
    void useRussianCaptions();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showPerUserFolder();

    platform::Runtime &m_runtime;
    QString m_perUserCaption; // the line above the per-user folder, in the dialog's language
    TfrmMySQLLogin &m_login;
};

} // namespace shell
