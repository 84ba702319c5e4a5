#pragma once

#include "plugins/api/ble_central_plugin.h"
#include "plugins/sim/sim_pen_export.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class QTimer;

// A Bluetooth Low Energy central with one pen in reach, played entirely in
// software so that tests (and the fuzzer and benchmarks) can hold the link
// controller against the pen's contract without hardware:
//
//  - the pen advertises its name and service while it is switched on and in
//    range, and a scan whose filter asks for that service reports it;
//  - it accepts connections, answers service discovery with its service and
//    characteristic, and notifies only while a central has subscribed;
//  - it sends each scanned line as [START], the UTF-8 text in chunks of at most
//    20 bytes split anywhere (inside a character too), [END];
//  - it acknowledges writes with response of at most 20 bytes and records them.
//
// Everything the central's user sees arrives from the event loop, never from
// inside the call that caused it, in the order the pen produced it, as a real
// stack would deliver it. The test steers the pen, the adapter and the faults.
class SIM_PEN_EXPORT SimulatedPen : public BleCentralPlugin {
public:
    static constexpr char kServiceId[] = "0000fff7-0000-1000-8000-00805f9b34fb";
    static constexpr char kCharacteristicId[] = "00002a37-0000-1000-8000-00805f9b34fb";
    static constexpr char kDefaultDeviceId[] = "C0:FF:EE:00:F7:01";
    static constexpr char kDefaultName[] = "ORBIWand";
    static constexpr int kMaxChunk = 20; // bytes of one notification or one write (default ATT MTU - 3)
    static constexpr char kTimeoutError[] = "operation timed out";

    SimulatedPen();
    // Operations still waiting (hung writes, a hung discovery) fail as the
    // adapter going away would fail them, so no awaiting coroutine is left behind.
    ~SimulatedPen() override;

    // ---- the pen and the adapter, as the test sets them up ------------------

    void setDeviceId(const QString& id) { m_deviceId = id; }
    QString deviceId() const { return m_deviceId; }
    // The advertised name; none for an advertisement without one.
    void setName(std::optional<QString> name) { m_name = std::move(name); }
    void setPaired(std::optional<bool> paired) { m_paired = paired; }
    // The service identifiers the advertisement carries (the pen's service by default).
    void setAdvertisedServices(const QStringList& services) { m_advertisedServices = services; }
    // What service discovery finds: a pen whose firmware lacks the service or characteristic.
    void setHasService(bool has) { m_hasService = has; }
    void setHasCharacteristic(bool has) { m_hasCharacteristic = has; }

    // The pen's own switch and whether it is in reach. Either going false drops
    // a link; both true again lets a waiting connection request complete.
    void setPoweredOn(bool on);
    void setInRange(bool inRange);
    bool isPoweredOn() const { return m_poweredOn; }
    bool isInRange() const { return m_inRange; }

    // The adapter; every change is reported to the availability callback. Any
    // state but powered on drops the link, a waiting connection request and the scan.
    void setAdapterState(BleAvailability state);
    BleAvailability adapterState() const { return m_adapter; }

    // The system already holds a link to the pen (made before this run or by
    // another program): the connection state reads connected at once.
    void setAlreadyConnected(bool connected);

    // Repeat the advertisement every `interval` while a scan runs (0, the
    // default: once when the scan starts or the pen comes into reach).
    void setAdvertisingInterval(std::chrono::milliseconds interval);
    // One more advertisement now, if a scan would see it. True when one was sent.
    bool advertise();

    // ---- faults --------------------------------------------------------------

    // The next `count` writes fail with `error` (acknowledged with an error by the pen).
    void failNextWrites(int count, const QString& error = QStringLiteral("write rejected"));
    // Writes get no answer until the operation time-out (or expireHungOperations()).
    void setHangWrites(bool hang) { m_hangWrites = hang; }
    void setDiscoveryError(const QString& error) { m_discoveryError = error; }
    void setHangDiscovery(bool hang) { m_hangDiscovery = hang; }
    void setConnectionStateError(const QString& error) { m_connectionStateError = error; }
    // Connection requests are answered with a disconnection carrying this error.
    void setRefuseConnections(const QString& error) { m_refuseConnections = error; }
    // Fails every hung operation with the time-out error now, as its timer would.
    void expireHungOperations();
    // Answers every hung write as acknowledged by the pen (and records it), late.
    void acknowledgeHungWrites();
    // A connection change of any peripheral, as the stack would report it.
    void reportConnectionChange(const QString& deviceId, bool connected, const QString& error = QString());

    // ---- the pen's text ------------------------------------------------------

    // How text is cut into notifications: explicit chunk sizes used in turn
    // (each 1 to 20), or, when none are set, sizes from a seeded generator.
    void setChunkSizes(const QList<int>& sizes) { m_chunkSizes = sizes; }
    void setSeed(quint32 seed) { m_random.seed(seed); }

    // The notifications of one frame: [START], the text's bytes cut as set above, [END].
    QList<QByteArray> frameChunks(const QByteArray& text);
    // Sends one frame; false (and nothing sent) when no central is subscribed.
    bool sendFrame(const QString& text) { return sendFrameBytes(text.toUtf8()); }
    bool sendFrameBytes(const QByteArray& text);
    // One notification of the pen's characteristic; false when no central is subscribed.
    bool notify(const QByteArray& chunk);
    // A notification from any device and characteristic, delivered whatever the
    // subscription (another peripheral, another characteristic of the pen).
    void notifyRaw(const QString& deviceId, const QString& characteristicId, const QByteArray& value);

    // ---- what the central did, for the test to check -------------------------

    struct Write {
        QString deviceId;
        QString serviceId;
        QString characteristicId;
        QByteArray value;
    };
    // Writes the pen received and acknowledged, in order.
    const QList<Write>& writes() const { return m_writes; }
    QList<QByteArray> writtenValues() const;
    void clearWrites() { m_writes.clear(); }
    int failedWrites() const { return m_failedWrites; }

    struct NotificationRequest {
        QString deviceId;
        QString serviceId;
        QString characteristicId;
        BleNotificationMode mode;
    };
    const QList<NotificationRequest>& notificationRequests() const { return m_notificationRequests; }

    bool isScanning() const { return m_scanning; }
    int scanStarts() const { return m_scanStarts; }
    int scanStops() const { return m_scanStops; }
    const BleScanFilter& lastScanFilter() const { return m_lastFilter; }
    int connectRequests() const { return m_connectRequests; }
    int disconnectRequests() const { return m_disconnectRequests; }
    int discoveries() const { return m_discoveries; }
    bool isConnected() const { return m_connected; }
    bool isConnectPending() const { return m_connectPending; }
    bool isSubscribed() const { return m_subscribed; }
    std::chrono::milliseconds operationTimeout() const { return m_operationTimeout; }
    bool hasAvailabilityCallback() const { return bool(m_onAvailability); }
    bool hasScanResultCallback() const { return bool(m_onScanResult); }
    bool hasConnectionChangeCallback() const { return bool(m_onConnectionChange); }
    bool hasValueChangeCallback() const { return bool(m_onValueChange); }
    // Texts of the frames whose every notification reached the value callback, in order.
    const QList<QByteArray>& deliveredFrames() const { return m_deliveredFrames; }
    // Nothing posted is still to be delivered (hung operations may still wait).
    bool isIdle() const { return m_inFlight == 0; }
    int waitingOperations() const { return static_cast<int>(m_waiting.size()); }

    // ---- BleCentralPlugin ----------------------------------------------------

    void setAvailabilityCallback(AvailabilityCallback callback) override;
    void setScanResultCallback(ScanResultCallback callback) override;
    void setConnectionChangeCallback(ConnectionChangeCallback callback) override;
    void setValueChangeCallback(ValueChangeCallback callback) override;
    void setOperationTimeout(std::chrono::milliseconds timeout) override { m_operationTimeout = timeout; }
    QCoro::Task<BleAvailability> availability() override;
    void startScan(const BleScanFilter& filter) override;
    void stopScan() override;
    QCoro::Task<BleResult<BleConnectionState>> connectionState(const QString& deviceId) override;
    void connect(const QString& deviceId) override;
    QCoro::Task<BleResult<QList<BleService>>> discoverServices(const QString& deviceId) override;
    void setNotificationMode(const QString& deviceId, const QString& serviceId,
                             const QString& characteristicId, BleNotificationMode mode) override;
    void disconnect(const QString& deviceId) override;
    QCoro::Task<BleStatus> writeWithResponse(const QString& deviceId, const QString& serviceId,
                                             const QString& characteristicId,
                                             const QByteArray& value) override;

private:
    bool reachable() const { return m_poweredOn && m_inRange && m_adapter == BleAvailability::PoweredOn; }
    bool scanSees() const;
    // Runs `work` from the event loop, after everything posted before it.
    void post(std::function<void()> work);
    void dropLink(const QString& error);
    void completeConnect();
    void updateAdvertising();
    // Delivers one notification of the pen's characteristic if a central is subscribed.
    bool deliver(const QByteArray& chunk);
    // An operation that waits for its answer: `fail` answers it with an error.
    quint64 wait(std::function<void(const QString&)> fail, bool armTimeout);
    // Takes the waiting operation out; false when it was already answered.
    bool finish(quint64 id);

    QString m_deviceId = QString::fromLatin1(kDefaultDeviceId);
    std::optional<QString> m_name = QString::fromLatin1(kDefaultName);
    std::optional<bool> m_paired;
    QStringList m_advertisedServices{QString::fromLatin1(kServiceId)};
    bool m_hasService = true;
    bool m_hasCharacteristic = true;
    bool m_poweredOn = true;
    bool m_inRange = true;
    BleAvailability m_adapter = BleAvailability::PoweredOn;

    bool m_connected = false;
    bool m_connectPending = false;
    bool m_subscribed = false;
    bool m_scanning = false;
    BleScanFilter m_lastFilter;
    std::chrono::milliseconds m_advertisingInterval{0};
    std::chrono::milliseconds m_operationTimeout{15000};

    int m_failWrites = 0;
    QString m_failWriteError;
    bool m_hangWrites = false;
    QString m_discoveryError;
    bool m_hangDiscovery = false;
    QString m_connectionStateError;
    QString m_refuseConnections;

    QList<int> m_chunkSizes;
    QRandomGenerator m_random{0x5eed};
    int m_nextChunkSize = 0;

    QList<Write> m_writes;
    int m_failedWrites = 0;
    QList<NotificationRequest> m_notificationRequests;
    int m_scanStarts = 0;
    int m_scanStops = 0;
    int m_connectRequests = 0;
    int m_disconnectRequests = 0;
    int m_discoveries = 0;
    QList<QByteArray> m_deliveredFrames;

    AvailabilityCallback m_onAvailability;
    quint64 m_availabilityListener = 0; // which setting of the callback a report was meant for
    ScanResultCallback m_onScanResult;
    ConnectionChangeCallback m_onConnectionChange;
    ValueChangeCallback m_onValueChange;

    std::unique_ptr<QObject> m_loop; // context of everything posted; its death discards what is still queued
    QTimer* m_advertiser = nullptr;
    int m_inFlight = 0;
    quint64 m_nextWait = 1;
    struct Waiting {
        std::function<void(const QString&)> fail;
        QPointer<QTimer> timer;
        std::function<void()> acknowledge; // hung writes only
    };
    std::map<quint64, Waiting> m_waiting;
};
