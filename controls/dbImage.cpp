/*
 * Builds a plain picture control from a project element and loads pictures into it from files,
 * with the format picked from the file's extension.
 */
#include "controls/dbImage.h"

#include "controls/Builders.h"

#include <QFile>
#include <QFileInfo>

namespace controls
{

TdbImage::TdbImage(QWidget *parent) : PictureView(parent) {}

bool TdbImage::LoadPicture(const QString &fileName)
{
    const char *format = PictureFormatOf(fileName);
    QFile file(fileName);
    // An unknown extension, a missing path, a folder or an unopened file each give false before
    // anything is read, leaving the shown picture as it was.
    if (!format || !QFileInfo(fileName).isFile() || !file.open(QIODevice::ReadOnly))
        return false;
    const QImage image = DecodePicture(file.readAll(), format);
    // Bytes that do not decode also give false without touching the view.
    if (image.isNull())
        return false;
    setPicture(image);
    return true;
}

Created BuildTdbImage(const project::Element &e, QWidget *parent, BuildContext &ctx)
{
    auto *c = new TdbImage(parent);
    MarkControl(c);
    ApplyName(c, e);
    c->FFileName = Text(e, "dbFileName");
    ApplyPictureSwitches(c, e);
    ApplyBounds(c, e);
    ApplyAnchors(c, e);
    c->setProperty("AutoSize", Bool(e, "AutoSize", false));
    c->Center = Bool(e, "Center", false);
    ApplyEventNames(c, e);
    WirePicture(c, ctx.router);
    ApplyShared(c, e, 0);
    return {c, false};
}

} // namespace controls
