#include "ui/link/ble_common.h"

#include "ui/base/app_runtime.h"
#include "ui/l10n/l10n.h"
#include "ui/languages/ui_utils.h"
#include "ui/link/ble_frames.h"
#include "ui/log/logger_utils.h"
#include "ui/provider/app_scope.h"
#include "ui/provider/ble_result_provider.h"
#include "ui/provider/ble_state_provider.h"
#include "ui/spelling/spell_checker.h"

#include <QTimer>

#include <utility>

namespace {

std::chrono::milliseconds g_scanTick{1000};

QString idText(const std::optional<BleDevice>& device) {
    return device ? device->id : QStringLiteral("null");
}

QString nameText(const BleDevice& device) {
    return device.name ? *device.name : QStringLiteral("null");
}

const QString& serviceId() {
    static const QString id = QString::fromLatin1(CommonBle::kServiceId);
    return id;
}

const QString& characteristicId() {
    static const QString id = QString::fromLatin1(CommonBle::kCharacteristicId);
    return id;
}

// A state as its number, as the log lines write it.
template <typename State>
QString code(State state) {
    return QString::number(static_cast<int>(state));
}

} // namespace

bool CommonBle::isAcceptedName(const QString& name) {
    return name == QLatin1String("TALVEN-Q7max") || name == QLatin1String("ORBIWand");
}

void CommonBle::setScanTickInterval(std::chrono::milliseconds interval) {
    g_scanTick = interval;
}

std::chrono::milliseconds CommonBle::scanTickInterval() {
    return g_scanTick;
}

CommonBle::CommonBle(QWidget* context, QObject* parent)
    : BLEAbs(parent)
    , m_context(context)
    , m_ble(AppRuntime::plugin<BleCentralPlugin>()) {
    _initBLE();
}

CommonBle::~CommonBle() = default;

// ---- start and teardown ------------------------------------------------------

void CommonBle::_initBLE() {
    if (!m_ble) {
        return;
    }
    const QPointer<CommonBle> self(this);
    m_ble->setAvailabilityCallback([self](BleAvailability state) {
        if (self) {
            self->_onAvailability(state);
        }
    });
    m_ble->setScanResultCallback([self](const BleDevice& device) {
        if (self) {
            self->_onScanResult(device);
        }
    });
    m_ble->setConnectionChangeCallback([self](const QString& deviceId, bool connected, const QString&) {
        if (self) {
            self->_onConnectionChange(deviceId, connected);
        }
    });
    m_ble->setValueChangeCallback(
        [self](const QString& deviceId, const QString& characteristicId, const QByteArray& value) {
            if (self) {
                self->_onValueChange(deviceId, characteristicId, value);
            }
        });
    m_ble->setResetCallback([self] {
        if (self) {
            self->_onCentralReset();
        }
    });
    m_ble->setOperationTimeout(kOperationTimeout);
}

void CommonBle::_restart() {
    LoggerUtils::d(QStringLiteral("ble restart"));
    dispose();
    _initBLE();
}

void CommonBle::dispose() {
    _stopScanDevice();
    LoggerUtils::d(QStringLiteral("ble dispose"));
    if (m_connectedDevice && m_ble) {
        m_ble->setNotificationMode(m_connectedDevice->id, serviceId(), characteristicId(),
                                   BleNotificationMode::Off);
        m_ble->disconnect(m_connectedDevice->id);
    }
    m_connectedDevice.reset();
    m_pendingDevice.reset();
    if (m_ble) {
        m_ble->setAvailabilityCallback({});
        m_ble->setScanResultCallback({});
        m_ble->setConnectionChangeCallback({});
        m_ble->setValueChangeCallback({});
        m_ble->setResetCallback({});
    }
}

void CommonBle::_onCentralReset() {
    LoggerUtils::d(QStringLiteral("ble central reset"));
    m_connectedDevice.reset();
    m_pendingDevice.reset();
    m_discovering.clear();
    m_linkState = LinkState::NotConnected;
    _publish(LinkState::NotConnected);
    _restart();
    checkBLE();
}

// ---- adapter -------------------------------------------------------------------

std::optional<CommonBle::Availability> CommonBle::availabilityAfter(BleAvailability state, AdapterNews news) {
    switch (state) {
    case BleAvailability::PoweredOn:
        return Availability::On;
    case BleAvailability::PoweredOff:
        return Availability::Off;
    case BleAvailability::Unknown:
    case BleAvailability::Unsupported:
        // The one place the two kinds of news part. A report comes unasked and says only that the
        // adapter cannot be used now: the link stays as it is before any report and waits for the
        // next one. A check is the link asking before it scans: an adapter it cannot use is, for
        // what the link does next, one that is switched off, and the next check's "type:" log line
        // says so.
        return news == AdapterNews::Report ? Availability::Unusable : Availability::Off;
    case BleAvailability::Unauthorized:
    case BleAvailability::Resetting:
        break;
    }
    return std::nullopt;
}

void CommonBle::_onAvailability(BleAvailability state) {
    const std::optional<Availability> availability = availabilityAfter(state, AdapterNews::Report);
    if (!availability) {
        return;
    }
    m_availability = *availability;
    m_linkState = LinkState::NotConnected;
    switch (*availability) {
    case Availability::On:
        LoggerUtils::d(QStringLiteral("ble is turn on"));
        _publish(LinkState::NotConnected);
        break;
    case Availability::Off:
        LoggerUtils::d(QStringLiteral("ble is turn off"));
        m_connectedDevice.reset();
        m_pendingDevice.reset();
        _publish(LinkState::NotConnected);
        _toast(S::current().text_ble_turn_off());
        break;
    case Availability::Unusable:
        LoggerUtils::d(QStringLiteral("ble is not available: ") + toString(state));
        // Nothing published: the pages keep the state they were told last.
        _toast(S::current().text_ble_unavailable());
        break;
    }
}

QCoro::Task<> CommonBle::checkBLE() {
    LoggerUtils::d(QStringLiteral("ble check state:") + code(m_linkState) + QStringLiteral(", type:") +
                   code(m_availability));
    if (m_availability == Availability::On && m_linkState == LinkState::Connected) {
        _publish(LinkState::Connected);
        co_return;
    }
    // Without a Bluetooth plug-in there is no adapter to use.
    BleAvailability state = BleAvailability::Unsupported;
    if (m_ble) {
        const QPointer<CommonBle> self(this);
        state = co_await m_ble->availability();
        if (!self) {
            co_return;
        }
    }
    const std::optional<Availability> availability = availabilityAfter(state, AdapterNews::Check);
    if (!availability) {
        co_return;
    }
    m_availability = *availability;
    if (state == BleAvailability::PoweredOn) {
        LoggerUtils::d(QStringLiteral("ble is open"));
        if (m_linkState == LinkState::NotConnected) {
            _startScanDevice();
        }
        co_return;
    }
    m_linkState = LinkState::NotConnected;
    if (state == BleAvailability::PoweredOff) {
        LoggerUtils::d(QStringLiteral("ble is close"));
    } else {
        LoggerUtils::d(QStringLiteral("ble is not available"));
        _toast(S::current().text_ble_unavailable());
    }
}

// ---- scanning --------------------------------------------------------------------

void CommonBle::_startScanDevice() {
    if (m_isScanning || !m_ble) {
        return; // a running scan is never restarted here
    }
    LoggerUtils::d(QStringLiteral("ble start scan device"));
    m_isScanning = true;
    m_ble->startScan(BleScanFilter{{serviceId()}, {}, {}});
    _setScanTimer(true);
}

void CommonBle::_stopScanDevice() {
    _setScanTimer(false);
    if (m_isScanning) {
        LoggerUtils::d(QStringLiteral("ble stop scan device"));
        m_isScanning = false;
        if (m_ble) {
            m_ble->stopScan();
        }
    }
}

void CommonBle::_setScanTimer(bool on) {
    if (m_scanTimer) {
        // Stopped now, deleted later: this may run inside the timer's own tick.
        m_scanTimer->stop();
        m_scanTimer->deleteLater();
        m_scanTimer = nullptr;
    }
    if (on) {
        m_scanCountdown = kScanSeconds;
        m_scanTimer = new QTimer(this);
        m_scanTimer->setInterval(g_scanTick);
        connect(m_scanTimer, &QTimer::timeout, this, &CommonBle::_onScanTick);
        m_scanTimer->start();
    }
}

void CommonBle::_onScanTick() {
    m_scanCountdown -= 1;
    LoggerUtils::d(QStringLiteral("ble scan timeout: ") + code(m_linkState) + QStringLiteral(", count:") +
                   QString::number(m_scanCountdown));
    if (m_scanCountdown >= 1) {
        return;
    }
    _stopScanDevice();
    if (m_linkState != LinkState::Connected) {
        _publish(LinkState::NotConnected);
    }
}

void CommonBle::resetScan() {
    AppScope* scope = AppScope::of(m_context);
    const LinkState published = scope ? scope->bleStateProvider().state() : LinkState::NotPublished;
    LoggerUtils::d(QStringLiteral("reset scan ") + code(published) + QStringLiteral(", ") +
                   LoggerUtils::boolText(m_isScanning));
    if (published == LinkState::NotConnected) {
        _publish(LinkState::Connecting);
    }
    if (m_isScanning) {
        _setScanTimer(true);
    }
}

void CommonBle::_onScanResult(const BleDevice& device) {
    const QString name = device.name.value_or(QString());
    if (name.isEmpty() || !isAcceptedName(name) || device.id.isEmpty()) {
        return;
    }
    LoggerUtils::d(QStringLiteral("ble scan device: ") + name + QStringLiteral(", ") + device.id +
                   QStringLiteral(", pair:") +
                   (device.paired ? LoggerUtils::boolText(*device.paired) : QStringLiteral("null")));
    _connectDevice(device);
}

// ---- connecting ------------------------------------------------------------------

QCoro::Task<> CommonBle::_connectDevice(BleDevice device) {
    const QPointer<CommonBle> self(this);
    const BleResult<BleConnectionState> state = co_await m_ble->connectionState(device.id);
    if (!self || !state.ok()) {
        co_return;
    }
    LoggerUtils::d(QStringLiteral("ble connect device:") + device.id + QStringLiteral(", ") +
                   nameText(device) + QStringLiteral(", ") + code(m_linkState) + QStringLiteral(", ") +
                   toString(state.value));
    _stopScanDevice();
    if (state.value == BleConnectionState::Connected) {
        // A pen the system had connected already still needs its service found
        // and its notifications switched on, or none of its text would arrive.
        m_connectedDevice = device;
        if (m_linkState != LinkState::Connected) {
            _updateConnectedDevice(device, false);
        }
        co_return;
    }
    m_linkState = LinkState::Connecting;
    if (const QString error = _publish(LinkState::Connecting); !error.isEmpty()) {
        LoggerUtils::d(QStringLiteral("ble connect device error:") + error);
        _toast(QStringLiteral("蓝牙连接异常:") + error);
        co_return;
    }
    m_pendingDevice = device;
    m_connectedDevice.reset();
    if (state.value != BleConnectionState::Connecting) {
        m_ble->connect(device.id);
    }
}

void CommonBle::_onConnectionChange(const QString& deviceId, bool connected) {
    if (connected) {
        LoggerUtils::d(QStringLiteral("ble device connected: ") + deviceId + QStringLiteral(", ") +
                       idText(m_pendingDevice) + QStringLiteral(", ") + idText(m_connectedDevice));
        if (!deviceId.isEmpty() && m_pendingDevice && deviceId == m_pendingDevice->id) {
            _updateConnectedDevice(*m_pendingDevice);
        } else if (!deviceId.isEmpty() && m_connectedDevice && deviceId == m_connectedDevice->id) {
            _updateConnectedDevice(*m_connectedDevice);
        }
        return;
    }
    if (m_availability != Availability::On) {
        return; // the adapter's own report has dealt with the link already
    }
    LoggerUtils::d(QStringLiteral("ble device disconnected: ") + deviceId + QStringLiteral(", ") +
                   idText(m_pendingDevice) + QStringLiteral(", ") + idText(m_connectedDevice));
    const bool ours = !deviceId.isEmpty() && ((m_connectedDevice && deviceId == m_connectedDevice->id) ||
                                              (m_pendingDevice && deviceId == m_pendingDevice->id));
    if (!ours) {
        return;
    }
    m_connectedDevice.reset();
    m_pendingDevice.reset();
    m_linkState = LinkState::NotConnected;
    _publish(LinkState::NotConnected);
    // A fresh start and a new scan window: a pen that comes back within it reconnects by itself.
    _restart();
    checkBLE();
}

QCoro::Task<> CommonBle::_updateConnectedDevice(BleDevice device, bool announce) {
    LoggerUtils::d(QStringLiteral("ble connected device: ") + nameText(device) + QStringLiteral(", ") +
                   device.id + QStringLiteral(", ") + code(m_linkState));
    if (m_linkState == LinkState::Connected || m_discovering == device.id) {
        co_return; // connected already, or being discovered: one discovery, one subscription
    }
    if (announce) {
        _toast(S::current().hint_ble_connected());
    }
    m_connectedDevice = device;
    m_pendingDevice.reset();
    // The link is busy until the pen's channel is found: an adapter check in the meantime
    // must not start a scan that would find the same pen and connect to it again.
    m_linkState = LinkState::Connecting;
    m_discovering = device.id;

    const QPointer<CommonBle> self(this);
    const BleResult<QList<BleService>> services = co_await m_ble->discoverServices(device.id);
    if (!self) {
        co_return;
    }
    m_discovering.clear();
    if (!m_connectedDevice || m_connectedDevice->id != device.id) {
        // The pen dropped (or the adapter went off) while its services were read:
        // whatever was found belongs to a link that no longer exists.
        LoggerUtils::d(QStringLiteral("ble get service error:") +
                       (services.ok() ? QStringLiteral("device disconnected") : services.error));
        co_return;
    }
    if (!services.ok()) {
        LoggerUtils::d(QStringLiteral("ble get service error:") + services.error);
        _abandonDevice(device);
        co_return;
    }
    LoggerUtils::d(QStringLiteral("ble get service list: ") + QString::number(services.value.size()));
    bool subscribed = false;
    for (const BleService& service : services.value) {
        const bool isPenService = service.id == serviceId();
        LoggerUtils::d(QStringLiteral("ble service uuid:") + service.id + QStringLiteral(", ") +
                       LoggerUtils::boolText(isPenService));
        if (!isPenService) {
            continue;
        }
        LoggerUtils::d(QStringLiteral("ble get characteristic list:") +
                       QString::number(service.characteristics.size()));
        for (const BleCharacteristic& characteristic : service.characteristics) {
            const bool isPenCharacteristic = characteristic.id == characteristicId();
            LoggerUtils::d(QStringLiteral("ble characteristic uuid:") + characteristic.id +
                           QStringLiteral(", ") + LoggerUtils::boolText(isPenCharacteristic));
            if (isPenCharacteristic) {
                m_ble->setNotificationMode(device.id, service.id, characteristic.id,
                                           BleNotificationMode::Notify);
                subscribed = true;
            }
        }
    }
    if (!subscribed) {
        // Without the pen's characteristic no text can ever arrive: this is not a pen link.
        LoggerUtils::d(QStringLiteral("ble pen characteristic not found:") + device.id);
        _abandonDevice(device);
        co_return;
    }
    m_linkState = LinkState::Connected;
    if (const QString error = _publish(LinkState::Connected); !error.isEmpty()) {
        LoggerUtils::d(QStringLiteral("ble get service error:") + error);
    }
}

void CommonBle::_abandonDevice(const BleDevice& device) {
    m_connectedDevice.reset();
    m_pendingDevice.reset();
    m_linkState = LinkState::NotConnected;
    // An open connection page closes on this with the failure toast of its own: tell it once.
    _publish(LinkState::NotConnected);
    UIUtils::showToastOnce(S::current().text_ble_connect_failed());
    // With both devices cleared the disconnection that follows is not taken for a
    // dropped pen, so no rescan finds the same unusable peripheral over and over.
    m_ble->disconnect(device.id);
}

// ---- text from the pen ---------------------------------------------------------------

void CommonBle::_onValueChange(const QString& deviceId, const QString& characteristicId,
                               const QByteArray& value) {
    LoggerUtils::d(QStringLiteral("ble receiver: ") + deviceId + QStringLiteral(", ") + characteristicId);
    const bool fromPen = m_connectedDevice && deviceId == m_connectedDevice->id;
    const bool penCharacteristic = characteristicId == ::characteristicId();
    LoggerUtils::d(QStringLiteral("ble receiver ") + deviceId + QStringLiteral(": ") +
                   LoggerUtils::boolText(fromPen) + QStringLiteral(", ") + characteristicId +
                   QStringLiteral(":") + LoggerUtils::boolText(penCharacteristic));
    if (fromPen && penCharacteristic) {
        _handleReceiverData(value);
    }
}

void CommonBle::_handleReceiverData(const QByteArray& chunk) {
    const bool start = BleFrames::hasStartMarker(chunk);
    const bool end = BleFrames::hasEndMarker(chunk);
    LoggerUtils::d(QStringLiteral("ble handle: ") + LoggerUtils::boolText(start) + QStringLiteral(", ") +
                   LoggerUtils::boolText(end));
    if (start) {
        // The marker's notification carries nothing else worth keeping, and a
        // frame cut short before it is dropped here.
        LoggerUtils::d(QStringLiteral("ble handle receiver data start"));
        m_receiveBuffer.resize(0);
        return;
    }
    if (!end) {
        m_receiveBuffer.append(chunk);
        return;
    }
    QString text;
    if (!m_receiveBuffer.isEmpty()) {
        // Decoded only now, so a character split over two notifications comes out whole.
        text = BleFrames::decodeText(m_receiveBuffer);
        m_receiveBuffer.resize(0);
    }
    LoggerUtils::d(QStringLiteral("ble handle receiver data end:") + text + QStringLiteral(", langId:") +
                   m_langId);
    text = BleFrames::spacedText(text, m_langId);
    AppScope* scope = AppScope::of(m_context);
    if (!scope) {
        LoggerUtils::d(QStringLiteral("ble handle receiver error:") +
                       QStringLiteral("BLEResultProvider not found: the home page is gone"));
        return;
    }
    BLEResultProvider& result = scope->bleResultProvider();
    if (result.linePerScan() && !text.isEmpty()) {
        // Kept on its own line: the line break takes the place of the space.
        if (text.endsWith(QLatin1Char(' '))) {
            text.chop(1);
        }
        text.append(QLatin1Char('\n'));
    }
    result.appendScannedLine(text, BleFrames::isUnspacedLanguage(m_langId));
}

// ---- the scan-language command ---------------------------------------------------------

QCoro::Task<bool> CommonBle::sendData(const QString& text) {
    static const QString kLangPrefix = QStringLiteral("langId:");
    if (text.startsWith(kLangPrefix)) {
        m_langId = QString(text).remove(kLangPrefix);
        // Spelling follows the scan language, pen or no pen.
        SpellChecker::instance().setLanguage(m_langId);
        LoggerUtils::d(QStringLiteral("ble update langId:") + m_langId);
    }
    if (m_availability != Availability::On || m_linkState != LinkState::Connected) {
        co_return false;
    }
    if (!m_connectedDevice) {
        LoggerUtils::d(QStringLiteral("ble send data:") + text + QStringLiteral(" failed, device is NULL"));
        co_return false;
    }
    co_return co_await _writeSlices(text);
}

QCoro::Task<bool> CommonBle::_writeSlices(QString text) {
    const QPointer<CommonBle> self(this);
    // A call that overlaps another waits until the earlier one is done with the pen.
    const SerialQueue::Turn turn = co_await m_sendQueue.take();
    if (!self) {
        co_return false;
    }
    const QByteArray bytes = text.toUtf8();
    for (qsizetype offset = 0; offset < bytes.size(); offset += kSliceBytes) {
        if (!m_connectedDevice) {
            LoggerUtils::d(QStringLiteral("ble send data '") + text +
                           QStringLiteral("' error:device is NULL"));
            co_return false;
        }
        const QByteArray slice = bytes.mid(offset, kSliceBytes);
        const BleStatus status =
            co_await m_ble->writeWithResponse(m_connectedDevice->id, serviceId(), characteristicId(), slice);
        if (!self) {
            co_return false;
        }
        if (!status.ok()) {
            LoggerUtils::d(QStringLiteral("ble send data '") + text + QStringLiteral("' error:") +
                           status.error);
            co_return false;
        }
    }
    LoggerUtils::d(QStringLiteral("ble send data:") + text + QStringLiteral(" success"));
    co_return true;
}

// ---- holders and toasts --------------------------------------------------------------------

QString CommonBle::_publish(LinkState state) {
    AppScope* scope = AppScope::of(m_context);
    if (!scope) {
        return QStringLiteral("BLEStateProvider not found: the home page is gone");
    }
    scope->bleStateProvider().updateState(state);
    return QString();
}

void CommonBle::_toast(const QString& text) {
    UIUtils::showToast(text);
}
