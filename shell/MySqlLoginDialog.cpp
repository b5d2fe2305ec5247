/*
 * Connects the runtime's shared MySQL connection from the dialog's fields. openConnection sets the
 * login and connects without a database. bConnectClick then refills the database list, offers to
 * create a database when the list is empty, and selects the chosen one. Connect runs this modally,
 * or as a single direct press of Connect when the runtime is unattended. m_succeeded is the only
 * outcome flag: bConnectClick sets it, reject clears it, and Connect reads it after the attempt. A
 * successful attempt writes the fields back to settings through SaveMySQLSettings.
 */
#include "shell/MySqlLoginDialog.h"

#include "db/MysqlDatabase.h"
#include "runtime/Runtime.h"
#include "ui/UiServices.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace shell {

using platform::MessageIcon;

void DatabaseComboBox::showPopup()
{
    // The signal goes out before the list opens, so the connected slot can refill the items the
    // popup is about to show.
    emit droppingDown();
    QComboBox::showPopup();
}

TfrmMySQLLogin::TfrmMySQLLogin(platform::Runtime &runtime, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_runtime(runtime)
{
    setObjectName(QStringLiteral("frmMySQLLogin"));
    setWindowTitle(QStringLiteral("Connect"));
    edServer = new QLineEdit(this);
    // Port starts at the MySQL default; the validator lets only digits in, but an empty field
    // still passes it and is caught by openConnection.
    edPort = new QLineEdit(QStringLiteral("3306"), this);
    edPort->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edPort));
    edUser = new QLineEdit(this);
    edPassword = new QLineEdit(this);
    edPassword->setEchoMode(QLineEdit::Password);
    cbDatabase = new DatabaseComboBox(this);
    cbDatabase->setEditable(true);
    // Typed names are never added as items, so the list stays exactly what FillDatabaseList last
    // put there.
    cbDatabase->setInsertPolicy(QComboBox::NoInsert);
    chbSavePassword = new QCheckBox(QStringLiteral("Save password"), this);
    chbSavePassword->setLayoutDirection(Qt::RightToLeft);
    bConnect = new QPushButton(QStringLiteral("Connect"), this);
    bConnect->setDefault(true);
    bCancel = new QPushButton(QStringLiteral("Cancel"), this);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Server (host)"), edServer);
    form->addRow(QStringLiteral("Port"), edPort);
    form->addRow(QStringLiteral("User"), edUser);
    form->addRow(QStringLiteral("Password"), edPassword);
    form->addRow(QStringLiteral("Database"), cbDatabase);
    form->addRow(QString(), chbSavePassword);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bConnect);
    buttons->addWidget(bCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // SetFixedSize holds the window at its layout's size hint, in line with the fixed-size window
    // hint given to QDialog.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(bConnect, &QPushButton::clicked, this, &TfrmMySQLLogin::bConnectClick);
    connect(bCancel, &QPushButton::clicked, this, &TfrmMySQLLogin::bCancelClick);
    connect(cbDatabase, &DatabaseComboBox::droppingDown, this,
            &TfrmMySQLLogin::cbDatabaseDropDown);
}

MySqlLoginFields TfrmMySQLLogin::fields() const
{
    MySqlLoginFields f;
    f.server = edServer->text();
    f.port = edPort->text();
    f.user = edUser->text();
    f.password = edPassword->text();
    f.database = cbDatabase->currentText();
    f.savePassword = chbSavePassword->isChecked();
    return f;
}

void TfrmMySQLLogin::setFields(const MySqlLoginFields &f)
{
    edServer->setText(f.server);
    edPort->setText(f.port);
    edUser->setText(f.user);
    edPassword->setText(f.password);
    cbDatabase->setEditText(f.database);
    chbSavePassword->setChecked(f.savePassword);
}

void TfrmMySQLLogin::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Focus goes to the first empty edit in form order, so a dialog prefilled from settings opens
    // at the field still to be typed; e.g. with server and port filled and user empty, focus lands
    // on User.
    for (QWidget *w : {static_cast<QWidget *>(edServer), static_cast<QWidget *>(edPort),
                       static_cast<QWidget *>(edUser), static_cast<QWidget *>(edPassword)}) {
        if (static_cast<QLineEdit *>(w)->text().isEmpty()) {
            w->setFocus();
            return;
        }
    }
    // The database box takes focus only when all four edits are filled and its own text is empty.
    if (cbDatabase->currentText().isEmpty())
        cbDatabase->setFocus();
}

TfrmMySQLLogin::Result TfrmMySQLLogin::Connect()
{
    // Cleared first so that a success from an earlier attempt is not reported for this one.
    m_succeeded = false;
    // Unattended runs press Connect once with the fields as setFields left them; on failure the
    // connection that openConnection may have opened without a database is closed.
    if (m_runtime.flags.Unattended) {
        bConnectClick();
        if (m_succeeded)
            return Result::Connected;
        m_runtime.mysql().close();
        return Result::Failed;
    }
    // exec returns after bConnectClick accepts or reject runs; a dialog closed without success
    // counts as Cancelled.
    exec();
    return m_succeeded ? Result::Connected : Result::Cancelled;
}

void TfrmMySQLLogin::reportError(const QString &text)
{
    m_runtime.ui().messageBox(this, text, QStringLiteral("Error"), MessageIcon::Error);
}

bool TfrmMySQLLogin::openConnection()
{
    bool ok = false;
    // toInt fails on an empty field and on digits too large for an int, e.g. '99999999999', and
    // the text is shown back in the error.
    const int port = edPort->text().toInt(&ok);
    if (!ok) {
        reportError(QStringLiteral("'%1' is not a valid integer value").arg(edPort->text()));
        return false;
    }
    platform::MysqlLogin login;
    login.host = edServer->text();
    login.port = port;
    login.user = edUser->text();
    login.password = edPassword->text();
    // No database is given, so the connection can be made before the name is known; bConnectClick
    // selects it afterwards.
    login.database = QString();
    platform::MysqlDatabase &db = m_runtime.mysql();
    db.setLogin(login);
    if (!db.connect()) {
        reportError(db.errorText());
        return false;
    }
    return true;
}

void TfrmMySQLLogin::FillDatabaseList()
{
    // The server's own schemas are removed by exact spelling, so only user databases are offered.
    QStringList names = m_runtime.mysql().databaseNames();
    for (const char *system : {"information_schema", "mysql", "performance_schema"})
        names.removeAll(QLatin1String(system));
    // clear also empties the edit text of an editable box, so the typed name is kept and put back
    // after the items are refilled.
    const QString text = cbDatabase->currentText();
    cbDatabase->clear();
    cbDatabase->addItems(names);
    cbDatabase->setEditText(text);
}

void TfrmMySQLLogin::cbDatabaseDropDown()
{
    if (openConnection())
        FillDatabaseList();
}

void TfrmMySQLLogin::bConnectClick()
{
    platform::MysqlDatabase &db = m_runtime.mysql();
    if (!openConnection() || !db.isConnected())
        return;
    FillDatabaseList();
    platform::UiServices &ui = m_runtime.ui();
    // An empty list after filling means the server holds only its system schemas; only then is the
    // question asked, and No is the default button.
    if (cbDatabase->count() == 0 &&
        ui.messageBox(
            this, QStringLiteral("On the server has not yet created a database. Create it now?"),
            QStringLiteral("Error"), MessageIcon::Question, platform::Yes | platform::No,
            // Yes creates a database: without a user only an explicit yes does.
            platform::No) == platform::Yes) {
        QString name = QStringLiteral("zkt");
        ui.inputQuery(QStringLiteral("Create database"), QStringLiteral("Enter name of database"),
                      name);
        // The name goes into the statement as an identifier: a backquote in it is doubled.
        const QString quoted = QString(name).replace(u'`', QStringLiteral("``"));
        if (!db.exec(QStringLiteral("CREATE DATABASE `") + quoted +
                     QStringLiteral("` DEFAULT CHARACTER SET utf8;"))) {
            reportError(db.errorText());
            return;
        }
        FillDatabaseList();
        // When the server lists the new name with the exact case it becomes the current item;
        // setEditText then shows the name as typed in any case.
        const int index = cbDatabase->findText(name, Qt::MatchFixedString | Qt::MatchCaseSensitive);
        if (index >= 0)
            cbDatabase->setCurrentIndex(index);
        cbDatabase->setEditText(name);
    }
    const QString text = cbDatabase->currentText();
    const int index = cbDatabase->findText(text, Qt::MatchFixedString); // ignores case
    // No case-insensitive match: a non-empty name such as 'Sales' on a server holding only 'stock'
    // is reported, while an empty name asks for a choice and, with a user present, opens the list,
    // which refills it through droppingDown.
    if (index < 0) {
        if (!text.isEmpty()) {
            ui.showMessage(QStringLiteral("Database ") + text + QStringLiteral(" not found."));
        } else {
            ui.showMessage(QStringLiteral("Please select a database."));
            if (!m_runtime.flags.Unattended)
                cbDatabase->showPopup();
        }
        return;
    }
    // Servers on case-sensitive file systems know the database only by its listed spelling.
    if (!db.selectDatabase(text) && !db.selectDatabase(cbDatabase->itemText(index))) {
        reportError(db.errorText());
        return;
    }
    // The flag is set before accept so Connect, returning from exec, reads it; the fields are
    // saved afterwards from the widgets, which still hold them.
    m_succeeded = true;
    if (isVisible())
        accept();
    SaveMySQLSettings(m_runtime, fields());
}

void TfrmMySQLLogin::bCancelClick()
{
    reject();
}

void TfrmMySQLLogin::reject()
{
    // A failed attempt may have left a server connection open without a database.
    m_runtime.mysql().close();
    // Clearing the flag here makes Cancel, Escape and the close box all count as no success in
    // Connect.
    m_succeeded = false;
    QDialog::reject();
}

} // namespace shell
