#include "tests/bluez/bluez_stand_in.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>
#include <QUuid>

#include <csignal>
#include <sys/prctl.h>

namespace {

const QString kControlName = QStringLiteral("org.quillhub.BluezStandIn");
const QString kControlPath = QStringLiteral("/org/quillhub/StandIn");
const QString kControlInterface = QStringLiteral("org.quillhub.BluezStandIn1");
// Applies to each wait separately: startBus() may spend up to 10 s on the process start and
// another 10 s on the address.
constexpr int kStartTimeoutMs = 10000;

// Helpers die with the test program, even when it crashes.
void dieWithParent(QProcess& process) {
    // Runs in the child between fork and exec, and the setting survives the exec. Linux ties the
    // signal to the thread that started the process, so start helpers from a thread that lasts as
    // long as they should.
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

// Asks politely first, then kills after 3 s, and waits again so that the process is reaped before
// its object is destroyed. An empty pointer is accepted and is empty afterwards in every case.
void stop(std::unique_ptr<QProcess>& process) {
    if (!process) {
        return;
    }
    if (process->state() != QProcess::NotRunning) {
        process->terminate();
        if (!process->waitForFinished(3000)) {
            process->kill();
            process->waitForFinished(3000);
        }
    }
    process.reset();
}

} // namespace

BluezStandIn::BluezStandIn(QString folder)
    : m_folder(std::move(folder))
    , m_connectionName(QStringLiteral("bluez-stand-in-control-") +
                       QUuid::createUuid().toString(QUuid::Id128)) {}

// The daemon goes first, because stopDaemon() asks the bus whether the service name is free again.
BluezStandIn::~BluezStandIn() {
    stopDaemon();
    stopBus();
}

QString BluezStandIn::scriptPath() {
    return QStringLiteral(QUILLHUB_BLUEZ_STAND_IN_SCRIPT);
}

bool BluezStandIn::startBus() {
    if (m_bus) {
        return true;
    }
    QDir().mkpath(m_folder);
    // Linux limits a Unix socket path to about 108 bytes, so the folder's path has to be short.
    const QString socket = m_folder + QStringLiteral("/system_bus_socket");
    const QString configPath = m_folder + QStringLiteral("/system-bus.conf");
    QFile config(configPath);
    if (!config.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        m_lastError = QStringLiteral("cannot write ") + configPath;
        return false;
    }
    config.write(
        QStringLiteral(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
)")
            .arg(socket)
            .toUtf8());
    // Closing flushes the text to disk before dbus-daemon reads it.
    config.close();

    m_bus = std::make_unique<QProcess>();
    dieWithParent(*m_bus);
    m_bus->setProcessChannelMode(QProcess::SeparateChannels);
    // With --nofork the daemon stays the direct child, so stop() and the parent-death signal reach
    // it. --print-address writes the address to standard output, where the loop below picks it up.
    m_bus->start(QStringLiteral("dbus-daemon"),
                 {QStringLiteral("--config-file=") + configPath, QStringLiteral("--nofork"),
                  QStringLiteral("--print-address")});
    if (!m_bus->waitForStarted(kStartTimeoutMs)) {
        m_lastError = QStringLiteral("dbus-daemon did not start: ") + m_bus->errorString();
        m_bus.reset();
        return false;
    }
    QByteArray line;
    QDeadlineTimer deadline(kStartTimeoutMs);
    // Output can arrive in pieces, so it is collected up to the newline. Each wait gets only the
    // time left: if the first piece takes 4 s, the next wait lasts at most 6 s. The state check
    // ends the loop early when the daemon exits, for example over a bad configuration.
    while (!line.contains('\n') && !deadline.hasExpired() && m_bus->state() == QProcess::Running) {
        m_bus->waitForReadyRead(int(deadline.remainingTime()));
        line += m_bus->readAllStandardOutput();
    }
    m_address = QString::fromUtf8(line.trimmed());
    // Reached with no text after a timeout or an early exit; standard error, kept on its own
    // channel, then supplies the reason.
    if (m_address.isEmpty()) {
        m_lastError = QStringLiteral("dbus-daemon printed no address: ") +
                      QString::fromUtf8(m_bus->readAllStandardError());
        stop(m_bus);
        return false;
    }
    return true;
}

// Call it after startBus() and before anything in this process opens the system bus, since the
// address is read when connecting. Processes started later inherit both variables.
void BluezStandIn::exportEnvironment() const {
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", m_address.toUtf8());
    qputenv("BLUETOOTH_FORCE_DBUS_LE_VERSION", "5.66");
}

bool BluezStandIn::startDaemon(const QStringList& options) {
    if (m_address.isEmpty()) {
        m_lastError = QStringLiteral("no bus: call startBus() first");
        return false;
    }
    stopDaemon();
    m_daemon = std::make_unique<QProcess>();
    dieWithParent(*m_daemon);
    m_daemon->setProcessChannelMode(QProcess::SeparateChannels);
    // Debian's interpreter: it has python3-dbus and python3-gi.
    m_daemon->start(QStringLiteral("/usr/bin/python3"),
                    QStringList{scriptPath(), QStringLiteral("--address"), m_address} + options);
    if (!m_daemon->waitForStarted(kStartTimeoutMs)) {
        m_lastError = QStringLiteral("stand-in did not start: ") + m_daemon->errorString();
        m_daemon.reset();
        return false;
    }
    QByteArray output;
    QDeadlineTimer deadline(kStartTimeoutMs);
    // The whole output is searched, not just the newest piece, so "rea" followed by "dy" is still
    // recognised.
    while (!output.contains("ready") && !deadline.hasExpired() && m_daemon->state() == QProcess::Running) {
        m_daemon->waitForReadyRead(int(deadline.remainingTime()));
        output += m_daemon->readAllStandardOutput();
    }
    // Checked again because the loop also ends on a timeout or when the script exits.
    if (!output.contains("ready")) {
        m_lastError =
            QStringLiteral("stand-in not ready: ") + QString::fromUtf8(m_daemon->readAllStandardError());
        stop(m_daemon);
        return false;
    }
    return true;
}

void BluezStandIn::stopDaemon() {
    if (!m_daemon) {
        return;
    }
    const bool wasRunning = m_daemon->state() == QProcess::Running;
    stop(m_daemon);
    if (!wasRunning || m_address.isEmpty()) {
        return;
    }
    // Wait until the bus has taken the names back, so the next stand-in can own them.
    QDBusConnection bus = QDBusConnection::connectToBus(m_address, m_connectionName);
    QDeadlineTimer deadline(kStartTimeoutMs);
    // Polls every 10 ms for at most 10 s, and gives up early if the bus connection is lost.
    while (bus.isConnected() && bus.interface()->isServiceRegistered(QStringLiteral("org.bluez")) &&
           !deadline.hasExpired()) {
        QThread::msleep(10);
    }
}

void BluezStandIn::stopBus() {
    // Dropping the named connection makes a later connectToBus() open a new one to the next bus
    // instead of returning this one. Clearing the address makes startDaemon() refuse until
    // startBus() has run again.
    QDBusConnection::disconnectFromBus(m_connectionName);
    stop(m_bus);
    m_address.clear();
}

// Returns the first value of the reply, or an invalid QVariant on failure. connectToBus() reuses
// the connection already open under this name.
QVariant BluezStandIn::call(const QString& method, const QVariantList& arguments) {
    QDBusConnection bus = QDBusConnection::connectToBus(m_address, m_connectionName);
    if (!bus.isConnected()) {
        m_lastError = QStringLiteral("not connected to the private bus: ") + bus.lastError().message();
        return {};
    }
    QDBusMessage message =
        QDBusMessage::createMethodCall(kControlName, kControlPath, kControlInterface, method);
    message.setArguments(arguments);
    const QDBusMessage reply = bus.call(message, QDBus::Block, 5000);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        m_lastError =
            method + QStringLiteral(": ") + reply.errorName() + QStringLiteral(" ") + reply.errorMessage();
        return {};
    }
    m_lastError.clear();
    // A reply without values becomes true, so isValid() means success for methods that return
    // nothing.
    return reply.arguments().value(0, QVariant(true));
}

// As in the other methods that test isValid(), any reply counts as success, even one that carries
// false; an error reply, a timeout or a missing connection gives false.
bool BluezStandIn::setPowered(bool on) {
    return call(QStringLiteral("SetPowered"), {on}).isValid();
}

bool BluezStandIn::setAdapterPresent(bool present) {
    return call(QStringLiteral("SetAdapterPresent"), {present}).isValid();
}

bool BluezStandIn::addPen(const QString& address) {
    return call(QStringLiteral("AddPen"), {address}).isValid();
}

bool BluezStandIn::addDevice(const QString& address, const QString& alias, const QStringList& uuids) {
    return call(QStringLiteral("AddDevice"), {address, alias, uuids}).isValid();
}

bool BluezStandIn::leaveRange(const QString& address) {
    return call(QStringLiteral("LeaveRange"), {address}).isValid();
}

bool BluezStandIn::enterRange(const QString& address) {
    return call(QStringLiteral("EnterRange"), {address}).isValid();
}

bool BluezStandIn::dropConnection(const QString& address) {
    return call(QStringLiteral("DropConnection"), {address}).isValid();
}

bool BluezStandIn::setConnectReply(const QString& address, const QString& mode) {
    return call(QStringLiteral("SetConnectReply"), {address, mode}).isValid();
}

bool BluezStandIn::setWriteReply(const QString& address, const QString& modes) {
    return call(QStringLiteral("SetWriteReply"), {address, modes}).isValid();
}

bool BluezStandIn::sendNotification(const QString& address, const QByteArray& value) {
    return call(QStringLiteral("SendNotification"), {address, value}).toBool();
}

// A failed call gives 0, the same as a reply of 0; m_lastError tells them apart.
int BluezStandIn::sendFrame(const QString& address, const QString& text) {
    return call(QStringLiteral("SendFrame"), {address, text}).toInt();
}

QList<QByteArray> BluezStandIn::writes(const QString& address) {
    const QVariant value = call(QStringLiteral("Writes"), {address});
    QList<QByteArray> result;
    // QtDBus may hand over a nested array still marshalled, as a QDBusArgument, or already
    // converted. After a failed call the value is invalid and the second branch yields an empty
    // list.
    if (value.userType() == qMetaTypeId<QDBusArgument>()) {
        value.value<QDBusArgument>() >> result;
    } else {
        result = value.value<QList<QByteArray>>();
    }
    return result;
}

// An empty list can mean no events or a failed call.
QStringList BluezStandIn::events() {
    return call(QStringLiteral("Events")).toStringList();
}

// Call it between test steps so that events() returns only what follows.
bool BluezStandIn::clearEvents() {
    return call(QStringLiteral("ClearEvents")).isValid();
}
