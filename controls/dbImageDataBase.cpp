/*
 * Shows a picture that belongs to a record, either stored as bytes in the field's blob column or
 * linked by a file name kept in the column named after the field plus _filename. Loading goes
 * through showImage, which decodes the bytes and keeps them in m_data so saving writes them back
 * unchanged; pictures set any other way are encoded anew as PNG by pictureData. FImageIsChanged
 * marks a picture the next save must write, and loadRecord and clearPicture reset it. A tool bar
 * made on first use and placed on the parent widget offers open, export and delete while the mouse
 * is over the picture, and a left click opens a preview.
 */
#include "controls/dbImageDataBase.h"

#include "controls/Builders.h"
#include "controls/SearchInputs.h"
#include "controls/StoredFile.h"
#include "records/LinkedFiles.h"

#include "controls/ImageViewer.h"
#include "db/SqlDialect.h"
#include "records/Runners.h"
#include "records/TableDefinitions.h"
#include "runtime/Runtime.h"
#include "ui/UiServices.h"
#include "store/AtomicFile.h"

#include <QBuffer>
#include <QCursor>
#include <QDir>
#include <QEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

namespace controls
{

// Pairs of description and pattern separated by bars; the first pair accepts every listed
// extension at once.
const QString TdbImageDataBase::PictureFilter = QStringLiteral(
    "All (*.gif;*.png;*.jpg;*.jpeg;*.bmp)|*.gif;*.png;*.jpg;*.jpeg;*.bmp;|GIF Image "
    "(*.gif)|*.gif|Portable Network Graphics (*.png)|*.png|JPEG Image File (*.jpg)|*.jpg|JPEG "
    "Image File (*.jpeg)|*.jpeg|Bitmaps (*.bmp)|*.bmp");

namespace
{

// Callers must check ok rather than the bytes, since an empty file and a failed open both give an
// empty array.
QByteArray readWholeFile(const QString &path, bool *ok)
{
    QFile file(path);
    *ok = file.open(QIODevice::ReadOnly);
    return *ok ? file.readAll() : QByteArray();
}

} // namespace

TdbImageDataBase::TdbImageDataBase(QWidget *parent) : PictureView(parent)
{
    Center = true;
    setCursor(Qt::PointingHandCursor);
}

TdbImageDataBase::~TdbImageDataBase()
{
    // The tool bar lives on the parent, which may outlast the picture. Its own events while it
    // is destroyed must not reach this half-destroyed filter.
    if (QToolBar *bar = m_toolBar.data()) {
        bar->removeEventFilter(this);
        delete bar;
    }
}

void TdbImageDataBase::makeToolBar()
{
    // Made only once, so actions and connections are never added twice.
    if (m_toolBar)
        return;
    // A child of the parent widget, not of the picture, so it is positioned in the parent's
    // coordinates over the picture; it stays hidden until enterEvent shows it.
    m_toolBar = new QToolBar(parentWidget());
    m_toolBar->hide();
    m_toolBar->setFloatable(false);
    m_toolBar->setMovable(false);
    m_toolBar->setIconSize(QSize(24, 24));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    const platform::Runtime *rt = RuntimeOf(this);
    m_open = m_toolBar->addAction(style()->standardIcon(QStyle::SP_DialogOpenButton), QString());
    m_save = m_toolBar->addAction(style()->standardIcon(QStyle::SP_DialogSaveButton), QString());
    m_delete = m_toolBar->addAction(style()->standardIcon(QStyle::SP_TrashIcon), QString());
    if (rt) {
        m_open->setToolTip(rt->Lang.Open_image_to_save_the_database);
        m_save->setToolTip(rt->Lang.Export_image_from_database);
        m_delete->setToolTip(rt->Lang.Delete_Image);
    }
    connect(m_open, &QAction::triggered, this, &TdbImageDataBase::openPicture);
    connect(m_save, &QAction::triggered, this, &TdbImageDataBase::savePictureAs);
    connect(m_delete, &QAction::triggered, this, &TdbImageDataBase::deletePicture);
    // Lets this control see the bar's own Leave events, so leaving the bar can hide it too.
    m_toolBar->installEventFilter(this);
}

QToolBar *TdbImageDataBase::toolBar()
{
    makeToolBar();
    return m_toolBar;
}

void TdbImageDataBase::setPicture(const QImage &picture)
{
    // Every picture set by any path drops the kept bytes; showImage stores them again only after
    // this call.
    isEmpty = picture.isNull();
    m_data.clear();
    PictureView::setPicture(picture);
}

bool TdbImageDataBase::showImage(const QByteArray &data, const char *format,
                                 const QString *fileName)
{
    QString error;
    const QImage image = DecodePicture(data, format, &error);
    if (image.isNull()) {
        // The picture shown stays: emptying the control would delete the stored one on the
        // next save.
        platform::Runtime *rt = RuntimeOf(this);
        if (!error.isEmpty() && rt)
            rt->ui().messageBox(FormOfControl(this), error, rt->Lang.Error,
                                platform::MessageIcon::Error);
        return false;
    }
    setPicture(image);
    m_data = data;
    if (fileName)
        FFileName = *fileName;
    return true;
}

bool TdbImageDataBase::loadPictureData(const QByteArray &data, const QString &fileName)
{
    return showImage(data, PictureFormatOf(fileName), &fileName);
}

void TdbImageDataBase::LoadPicture(const QString &fileName)
{
    const char *format = PictureFormatOf(fileName);
    // Unknown extensions and missing files are ignored silently; only a failed decode in showImage
    // can show a message.
    if (!format || !QFileInfo(fileName).isFile())
        return;
    bool ok = false;
    const QByteArray data = readWholeFile(fileName, &ok);
    // Only the bare name is kept: pics/cat.png gives dbFileName cat.png; the change flag is set
    // only when the picture decoded.
    const QString name = QFileInfo(fileName).fileName();
    if (ok && showImage(data, format, &name))
        FImageIsChanged = true;
}

void TdbImageDataBase::LoadPictureFromStream(const QByteArray *data, const QString &fileName)
{
    QByteArray bytes;
    if (data) {
        bytes = *data;
    } else {
        bool ok = false;
        if (!QFileInfo(fileName).isFile())
            return;
        bytes = readWholeFile(fileName, &ok);
        if (!ok)
            return;
    }
    // When the name's extension maps to no format, decoding is skipped and only the empty mark is
    // cleared.
    if (const char *format = PictureFormatOf(fileName)) {
        if (!showImage(bytes, format, nullptr))
            return; // bytes that are no picture leave the control as it was
    }
    isEmpty = false;
    update();
}

bool TdbImageDataBase::LoadFromDatabase(const QString &table, const QString &column, int id)
{
    platform::Runtime *rt = RuntimeOf(this);
    // No query is built when there is no runtime or the schema lacks the column.
    if (!rt || !records::FieldExists(rt->schema(), table, column))
        return false;
    const platform::SqlDialect &d = rt->dialect();
    // For table pics, column photo and id 7 this reads photo and photo_filename from pics where
    // id=7, each name quoted by the dialect.
    const QString sql =
        QStringLiteral("SELECT ") + d.quoteIdentifier(column) + QStringLiteral(", ") +
        d.quoteIdentifier(column + QStringLiteral("_filename")) + QStringLiteral(" FROM ") +
        d.quoteIdentifier(table) + QStringLiteral(" WHERE id=") + QString::number(id);
    auto rs = rt->db().query(sql);
    const bool hasRow = rs && rs->next();
    // The error comes from the result when there is one, else from the connection.
    const QString error = rs ? rs->errorText() : rt->db().errorText();
    if (!error.isEmpty()) {
        records::ReportSqlError(*rt, sql, error, FormOfControl(this), this,
                                QStringLiteral("LoadFromDatabase"));
        return false;
    }
    // No row, or fewer than two columns, gives false with no message and no change marked.
    if (!hasRow || rs->columnCount() < 2)
        return false;
    // The picture read is a change of this control's record, saved with it.
    FImageIsChanged = true;
    // Stored bytes win over a linked file; a set name becomes dbFileName first, so the format
    // follows its extension.
    if (!rs->isNull(0)) {
        if (!rs->isNull(1))
            FFileName = rs->text(1);
        loadPictureData(rs->blob(0), FFileName);
        return true;
    }
    // A null blob with a name: the name is resolved against the database file and the picture
    // shown without changing dbFileName, yet false is returned.
    if (!rs->isNull(1)) {
        const QString path = records::StoredPathToFile(rs->text(1), rt->paths.DatabaseFile);
        bool ok = false;
        const QByteArray data = readWholeFile(path, &ok);
        if (ok)
            showImage(data, PictureFormatOf(path), nullptr);
    }
    return false;
}

QByteArray TdbImageDataBase::pictureData() const
{
    // Kept bytes come back as they are; with none but a picture shown, it is encoded as PNG; with
    // no picture, the result is empty.
    if (!m_data.isEmpty() || picture().isNull())
        return m_data;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture().save(&buffer, "PNG");
    return bytes;
}

void TdbImageDataBase::Clear()
{
    // A null image also sets isEmpty, so the placeholder paints.
    setPicture(QImage());
    FFileName.clear();
    FImageIsChanged = true;
}

void TdbImageDataBase::setDbFileName(const QString &fileName)
{
    FFileName = fileName;
    FImageIsChanged = true;
}

void TdbImageDataBase::clearPicture()
{
    Clear();
    // Undoes the change Clear marks, so a reset or load leaves nothing for the next save; any copy
    // path from an earlier save is forgotten too.
    FImageIsChanged = false;
    m_copiedPath.clear();
}

void TdbImageDataBase::openPicture()
{
    platform::Runtime *rt = RuntimeOf(this);
    if (!rt)
        return;
    const QString file =
        rt->ui().openFileName(FormOfControl(this), QString(), FInitialDir, PictureFilter);
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return;
    LoadPicture(file);
    if (isEmpty)
        return;
    // Unlike LoadPicture, which keeps the bare name, the full chosen path becomes dbFileName here.
    FFileName = file;
    FImageIsChanged = true;
}

void TdbImageDataBase::savePictureAs()
{
    platform::Runtime *rt = RuntimeOf(this);
    if (!rt || FFileName.isEmpty())
        return;
    // Backslashes become slashes so the name splits the same on any system: pics\cat.png proposes
    // cat.png with filter *.png|*.png.
    const QFileInfo shown(QString(FFileName).replace(u'\\', u'/'));
    const QString suffix = shown.suffix();
    const QString proposed =
        FInitialDir.isEmpty() ? shown.fileName() : QDir(FInitialDir).filePath(shown.fileName());
    const QString target = rt->ui().saveFileName(
        FormOfControl(this), QString(), proposed,
        suffix.isEmpty() ? QString() : QStringLiteral("*.%1|*.%1").arg(suffix));
    if (target.isEmpty())
        return;
    // The bytes as they were read keep the picture exactly; another format is encoded anew.
    QString error;
    bool written = false;
    // Kept bytes are copied only when the extension stays the same, ignoring case: cat.png to
    // copy.PNG copies, to copy.jpg encodes anew.
    if (!m_data.isEmpty() && QFileInfo(target).suffix().compare(suffix, Qt::CaseInsensitive) == 0) {
        written = platform::writeFileAtomically(target, m_data, &error);
    } else {
        const QImage shown = picture();
        const char *format = PictureFormatOf(target);
        written = platform::writeFileAtomically(
            target, [&](QIODevice &out) { return shown.save(&out, format); }, &error);
    }
    if (!written)
        rt->ui().messageBox(FormOfControl(this), target, rt->Lang.Error,
                            platform::MessageIcon::Error);
}

void TdbImageDataBase::deletePicture()
{
    platform::Runtime *rt = RuntimeOf(this);
    if (!rt || FFileName.isEmpty())
        return;
    // Anything but Yes keeps the picture; No is the default button.
    if (rt->ui().messageBox(FormOfControl(this),
                            rt->Lang.Are_you_sure_you_want_to_delete_the_image_from_the_database,
                            rt->Lang.Confirm, platform::MessageIcon::Question,
                            platform::Yes | platform::No, platform::No) != platform::Yes)
        return;
    Clear();
    FImageIsChanged = true;
}

void TdbImageDataBase::resizeEvent(QResizeEvent *event)
{
    // The bar follows the control to a new parent, so its coordinates stay those of the picture's
    // parent.
    if (m_toolBar && m_toolBar->parentWidget() != parentWidget())
        m_toolBar->setParent(parentWidget());
    PictureView::resizeEvent(event);
}

void TdbImageDataBase::enterEvent(QEnterEvent *event)
{
    if (FShowButtons) {
        makeToolBar();
        if (m_toolBar->parentWidget() != parentWidget())
            m_toolBar->setParent(parentWidget());
        // Export and delete are enabled only with a file name, matching the early returns of
        // savePictureAs and deletePicture.
        m_save->setEnabled(!FFileName.isEmpty());
        m_delete->setEnabled(!FFileName.isEmpty());
        m_toolBar->adjustSize();
        // Centred over the picture, one pixel below its top: a 200-wide picture at x 10 with a
        // 90-wide bar puts the bar at x 65.
        m_toolBar->move(x() + (width() - m_toolBar->width()) / 2, y() + 1);
        m_toolBar->show();
        m_toolBar->raise();
    }
    PictureView::enterEvent(event);
}

void TdbImageDataBase::hideToolBarOutside(const QPoint &globalPosition)
{
    // Moving onto the bar keeps it; leaving across the border hides it.
    if (!m_toolBar || !FShowButtons)
        return;
    // With a 100 by 80 picture, only points from 5,5 to 94,74 keep the bar.
    if (!rect().adjusted(5, 5, -5, -5).contains(mapFromGlobal(globalPosition)))
        m_toolBar->hide();
}

void TdbImageDataBase::leaveEvent(QEvent *event)
{
    // Leave also fires when the mouse moves onto the bar over the picture; the position check
    // keeps the bar shown then.
    hideToolBarOutside(QCursor::pos());
    PictureView::leaveEvent(event);
}

bool TdbImageDataBase::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_toolBar && event->type() == QEvent::Leave)
        hideToolBarOutside(QCursor::pos());
    return PictureView::eventFilter(watched, event);
}

void TdbImageDataBase::mouseReleaseEvent(QMouseEvent *event)
{
    // Preview opens only on a release inside the control, so dragging off and releasing elsewhere
    // opens nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
        FEnablePreview && !isEmpty && !picture().isNull())
        ShowInImageViewer(this, picture());
    PictureView::mouseReleaseEvent(event);
}

void TdbImageDataBase::addSaveColumns(const RecordContext &context, SaveRequest &request)
{
    if (!isBound())
        return;
    // The bytes are passed as a callback, so they are encoded only if it is called; the file name
    // and copy path are read back afterwards.
    StoredFile file{FField, FFileName, FCopyTo, FType, FImageIsChanged, false, m_copiedPath};
    AddStoredFileColumns(context, request, file, [this] { return pictureData(); });
    FFileName = file.fileName;
    m_copiedPath = file.copiedPath;
}

void TdbImageDataBase::saved(bool formCloses)
{
    // Only now that the record holds the picture may the control let go of it.
    if (formCloses && FType == TTypeFileDatabase::tflStore)
        clearPicture();
}

void TdbImageDataBase::loadRecord(const RecordContext &context, LoadRequest &request)
{
    // A stored picture comes from its blob column, a linked one from the file its name points
    // at; the name comes from the companion column in both cases.
    const platform::ResultSet &row = request.row;
    const QString nameColumn = FField + QStringLiteral("_filename");
    QString fileName;
    int blobColumn = -1;
    // A null name column leaves the name empty; when a name matches more than once, the last match
    // wins.
    for (int col = 0; col < row.columnCount(); ++col) {
        if (ColumnMatches(row.columnName(col), request.table, FTable, nameColumn) &&
            !row.isNull(col))
            fileName = row.text(col);
        else if (ColumnMatches(row.columnName(col), request.table, FTable, FField))
            blobColumn = col;
    }
    // In link mode an unreadable file still sets dbFileName, so the record keeps its link.
    if (FType == TTypeFileDatabase::tflStore) {
        if (blobColumn >= 0 && !row.isNull(blobColumn))
            loadPictureData(row.blob(blobColumn), fileName);
    } else if (FType == TTypeFileDatabase::tflLinkFile && !fileName.isEmpty()) {
        QFile source(records::StoredPathToFile(fileName, context.databaseFile));
        if (source.open(QIODevice::ReadOnly))
            loadPictureData(source.readAll(), fileName);
        FFileName = fileName;
    }
    // What is shown came from the record itself, so nothing is pending for the next save.
    FImageIsChanged = false;
}

void TdbImageDataBase::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (isEmpty) {
        // The placeholder of an empty picture: the face colour and a dotted border.
        painter.fillRect(rect(), palette().color(QPalette::Button));
        QPen pen(palette().color(QPalette::Mid));
        pen.setStyle(Qt::DotLine);
        painter.setPen(pen);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
        return;
    }
    // Only one painter may be active on a widget at a time, so this one ends before the base class
    // paints.
    painter.end();
    PictureView::paintEvent(nullptr);
}

Created BuildTdbImageDataBase(const project::Element &e, QWidget *parent, BuildContext &ctx)
{
    auto *c = new TdbImageDataBase(parent);
    MarkControl(c);
    ApplyName(c, e);
    c->FTable = Text(e, "dbTable");
    c->FField = Text(e, "dbField");
    ApplyPictureSwitches(c, e);
    ApplyBounds(c, e);
    ApplyAnchors(c, e);
    c->FCopyTo = Text(e, "dbCopyTo");
    // Any other dbType text leaves the default, tflStore.
    const QString type = Text(e, "dbType");
    if (type == u"tflStore")
        c->FType = TTypeFileDatabase::tflStore;
    else if (type == u"tflLinkFile")
        c->FType = TTypeFileDatabase::tflLinkFile;
    c->setProperty("AutoSize", Bool(e, "AutoSize", false));
    // Read with default false, overriding the constructor's centred start.
    c->Center = Bool(e, "Center", false);
    c->FEnablePreview = Bool(e, "EnablePreview", true);
    c->FShowButtons = Bool(e, "ShowButtons", true);
    ApplyEventNames(c, e);
    WirePicture(c, ctx.router);
    ApplyShared(c, e, 0);
    return {c, false};
}

} // namespace controls
