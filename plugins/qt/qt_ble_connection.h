#pragma once

#include "plugins/api/ble_central_plugin.h"
#include "plugins/qt/qt_ble_waits.h"

#include <QBluetoothDeviceInfo>
#include <QBluetoothUuid>
#include <QLoggingCategory>
#include <QLowEnergyController>
#include <QLowEnergyService>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

Q_DECLARE_LOGGING_CATEGORY(lcQtBle)

// One link to one peripheral: a QLowEnergyController from the connection
// request until the link ends, and the QLowEnergyService objects of its GATT
// services. A connection is used once; reconnecting makes a new one.
//
// It reports "connected" once, when Qt does (on BlueZ: after the services are
// resolved), and "disconnected" once, when the link ends for any reason: a
// failed or timed-out connection request, a disconnect asked for, or the
// peripheral going away. Everything awaited on it ends by then.
class QtBleConnection : public QObject {
    Q_OBJECT
public:
    using ChangeCallback = std::function<void(bool connected, const QString& error)>;
    using ValueCallback = std::function<void(const QString& characteristicId, const QByteArray& value)>;

    QtBleConnection(const QBluetoothDeviceInfo& device, QString deviceId, QtBleWaits& waits,
                    QObject* parent = nullptr);
    ~QtBleConnection() override;

    const QString& deviceId() const { return m_deviceId; }
    BleConnectionState state() const;
    bool isClosed() const { return m_closed; }

    void setChangeCallback(ChangeCallback callback) { m_changeCallback = std::move(callback); }
    void setValueCallback(ValueCallback callback) { m_valueCallback = std::move(callback); }

    // Starts connecting; gives up after the operation time-out.
    void open();
    // Ends the link. Notification-mode changes still on their way are let
    // through first (bounded by the time-out), so a pen told to stop notifying
    // right before the disconnect really hears it.
    void close();
    // Ends the link at once, without waiting for anything (shutdown).
    void abandon(const QString& error);

    QCoro::Task<BleResult<QList<BleService>>> discoverServices();
    QCoro::Task<BleStatus> writeWithResponse(const QString& serviceId, const QString& characteristicId,
                                             QByteArray value);
    QCoro::Task<> setNotificationMode(QString serviceId, QString characteristicId, BleNotificationMode mode);

    // Lower-case 36-character text of a UUID, as the interface reports them.
    static QString uuidText(const QBluetoothUuid& uuid);

private:
    // A GATT request whose outcome Qt reports by signal. Qt's BlueZ backend runs
    // them one after another, so outcomes arrive in request order; a request
    // that timed out stays queued until its late outcome arrives, so that outcome
    // is not taken for the next request's.
    struct Request {
        enum Kind { CharacteristicWrite, DescriptorWrite } kind;
        QBluetoothUuid characteristic;
        QtBleWaits::Handle wait;
    };
    struct ServiceEntry {
        QPointer<QLowEnergyService> service;
        std::deque<Request> requests;
        std::vector<QtBleWaits::Handle> detailWaits;
    };

    // The service with its characteristics discovered, discovering them first if needed.
    QCoro::Task<BleResult<QLowEnergyService*>> readyService(QBluetoothUuid uuid);
    QCoro::Task<> closeAfterPendingRequests();
    QtBleWaits::Handle startWait(std::vector<QtBleWaits::Handle>& list);
    ServiceEntry* entryFor(const QBluetoothUuid& uuid);
    ServiceEntry& serviceEntry(const QBluetoothUuid& uuid);
    void finishRequest(ServiceEntry& entry, Request::Kind kind, const QBluetoothUuid& characteristic,
                       const QString& error);
    void onControllerState(QLowEnergyController::ControllerState state);
    void onControllerError(QLowEnergyController::Error error);
    void onServiceState(const QBluetoothUuid& uuid, QLowEnergyService::ServiceState state);
    void onServiceError(const QBluetoothUuid& uuid, QLowEnergyService::ServiceError error);
    void finishAll(const QString& error);
    void end(const QString& error);
    QString goneError() const;

    QString m_deviceId;
    QtBleWaits& m_waits;
    QLowEnergyController* m_controller = nullptr;
    std::vector<std::unique_ptr<ServiceEntry>> m_services;
    std::vector<QtBleWaits::Handle> m_discoveryWaits;
    std::vector<QtBleWaits::Handle> m_otherWaits;
    QTimer m_deadline; // connecting, and disconnecting
    QString m_lastError;
    bool m_opened = false;
    bool m_reportedConnected = false;
    bool m_closing = false;
    bool m_closed = false;
    ChangeCallback m_changeCallback;
    ValueCallback m_valueCallback;
};
