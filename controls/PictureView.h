#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QWidget>

namespace controls
{

// The image format of a picture file by its extension (".bmp", ".png", ".gif", ".jpg",
// ".jpeg", in any case); null for any other name.
const char *PictureFormatOf(const QString &fileName);

// The picture encoded in `data`, read as `format` (null: recognised by its first bytes).
// Bytes that are no picture give a null image; a picture whose header declares more pixels
// than a screen could sensibly show is refused before it is decoded, with `error` set.
QImage DecodePicture(const QByteArray &data, const char *format, QString *error = nullptr);

// A widget that shows one picture: at its own size in the corner or centred, or stretched,
// keeping its proportions when asked.
class PictureView : public QWidget
{
    Q_OBJECT
public:
    explicit PictureView(QWidget *parent = nullptr) : QWidget(parent) {}

    const QImage &picture() const { return m_picture; }
    virtual void setPicture(const QImage &picture);

    bool Proportional = false;
    bool Stretch = false;
    bool Transparent = false;
    bool Center = false;

    // Where the picture goes inside `area`.
    QRect pictureTarget(const QRect &area) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_picture;
};

} // namespace controls
