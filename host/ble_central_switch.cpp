/*
 * Passes Bluetooth calls and callbacks between App and whichever central is current, so that the
 * central can be replaced while App keeps its callbacks. Calls go to the current central; its
 * events come back through forwarders that look up App's callback when they fire. The scan flag
 * and the list of peripherals record what App has asked for, so that a switch can end it on the
 * old central. A switch carries over the callbacks and the timeout but no scan or connection, and
 * App learns of it through the reset callback.
 */
#include "host/ble_central_switch.h"

#include <QTimer>

BleCentralSwitch::BleCentralSwitch(std::shared_ptr<BleCentralPlugin> central)
    : m_central(std::move(central)) {
    attach();
}

BleCentralSwitch::~BleCentralSwitch() {
    if (m_central) {
        // The central is shared and may outlive this object, while the callbacks set on it capture
        // this.
        detach(*m_central);
    }
}

void BleCentralSwitch::attach() {
    if (!m_central) {
        return;
    }
    m_central->setOperationTimeout(m_timeout);
    // Each callback is looked up when it fires, so App may change its own at any time. The
    // availability one only once App has one: setting it makes the central report at once.
    if (m_onAvailability) {
        forwardAvailability();
    }
    m_central->setScanResultCallback([this](const BleDevice& device) {
        if (m_onScanResult) {
            m_onScanResult(device);
        }
    });
    m_central->setConnectionChangeCallback(
        [this](const QString& deviceId, bool connected, const QString& error) {
            // The id goes before App is told, so that if App reconnects from inside its callback,
            // the new entry stays in the list.
            if (!connected) {
                m_peripherals.removeAll(deviceId);
            }
            if (m_onConnectionChange) {
                m_onConnectionChange(deviceId, connected, error);
            }
        });
    m_central->setValueChangeCallback(
        [this](const QString& deviceId, const QString& characteristicId, const QByteArray& value) {
            if (m_onValueChange) {
                m_onValueChange(deviceId, characteristicId, value);
            }
        });
}

void BleCentralSwitch::forwardAvailability() {
    m_central->setAvailabilityCallback([this](BleAvailability state) {
        if (m_onAvailability) {
            m_onAvailability(state);
        }
    });
}

void BleCentralSwitch::detach(BleCentralPlugin& central) {
    central.setAvailabilityCallback({});
    central.setScanResultCallback({});
    central.setConnectionChangeCallback({});
    central.setValueChangeCallback({});
}

void BleCentralSwitch::switchTo(std::shared_ptr<BleCentralPlugin> central) {
    // A null or unchanged central is ignored, and no reset is reported for it.
    if (!central || central == m_central) {
        return;
    }
    if (m_central) {
        // Nothing of the old link may reach App once the new one has begun.
        detach(*m_central);
        if (m_scanning) {
            m_central->stopScan();
        }
        // With the callbacks already cleared, a disconnect reported at once cannot remove entries
        // from the list during this loop.
        for (const QString& id : std::as_const(m_peripherals)) {
            m_central->disconnect(id);
        }
        // Kept instead of released, because App may be inside a call to the old central at this
        // moment.
        m_retired.push_back(std::move(m_central));
    }
    m_scanning = false;
    m_peripherals.clear();
    m_central = std::move(central);
    attach();
    // From the event loop, as every callback: App may be inside a call to this central now.
    QTimer::singleShot(0, &m_context, [this] {
        const ResetCallback reset = m_onReset; // App clears its callback while handling it
        if (reset) {
            reset();
        }
    });
}

void BleCentralSwitch::setAvailabilityCallback(AvailabilityCallback callback) {
    // Stored before forwarding, since the central may report at once and the forwarder reads this
    // member.
    m_onAvailability = std::move(callback);
    // The central tells a newly set callback the availability once: let it do so again.
    if (m_central) {
        if (m_onAvailability) {
            forwardAvailability();
        } else {
            m_central->setAvailabilityCallback({});
        }
    }
}

void BleCentralSwitch::setScanResultCallback(ScanResultCallback callback) {
    // The forwarder set in attach() reads this member at each result, so nothing has to be set
    // again on the central.
    m_onScanResult = std::move(callback);
}

void BleCentralSwitch::setConnectionChangeCallback(ConnectionChangeCallback callback) {
    m_onConnectionChange = std::move(callback);
}

void BleCentralSwitch::setValueChangeCallback(ValueChangeCallback callback) {
    m_onValueChange = std::move(callback);
}

void BleCentralSwitch::setResetCallback(ResetCallback callback) {
    m_onReset = std::move(callback);
}

void BleCentralSwitch::setOperationTimeout(std::chrono::milliseconds timeout) {
    // Remembered so that attach() can hand it to a central that comes later.
    m_timeout = timeout;
    if (m_central) {
        m_central->setOperationTimeout(timeout);
    }
}

QCoro::Task<BleAvailability> BleCentralSwitch::availability() {
    // This copy keeps the central alive across the co_await, during which switchTo() may replace
    // m_central.
    const auto central = m_central;
    co_return central ? co_await central->availability() : BleAvailability::Unsupported;
}

void BleCentralSwitch::startScan(const BleScanFilter& filter) {
    m_scanning = true;
    if (m_central) {
        m_central->startScan(filter);
    }
}

void BleCentralSwitch::stopScan() {
    m_scanning = false;
    if (m_central) {
        m_central->stopScan();
    }
}

QCoro::Task<BleResult<BleConnectionState>> BleCentralSwitch::connectionState(const QString& deviceId) {
    const auto central = m_central;
    if (!central) {
        co_return BleResult<BleConnectionState>{BleConnectionState::Disconnected,
                                                QStringLiteral("no adapter")};
    }
    co_return co_await central->connectionState(deviceId);
}

void BleCentralSwitch::connect(const QString& deviceId) {
    // Recorded before the call: a failure reported during connect() then removes the id, whereas
    // adding it afterwards would leave a stale entry. Connecting twice to one device keeps a
    // single entry.
    if (!m_peripherals.contains(deviceId)) {
        m_peripherals << deviceId;
    }
    if (m_central) {
        m_central->connect(deviceId);
    }
}

QCoro::Task<BleResult<QList<BleService>>> BleCentralSwitch::discoverServices(const QString& deviceId) {
    const auto central = m_central;
    if (!central) {
        co_return BleResult<QList<BleService>>{{}, QStringLiteral("no adapter")};
    }
    co_return co_await central->discoverServices(deviceId);
}

void BleCentralSwitch::setNotificationMode(const QString& deviceId, const QString& serviceId,
                                           const QString& characteristicId, BleNotificationMode mode) {
    if (m_central) {
        m_central->setNotificationMode(deviceId, serviceId, characteristicId, mode);
    }
}

void BleCentralSwitch::disconnect(const QString& deviceId) {
    // Dropped at the request, without waiting for the central to confirm, so a later switch does
    // not disconnect the device again.
    m_peripherals.removeAll(deviceId);
    if (m_central) {
        m_central->disconnect(deviceId);
    }
}

QCoro::Task<BleStatus> BleCentralSwitch::writeWithResponse(const QString& deviceId, const QString& serviceId,
                                                           const QString& characteristicId,
                                                           const QByteArray& value) {
    // Held so that a write under way stays with the central it began on, even when a switch
    // happens meanwhile.
    const auto central = m_central;
    if (!central) {
        co_return BleStatus{QStringLiteral("no adapter")};
    }
    co_return co_await central->writeWithResponse(deviceId, serviceId, characteristicId, value);
}

QString BleCentralSwitch::statusNote(const QString& languageCode) const {
    return m_central ? m_central->statusNote(languageCode) : QString();
}
