#pragma once

// TGIFImage: animated GIF pictures built frame by frame from bitmaps, with frame delays and
// the looping extension, written and read with giflib.

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

namespace script
{

class ScriptHost;

QStringList registerGif(ScriptHost &host);

struct GifFrame {
    QImage image;  // ARGB32; fully transparent pixels stay transparent in the file
    int delay = 0; // hundredths of a second
};

struct GifAnimation {
    QList<GifFrame> frames;
    int loops = -1; // -1: no looping extension; 0: loop for ever
};

// Writes the animation: each frame with its own palette of at most 256 colours and a
// graphic control extension holding its delay, the first one with the looping extension
// when loops is set. False with the reason on failure.
bool WriteGif(const QString &fileName, const GifAnimation &animation, QString *error);

// Reads a GIF file into whole frames (as they show, each drawn over what the earlier ones
// left), with their delays and the loop count.
bool ReadGif(const QString &fileName, GifAnimation *animation, QString *error);

} // namespace script
