#pragma once

#include <QByteArray>
#include <QDBusConnection>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

// Drives fake_bluetoothd.py (beside this file): a private system bus in a folder
// of the test's world and, on it, a stand-in for bluetoothd that plays the
// adapter and the pens. Typical use in a test program:
//
//     BluezStandIn bluez(worldFolder);
//     QVERIFY2(bluez.startBus(), qPrintable(bluez.lastError()));
//     bluez.exportEnvironment();            // before the first Qt Bluetooth object
//     QVERIFY2(bluez.startDaemon(), qPrintable(bluez.lastError()));
//     bluez.addPen(BluezStandIn::kPen);
//     ... the code under test scans, connects and subscribes ...
//     QTRY_VERIFY(bluez.events().contains("StartNotify " + BluezStandIn::kPen));
//     bluez.sendFrame(BluezStandIn::kPen, "Hello");
//
// Qt's D-Bus system-bus connection is made once per process and never made
// again, so a program keeps one bus for its whole run; the stand-in can be
// restarted on it (stopDaemon/startDaemon) to give each test a fresh world.
class BluezStandIn {
public:
    static inline const QString kPen = QStringLiteral("C0:FF:EE:00:F7:01");
    static inline const QString kPenService = QStringLiteral("0000fff7-0000-1000-8000-00805f9b34fb");
    static inline const QString kPenCharacteristic = QStringLiteral("00002a37-0000-1000-8000-00805f9b34fb");

    explicit BluezStandIn(QString folder);
    BluezStandIn(const BluezStandIn&) = delete;
    BluezStandIn& operator=(const BluezStandIn&) = delete;
    ~BluezStandIn();

    static QString scriptPath();

    // A dbus-daemon with a permissive system-bus configuration, listening in `folder`.
    bool startBus();
    QString busAddress() const { return m_address; }
    // Points this process's system bus at the private one and makes Qt use its
    // D-Bus (BlueZ) LE backend. Call before the first Qt Bluetooth object.
    void exportEnvironment() const;
    // Starts the stand-in and waits until it owns its bus names.
    // Options: "--no-adapter", "--powered-off".
    bool startDaemon(const QStringList& options = {});
    void stopDaemon();
    void stopBus();

    // Control calls (see fake_bluetoothd.py); false or empty on failure, with lastError().
    bool setPowered(bool on);
    bool setAdapterPresent(bool present);
    bool addPen(const QString& address);
    bool addDevice(const QString& address, const QString& alias, const QStringList& uuids);
    bool leaveRange(const QString& address);
    bool enterRange(const QString& address);
    bool dropConnection(const QString& address);
    bool setConnectReply(const QString& address, const QString& mode);
    bool setWriteReply(const QString& address, const QString& modes);
    bool sendNotification(const QString& address, const QByteArray& value);
    int sendFrame(const QString& address, const QString& text);
    QList<QByteArray> writes(const QString& address);
    QStringList events();
    bool clearEvents();

    QString lastError() const { return m_lastError; }

private:
    QVariant call(const QString& method, const QVariantList& arguments = {});

    QString m_folder;
    QString m_address;
    std::unique_ptr<QProcess> m_bus;
    std::unique_ptr<QProcess> m_daemon;
    QString m_connectionName;
    QString m_lastError;
};
