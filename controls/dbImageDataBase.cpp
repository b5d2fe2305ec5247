#include "dbImageDataBase.h"

#include "Builders.h"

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
