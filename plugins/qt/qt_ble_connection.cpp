/*
 * Drives one QLowEnergyController from the connection request to the end of the link, and turns
 * Qt's signals into finished waits that resume suspended coroutines. Writes and notification
 * changes first go through readyService(), which discovers services and details on demand, then
 * join the service's request queue, where signal handlers pair each outcome with the oldest
 * matching entry. The ways a link can end meet in end(), which latches m_closed, fails what is
 * still waiting and reports the disconnect. A coroutine may resume after the object is gone, so
 * each takes a QPointer to it before its first co_await.
 */
#include "plugins/qt/qt_ble_connection.h"

#include <QLowEnergyCharacteristic>
#include <QLowEnergyDescriptor>
#include <QMetaEnum>

#include <algorithm>

Q_LOGGING_CATEGORY(lcQtBle, "quillhub.ble")

namespace {

template <typename Enum>
QString keyOf(Enum value) {
    // valueToKey() returns null for a number the enum does not list, so a value such as 42 without
    // a key is shown as "42".
    const char* key = QMetaEnum::fromType<Enum>().valueToKey(int(value));
    return key ? QString::fromLatin1(key) : QString::number(int(value));
}

QString serviceErrorText(QLowEnergyService::ServiceError error) {
    switch (error) {
    case QLowEnergyService::CharacteristicWriteError:
        return QStringLiteral("the peripheral rejected the write (CharacteristicWriteError)");
    case QLowEnergyService::DescriptorWriteError:
        return QStringLiteral("the peripheral rejected the descriptor write (DescriptorWriteError)");
    case QLowEnergyService::OperationError:
        return QStringLiteral("operation not possible in the service's state (OperationError)");
    // The remaining errors keep Qt's own key, for example "GATT error (UnknownError)".
    default:
        return QStringLiteral("GATT error (%1)").arg(keyOf(error));
    }
}

} // namespace

// Wires up the controller but does not connect; that waits for open(). The waits object is held by
// reference and must outlive this connection.
QtBleConnection::QtBleConnection(const QBluetoothDeviceInfo& device, QString deviceId, QtBleWaits& waits,
                                 QObject* parent)
    : QObject(parent)
    , m_deviceId(std::move(deviceId))
    , m_waits(waits) {
    m_controller = QLowEnergyController::createCentral(device, this);
    connect(m_controller, &QLowEnergyController::connected, this, [this] {
        if (m_closed || m_reportedConnected) {
            return;
        }
        // Set before the callback runs, because state(), discoverServices() and readyService() all
        // treat the link as unusable until this flag is true. It also keeps a repeated signal from
        // reporting twice.
        m_reportedConnected = true;
        if (!m_closing) {
            m_deadline.stop();
        }
        if (m_changeCallback) {
            m_changeCallback(true, QString());
        }
    });
    // The state change to Unconnected leads to end() as well. Whichever signal comes first does
    // the work and the other finds m_closed set. After a clean disconnect m_lastError is empty,
    // and so is the reported error.
    connect(m_controller, &QLowEnergyController::disconnected, this, [this] { end(m_lastError); });
    connect(m_controller, &QLowEnergyController::stateChanged, this, &QtBleConnection::onControllerState);
    connect(m_controller, &QLowEnergyController::errorOccurred, this, &QtBleConnection::onControllerError);
    connect(m_controller, &QLowEnergyController::discoveryFinished, this, [this] {
        // The list is emptied before its waits are finished, so a wait added later belongs to the
        // next discovery and is not finished by this one.
        for (auto& wait : std::exchange(m_discoveryWaits, {})) {
            m_waits.finish(wait);
        }
    });
    // One timer serves two phases: open() starts it for the connection request and close()
    // restarts it for the disconnect. m_closing tells which one ran out, so with a time-out of
    // 5000 ms the text is either "connection timed out after 5000 ms" or its disconnect
    // counterpart.
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        const auto ms = m_waits.timeout().count();
        end(m_closing ? QStringLiteral("disconnect timed out after %1 ms").arg(ms)
                      : QStringLiteral("connection timed out after %1 ms").arg(ms));
    });
}

// If the link is still open, this fails its waits and makes the final disconnect report; after an
// earlier end() it does nothing.
QtBleConnection::~QtBleConnection() {
    abandon(QStringLiteral("Bluetooth central shut down"));
}

// The 16-bit UUID 0x180F, for instance, becomes "0000180f-0000-1000-8000-00805f9b34fb".
QString QtBleConnection::uuidText(const QBluetoothUuid& uuid) {
    return uuid.toString(QUuid::WithoutBraces).toLower();
}

// The connection's own flags come before the controller's state, since m_closed is set while Qt
// may still be tearing the link down.
BleConnectionState QtBleConnection::state() const {
    if (m_closed) {
        return BleConnectionState::Disconnected;
    }
    if (m_closing) {
        return BleConnectionState::Disconnecting;
    }
    switch (m_controller->state()) {
    case QLowEnergyController::UnconnectedState:
        // open() defers connectToDevice() to the event loop, so for a moment the controller is
        // still unconnected although a request is under way.
        return m_opened ? BleConnectionState::Connecting : BleConnectionState::Disconnected;
    case QLowEnergyController::AdvertisingState:
        return BleConnectionState::Disconnected;
    case QLowEnergyController::ConnectingState:
        return BleConnectionState::Connecting;
    case QLowEnergyController::ConnectedState:
    case QLowEnergyController::DiscoveringState:
    case QLowEnergyController::DiscoveredState:
        // Qt may already be in a connected state before its connected signal has been handled.
        // Until then callers see Connecting, in step with what the change callback has told them.
        return m_reportedConnected ? BleConnectionState::Connected : BleConnectionState::Connecting;
    case QLowEnergyController::ClosingState:
        return BleConnectionState::Disconnecting;
    }
    return BleConnectionState::Disconnected;
}

void QtBleConnection::open() {
    if (m_closed || m_opened) {
        return;
    }
    m_opened = true;
    // The time-out counts from the request itself, including the turn of the event loop before
    // connectToDevice() runs.
    m_deadline.start(m_waits.timeout());
    // From the event loop: a request that fails at once (no adapter) must not
    // call the caller back while it is still inside its connect call.
    QTimer::singleShot(0, this, [this] {
        // A close() made before the event loop came round has already ended this connection, so it
        // must not connect any more.
        if (!m_closed) {
            m_controller->connectToDevice();
        }
    });
}

void QtBleConnection::close() {
    if (m_closed || m_closing) {
        return;
    }
    if (!m_reportedConnected) {
        // A request still under way: give it up now rather than wait for it.
        end(QStringLiteral("connection cancelled"));
        return;
    }
    // From here on readyService() and discoverServices() refuse new work, while requests already
    // queued can still finish.
    m_closing = true;
    // This single deadline covers both the wait for pending descriptor writes and the disconnect
    // that follows. When it fires, end() closes the link whatever is still outstanding.
    m_deadline.start(m_waits.timeout());
    // The returned task is dropped on purpose: QCoro starts it at once and it carries on without
    // an owner.
    closeAfterPendingRequests();
}

QCoro::Task<> QtBleConnection::closeAfterPendingRequests() {
    QPointer<QtBleConnection> self(this);
    // Each request ends by its own time-out at the latest, and its wait is
    // finished when the link ends, so this loop always ends too.
    for (;;) {
        QtBleWaits::Handle pending;
        for (const auto& entry : m_services) {
            for (const Request& request : entry->requests) {
                // Only descriptor writes hold up the disconnect; characteristic writes do not. The
                // isFinished() test matters because a timed-out request stays in its queue, and
                // without it the loop would pick the same finished wait again and again.
                if (request.kind == Request::DescriptorWrite && !request.wait->isFinished()) {
                    pending = request.wait;
                    break;
                }
            }
            if (pending) {
                break;
            }
        }
        if (!pending) {
            break;
        }
        // The queues are scanned afresh after each wait. With descriptor writes A and B pending,
        // the loop waits for A, then finds B, waits for it, and only then disconnects.
        co_await pending;
        // The handle is a local copy, so it can be asked first even when this object no longer
        // exists. If m_closed is set, end() has already done the rest.
        if (pending->isAborted() || !self || m_closed) {
            co_return;
        }
    }
    // A controller that is already unconnected would send no further disconnected signal, so the
    // end is reported directly.
    if (m_controller->state() == QLowEnergyController::UnconnectedState) {
        end(m_lastError);
    } else {
        m_controller->disconnectFromDevice();
    }
}

void QtBleConnection::abandon(const QString& error) {
    if (m_closed) {
        return;
    }
    if (m_controller->state() != QLowEnergyController::UnconnectedState) {
        m_controller->disconnectFromDevice();
    }
    end(error);
}

// An empty error means success to whoever awaits a request, so waits cut off by a clean disconnect
// need a text of their own, such as "disconnected from C0:FF:EE:00:F7:01".
QString QtBleConnection::goneError() const {
    return m_lastError.isEmpty() ? QStringLiteral("disconnected from %1").arg(m_deviceId) : m_lastError;
}

void QtBleConnection::onControllerState(QLowEnergyController::ControllerState state) {
    if (state == QLowEnergyController::UnconnectedState) {
        end(m_lastError);
    }
}

void QtBleConnection::onControllerError(QLowEnergyController::Error error) {
    // Remembered so that a disconnect following later can give this error as its reason.
    m_lastError = QStringLiteral("Bluetooth link error (%1)").arg(keyOf(error));
    qCWarning(lcQtBle) << m_deviceId << m_lastError;
    for (auto& wait : std::exchange(m_discoveryWaits, {})) {
        m_waits.finish(wait, m_lastError);
    }
    const auto state = m_controller->state();
    // An error while connecting, or with the link already down, is final. In other states the link
    // may survive, so only the discovery waits fail and the connection stays open.
    if (state == QLowEnergyController::UnconnectedState || state == QLowEnergyController::ConnectingState) {
        end(m_lastError);
    }
}

void QtBleConnection::end(const QString& error) {
    if (m_closed) {
        return;
    }
    // Set first: the calls below can lead back into end(), and the second entry must return
    // without reporting again.
    m_closed = true;
    m_deadline.stop();
    // An empty error does not erase an earlier one, which goneError() still uses for the waits.
    if (!error.isEmpty()) {
        m_lastError = error;
    }
    // No more reports from Qt: the link is over as far as anyone asks us.
    QObject::disconnect(m_controller, nullptr, this, nullptr);
    for (const auto& entry : m_services) {
        if (entry->service) {
            QObject::disconnect(entry->service, nullptr, this, nullptr);
        }
    }
    if (m_controller->state() != QLowEnergyController::UnconnectedState &&
        m_controller->state() != QLowEnergyController::ClosingState) {
        m_controller->disconnectFromDevice();
    }
    // finish() only queues the resumption, so the coroutines failed here continue after the change
    // callback below has been called.
    finishAll(goneError());
    // Taking the callback out of the member makes the disconnect report happen at most once. It
    // receives the error passed in, not goneError(), so a clean disconnect arrives with an empty
    // text.
    if (auto callback = std::exchange(m_changeCallback, {})) {
        callback(false, error);
    }
}

void QtBleConnection::finishAll(const QString& error) {
    for (auto& wait : std::exchange(m_discoveryWaits, {})) {
        m_waits.finish(wait, error);
    }
    for (auto& wait : std::exchange(m_otherWaits, {})) {
        m_waits.finish(wait, error);
    }
    for (const auto& entry : m_services) {
        for (auto& wait : std::exchange(entry->detailWaits, {})) {
            m_waits.finish(wait, error);
        }
        // With Qt's signals cut off no late outcome can arrive, so requests kept only for that
        // purpose are dropped too. finish() ignores those that had already timed out.
        for (Request& request : std::exchange(entry->requests, {})) {
            m_waits.finish(request.wait, error);
        }
    }
}

QtBleWaits::Handle QtBleConnection::startWait(std::vector<QtBleWaits::Handle>& list) {
    // A wait that timed out is not taken off its list by any signal, so finished ones are cleared
    // here to keep the list from growing.
    std::erase_if(list, [](const QtBleWaits::Handle& wait) { return wait->isFinished(); });
    auto wait = m_waits.start();
    list.push_back(wait);
    return wait;
}

// Entries are held by unique_ptr and are not removed while the connection lives, so the returned
// pointer stays valid when m_services grows. An entry whose Qt service object is gone is passed
// over.
QtBleConnection::ServiceEntry* QtBleConnection::entryFor(const QBluetoothUuid& uuid) {
    for (const auto& entry : m_services) {
        if (entry->service && entry->service->serviceUuid() == uuid) {
            return entry.get();
        }
    }
    return nullptr;
}

QtBleConnection::ServiceEntry& QtBleConnection::serviceEntry(const QBluetoothUuid& uuid) {
    if (ServiceEntry* entry = entryFor(uuid)) {
        return *entry;
    }
    auto entry = std::make_unique<ServiceEntry>();
    // This can yield null; the entry is then returned without a service and readyService() reports
    // it as not available.
    entry->service = m_controller->createServiceObject(uuid, this);
    QLowEnergyService* service = entry->service;
    if (service) {
        // The handlers capture the UUID and look the entry up when the signal arrives, because the
        // entry is not yet in m_services here.
        connect(service, &QLowEnergyService::stateChanged, this,
                [this, uuid](QLowEnergyService::ServiceState state) { onServiceState(uuid, state); });
        connect(service, &QLowEnergyService::errorOccurred, this,
                [this, uuid](QLowEnergyService::ServiceError error) { onServiceError(uuid, error); });
        connect(service, &QLowEnergyService::characteristicWritten, this,
                [this, uuid](const QLowEnergyCharacteristic& characteristic, const QByteArray&) {
                    if (ServiceEntry* entry = entryFor(uuid)) {
                        finishRequest(*entry, Request::CharacteristicWrite, characteristic.uuid(), {});
                    }
                });
        connect(service, &QLowEnergyService::descriptorWritten, this,
                [this, uuid](const QLowEnergyDescriptor& descriptor, const QByteArray&) {
                    Q_UNUSED(descriptor)
                    if (ServiceEntry* entry = entryFor(uuid)) {
                        // A QLowEnergyDescriptor does not say which characteristic it belongs to,
                        // and client configuration descriptors all share one UUID. The null UUID
                        // therefore picks the oldest descriptor write, relying on outcomes
                        // arriving in request order.
                        finishRequest(*entry, Request::DescriptorWrite, {}, {});
                    }
                });
        connect(service, &QLowEnergyService::characteristicChanged, this,
                [this](const QLowEnergyCharacteristic& characteristic, const QByteArray& value) {
                    if (m_valueCallback && !m_closed) {
                        m_valueCallback(uuidText(characteristic.uuid()), value);
                    }
                });
    }
    m_services.push_back(std::move(entry));
    return *m_services.back();
}

// A null characteristic matches any request of the kind. With writes to A and then B queued, an
// outcome for B removes the second entry, while an outcome with a null UUID removes the first. An
// outcome without a matching request is ignored.
void QtBleConnection::finishRequest(ServiceEntry& entry, Request::Kind kind,
                                    const QBluetoothUuid& characteristic, const QString& error) {
    auto it = std::find_if(entry.requests.begin(), entry.requests.end(), [&](const Request& request) {
        return request.kind == kind && (characteristic.isNull() || request.characteristic == characteristic);
    });
    if (it == entry.requests.end()) {
        return;
    }
    // Copied out because erase() destroys the request. If the request had already timed out,
    // finish() does nothing, but removing it keeps the next outcome paired with the right request.
    QtBleWaits::Handle wait = it->wait;
    entry.requests.erase(it);
    m_waits.finish(wait, error);
}

void QtBleConnection::onServiceState(const QBluetoothUuid& uuid, QLowEnergyService::ServiceState state) {
    ServiceEntry* entry = entryFor(uuid);
    if (!entry) {
        return;
    }
    if (state == QLowEnergyService::RemoteServiceDiscovered) {
        for (auto& wait : std::exchange(entry->detailWaits, {})) {
            m_waits.finish(wait);
        }
    } else if (state == QLowEnergyService::InvalidService) {
        // An invalid service object delivers no more outcomes, so both those waiting for details
        // and the queued requests fail now.
        const QString error = goneError();
        for (auto& wait : std::exchange(entry->detailWaits, {})) {
            m_waits.finish(wait, error);
        }
        for (Request& request : std::exchange(entry->requests, {})) {
            m_waits.finish(request.wait, error);
        }
    }
}

void QtBleConnection::onServiceError(const QBluetoothUuid& uuid, QLowEnergyService::ServiceError error) {
    ServiceEntry* entry = entryFor(uuid);
    if (!entry) {
        return;
    }
    const QString text = serviceErrorText(error);
    qCWarning(lcQtBle) << m_deviceId << uuidText(uuid) << text;
    switch (error) {
    case QLowEnergyService::CharacteristicWriteError:
        // The error signal names no characteristic, so it is charged to the oldest write of its
        // kind.
        finishRequest(*entry, Request::CharacteristicWrite, {}, text);
        break;
    case QLowEnergyService::DescriptorWriteError:
        finishRequest(*entry, Request::DescriptorWrite, {}, text);
        break;
    case QLowEnergyService::CharacteristicReadError:
    case QLowEnergyService::DescriptorReadError:
        break; // reads are not ours
    default:
        // Not tied to one request: whatever waits on this service learns of it.
        for (auto& wait : std::exchange(entry->detailWaits, {})) {
            m_waits.finish(wait, text);
        }
        // Only the oldest request fails; those behind it still expect outcomes of their own.
        if (!entry->requests.empty()) {
            Request request = entry->requests.front();
            entry->requests.pop_front();
            m_waits.finish(request.wait, text);
        }
        break;
    }
}

QCoro::Task<BleResult<QList<BleService>>> QtBleConnection::discoverServices() {
    using Result = BleResult<QList<BleService>>;
    QPointer<QtBleConnection> self(this);
    if (m_closed || m_closing || !m_reportedConnected) {
        co_return Result{{}, m_closed ? goneError() : QStringLiteral("not connected to %1").arg(m_deviceId)};
    }
    // Only the first caller starts a discovery. One arriving during it finds DiscoveringState and
    // waits along, and one arriving afterwards goes straight to the services.
    if (m_controller->state() == QLowEnergyController::ConnectedState) {
        m_controller->discoverServices();
    }
    if (m_controller->state() == QLowEnergyController::DiscoveringState) {
        auto wait = startWait(m_discoveryWaits);
        const QString error = co_await wait;
        if (wait->isAborted() || !self) {
            co_return Result{{}, error};
        }
        if (!error.isEmpty()) {
            co_return Result{{}, error};
        }
    }
    // Checked again because the link may have ended between the finishing of the wait and this
    // coroutine being resumed.
    if (m_closed || m_controller->state() != QLowEnergyController::DiscoveredState) {
        co_return Result{{}, m_closed ? goneError() : QStringLiteral("service discovery did not complete")};
    }

    const QList<QBluetoothUuid> uuids = m_controller->services();
    // Details are fetched one service at a time, and the first failure fails the whole call
    // instead of returning a partial list.
    for (const QBluetoothUuid& uuid : uuids) {
        auto ready = co_await readyService(uuid);
        if (!self) {
            // readyService() may have succeeded just before the object went away. Its empty error
            // would then read as success, hence the substitute text.
            co_return Result{
                {}, ready.error.isEmpty() ? QStringLiteral("Bluetooth central shut down") : ready.error};
        }
        if (!ready.ok()) {
            co_return Result{{}, ready.error};
        }
    }
    QList<BleService> services;
    for (const QBluetoothUuid& uuid : uuids) {
        ServiceEntry* entry = entryFor(uuid);
        if (!entry) {
            continue;
        }
        BleService service{uuidText(uuid), {}};
        for (const QLowEnergyCharacteristic& characteristic : entry->service->characteristics()) {
            service.characteristics.append(BleCharacteristic{uuidText(characteristic.uuid())});
        }
        services.append(service);
    }
    co_return Result{services, {}};
}

// The UUID is taken by value, since a reference could dangle once the coroutine is suspended.
QCoro::Task<BleResult<QLowEnergyService*>> QtBleConnection::readyService(QBluetoothUuid uuid) {
    using Result = BleResult<QLowEnergyService*>;
    QPointer<QtBleConnection> self(this);
    if (m_closed || m_closing || !m_reportedConnected) {
        co_return Result{nullptr,
                         m_closed ? goneError() : QStringLiteral("not connected to %1").arg(m_deviceId)};
    }
    // This does not recurse without end: discoverServices() calls back into this method only after
    // reaching DiscoveredState, where this branch is skipped. As a result, the first request on a
    // fresh link fetches the details of all services.
    if (m_controller->state() != QLowEnergyController::DiscoveredState) {
        auto discovered = co_await discoverServices();
        if (!discovered.ok()) {
            co_return Result{nullptr, discovered.error};
        }
        if (!self) {
            co_return Result{nullptr, QStringLiteral("Bluetooth central shut down")};
        }
    }
    if (!m_controller->services().contains(uuid)) {
        co_return Result{nullptr,
                         QStringLiteral("service %1 not found on %2").arg(uuidText(uuid), m_deviceId)};
    }
    ServiceEntry& entry = serviceEntry(uuid);
    // Guarded because Qt's service object may be deleted while the coroutine is suspended below.
    QPointer<QLowEnergyService> service = entry.service;
    if (!service) {
        co_return Result{nullptr, QStringLiteral("service %1 not available").arg(uuidText(uuid))};
    }
    if (service->state() == QLowEnergyService::RemoteService) {
        // Values are not needed: the pen's data comes by notification.
        service->discoverDetails(QLowEnergyService::SkipValueDiscovery);
    }
    // The state is read again: it covers the discovery just started as well as one begun by
    // another caller, whose result is then shared.
    if (service && service->state() == QLowEnergyService::RemoteServiceDiscovering) {
        auto wait = startWait(entry.detailWaits);
        const QString error = co_await wait;
        if (wait->isAborted() || !self) {
            co_return Result{nullptr, error};
        }
        if (!error.isEmpty()) {
            co_return Result{nullptr, error};
        }
    }
    if (m_closed) {
        co_return Result{nullptr, goneError()};
    }
    // A wait finished without an error is not proof enough; the service must still exist and
    // really have its details.
    if (!service || service->state() != QLowEnergyService::RemoteServiceDiscovered) {
        co_return Result{nullptr, QStringLiteral("details of service %1 not discovered").arg(uuidText(uuid))};
    }
    co_return Result{service.data(), {}};
}

// The two identifiers are references, so they are read only before the first co_await; later texts
// are built from the parsed UUIDs. The value is needed after it and is therefore a copy.
QCoro::Task<BleStatus> QtBleConnection::writeWithResponse(const QString& serviceId,
                                                          const QString& characteristicId, QByteArray value) {
    QPointer<QtBleConnection> self(this);
    const QBluetoothUuid serviceUuid(serviceId);
    const QBluetoothUuid characteristicUuid(characteristicId);
    // Text that does not parse as a UUID gives a null one. It must not go further, because
    // finishRequest() treats null as matching any characteristic.
    if (serviceUuid.isNull() || characteristicUuid.isNull()) {
        co_return BleStatus{QStringLiteral("invalid identifier: %1 / %2").arg(serviceId, characteristicId)};
    }
    auto ready = co_await readyService(serviceUuid);
    if (!ready.ok()) {
        co_return BleStatus{ready.error};
    }
    if (!self || m_closed) {
        co_return BleStatus{self ? goneError() : QStringLiteral("Bluetooth central shut down")};
    }
    QLowEnergyService* service = ready.value;
    const QLowEnergyCharacteristic characteristic = service->characteristic(characteristicUuid);
    if (!characteristic.isValid()) {
        co_return BleStatus{QStringLiteral("characteristic %1 not found in service %2")
                                .arg(uuidText(characteristicUuid), uuidText(serviceUuid))};
    }
    // Write stands for writes with response only; a characteristic offering just WriteNoResponse
    // is refused here.
    if (!(characteristic.properties() & QLowEnergyCharacteristic::Write)) {
        co_return BleStatus{QStringLiteral("characteristic %1 does not accept writes with response")
                                .arg(uuidText(characteristicUuid))};
    }
    ServiceEntry* entry = entryFor(serviceUuid);
    auto wait = m_waits.start();
    // Queued before the write is issued, so that an outcome signalled from inside the call already
    // finds its request.
    entry->requests.push_back(Request{Request::CharacteristicWrite, characteristicUuid, wait});
    service->writeCharacteristic(characteristic, value, QLowEnergyService::WriteWithResponse);
    // Nothing of this object is used after this point, so the result can be returned even if the
    // connection has gone meanwhile.
    const QString error = co_await wait;
    co_return BleStatus{error};
}

// The strings are copies because characteristicId is still needed for a log line after a
// suspension. There is no result to return, so failures are only logged.
QCoro::Task<> QtBleConnection::setNotificationMode(QString serviceId, QString characteristicId,
                                                   BleNotificationMode mode) {
    QPointer<QtBleConnection> self(this);
    const QBluetoothUuid serviceUuid(serviceId);
    const QBluetoothUuid characteristicUuid(characteristicId);
    auto ready = co_await readyService(serviceUuid);
    if (!self || m_closed) {
        co_return;
    }
    if (!ready.ok()) {
        qCWarning(lcQtBle) << m_deviceId << "notification mode not set:" << ready.error;
        co_return;
    }
    QLowEnergyService* service = ready.value;
    const QLowEnergyCharacteristic characteristic = service->characteristic(characteristicUuid);
    const QLowEnergyDescriptor configuration = characteristic.isValid()
                                                   ? characteristic.clientCharacteristicConfiguration()
                                                   : QLowEnergyDescriptor();
    if (!configuration.isValid()) {
        qCWarning(lcQtBle) << m_deviceId << "notification mode not set: characteristic" << characteristicId
                           << "has no client configuration descriptor";
        co_return;
    }
    // Any mode other than Notify writes the disable value. For Notify, a characteristic with the
    // Notify property gets the notification value, and one without it, such as an indicate-only
    // one, gets the indication value.
    QByteArray value = QLowEnergyCharacteristic::CCCDDisable;
    if (mode == BleNotificationMode::Notify) {
        value = (characteristic.properties() & QLowEnergyCharacteristic::Notify)
                    ? QLowEnergyCharacteristic::CCCDEnableNotification
                    : QLowEnergyCharacteristic::CCCDEnableIndication;
    }
    ServiceEntry* entry = entryFor(serviceUuid);
    auto wait = m_waits.start();
    // This entry is also what closeAfterPendingRequests() looks for, so a disconnect asked for now
    // waits for this write.
    entry->requests.push_back(Request{Request::DescriptorWrite, characteristicUuid, wait});
    service->writeDescriptor(configuration, value);
    const QString error = co_await wait;
    if (!wait->isAborted() && !error.isEmpty()) {
        qCWarning(lcQtBle) << m_deviceId << "notification mode not set:" << error;
    }
}
