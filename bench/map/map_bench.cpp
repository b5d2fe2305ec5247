// Frame times of the map at 1024x768 with 10,000 markers: panning and zooming with every
// marker in view (clustered) and with a few hundred in view (pins), the same frames without
// markers as the reference, and frames whose tiles come from the disk cache rather than the
// memory cache. The goal of a frame is 16 ms (60 frames a second).
#include "controls/map/MapView.h"
#include "net/TileSource.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using controls::map::MapView;

namespace
{

// Median frame time in milliseconds over `frames` frames, each rendered into an image after
// `step` changed the view.
double medianFrame(MapView &view, int frames, const std::function<void(int)> &step)
{
    QImage target(view.size(), QImage::Format_ARGB32_Premultiplied);
    std::vector<double> times;
    for (int i = 0; i < frames; ++i) {
        step(i);
        QElapsedTimer t;
        t.start();
        view.render(&target);
        times.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// On a real display: frames a second over `frames` frames, each painted into the window and
// handed to the display server as the event loop does it.
double framesPerSecond(MapView &view, int frames, const std::function<void(int)> &step)
{
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < frames; ++i) {
        step(i);
        view.repaint();
        QCoreApplication::processEvents();
    }
    return frames / (t.nsecsElapsed() / 1e9);
}

void reportRate(const char *what, double fps)
{
    std::printf("%-46s %7.1f frames/s  goal 60  %s\n", what, fps, fps >= 60 ? "ok  " : "SLOW");
}

void report(const char *what, double ms, double reference)
{
    std::printf("%-46s %7.2f ms  goal 16 ms  %s  (%.1f x the map without markers)\n", what, ms,
                ms <= 16 ? "ok  " : "SLOW", reference > 0 ? ms / reference : 0.0);
}

// A cache folder filled with tiles around the view, as a server would have left it.
void fillCache(platform::net::TileSource &source, int zoom)
{
    QImage tile(256, 256, QImage::Format_RGB32);
    for (int x = 0; x < (1 << zoom) && x < 64; ++x)
        for (int y = 0; y < (1 << zoom) && y < 64; ++y) {
            tile.fill(QColor((x * 37) % 256, (y * 53) % 256, 180));
            QPainter p(&tile);
            p.drawText(20, 20, QStringLiteral("%1/%2/%3").arg(zoom).arg(x).arg(y));
            p.end();
            const QString file = source.cacheFile({0, zoom, x, y});
            QDir().mkpath(QFileInfo(file).path());
            tile.save(file, "PNG");
        }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int markers = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
    QTemporaryDir cache;
    platform::net::MapSettings settings;
    settings.tileUrl = QStringLiteral("http://127.0.0.1:1/{z}/{x}/{y}.png"); // never answers
    settings.cacheFolder = cache.path();

    MapView view;
    view.resize(1024, 768);
    view.setTileSource(std::make_unique<platform::net::TileSource>(settings));
    for (int z = 5; z <= 6; ++z)
        fillCache(*view.tileSource(), z);
    view.setZoom(6);
    view.setCenter(48, 11);
    std::printf("map_bench: %d markers, 1024x768\n", markers);

    const auto pan = [&](int i) { view.panBy(i % 2 ? 7 : -5, i % 3 ? 3 : -4); };
    const auto zoom = [&](int i) { view.setZoom(i % 2 ? 5 : 6); };

    // Tiles first from the disk cache (a fresh source each time), then from memory.
    double disk = 0;
    {
        QImage target(view.size(), QImage::Format_ARGB32_Premultiplied);
        std::vector<double> times;
        for (int i = 0; i < 5; ++i) {
            view.setTileSource(std::make_unique<platform::net::TileSource>(settings));
            QElapsedTimer t;
            t.start();
            view.render(&target);
            times.push_back(t.nsecsElapsed() / 1e6);
        }
        std::sort(times.begin(), times.end());
        disk = times[times.size() / 2];
    }
    const double bare = medianFrame(view, 120, pan);
    const double bareZoom = medianFrame(view, 40, zoom);
    report("first frame, disk tiles (10 ms decode budget)", disk, bare);
    report("pan, tiles from memory, no markers", bare, bare);
    report("zoom 5<->6, tiles from memory, no markers", bareZoom, bare);

    // Every marker in the view: clustered.
    for (int i = 0; i < markers; ++i)
        view.addMarker(48 + (i % 100) * 0.05 - 2.5, 11 + (i / 100) * 0.05 - 2.5);
    view.setCenter(48, 11);
    report("pan, all markers in view (clusters)", medianFrame(view, 120, pan), bare);
    report("zoom 5<->6, all markers in view (clusters)", medianFrame(view, 40, zoom), bare);

    // Zoomed in: a few hundred markers drawn as pins, the rest culled.
    view.setZoomLimits(1, 19);
    view.setZoom(11);
    view.setCenter(48, 11);
    const auto panNear = [&](int i) { view.panBy(i % 2 ? 9 : -7, i % 3 ? 2 : -3); };
    report("pan at zoom 11, pins in view, rest culled", medianFrame(view, 120, panNear), bare);
    const auto zoomNear = [&](int i) { view.setZoom(i % 2 ? 10 : 11); };
    report("zoom 10<->11, pins in view, rest culled", medianFrame(view, 40, zoomNear), bare);

    // With a display (run under X or xvfb-run rather than the offscreen platform), the same
    // motions painted into a shown window.
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        return 0;
    std::printf("on the display (%s):\n", qPrintable(QGuiApplication::platformName()));
    view.show();
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    view.setZoomLimits(1, 19);
    view.setZoom(6);
    view.setCenter(48, 11);
    reportRate("pan, all markers in view (clusters)", framesPerSecond(view, 300, pan));
    reportRate("zoom 5<->6, all markers in view (clusters)", framesPerSecond(view, 100, zoom));
    view.setZoom(11);
    view.setCenter(48, 11);
    reportRate("pan at zoom 11, pins in view, rest culled", framesPerSecond(view, 300, panNear));
    reportRate("zoom 10<->11, pins in view, rest culled", framesPerSecond(view, 100, zoomNear));
    return 0;
}
