#pragma once

#include "shell/Settings.h"

#include <QComboBox>
#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace platform {
class Runtime;
}

namespace shell {

// The database-name box asks for the server's list each time it drops down.
class DatabaseComboBox : public QComboBox
{
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    void showPopup() override;
signals:
    void droppingDown();
};

// Asks for the MySQL login, connects the program's MySQL connection and can create a
// database on an empty server.
class TfrmMySQLLogin : public QDialog
{
    Q_OBJECT
public:
    enum class Result { Connected, Cancelled, Failed };

    explicit TfrmMySQLLogin(platform::Runtime &runtime, QWidget *parent = nullptr);

    MySqlLoginFields fields() const;
    void setFields(const MySqlLoginFields &fields);

    // Shows the dialog modally. Without a user, the fields as they stand are taken as if
    // Connect had been pressed once; a connection that cannot be made then is a failure.
    Result Connect();

    // The dialog's actions, public for the keyboard-free path and for tests.
    void bConnectClick();
    void bCancelClick();
    // Escape and the close box end the dialog the way Cancel does.
    void reject() override;
    void cbDatabaseDropDown();
    bool openConnection();
    void FillDatabaseList();

    QLineEdit *edServer;
    QLineEdit *edPort;
    QLineEdit *edUser;
    QLineEdit *edPassword;
    DatabaseComboBox *cbDatabase;
    QCheckBox *chbSavePassword;
    QPushButton *bConnect;
    QPushButton *bCancel;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void reportError(const QString &text);

    platform::Runtime &m_runtime;
    bool m_succeeded = false;
};

} // namespace shell
