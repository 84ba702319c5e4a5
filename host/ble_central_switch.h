#pragma once

#include "plugins/api/ble_central_plugin.h"

#include <QObject>
#include <QStringList>

#include <memory>
#include <vector>

// The BLE central App talks to, standing in front of the one really in use: the Qt
// Bluetooth central, or the simulated pen of "Try without a pen". Switching hands
// the link over while the program runs: the central of before stops scanning, lets
// go of its peripherals and is heard no more, and App is told to start its link
// over (the reset callback), which scans again, now on the new central.
class BleCentralSwitch : public BleCentralPlugin {
public:
    explicit BleCentralSwitch(std::shared_ptr<BleCentralPlugin> central);
    ~BleCentralSwitch() override;

    void switchTo(std::shared_ptr<BleCentralPlugin> central);
    const std::shared_ptr<BleCentralPlugin>& current() const { return m_central; }

    void setAvailabilityCallback(AvailabilityCallback callback) override;
    void setScanResultCallback(ScanResultCallback callback) override;
    void setConnectionChangeCallback(ConnectionChangeCallback callback) override;
    void setValueChangeCallback(ValueChangeCallback callback) override;
    void setOperationTimeout(std::chrono::milliseconds timeout) override;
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
    void setResetCallback(ResetCallback callback) override;
    QString statusNote(const QString& languageCode) const override;

private:
    // Gives the current central callbacks that reach App's, and the time-out App set.
    void attach();
    void forwardAvailability();
    void detach(BleCentralPlugin& central);

    std::shared_ptr<BleCentralPlugin> m_central;
    // Centrals switched away from stay alive: an operation App still awaits may run on one.
    std::vector<std::shared_ptr<BleCentralPlugin>> m_retired;
    QObject m_context; // what the reset call is posted on

    AvailabilityCallback m_onAvailability;
    ScanResultCallback m_onScanResult;
    ConnectionChangeCallback m_onConnectionChange;
    ValueChangeCallback m_onValueChange;
    ResetCallback m_onReset;
    std::chrono::milliseconds m_timeout{15000};
    bool m_scanning = false;
    QStringList m_peripherals; // asked to connect and not yet disconnected
};
