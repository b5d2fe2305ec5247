/*
 * Gets one position fix from Qt Positioning's default source, either through a callback or by
 * blocking in a local event loop. RequestPosition answers from the last known position when it is
 * valid. Otherwise the source's update, its error signal and a timer race, and the first of them
 * wins. CurrentPosition wraps it and runs an event loop until the answer comes.
 */
#include "net/Position.h"

#include <QEventLoop>
#include <QGeoPositionInfoSource>
#include <QPointer>
#include <QTimer>

#include <memory>

namespace platform::net
{

bool RequestPosition(QObject *context, std::function<void(std::optional<PositionFix>)> done,
                     int timeoutMs)
{
    QGeoPositionInfoSource *source = QGeoPositionInfoSource::createDefaultSource(context);
    if (!source)
        return false;
    // A source that cannot start (no location service running) fails here already.
    if (source->error() != QGeoPositionInfoSource::NoError ||
        source->supportedPositioningMethods() == QGeoPositionInfoSource::NoPositioningMethods) {
        delete source;
        return false;
    }
    auto finish =
        std::make_shared<std::function<void(std::optional<PositionFix>)>>(std::move(done));
    // All three handlers share this callback. Exchanging it with nullptr lets only the first
    // answer through. The source is deleted later because answer may run inside one of its own
    // signals.
    const auto answer = [source, finish](std::optional<PositionFix> fix) {
        if (!*finish)
            return;
        const auto call = std::exchange(*finish, nullptr);
        source->deleteLater();
        call(fix);
    };
    const QGeoPositionInfo last = source->lastKnownPosition();
    if (last.isValid() && last.coordinate().isValid()) {
        const PositionFix fix{last.coordinate().latitude(), last.coordinate().longitude()};
        // The answer is posted with zero delay rather than called now, so done runs only after
        // RequestPosition has returned true.
        QTimer::singleShot(0, source, [answer, fix] { answer(fix); });
        return true;
    }
    QObject::connect(
        source, &QGeoPositionInfoSource::positionUpdated, source,
        [answer](const QGeoPositionInfo &info) {
            if (info.coordinate().isValid())
                answer(PositionFix{info.coordinate().latitude(), info.coordinate().longitude()});
            else
                answer(std::nullopt);
        });
    QObject::connect(source, &QGeoPositionInfoSource::errorOccurred, source,
                     [answer](QGeoPositionInfoSource::Error) { answer(std::nullopt); });
    // The source's own timeout is not kept by every backend.
    QTimer::singleShot(timeoutMs + 500, source, [answer] { answer(std::nullopt); });
    source->requestUpdate(timeoutMs);
    return true;
}

std::optional<PositionFix> CurrentPosition(int timeoutMs)
{
    QObject context;
    QEventLoop loop;
    std::optional<PositionFix> result;
    bool answered = false;
    if (!RequestPosition(
            &context,
            [&](std::optional<PositionFix> fix) {
                result = fix;
                answered = true;
                loop.quit();
            },
            timeoutMs))
        return std::nullopt;
    // exec is skipped when the callback has already run, because quit called before exec would not
    // stop the loop.
    if (!answered)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return result;
}

} // namespace platform::net
