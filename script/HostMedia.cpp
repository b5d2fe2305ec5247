// The main form's media player offered to scripts as the object MediaPlayer: it plays sound
// and video files through the toolkit's multimedia module when the program has it.

#include "HostLibrary.h"
#include "LibraryHandlers.h"
#include "ScriptHost.h"

#include <pascal/engine.h>

#include <QFileInfo>
#include <QPointer>
#include <QRect>
#include <QUrl>
#include <QWidget>

#ifdef QUORLIN_HAVE_MULTIMEDIA
#include <QAudioOutput>
#include <QMediaPlayer>
#endif

namespace script
{

namespace
{

using pascal::Call;

// The values of TMPNotifyValues.
enum NotifyValue { nvSuccessful, nvSuperseded, nvAborted, nvFailure };

class MediaPlayerObject : public QObject
{
    Q_OBJECT
public:
    explicit MediaPlayerObject(QObject *parent) : QObject(parent)
    {
        // The object name is what registerMediaPlayer searches the main form's children for, so
        // each later registration finds and reuses this same player instead of making another.
        setObjectName(QStringLiteral("MediaPlayer"));
    }

    // Rebound to the current host on every registration; until it is set, finished only updates
    // notifyValue and never calls OnNotify.
    ScriptHost *host = nullptr;
    QString fileName;
    QRect display;
    bool notify = false;
    // The outcome of the last finished operation as a NotifyValue, kept whether or not a
    // notification was asked for.
    int notifyValue = nvSuccessful;
    pascal::ScriptProcedure onNotify;

    void open(Call &c)
    {
        // An empty name or a path that is not a regular file raises EFOpenError with the class
        // name passed to the script.
        if (fileName.isEmpty() || !QFileInfo(fileName).isFile())
            c.raise(QStringLiteral("The media file \"%1\" cannot be opened").arg(fileName),
                    QStringLiteral("EFOpenError"));
#ifdef QUORLIN_HAVE_MULTIMEDIA
        // The player is made on the first open and reused afterwards, so the status connection is
        // made only once; without multimedia support open only checks the file.
        if (!m_player) {
            m_player = new QMediaPlayer(this);
            m_player->setAudioOutput(new QAudioOutput(m_player));
            connect(m_player, &QMediaPlayer::mediaStatusChanged, this,
                    [this](QMediaPlayer::MediaStatus status) {
                        // Reaching the end of the media reports nvSuccessful and media that cannot
                        // be played reports nvFailure; every other status change is ignored.
                        if (status == QMediaPlayer::EndOfMedia)
                            finished(nvSuccessful);
                        else if (status == QMediaPlayer::InvalidMedia)
                            finished(nvFailure);
                    });
        }
        // A relative name is resolved against the current directory before it becomes a file URL,
        // so "a.wav" in /tmp plays /tmp/a.wav.
        m_player->setSource(QUrl::fromLocalFile(QFileInfo(fileName).absoluteFilePath()));
#endif
    }
    void play()
    {
#ifdef QUORLIN_HAVE_MULTIMEDIA
        // Play or Pause before any Open does nothing, since no player exists yet.
        if (m_player)
            m_player->play();
#endif
    }
    void pause()
    {
#ifdef QUORLIN_HAVE_MULTIMEDIA
        if (m_player)
            m_player->pause();
#endif
    }
    void stop()
    {
#ifdef QUORLIN_HAVE_MULTIMEDIA
        // Only a stop that interrupts playing or paused media reports nvAborted; stopping a player
        // that is already stopped reports nothing.
        if (m_player && m_player->playbackState() != QMediaPlayer::StoppedState) {
            m_player->stop();
            finished(nvAborted);
        }
#endif
    }
    void close()
    {
        // Stopping first lets an interrupted playback still report nvAborted before the source is
        // cleared.
        stop();
#ifdef QUORLIN_HAVE_MULTIMEDIA
        if (m_player)
            m_player->setSource(QUrl());
#endif
    }

private:
    // The OnNotify procedure hears how an operation ended when Notify was asked for; the
    // request holds for one notification.
    void finished(int value)
    {
        notifyValue = value;
        if (!notify)
            return;
        // The request is cleared before OnNotify runs, so a handler that sets Notify again arms
        // the next notification rather than having it wiped.
        notify = false;
        // The player itself is the procedure's single argument.
        QVariantList args{QVariant::fromValue<QObject *>(this)};
        if (host && onNotify.isAssigned())
            host->callProcedure(onNotify, args);
    }
#ifdef QUORLIN_HAVE_MULTIMEDIA
    QMediaPlayer *m_player = nullptr;
#endif
};

MediaPlayerObject *player(Call &c)
{
    return selfAs<MediaPlayerObject>(c, "a media player");
}

} // namespace

QStringList registerMediaPlayer(ScriptHost &host)
{
    pascal::Engine &e = *host.engine();
    QStringList errors = registerClassMembers(
        e, "TMediaPlayer",
        std::vector<MemberHandler>{
            {"PlayFile",
             [](Call &c) {
                 // PlayFile sets FileName, then opens and plays it, the same as Open followed by
                 // Play.
                 MediaPlayerObject *p = player(c);
                 p->fileName = c.stringArg(0);
                 p->open(c);
                 p->play();
             }},
            {"Open", [](Call &c) { player(c)->open(c); }},
            {"Play", [](Call &c) { player(c)->play(); }},
            {"Pause", [](Call &c) { player(c)->pause(); }},
            {"Stop", [](Call &c) { player(c)->stop(); }},
            {"Close", [](Call &c) { player(c)->close(); }},
            // Left, top, width and height of the video picture.
            {"DisplayRect",
             [](Call &c) {
                 // QRect(x, y, w, h) takes width and height directly: 10, 20, 320, 240 spans x 10
                 // to 329 and y 20 to 259.
                 player(c)->display =
                     QRect(int(c.intArg(0)), int(c.intArg(1)), int(c.intArg(2)), int(c.intArg(3)));
             }},
            {"NotifyValue", [](Call &c) { c.setIntResult(player(c)->notifyValue); }},
            {"Notify", [](Call &c) { c.setBoolResult(player(c)->notify); },
             [](Call &c) { player(c)->notify = c.boolArg(0); }},
        },
        &MediaPlayerObject::staticMetaObject);
    errors << registerClassEvents(
        e, "TMediaPlayer",
        std::vector<EventHandler>{
            {"OnNotify", [](QObject *target, const pascal::ScriptProcedure &proc) {
                 // Assignments to targets of any other class are ignored.
                 if (auto *p = qobject_cast<MediaPlayerObject *>(target))
                     p->onNotify = proc;
             }}});

    // One player for the whole run, kept by the main form across script runs.
    QWidget *main = host.mainForm();
    // Without a main form the class is still registered, but no MediaPlayer object is offered.
    if (!main)
        return errors;
    auto *p = main->findChild<MediaPlayerObject *>(QStringLiteral("MediaPlayer"),
                                                   Qt::FindDirectChildrenOnly);
    if (!p)
        p = new MediaPlayerObject(main);
    p->host = &host;
    // The handler is cleared so a procedure from an earlier script run is never called.
    p->onNotify = {};
    e.addObject(QStringLiteral("MediaPlayer"), p, QStringLiteral("TMediaPlayer"));
    return errors;
}

} // namespace script

#include "HostMedia.moc"
