#pragma once

#include "plugins/api/ble_central_plugin.h"
#include "plugins/qt/qt_ble_waits.h"
#include "plugins/qt/qt_plugins_export.h"
#include "runtime/plugin_registry.h"

#include <QBluetoothDeviceDiscoveryAgent>
#include <QBluetoothDeviceInfo>
#include <QBluetoothLocalDevice>
#include <QHash>
#include <QObject>
#include <QPointer>

#include <memory>

class QtBleConnection;

// The BLE central on Qt Bluetooth: QBluetoothLocalDevice for the adapter,
// QBluetoothDeviceDiscoveryAgent for LE scans, one QLowEnergyController per
// connection. Device identifiers are the MAC text Qt reports ("C0:FF:EE:00:F7:01");
// where the platform hides addresses (macOS) they are the device UUID text.
//
// Every awaited operation ends: with its outcome, with the operation time-out
// (Qt's BlueZ backend has none of its own), when the link ends, or when the
// plug-in is destroyed.
class QT_PLUGINS_EXPORT QtBleCentralPlugin : public QObject, public BleCentralPlugin {
    Q_OBJECT
public:
    static void registerWith(runtime::PluginRegistrar& registrar);

    QtBleCentralPlugin();
    ~QtBleCentralPlugin() override;

    void setAvailabilityCallback(AvailabilityCallback callback) override;
    void setScanResultCallback(ScanResultCallback callback) override;
    void setConnectionChangeCallback(ConnectionChangeCallback callback) override;
    void setValueChangeCallback(ValueChangeCallback callback) override;
    void setOperationTimeout(std::chrono::milliseconds timeout) override;

    QCoro::Task<BleAvailability> availability() override;
    // Scans until stopScan(). A scan cut short by the adapter (switched off)
    // resumes once the adapter is back on. Manufacturer-data entries match
    // advertisements whose data, written as the little-endian company id
    // followed by its bytes, starts with the entry.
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

    bool isScanning() const;

private:
    void createLocalDevice();
    BleAvailability currentAvailability();
    void onHostModeChanged();
    void dropAgent();
    void startAgent();
    void onDeviceSeen(const QBluetoothDeviceInfo& info);
    bool matchesFilter(const QBluetoothDeviceInfo& info) const;
    static QString idOf(const QBluetoothDeviceInfo& info);
    QtBleConnection* liveConnection(const QString& deviceId) const;
    void onConnectionChanged(const QString& deviceId, bool connected, const QString& error);

    QtBleWaits m_waits;
    QBluetoothLocalDevice* m_local = nullptr;
    QBluetoothDeviceDiscoveryAgent* m_agent = nullptr;
    QHash<QString, QBluetoothDeviceInfo> m_seen;
    QHash<QString, QPointer<QtBleConnection>> m_connections;
    BleScanFilter m_filter;
    bool m_scanWanted = false;
    bool m_shuttingDown = false;
    BleAvailability m_reported = BleAvailability::Unknown;
    quint64 m_availabilityGeneration = 0;
    bool m_firstReportPending = false;

    AvailabilityCallback m_availabilityCallback;
    ScanResultCallback m_scanResultCallback;
    ConnectionChangeCallback m_connectionChangeCallback;
    ValueChangeCallback m_valueChangeCallback;
};
