#pragma once

#include "plugins/api/plugin_api_export.h"
#include "runtime/plugin.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

#ifndef Q_MOC_RUN // moc cannot parse the C++20 library headers QCoro pulls in
#include <QCoroTask>
#endif

// The adapter as the central sees it.
enum class BleAvailability { Unknown, Unsupported, Unauthorized, Resetting, PoweredOff, PoweredOn };
enum class BleConnectionState { Disconnected, Connecting, Connected, Disconnecting };
enum class BleNotificationMode { Off, Notify };

// Text forms used in log lines: "poweredOn", "connected", ...
PLUGIN_API_EXPORT QString toString(BleAvailability availability);
PLUGIN_API_EXPORT QString toString(BleConnectionState state);

// A peripheral as one advertisement reported it.
struct BleDevice {
    QString id;                  // the platform's identifier of the peripheral
    std::optional<QString> name; // the advertised name, when it had one
    std::optional<bool> paired;  // when the platform knows
};

struct BleCharacteristic {
    QString id; // lower-case 36-character UUID text
};

struct BleService {
    QString id; // lower-case 36-character UUID text
    QList<BleCharacteristic> characteristics;
};

// What a scan reports: only peripherals advertising one of `services` (UUID texts);
// the other two lists narrow further when not empty.
struct BleScanFilter {
    QStringList services;
    QList<QByteArray> manufacturerData;
    QStringList namePrefixes;
};

// The outcome of an operation that can fail: a value, or the failure's description.
template <typename T>
struct BleResult {
    T value{};
    QString error; // empty on success
    bool ok() const { return error.isEmpty(); }
};
struct BleStatus {
    QString error; // empty on success
    bool ok() const { return error.isEmpty(); }
};

// A Bluetooth Low Energy central. Every call and every callback happens on the
// UI thread. Identifiers of services and characteristics are lower-case
// 36-character UUID texts. Failures come back as values, never as exceptions.
class PLUGIN_API_EXPORT BleCentralPlugin : public runtime::Plugin {
public:
    using AvailabilityCallback = std::function<void(BleAvailability)>;
    using ScanResultCallback = std::function<void(const BleDevice&)>;
    using ConnectionChangeCallback =
        std::function<void(const QString& deviceId, bool connected, const QString& error)>;
    using ValueChangeCallback = std::function<void(const QString& deviceId, const QString& characteristicId,
                                                   const QByteArray& value)>;
    using ResetCallback = std::function<void()>;

    ~BleCentralPlugin() override;

    // A callback set here is told the current availability once, shortly after
    // (from the event loop), then every change. An empty function clears it.
    virtual void setAvailabilityCallback(AvailabilityCallback callback) = 0;
    // One call per advertisement seen while a scan runs.
    virtual void setScanResultCallback(ScanResultCallback callback) = 0;
    // A call whenever a peripheral connects or disconnects.
    virtual void setConnectionChangeCallback(ConnectionChangeCallback callback) = 0;
    // A call for every notification of a characteristic.
    virtual void setValueChangeCallback(ValueChangeCallback callback) = 0;
    // Operations that take longer than this fail with a time-out error.
    virtual void setOperationTimeout(std::chrono::milliseconds timeout) = 0;

    virtual QCoro::Task<BleAvailability> availability() = 0;
    virtual void startScan(const BleScanFilter& filter) = 0;
    virtual void stopScan() = 0;
    virtual QCoro::Task<BleResult<BleConnectionState>> connectionState(const QString& deviceId) = 0;
    // The outcome arrives through the connection-change callback.
    virtual void connect(const QString& deviceId) = 0;
    virtual QCoro::Task<BleResult<QList<BleService>>> discoverServices(const QString& deviceId) = 0;
    virtual void setNotificationMode(const QString& deviceId, const QString& serviceId,
                                     const QString& characteristicId, BleNotificationMode mode) = 0;
    virtual void disconnect(const QString& deviceId) = 0;
    // Completes once the peripheral acknowledged the write, or with the failure.
    virtual QCoro::Task<BleStatus> writeWithResponse(const QString& deviceId, const QString& serviceId,
                                                     const QString& characteristicId,
                                                     const QByteArray& value) = 0;

    // A call (from the event loop) when the central starts over on another adapter: every scan,
    // connection and subscription made before is gone, and the link begins again. A central
    // that never changes its adapter never calls it; the default ignores the callback.
    virtual void setResetCallback(ResetCallback callback);
    // A short note the link's status shows beside connected / not connected, in the interface
    // language `languageCode` ("en", "de", ...): what the user must know about this central,
    // such as that its pen is simulated. Empty (the default) for a real adapter.
    virtual QString statusNote(const QString& languageCode) const;
};
