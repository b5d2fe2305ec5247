#include "controls/dbImageDataBase.h"

#include "controls/Builders.h"
#include "controls/StoredFile.h"
#include "records/LinkedFiles.h"

#include <QFile>

#include <QBuffer>
#include <QPainter>

namespace controls
{

TdbImageDataBase::TdbImageDataBase(QWidget *parent) : PictureView(parent)
{
    Center = true;
    setCursor(Qt::PointingHandCursor);
}

void TdbImageDataBase::setPicture(const QImage &picture)
{
    isEmpty = picture.isNull();
    m_data.clear();
    PictureView::setPicture(picture);
}

bool TdbImageDataBase::loadPictureData(const QByteArray &data, const QString &fileName)
{
    QImage image;
    if (!image.loadFromData(data))
        return false;
    setPicture(image);
    m_data = data;
    FFileName = fileName;
    return true;
}

QByteArray TdbImageDataBase::pictureData() const
{
    if (!m_data.isEmpty() || picture().isNull())
        return m_data;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture().save(&buffer, "PNG");
    return bytes;
}

void TdbImageDataBase::clearPicture()
{
    setPicture(QImage());
    FFileName.clear();
    FImageIsChanged = false;
    m_copiedPath.clear();
}

void TdbImageDataBase::addSaveColumns(const RecordContext &context, SaveRequest &request)
{
    if (!isBound())
        return;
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
    for (int col = 0; col < row.columnCount(); ++col) {
        if (ColumnMatches(row.columnName(col), request.table, FTable, nameColumn) &&
            !row.isNull(col))
            fileName = row.text(col);
        else if (ColumnMatches(row.columnName(col), request.table, FTable, FField))
            blobColumn = col;
    }
    if (FType == TTypeFileDatabase::tflStore) {
        if (blobColumn >= 0 && !row.isNull(blobColumn))
            loadPictureData(row.blob(blobColumn), fileName);
    } else if (FType == TTypeFileDatabase::tflLinkFile && !fileName.isEmpty()) {
        QFile source(records::StoredPathToFile(fileName, context.databaseFile));
        if (source.open(QIODevice::ReadOnly))
            loadPictureData(source.readAll(), fileName);
        FFileName = fileName;
    }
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
    const QString type = Text(e, "dbType");
    if (type == u"tflStore")
        c->FType = TTypeFileDatabase::tflStore;
    else if (type == u"tflLinkFile")
        c->FType = TTypeFileDatabase::tflLinkFile;
    c->setProperty("AutoSize", Bool(e, "AutoSize", false));
    c->Center = Bool(e, "Center", false);
    c->FEnablePreview = Bool(e, "EnablePreview", true);
    c->FShowButtons = Bool(e, "ShowButtons", true);
    ApplyEventNames(c, e);
    WirePicture(c, ctx.router);
    ApplyShared(c, e, 0);
    return {c, false};
}

} // namespace controls
