/*
 * Binds a file to a record in one of three modes: its bytes stored in a database column
 * (tflStore), a link to a file, or a link to a folder. The left button picks a file or folder into
 * FFileName and sets FFileIsChanged. The right button's menu is relabelled for the mode in
 * prepareMenu just before it shows; from there the file can be opened, saved, revealed or cleared.
 * Stored bytes are read back by record id through storedBytes, which needs the FID that loadRecord
 * sets. On save, AddStoredFileColumns gets the name, mode and change flag, and the name and copied
 * path it returns are kept for the next save.
 */
#include "controls/dbFileToDatabase.h"

#include "controls/Builders.h"
#include "controls/SearchInputs.h"
#include "controls/StoredFile.h"
#include "controls/TextInput.h"
#include "project/Parsers.h"
#include "runtime/Runtime.h"

#include "db/SqlDialect.h"
#include "records/LinkedFiles.h"
#include "records/Runners.h"
#include "ui/UiServices.h"
#include "store/AtomicFile.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStyle>

namespace controls
{

TdbFileToDatabase::TdbFileToDatabase(QWidget *parent) : QLineEdit(parent)
{
    setReadOnly(true);
    // The left button chooses a file, the right one offers what can be done with it.
    m_left = addAction(style()->standardIcon(QStyle::SP_DirOpenIcon), QLineEdit::LeadingPosition);
    m_right = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    m_menu = new QMenu(this);
    m_run = m_menu->addAction(QString());
    m_run->setObjectName(QStringLiteral("mniRunFile"));
    m_save = m_menu->addAction(QString());
    m_save->setObjectName(QStringLiteral("mniSaveFile"));
    m_menu->addSeparator();
    m_delete = m_menu->addAction(QString());
    m_delete->setObjectName(QStringLiteral("mniDeleteFile"));
    // Menu texts are set only here, just before showing, because they depend on FType, which the
    // builder sets after construction. Without a runtime they stay blank.
    connect(m_menu, &QMenu::aboutToShow, this, &TdbFileToDatabase::prepareMenu);
    connect(m_run, &QAction::triggered, this, &TdbFileToDatabase::runFile);
    // The middle entry writes a stored file to disk, opens the folder of a linked file, and is
    // hidden for a linked folder.
    connect(m_save, &QAction::triggered, this, [this] {
        if (FType == TTypeFileDatabase::tflStore)
            saveFile();
        else
            openFolder();
    });
    connect(m_delete, &QAction::triggered, this, &TdbFileToDatabase::deleteFile);
    connect(m_left, &QAction::triggered, this, &TdbFileToDatabase::chooseFile);
    // The menu pops up at the mouse pointer, not under the button.
    connect(m_right, &QAction::triggered, this, [this] { m_menu->popup(QCursor::pos()); });
}

void TdbFileToDatabase::ClearEx()
{
    // Resets to "no file": FID -1 makes storedBytes return nothing, and the menu button stays
    // disabled until loadRecord finds a name. The change flag is cleared as well, so callers that
    // mean a removal set it again afterwards.
    clear();
    FFileName.clear();
    FID = -1;
    FFileIsChanged = false;
    m_right->setEnabled(false);
}

void TdbFileToDatabase::prepareMenu()
{
    const platform::Runtime *rt = RuntimeOf(this);
    if (!rt)
        return;
    const platform::TLang &lang = rt->Lang;
    switch (FType) {
    case TTypeFileDatabase::tflStore:
        m_run->setText(lang.Open_file);
        m_save->setText(lang.Save_file);
        m_save->setVisible(true);
        m_delete->setText(lang.Delete_file);
        break;
    case TTypeFileDatabase::tflLinkFile:
        m_run->setText(lang.Open_file);
        m_save->setText(lang.Open_folder_with_file);
        m_save->setVisible(true);
        m_delete->setText(lang.Clear);
        break;
    case TTypeFileDatabase::tflLinkFolder:
        m_run->setText(lang.Open);
        m_save->setVisible(false);
        m_delete->setText(lang.Clear);
        break;
    }
}

void TdbFileToDatabase::chooseFile()
{
    platform::Runtime *rt = RuntimeOf(this);
    if (!rt)
        return;
    if (FType == TTypeFileDatabase::tflLinkFolder) {
        // Without a starting folder of its own, the dialog starts where any file control
        // last chose one; the main form keeps that for the whole program.
        QWidget *main = rt->mainForm();
        const QString start = !FInitialDir.isEmpty() ? FInitialDir
                              : main                 ? main->property("lastChosenFolder").toString()
                                                     : QString();
        const QString folder =
            rt->ui().folderName(FormOfControl(this), QStringLiteral("Select Folder"), start);
        // Cancelling, or a path that is no folder, leaves the current value as it was.
        if (folder.isEmpty() || !QFileInfo(folder).isDir())
            return;
        // The shared start folder is updated only after a valid choice.
        if (main)
            main->setProperty("lastChosenFolder", folder);
        FFileName = folder;
        setText(folder);
        FFileIsChanged = true;
        return;
    }
    const QString file =
        rt->ui().openFileName(FormOfControl(this), QString(), FInitialDir, QString());
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return;
    FFileName = file;
    // A file shows only its name; a folder shows its full path.
    setText(QFileInfo(file).fileName());
    FFileIsChanged = true;
}

std::optional<QByteArray> TdbFileToDatabase::storedBytes(QString *storedName)
{
    platform::Runtime *rt = RuntimeOf(this);
    // FID -1 means no record has been loaded. The id goes into the SQL as a number, so it needs no
    // quoting.
    if (FID == -1 || !rt || FTable.isEmpty() || FField.isEmpty())
        return std::nullopt;
    const platform::SqlDialect &d = rt->dialect();
    // Reads the data column and its companion column <field>_filename, which holds the stored
    // file's name.
    const QString sql = QStringLiteral("SELECT ") + d.quoteIdentifier(FField) + u',' +
                        d.quoteIdentifier(FField + QStringLiteral("_filename")) +
                        QStringLiteral(" FROM ") + d.quoteIdentifier(FTable) +
                        QStringLiteral(" WHERE id=") + QString::number(FID);
    auto rs = records::OpenResultSet(*rt, sql, FormOfControl(this), this);
    // A missing record, a failed query or a NULL data column all count as "no file".
    if (!rs || !rs->next() || rs->columnCount() < 2 || rs->isNull(0))
        return std::nullopt;
    const QByteArray bytes = rs->blob(0);
    const QString name = rs->isNull(1) ? QString() : rs->text(1);
    if (rs->next())
        return std::nullopt; // the id is not unique: which file is meant is unknown
    // A file chosen since keeps its name: the next save stores it.
    if (!FFileIsChanged)
        FFileName = name;
    if (storedName)
        *storedName = name;
    return bytes;
}

QString TdbFileToDatabase::linkedPath() const
{
    const platform::Runtime *rt = RuntimeOf(this);
    return records::StoredPathToFile(FFileName, rt ? rt->paths.DatabaseFile : QString());
}

void TdbFileToDatabase::runFile()
{
    platform::Runtime *rt = RuntimeOf(this);
    if (!rt)
        return;
    // Linked files and folders are opened where they are; only stored bytes have to be written out
    // first.
    if (FType != TTypeFileDatabase::tflStore) {
        if (!FFileName.isEmpty())
            rt->ui().shellOpen(linkedPath());
        return;
    }
    QString storedName;
    const std::optional<QByteArray> bytes = storedBytes(&storedName);
    if (!bytes) {
        rt->ui().messageBox(FormOfControl(this), rt->Lang.There_is_no_file_to_save, rt->Lang.Error,
                            platform::MessageIcon::Error);
        return;
    }
    // Handed to the desktop's opener for its type: the file is shown, never run.
    const QString written = WriteToPrivateTemporaryFolder(*bytes, storedName);
    if (written.isEmpty()) {
        // When writing fails, the message shows only the temporary folder's path.
        rt->ui().messageBox(FormOfControl(this), QDir::tempPath(), rt->Lang.Error,
                            platform::MessageIcon::Error);
        return;
    }
    rt->ui().shellOpen(written);
}

void TdbFileToDatabase::saveFile()
{
    platform::Runtime *rt = RuntimeOf(this);
    if (!rt)
        return;
    QString storedName;
    const std::optional<QByteArray> bytes = storedBytes(&storedName);
    if (!bytes) {
        rt->ui().messageBox(FormOfControl(this), rt->Lang.There_is_no_file_to_save, rt->Lang.Error,
                            platform::MessageIcon::Error);
        return;
    }
    // The stored name goes through SafeStoredFileName before it is proposed. FInitialDir, when
    // set, becomes its folder.
    const QString proposed = SafeStoredFileName(storedName);
    const QString target = rt->ui().saveFileName(
        FormOfControl(this), QString(),
        FInitialDir.isEmpty() ? proposed : QDir(FInitialDir).filePath(proposed), QString());
    if (target.isEmpty())
        return;
    QString error;
    // A failure is reported with the target path; a successful write shows nothing.
    if (!platform::writeFileAtomically(target, *bytes, &error))
        rt->ui().messageBox(FormOfControl(this), target + QStringLiteral(": ") + error,
                            rt->Lang.Error, platform::MessageIcon::Error);
}

void TdbFileToDatabase::openFolder()
{
    platform::Runtime *rt = RuntimeOf(this);
    if (!rt || FFileName.isEmpty())
        return;
    // The desktop's file manager shows the folder that holds the file.
    rt->ui().shellOpen(QFileInfo(linkedPath()).absolutePath());
}

void TdbFileToDatabase::deleteFile()
{
    platform::Runtime *rt = RuntimeOf(this);
    if (!rt)
        return;
    if (rt->ui().messageBox(FormOfControl(this),
                            rt->Lang.Do_you_really_want_to_delete_the_file_from_the_database,
                            rt->Lang.Confirm, platform::MessageIcon::Question,
                            platform::Yes | platform::No, platform::No) != platform::Yes)
        return;
    ClearEx();
    // ClearEx clears the change flag, so it is set again here; the next save then writes the
    // removal.
    FFileIsChanged = true;
}

void TdbFileToDatabase::forgetFile()
{
    ClearEx();
    // Also drops the path kept from the last copy. Unlike clearFile, this leaves FFileIsChanged
    // false.
    m_copiedPath.clear();
}

void TdbFileToDatabase::clearFile()
{
    forgetFile();
    FFileIsChanged = true;
}

void TdbFileToDatabase::setDbFileName(const QString &fileName)
{
    // Sets only the name, not the shown text or FID. The flag makes the next save take the new
    // name.
    FFileName = fileName;
    FFileIsChanged = true;
}

void TdbFileToDatabase::addSaveColumns(const RecordContext &context, SaveRequest &request)
{
    if (!isBound())
        return;
    // AddStoredFileColumns may rewrite file.fileName and file.copiedPath; both are copied back so
    // the next save starts from them.
    StoredFile file{FField, FFileName, FCopyTo, FType, FFileIsChanged, true, m_copiedPath};
    AddStoredFileColumns(context, request, file, {});
    FFileName = file.fileName;
    m_copiedPath = file.copiedPath;
}

void TdbFileToDatabase::loadRecord(const RecordContext &, LoadRequest &request)
{
    const platform::ResultSet &row = request.row;
    // Only the name column is read here. The bytes stay in the database until storedBytes fetches
    // them by FID.
    const QString nameColumn = FField + QStringLiteral("_filename");
    for (int col = 0; col < row.columnCount(); ++col) {
        if (!ColumnMatches(row.columnName(col), request.table, FTable, nameColumn) ||
            row.isNull(col))
            continue;
        FFileName = row.text(col);
        setText(FType == TTypeFileDatabase::tflLinkFolder
                    ? FFileName
                    : QFileInfo(QString(FFileName).replace(u'\\', u'/')).fileName());
        // The record id is kept so storedBytes can fetch this row. The menu button is enabled only
        // once a name has been loaded.
        FID = request.id;
        m_right->setEnabled(true);
    }
}

Created BuildTdbFileToDatabase(const project::Element &e, QWidget *parent, BuildContext &ctx)
{
    auto *c = new TdbFileToDatabase(parent);
    MarkControl(c);
    ApplyName(c, e);
    // The height is set from the line edit's size hint before the project's bounds are applied.
    c->resize(c->width(), c->sizeHint().height());
    ApplyBounds(c, e, false);
    ApplyAnchors(c, e);
    c->leftButton()->setToolTip(ctx.runtime.Lang.Select_file_stored_in_database);
    c->rightButton()->setToolTip(ctx.runtime.Lang.Saving_or_opening_file_from_database);
    c->clear();
    c->FTable = Text(e, "dbTable");
    c->FField = Text(e, "dbField");
    c->FCopyTo = Text(e, "dbCopyTo");
    // The current FType is passed as the fallback for the dbType name.
    c->FType = EnumFromName(Text(e, "dbType"), c->FType);
    c->setProperty("AutoSelect", Bool(e, "AutoSelect", true));
    c->setProperty("AutoSize", Bool(e, "AutoSize", true));
    c->setProperty("CharCase", int(project::StrToCharCase(Text(e, "CharCase"))));
    c->setProperty("HideSelection", Bool(e, "HideSelection", true));
    ApplyLineEditInput(c, Int(e, "MaxLength", 0), project::StrToCharCase(Text(e, "CharCase")));
    // ReadOnly defaults to true, so the name normally changes only through the buttons.
    c->setReadOnly(Bool(e, "ReadOnly", true));
    c->setPlaceholderText(Text(e, "TextHint"));
    // Project text is only shown; FFileName stays empty, so it is not saved as a file.
    c->setText(Text(e, "Text"));
    ApplyEventNames(c, e);

    RouteSignal(c->leftButton(), &QAction::triggered, c, ctx.router, "OnDefaultLeftButtonClick");
    RouteSignal(c->rightButton(), &QAction::triggered, c, ctx.router, "OnDefaultRightButtonClick");
    WireLineEdit(c, ctx.router, "OnDefaultChange", "OnDefaultDblClick");
    ApplyShared(c, e,
                GroupFont | GroupTabOrder | GroupAlignment | GroupBevels | GroupBorder |
                    GroupColorWindow);
    return {c, true};
}

} // namespace controls
