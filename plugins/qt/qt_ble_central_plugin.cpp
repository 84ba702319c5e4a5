/*
 * Runs a Bluetooth Low Energy central on Qt Bluetooth. Sightings from the discovery agent pass the
 * filter, are remembered by identifier and go to the scan callback; connect() turns such an
 * identifier into a QtBleConnection, to which later calls for that device are forwarded. The wish
 * to scan is kept apart from the running agent, so a scan can resume when the adapter powers on.
 * All connections share m_waits, which carries the operation time-out and lets the destructor
 * abort whatever is still awaited.
 */
#include "plugins/qt/qt_ble_central_plugin.h"

#include "plugins/qt/qt_ble_connection.h"

#include <QBluetoothAddress>
#include <QTimer>

#include <algorithm>

namespace {

// Given both to waits aborted by the destructor and to calls arriving after it began; being
// non-empty, it makes ok() false.
const QString kShutDown = QStringLiteral("Bluetooth central shut down");

template <typename Callback, typename... Args>
void invoke(const Callback& slot, Args&&... args) {
    // A copy: the callback may replace or clear itself (a link controller that
    // rebuilds itself on a disconnection does exactly that).
    if (Callback callback = slot) {
        callback(std::forward<Args>(args)...);
    }
}

} // namespace

void QtBleCentralPlugin::registerWith(runtime::PluginRegistrar& registrar) {
    registrar.publish(std::make_shared<QtBleCentralPlugin>());
}

QtBleCentralPlugin::QtBleCentralPlugin() {
    createLocalDevice();
}

void QtBleCentralPlugin::createLocalDevice() {
    if (m_local) {
        // Later: this may run from a callback inside the old one's signal.
        QObject::disconnect(m_local, nullptr, this, nullptr);
        m_local->deleteLater();
    }
    m_local = new QBluetoothLocalDevice(this);
    // The QObject:: prefix is needed because the class's own connect(deviceId) hides the inherited
    // function.
    QObject::connect(m_local, &QBluetoothLocalDevice::hostModeStateChanged, this,
                     [this] { onHostModeChanged(); });
}

QtBleCentralPlugin::~QtBleCentralPlugin() {
    // Set first, because callers resumed by abortAll() below may call back into this object; they
    // must not start a scan or a connection again.
    m_shuttingDown = true;
    m_availabilityCallback = {};
    m_scanResultCallback = {};
    m_connectionChangeCallback = {};
    m_valueChangeCallback = {};
    m_scanWanted = false;
    dropAgent();
    // Links are closed rather than left to the system; then every caller still
    // awaiting something hears of the shutdown before anything goes away.
    const auto connections = findChildren<QtBleConnection*>(Qt::FindDirectChildrenOnly);
    // The list comes from the child objects, not from m_connections, because a connection already
    // taken out of the map may still be waiting for its deferred deletion. The change callback is
    // cleared before abandon() so that closing neither edits the map nor schedules a second
    // deletion.
    for (QtBleConnection* connection : connections) {
        connection->setChangeCallback({});
        connection->abandon(kShutDown);
    }
    m_waits.abortAll(kShutDown);
    // Deleted here, after the waits have ended, and not left to the QObject base destructor: that
    // one runs when members such as m_waits, which the connections were given, are already
    // destroyed.
    qDeleteAll(connections);
    m_connections.clear();
    delete m_local;
    m_local = nullptr;
}

void QtBleCentralPlugin::setAvailabilityCallback(AvailabilityCallback callback) {
    m_availabilityCallback = std::move(callback);
    // Every call, also one that clears the callback, makes earlier timers stale. Two calls before
    // the event loop runs give generations 1 and 2; the first timer finds 1 against 2 and returns,
    // so only the second callback gets a first report.
    const quint64 generation = ++m_availabilityGeneration;
    m_firstReportPending = m_availabilityCallback && !m_shuttingDown;
    if (!m_firstReportPending) {
        return;
    }
    QTimer::singleShot(0, this, [this, generation] {
        // Skipped when replaced meanwhile (the new callback has its own first
        // report coming) or when a change already told it the current state.
        if (generation != m_availabilityGeneration || !m_firstReportPending) {
            return;
        }
        m_firstReportPending = false;
        m_reported = currentAvailability();
        invoke(m_availabilityCallback, m_reported);
    });
}

void QtBleCentralPlugin::setScanResultCallback(ScanResultCallback callback) {
    m_scanResultCallback = std::move(callback);
}

void QtBleCentralPlugin::setConnectionChangeCallback(ConnectionChangeCallback callback) {
    m_connectionChangeCallback = std::move(callback);
}

void QtBleCentralPlugin::setValueChangeCallback(ValueChangeCallback callback) {
    m_valueChangeCallback = std::move(callback);
}

void QtBleCentralPlugin::setOperationTimeout(std::chrono::milliseconds timeout) {
    // Zero and negative values leave the previous time-out in force.
    if (timeout.count() <= 0) {
        qCWarning(lcQtBle) << "ignoring an operation time-out of" << timeout.count() << "ms";
        return;
    }
    m_waits.setTimeout(timeout);
}

BleAvailability QtBleCentralPlugin::currentAvailability() {
    if (!m_local || !m_local->isValid()) {
        return BleAvailability::Unsupported;
    }
    // Only a powered-off host counts as off; connectable and discoverable modes alike are reported
    // as on.
    return m_local->hostMode() == QBluetoothLocalDevice::HostPoweredOff ? BleAvailability::PoweredOff
                                                                        : BleAvailability::PoweredOn;
}

QCoro::Task<BleAvailability> QtBleCentralPlugin::availability() {
    if (m_shuttingDown) {
        co_return BleAvailability::Unknown;
    }
    // m_local is set by the constructor and becomes null only in the destructor, after
    // m_shuttingDown was set, so it can be used here without a null check.
    if (!m_local->isValid()) {
        // Gone, or come since (a dongle plugged in): look again. Qt signals
        // neither, so this is where the callback learns of it.
        createLocalDevice();
        onHostModeChanged(); // reported like any other change, and a wanted scan starts
    }
    co_return currentAvailability();
}

void QtBleCentralPlugin::onHostModeChanged() {
    const BleAvailability availability = currentAvailability();
    if (availability == BleAvailability::PoweredOn) {
        if (m_scanWanted) {
            startAgent();
        }
    } else {
        // Qt's agent does not always notice that the adapter went away and
        // would stay "active" without scanning; a fresh one starts at power-on.
        dropAgent();
    }
    // Several host modes map to one availability, so going from connectable to discoverable is not
    // reported. While a first report is pending even an unchanged state goes out; it then serves
    // as that first report and the timer does nothing.
    if (availability == m_reported && !m_firstReportPending) {
        return;
    }
    // Both fields are updated before the callback runs, so a callback that leads back here finds
    // the current state and is not told twice.
    m_reported = availability;
    m_firstReportPending = false;
    invoke(m_availabilityCallback, availability);
}

// Leaves m_scanWanted alone: after a power-off the scan is still wanted, and only stopScan()
// withdraws it.
void QtBleCentralPlugin::dropAgent() {
    if (!m_agent) {
        return;
    }
    QObject::disconnect(m_agent, nullptr, this, nullptr);
    // stop() before deleting: only stop() hands the discovery back to Qt's
    // process-wide BlueZ discovery manager. An agent deleted while active
    // leaves it believing a scan runs, and no later scan in the process starts.
    if (m_agent->isActive()) {
        m_agent->stop();
    }
    // Later: stopScan() may come from a scan-result callback, inside the agent's signal.
    m_agent->deleteLater();
    m_agent = nullptr;
}

void QtBleCentralPlugin::startAgent() {
    if (!m_local->isValid() || m_local->hostMode() == QBluetoothLocalDevice::HostPoweredOff) {
        return; // resumes from onHostModeChanged
    }
    // A running agent is kept when startScan() is called again; the new filter still takes effect,
    // since onDeviceSeen() consults m_filter at each sighting. An agent that ended with an error
    // is inactive and gets replaced below.
    if (m_agent && m_agent->isActive()) {
        return;
    }
    dropAgent();
    m_agent = new QBluetoothDeviceDiscoveryAgent(this);
    // Scan until told to stop: the caller runs its own countdown.
    m_agent->setLowEnergyDiscoveryTimeout(0);
    QObject::connect(m_agent, &QBluetoothDeviceDiscoveryAgent::deviceDiscovered, this,
                     [this](const QBluetoothDeviceInfo& info) { onDeviceSeen(info); });
    QObject::connect(
        m_agent, &QBluetoothDeviceDiscoveryAgent::deviceUpdated, this,
        [this](const QBluetoothDeviceInfo& info, QBluetoothDeviceInfo::Fields) { onDeviceSeen(info); });
    QObject::connect(m_agent, &QBluetoothDeviceDiscoveryAgent::errorOccurred, this,
                     [this](QBluetoothDeviceDiscoveryAgent::Error error) {
                         // The scan has ended. A scan still wanted resumes when
                         // the adapter reports itself on again.
                         qCWarning(lcQtBle) << "scan ended:" << error << m_agent->errorString();
                     });
    m_agent->start(QBluetoothDeviceDiscoveryAgent::LowEnergyMethod);
}

void QtBleCentralPlugin::startScan(const BleScanFilter& filter) {
    if (m_shuttingDown) {
        return;
    }
    m_filter = filter;
    m_scanWanted = true;
    startAgent();
}

// The flag must be cleared too, or the next power-on would start the scan again.
void QtBleCentralPlugin::stopScan() {
    m_scanWanted = false;
    dropAgent();
}

bool QtBleCentralPlugin::isScanning() const {
    return m_agent && m_agent->isActive();
}

// Uses the address where the platform reveals it, otherwise the device UUID, as on macOS, which
// hides addresses. Empty when there is neither; onDeviceSeen() then drops the sighting.
QString QtBleCentralPlugin::idOf(const QBluetoothDeviceInfo& info) {
    if (!info.address().isNull()) {
        return info.address().toString();
    }
    return info.deviceUuid().isNull() ? QString() : info.deviceUuid().toString(QUuid::WithoutBraces);
}

// A device must pass each non-empty list, and one matching entry is enough to pass a list. With
// two services and one name prefix given, it needs either service and also that prefix.
bool QtBleCentralPlugin::matchesFilter(const QBluetoothDeviceInfo& info) const {
    if (!m_filter.services.isEmpty()) {
        const QList<QBluetoothUuid> advertised = info.serviceUuids();
        const bool any =
            std::any_of(m_filter.services.begin(), m_filter.services.end(), [&](const QString& text) {
                const QBluetoothUuid uuid(text);
                // Text that is no UUID yields a null one and matches nothing, so a list of only
                // such texts rejects every device.
                return !uuid.isNull() && advertised.contains(uuid);
            });
        if (!any) {
            return false;
        }
    }
    if (!m_filter.namePrefixes.isEmpty()) {
        const QString name = info.name();
        const bool any = std::any_of(m_filter.namePrefixes.begin(), m_filter.namePrefixes.end(),
                                     [&](const QString& prefix) { return name.startsWith(prefix); });
        if (!any) {
            return false;
        }
    }
    if (!m_filter.manufacturerData.isEmpty()) {
        const QMultiHash<quint16, QByteArray> data = info.manufacturerData();
        bool any = false;
        for (auto it = data.cbegin(); it != data.cend() && !any; ++it) {
            QByteArray raw;
            // Rebuilds the bytes as they are sent, company identifier first with its low byte
            // leading: key 0x1234 with value 0x01 becomes 34 12 01. Filter entries are prefixes of
            // that sequence, so they must begin with the identifier in this byte order.
            raw.append(char(it.key() & 0xff)).append(char(it.key() >> 8)).append(it.value());
            any = std::any_of(m_filter.manufacturerData.begin(), m_filter.manufacturerData.end(),
                              [&](const QByteArray& prefix) { return raw.startsWith(prefix); });
        }
        if (!any) {
            return false;
        }
    }
    return true;
}

void QtBleCentralPlugin::onDeviceSeen(const QBluetoothDeviceInfo& info) {
    if (!m_scanWanted || !(info.coreConfigurations() & QBluetoothDeviceInfo::LowEnergyCoreConfiguration) ||
        !matchesFilter(info)) {
        return;
    }
    const QString id = idOf(info);
    if (id.isEmpty()) {
        return;
    }
    // Stored before the callback runs, so the callback may call connect() with this identifier at
    // once. Entries outlive the scan, and a later sighting replaces the earlier one.
    m_seen.insert(id, info);
    BleDevice device;
    device.id = id;
    if (!info.name().isEmpty()) {
        device.name = info.name();
    }
    // An advertisement says nothing about pairing; BLE pens are not bonded.
    invoke(m_scanResultCallback, device);
}

// A closed connection can stay in the map until its change callback removes it; it counts as
// absent here, so connect() may already open a new one.
QtBleConnection* QtBleCentralPlugin::liveConnection(const QString& deviceId) const {
    QtBleConnection* connection = m_connections.value(deviceId);
    return connection && !connection->isClosed() ? connection : nullptr;
}

QCoro::Task<BleResult<BleConnectionState>> QtBleCentralPlugin::connectionState(const QString& deviceId) {
    QtBleConnection* connection = liveConnection(deviceId);
    co_return BleResult<BleConnectionState>{
        connection ? connection->state() : BleConnectionState::Disconnected, {}};
}

void QtBleCentralPlugin::connect(const QString& deviceId) {
    // A connection still being set up counts as live, so a repeated call does not open a second
    // one.
    if (m_shuttingDown || liveConnection(deviceId)) {
        return;
    }
    QBluetoothDeviceInfo info = m_seen.value(deviceId);
    // Not seen in a scan: an identifier that is an address can still be tried directly, while a
    // device UUID or other text cannot.
    if (!info.isValid()) {
        const QBluetoothAddress address(deviceId);
        if (address.isNull()) {
            // Deferred to the event loop so that the caller's callback does not run inside its own
            // connect() call. The identifier is captured by value because the reference may be
            // gone by then.
            QTimer::singleShot(0, this, [this, deviceId] {
                invoke(m_connectionChangeCallback, deviceId, false,
                       QStringLiteral("unknown device %1").arg(deviceId));
            });
            return;
        }
        info = QBluetoothDeviceInfo(address, QString(), 0);
        info.setCoreConfigurations(QBluetoothDeviceInfo::LowEnergyCoreConfiguration);
    }
    auto* connection = new QtBleConnection(info, deviceId, m_waits, this);
    QPointer<QtBleConnection> guard(connection);
    connection->setChangeCallback([this, guard, deviceId](bool connected, const QString& error) {
        if (!connected && guard) {
            // The map may already hold a newer connection for the same device, which must stay.
            // Removal comes before the report below, so a callback that reconnects at once finds
            // no old entry. Deletion is deferred because the connection itself is making this
            // call.
            if (m_connections.value(deviceId) == guard) {
                m_connections.remove(deviceId);
            }
            guard->deleteLater();
        }
        onConnectionChanged(deviceId, connected, error);
    });
    connection->setValueCallback([this, deviceId](const QString& characteristicId, const QByteArray& value) {
        invoke(m_valueChangeCallback, deviceId, characteristicId, value);
    });
    // Entered before open(), so that a failure reported during that call finds the entry and
    // removes it.
    m_connections.insert(deviceId, connection);
    connection->open();
}

void QtBleCentralPlugin::onConnectionChanged(const QString& deviceId, bool connected, const QString& error) {
    invoke(m_connectionChangeCallback, deviceId, connected, error);
}

QCoro::Task<BleResult<QList<BleService>>> QtBleCentralPlugin::discoverServices(const QString& deviceId) {
    QtBleConnection* connection = liveConnection(deviceId);
    if (!connection) {
        co_return BleResult<QList<BleService>>{
            {}, m_shuttingDown ? kShutDown : QStringLiteral("not connected to %1").arg(deviceId)};
    }
    // The device is looked up before the wait, and deviceId, a reference the caller may let go
    // meanwhile, is not used after it.
    co_return co_await connection->discoverServices();
}

void QtBleCentralPlugin::setNotificationMode(const QString& deviceId, const QString& serviceId,
                                             const QString& characteristicId, BleNotificationMode mode) {
    QtBleConnection* connection = liveConnection(deviceId);
    // There is no result to carry a failure, so a missing connection shows only in the log.
    if (!connection) {
        qCWarning(lcQtBle) << "notification mode not set: not connected to" << deviceId;
        return;
    }
    connection->setNotificationMode(serviceId, characteristicId, mode);
}

void QtBleCentralPlugin::disconnect(const QString& deviceId) {
    if (QtBleConnection* connection = liveConnection(deviceId)) {
        // The map entry is not removed here; that happens when the connection reports that it is
        // disconnected.
        connection->close();
    }
}

QCoro::Task<BleStatus> QtBleCentralPlugin::writeWithResponse(const QString& deviceId,
                                                             const QString& serviceId,
                                                             const QString& characteristicId,
                                                             const QByteArray& value) {
    QtBleConnection* connection = liveConnection(deviceId);
    if (!connection) {
        // Answers at once with an error instead of waiting for a connection; writes are not queued
        // here.
        co_return BleStatus{m_shuttingDown ? kShutDown : QStringLiteral("not connected to %1").arg(deviceId)};
    }
    co_return co_await connection->writeWithResponse(serviceId, characteristicId, value);
}
