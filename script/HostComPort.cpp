// TComPort: a serial port that scripts open, write text to as single bytes, read from, and
// hear through OnRecieveData.

#include "HostComPort.h"

#include "LibraryHandlers.h"
#include "ScriptHost.h"

#include <pascal/engine.h>
#include <pascal/stdaccess.h>

#include <QPointer>

#ifdef QUORLIN_HAVE_SERIALPORT
#include <QSerialPort>
#include <QSerialPortInfo>
#endif

namespace script
{

namespace
{

using pascal::Call;

// How long a read waits for the first byte when none has arrived yet.
constexpr int readWaitMs = 500;
// How long WriteString blocks waiting for queued bytes to go out before it returns anyway.
constexpr int writeWaitMs = 2000;

class ComPortObject : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ScriptHost *host = nullptr;
    QString portName;
    int baudRate = 9600;
    pascal::ScriptProcedure onReceive;
#ifdef QUORLIN_HAVE_SERIALPORT
    // Parented to the object, so the port is destroyed along with its script object.
    QSerialPort port{this};

    void listen()
    {
        // Drops any earlier handler first, so calling listen again (after reopening or reassigning
        // the event) never stacks duplicate callbacks.
        disconnect(&port, &QSerialPort::readyRead, this, nullptr);
        // With no handler assigned, incoming bytes stay buffered for ReadString instead of being
        // consumed here.
        if (!onReceive.isAssigned())
            return;
        connect(&port, &QSerialPort::readyRead, this, [this] {
            // readAll drains the buffer, so bytes delivered to the event are no longer available
            // to ReadString.
            const QByteArray data = port.readAll();
            if (data.isEmpty() || !host)
                return;
            // The script procedure receives the port object as the sender plus the bytes as a
            // Latin-1 string, one character per byte.
            QVariantList args{QVariant::fromValue<QObject *>(this), QString::fromLatin1(data)};
            host->callProcedure(onReceive, args);
        });
    }
#endif
};

ComPortObject *portSelf(Call &c)
{
    return selfAs<ComPortObject>(c, "a serial port");
}

} // namespace

QStringList registerComPort(ScriptHost &host)
{
    pascal::Engine &e = *host.engine();
    QStringList errors = registerClassMembers(
        e, "TComPort",
        std::vector<MemberHandler>{
            {"Create",
             [&host](Call &c) {
                 QObject *owner = c.objectArg(0);
                 // The owner may be null, in which case the second argument to setCreated is true.
                 auto *p = new ComPortObject(owner);
                 p->host = &host;
                 c.setCreated(p, owner == nullptr);
             }},
            {"Port", [](Call &c) { c.setStringResult(portSelf(c)->portName); },
             [](Call &c) { portSelf(c)->portName = c.stringArg(0); }},
            {"CustomBaudRate", [](Call &c) { c.setIntResult(portSelf(c)->baudRate); },
             [](Call &c) { portSelf(c)->baudRate = int(c.intArg(0)); }},
#ifdef QUORLIN_HAVE_SERIALPORT
            {"Open",
             [](Call &c) {
                 ComPortObject *p = portSelf(c);
                 // An already open port reports success without reapplying the current port name
                 // or baud rate.
                 if (p->port.isOpen()) {
                     c.setBoolResult(true);
                     return;
                 }
                 p->port.setPortName(p->portName);
                 // Short-circuit order matters: an empty name fails before any open attempt, and
                 // the baud rate is only applied to a port that opened.
                 const bool ok = !p->portName.isEmpty() && p->port.open(QIODevice::ReadWrite) &&
                                 p->port.setBaudRate(p->baudRate);
                 // If opening succeeded but setting the baud rate failed, the port is closed so
                 // that failure never leaves it half configured.
                 if (!ok && p->port.isOpen())
                     p->port.close();
                 if (ok)
                     p->listen();
                 c.setBoolResult(ok);
             }},
            {"Close",
             [](Call &c) {
                 portSelf(c)->port.close();
                 c.setBoolResult(true);
             }},
            {"Connected", [](Call &c) { c.setBoolResult(portSelf(c)->port.isOpen()); }},
            {"ReadString",
             [](Call &c) {
                 ComPortObject *p = portSelf(c);
                 // Argument 0 is the variable that receives the text; argument 1 caps the byte
                 // count.
                 const qint64 count = c.intArg(1);
                 QByteArray data;
                 if (p->port.isOpen() && count > 0) {
                     // Only waits when nothing is buffered, e.g. count 10 with 4 bytes pending
                     // reads those 4 at once and returns 4.
                     if (p->port.bytesAvailable() == 0)
                         p->port.waitForReadyRead(readWaitMs);
                     data = p->port.read(count);
                 }
                 c.setVar(0, QString::fromLatin1(data));
                 c.setIntResult(data.size());
             }},
            {"WriteString",
             [](Call &c) {
                 ComPortObject *p = portSelf(c);
                 if (!p->port.isOpen()) {
                     c.setIntResult(0);
                     return;
                 }
                 // One byte per character: the ANSI bytes the device expects.
                 const qint64 written = p->port.write(c.stringArg(0).toLatin1());
                 // Blocks up to writeWaitMs; the returned count is what write accepted, not what
                 // the device confirmed.
                 p->port.waitForBytesWritten(writeWaitMs);
                 // QIODevice::write returns -1 on error, which is reported to the script as 0.
                 c.setIntResult(std::max<qint64>(0, written));
             }},
            {"GetComPorts",
             [](Call &c) {
                 QObject *list = c.objectArg(0);
                 if (!pascal::isStrings(list))
                     c.raise(QStringLiteral("GetComPorts needs a string list"));
                 QStringList names;
                 for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
                     names << info.systemLocation();
                 pascal::setStrings(list, names);
             }},
#endif
        },
        &ComPortObject::staticMetaObject);
    errors << registerClassEvents(
        e, "TComPort",
        std::vector<EventHandler>{
            {"OnRecieveData", [](QObject *target, const pascal::ScriptProcedure &proc) {
                 auto *p = qobject_cast<ComPortObject *>(target);
                 if (!p)
                     return;
                 p->onReceive = proc;
#ifdef QUORLIN_HAVE_SERIALPORT
                 // A closed port starts listening later, when Open calls listen.
                 if (p->port.isOpen())
                     p->listen();
#endif
             }}});
    // Holds problems from both member and event registration, concatenated.
    return errors;
}

} // namespace script

#include "HostComPort.moc"
