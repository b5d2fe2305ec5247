/*
 * Gives scripts desktop and system functions on top of Qt and POSIX calls. Windows are reached
 * through the integer handles of ObjectHandles: widgetOfHandle turns a handle into a QWidget, and
 * the Windows-style placement and parenting calls are mapped onto Qt's move, resize, raise, lower
 * and setParent. Machine facts come from the password database, QNetworkInterface,
 * /dev/disk/by-uuid and statvfs. systemFunctions binds all of these as named handlers that keep a
 * pointer to the LibraryContext for its UiServices and path resolution. Functions that need
 * widgets first check that the application is a QApplication, so they do nothing under a
 * console-only core application.
 */
#include "LibSystem.h"

#include "ObjectHandles.h"
#include "ui/UiServices.h"

#include <pascal/stdaccess.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QNetworkInterface>
#include <QStorageInfo>
#include <QSysInfo>
#include <QUrl>
#include <QWidget>

#ifdef QUORLIN_HAVE_MULTIMEDIA
#include <QSoundEffect>
#endif

#include <pwd.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace script
{

namespace
{

// Window placement values of the script's constants.
constexpr int hwndTopmost = -1, hwndTop = 0, hwndBottom = 1, hwndNoTopmost = -2;
// SWP_ bit flags, combined by OR in the flags argument of setWindowPos; for example 3 is
// swpNoSize|swpNoMove, which changes only the stacking order.
constexpr int swpNoSize = 1, swpNoMove = 2, swpNoZOrder = 4, swpShowWindow = 64,
              swpHideWindow = 128;

// Handles are ints, so a 64-bit script value outside that range cannot name an object and gives
// null instead of wrapping around to another handle.
QWidget *widgetOfHandle(qint64 handle)
{
    if (handle < INT_MIN || handle > INT_MAX)
        return nullptr;
    return qobject_cast<QWidget *>(objectOfHandle(int(handle)));
}

QString userName()
{
    const uid_t uid = geteuid();
    // sysconf returns -1 when it has no limit to suggest, and a 16384-byte buffer is used then.
    // When the lookup fails or finds no entry, the USER environment variable is the answer.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    QByteArray buffer(size > 0 ? size : 16384, '\0');
    passwd entry{}, *found = nullptr;
    if (getpwuid_r(uid, &entry, buffer.data(), size_t(buffer.size()), &found) == 0 && found)
        return QString::fromLocal8Bit(found->pw_name);
    return qEnvironmentVariable("USER");
}

// Whether the window's class is className: its C++ class, the class scripts see it as, or
// its object name, ignoring case.
bool hasClassName(const QWidget *w, const QString &className)
{
    // An empty name never matches, so a widget without an object name is not found by an empty
    // className; FindWindow treats the empty className as "any" before it gets here.
    const auto same = [&](const QString &s) {
        return !s.isEmpty() && s.compare(className, Qt::CaseInsensitive) == 0;
    };
    return same(QString::fromLatin1(w->metaObject()->className())) ||
           same(w->property("scriptClassName").toString()) || same(w->objectName());
}

// A script passes an empty string or "0" for a class or title it does not care about, as with a
// null pointer.
bool isAny(const QString &s)
{
    return s.isEmpty() || s == QLatin1String("0");
}

// Whether the file holds a WAVE sound, the kind the desktop's system sounds are.
bool isWaveFile(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // A WAVE file starts with "RIFF", a 4-byte size, then "WAVE"; the size bytes are not checked.
    const QByteArray head = f.read(12);
    return head.size() == 12 && head.startsWith("RIFF") && head.mid(8, 4) == "WAVE";
}

bool playSound(const QString &file)
{
    // Files that are not WAVE, and processes without an application object, play nothing and
    // answer false.
    if (!isWaveFile(file) || !QCoreApplication::instance())
        return false;
#ifdef QUORLIN_HAVE_MULTIMEDIA
    // One sound at a time, as the desktop plays them; a new one replaces the last. A machine
    // without a sound device plays nothing, which is not the script's concern.
    static QSoundEffect *sound = nullptr;
    if (!sound) {
        sound = new QSoundEffect;
        // The single effect is deleted when the application quits, so it is not destroyed after
        // the objects it depends on.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] {
            delete sound;
            sound = nullptr;
        });
    }
    // Stopping first makes a sound that is still playing give way to the new one.
    sound->stop();
    sound->setSource(QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()));
    sound->play();
    return true;
#else
    return false;
#endif
}

QList<QWidget *> topLevelWindows()
{
    // Under a plain QCoreApplication there are no widgets, so no windows are reported.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return {};
    QList<QWidget *> out;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isWindow())
            out << w;
    return out;
}

bool setWindowPos(QWidget *w, qint64 insertAfter, int x, int y, int cx, int cy, qint64 flags)
{
    // Bits are tested separately, so any combination applies. Negative sizes are clamped to 0,
    // show is applied before hide, so setting both bits leaves the window hidden, and the answer
    // is always true.
    if (!(flags & swpNoMove))
        w->move(x, y);
    if (!(flags & swpNoSize))
        w->resize(std::max(cx, 0), std::max(cy, 0));
    if (!(flags & swpNoZOrder)) {
        if (insertAfter == hwndTop) {
            w->raise();
        } else if (insertAfter == hwndBottom) {
            w->lower();
        } else if (insertAfter == hwndTopmost || insertAfter == hwndNoTopmost) {
            // Topmost only changes a window's stay-on-top hint; a child widget is left as it is.
            if (w->isWindow()) {
                const bool visible = w->isVisible();
                w->setWindowFlag(Qt::WindowStaysOnTopHint, insertAfter == hwndTopmost);
                if (visible)
                    w->show(); // changing the flags hides a window
            }
        } else if (QWidget *above = widgetOfHandle(insertAfter);
                   above && above != w && above->parentWidget() == w->parentWidget()) {
            w->stackUnder(above);
        }
    }
    if (flags & swpShowWindow)
        w->show();
    if (flags & swpHideWindow)
        w->hide();
    return true;
}

// Answers the handle of the previous parent. A non-zero handle that names no widget, or a new
// parent inside the child's own subtree, answers 0 and changes nothing. Handle 0 turns the child
// into a top-level window.
qint64 setParent(QWidget *child, qint64 newParentHandle)
{
    QWidget *parent = newParentHandle ? widgetOfHandle(newParentHandle) : nullptr;
    if (newParentHandle && !parent)
        return 0;
    // Walks up from the new parent; meeting the child means the move would make a cycle.
    for (QWidget *p = parent; p; p = p->parentWidget())
        if (p == child)
            return 0; // a window cannot go inside itself
    const int previous = handleOf(child->parentWidget());
    const bool visible = child->isVisible();
    if (parent)
        child->setParent(parent, child->windowFlags() & ~Qt::Window);
    else
        child->setParent(nullptr, Qt::Window);
    // QWidget::setParent hides the widget, so one that was visible is shown again.
    if (visible)
        child->show();
    return previous;
}

} // namespace

// Only Ethernet, Wi-Fi and FireWire interfaces are listed; loopback and every other kind are
// skipped.
QList<NetworkAdapter> networkAdapters()
{
    QList<NetworkAdapter> out;
    for (const QNetworkInterface &i : QNetworkInterface::allInterfaces()) {
        NetworkAdapter a;
        switch (i.type()) {
        case QNetworkInterface::Ethernet:
            a.type = QStringLiteral("Ethernet Network Adapter");
            break;
        case QNetworkInterface::Wifi:
            a.type = QStringLiteral("Wireless Network Adapter");
            break;
        case QNetworkInterface::Ieee1394:
            a.type = QStringLiteral("FireWire Network Adapter");
            break;
        default:
            continue;
        }
        a.friendlyName = i.humanReadableName();
        a.description = i.name();
        QString mac = i.hardwareAddress().toUpper();
        mac.replace(QLatin1Char(':'), QLatin1Char('-'));
        // "00:1a:2b:3c:4d:5e" becomes "00-1A-2B-3C-4D-5E". A MAC of only zeros and dashes, such as
        // "00-00-00-00-00-00" (12 zeros + 5 dashes = 17 = its size), is left empty.
        if (!mac.isEmpty() &&
            mac.count(QLatin1Char('0')) + mac.count(QLatin1Char('-')) < mac.size())
            a.mac = mac;
        out << a;
    }
    return out;
}

// Gives the serial as a decimal number, or an empty string when the path lies on no valid storage
// or no serial is found.
QString fileSystemSerial(const QString &path)
{
    const QStorageInfo storage(path);
    if (!storage.isValid())
        return QString();
    // The file system's UUID (or volume serial), found by its device.
    const QString device = QFileInfo(QString::fromLocal8Bit(storage.device())).canonicalFilePath();
    if (!device.isEmpty()) {
        const QDir byUuid(QStringLiteral("/dev/disk/by-uuid"));
        for (const QFileInfo &link :
             byUuid.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
            if (link.canonicalFilePath() != device)
                continue;
            QString hex = link.fileName();
            hex.remove(QLatin1Char('-'));
            // FAT "1234-ABCD" is the serial itself; NTFS's 64-bit serial shows its low half;
            // a UUID gives its first 32 bits.
            const QString digits = hex.size() == 16 ? hex.right(8) : hex.left(8);
            bool ok = false;
            const quint32 serial = digits.toUInt(&ok, 16);
            if (ok)
                return QString::number(serial);
        }
    }
    struct statvfs fs {
    };
    // Used when no by-uuid link matches. The file system ID is cut to 32 bits, and 0 is treated as
    // having no serial.
    if (statvfs(QFile::encodeName(storage.rootPath()).constData(), &fs) == 0 && fs.f_fsid)
        return QString::number(quint32(fs.f_fsid));
    return QString();
}

// directory is both the starting folder (root when it is empty) and the result; it changes only
// when a folder is accepted. Without a QApplication no dialog can open and the answer is false.
bool desktopSelectDirectory(const QString &caption, const QString &root, QString &directory,
                            bool newFolder, bool showFiles)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return false;
    QFileDialog dialog(QApplication::activeWindow(), caption,
                       directory.isEmpty() ? root : directory);
    dialog.setFileMode(QFileDialog::Directory);
    QFileDialog::Options options = QFileDialog::DontUseNativeDialog;
    if (!showFiles)
        options |= QFileDialog::ShowDirsOnly;
    if (!newFolder)
        options |= QFileDialog::ReadOnly; // no new-folder button
    dialog.setOptions(options);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    directory = dialog.selectedFiles().constFirst();
    return true;
}

std::vector<FunctionHandler> systemFunctions(const LibraryContext &context)
{
    const LibraryContext *ctx = &context;
    return {
        {"OpenURL",
         [ctx](pascal::Call &c) {
             // False without UiServices or for an empty URL; otherwise whatever shellOpen answers.
             c.setBoolResult(ctx->ui && !c.stringArg(0).isEmpty() &&
                             ctx->ui->shellOpen(c.stringArg(0)));
         }},
        {"MessageBeep",
         [ctx](pascal::Call &c) {
             const qint64 kind = c.intArg(0);
             // Kinds outside 0 to 3 are silent; the accepted ones all sound the same bell.
             if (ctx->ui && kind >= 0 && kind <= 3)
                 ctx->ui->beep();
         }},
        {"Beep",
         [ctx](pascal::Call &c) {
             // The desktop offers its bell, not tones of a chosen pitch and length.
             if (ctx->ui && c.intArg(1) > 0)
                 ctx->ui->beep();
         }},
        {"PlaySound", // WAVE files, as the desktop's own sounds are
         [ctx](pascal::Call &c) { c.setBoolResult(playSound(ctx->localPath(c.stringArg(0)))); }},
        {"FindWindow",
         [](pascal::Call &c) {
             const QString className = c.stringArg(0), title = c.stringArg(1);
             // Answers the first matching top-level window in the order Qt lists them, or 0 when
             // none matches.
             for (QWidget *w : topLevelWindows())
                 if ((isAny(className) || hasClassName(w, className)) &&
                     (isAny(title) || w->windowTitle() == title)) {
                     c.setIntResult(handleOf(w));
                     return;
                 }
             c.setIntResult(0);
         }},
        {"ChartPreview",
         [](pascal::Call &c) {
             // A chart offers its print preview as an invokable printPreview().
             if (QObject *chart = c.objectArg(1))
                 QMetaObject::invokeMethod(chart, "printPreview");
         }},
        {"SetParent",
         [](pascal::Call &c) {
             QWidget *child = widgetOfHandle(c.intArg(0));
             c.setIntResult(child ? setParent(child, c.intArg(1)) : 0);
         }},
        {"SetWindowPos",
         [](pascal::Call &c) {
             QWidget *w = widgetOfHandle(c.intArg(0));
             c.setBoolResult(w && setWindowPos(w, c.intArg(1), int(c.intArg(2)), int(c.intArg(3)),
                                               int(c.intArg(4)), int(c.intArg(5)), c.intArg(6)));
         }},
        {"GetUserName", [](pascal::Call &c) { c.setStringResult(userName()); }},
        {"GetComputerName",
         [](pascal::Call &c) { c.setStringResult(QSysInfo::machineHostName()); }},
        {"ChangeKeyboardLayout",
         [](pascal::Call &c) {
             // The desktop keeps the keyboard layout to itself; there is nothing to switch.
             c.setBoolResult(false);
         }},
        {"GetHardDiskSerial",
         [ctx](pascal::Call &c) {
             // A drive letter stands for the drive of the project; a path for its own.
             const QString arg = c.stringArg(0);
             // "C", "C:" and "C:\" count as drive letters; "C:\x" is longer than 3 characters and
             // is resolved as a path.
             const bool driveLetter = arg.size() <= 3 && !arg.isEmpty() && arg[0].isLetter() &&
                                      (arg.size() == 1 || arg[1] == QLatin1Char(':'));
             QString path = driveLetter ? ctx->projectFolder : ctx->localPath(arg);
             if (path.isEmpty())
                 path = QDir::currentPath();
             c.setStringResult(fileSystemSerial(path));
         }},
        {"GetAdaptersInfo",
         [](pascal::Call &c) {
             // Every adapter adds a name, a description and a type to lists 1 to 3, but list 0
             // gets only the MACs that are known, so the lists can differ in length. The answer is
             // always true.
             for (const NetworkAdapter &a : networkAdapters()) {
                 pascal::appendString(c.objectArg(1), a.friendlyName);
                 pascal::appendString(c.objectArg(2), a.description);
                 pascal::appendString(c.objectArg(3), a.type);
                 if (!a.mac.isEmpty())
                     pascal::appendString(c.objectArg(0), a.mac);
             }
             c.setBoolResult(true);
         }},
        {"GetFirstMacAddress",
         [](pascal::Call &c) {
             // The first listed adapter with a usable MAC wins, and an empty string is the answer
             // when none has one.
             for (const NetworkAdapter &a : networkAdapters())
                 if (!a.mac.isEmpty()) {
                     c.setStringResult(a.mac);
                     return;
                 }
             c.setStringResult(QString());
         }},
    };
}

} // namespace script
