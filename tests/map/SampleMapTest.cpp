// The contacts sample's company form, pictured with --screenshot and no tile server to reach,
// shows its map's background and a marker for each company with a position.
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{

void copyFolder(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    const QDir source(from);
    for (const QString &name : source.entryList(QDir::Files))
        QFile::copy(source.filePath(name), to + u'/' + name);
    for (const QString &name : source.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        copyFolder(source.filePath(name), to + u'/' + name);
}

// Pixels of the pins' red inside rect.
int redPixels(const QImage &image, const QRect &rect)
{
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 170 && c.green() < 90 && c.blue() < 90)
                ++count;
        }
    return count;
}

} // namespace

TEST(SampleMap, CompanyFormPictureShowsTheMapWithItsMarkers)
{
    QTemporaryDir dir;
    const QString project = dir.filePath("contacts");
    copyFolder(QStringLiteral(CONTACTS_SAMPLE), project);
    QFile::remove(project + "/sqlite.db");
    // Nothing answers on this port: the map draws without tiles.
    QFile settings(project + "/settings.ini");
    ASSERT_TRUE(settings.open(QIODevice::Append));
    settings.write("\n[Map]\nTileUrl=http://127.0.0.1:9/{z}/{x}/{y}.png\n");
    settings.close();

    QProcess orvane;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
    env.insert("XDG_CACHE_HOME", dir.filePath("cache"));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    orvane.setProcessEnvironment(env);
    const QString pictures = dir.filePath("pictures");
    orvane.start(QStringLiteral(ORVANE_PROGRAM), {"--project", project, "--screenshot", pictures});
    ASSERT_TRUE(orvane.waitForFinished(120000));
    ASSERT_EQ(orvane.exitCode(), 0) << orvane.readAllStandardError().toStdString();

    const QImage form(pictures + "/frmCompany.png");
    ASSERT_FALSE(form.isNull());
    // The map lies at (336, 130), 150 x 130, inside the panel at (8, 8).
    const QRect map(344, 138, 150, 130);
    ASSERT_TRUE(form.rect().contains(map));
    // A pin covers about 300 such pixels: more than one and a half pins means both show.
    EXPECT_GT(redPixels(form, map), 450) << "two pins expected on the map";
    EXPECT_EQ(redPixels(form, QRect(8, 290, 500, 170)), 0) << "pins drawn outside the map";
}
