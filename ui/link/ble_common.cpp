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
    , _context(context)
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
    if (_connectedDevice && m_ble) {
        m_ble->setNotificationMode(_connectedDevice->id, serviceId(), characteristicId(),
                                   BleNotificationMode::Off);
        m_ble->disconnect(_connectedDevice->id);
    }
    _connectedDevice.reset();
    _pendingDevice.reset();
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
    _connectedDevice.reset();
    _pendingDevice.reset();
    m_discovering.clear();
    _linkState = 0;
    _publish(0);
    _restart();
    checkBLE();
}

// ---- adapter -------------------------------------------------------------------

void CommonBle::_onAvailability(BleAvailability state) {
    switch (state) {
    case BleAvailability::PoweredOn:
        LoggerUtils::d(QStringLiteral("ble is turn on"));
        _availability = 5;
        _linkState = 0;
        _publish(0);
        break;
    case BleAvailability::PoweredOff:
        LoggerUtils::d(QStringLiteral("ble is turn off"));
        _connectedDevice.reset();
        _pendingDevice.reset();
        _availability = 4;
        _linkState = 0;
        _publish(0);
        _toast(S::current().text_ble_turn_off());
        break;
    case BleAvailability::Unknown:
    case BleAvailability::Unsupported:
        LoggerUtils::d(QStringLiteral("ble is not available: ") + toString(state));
        _availability = 3;
        _linkState = 0;
        _toast(S::current().text_ble_unavailable());
        break;
    case BleAvailability::Unauthorized:
    case BleAvailability::Resetting:
        break;
    }
}

QCoro::Task<> CommonBle::checkBLE() {
    LoggerUtils::d(QStringLiteral("ble check state:") + QString::number(_linkState) +
                   QStringLiteral(", type:") + QString::number(_availability));
    if (_availability == 5 && _linkState == 2) {
        _publish(2);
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
    switch (state) {
    case BleAvailability::PoweredOn:
        LoggerUtils::d(QStringLiteral("ble is open"));
        _availability = 5;
        if (_linkState == 0) {
            _startScanDevice();
        }
        break;
    case BleAvailability::PoweredOff:
        LoggerUtils::d(QStringLiteral("ble is close"));
        _availability = 4;
        _linkState = 0;
        break;
    case BleAvailability::Unknown:
    case BleAvailability::Unsupported:
        LoggerUtils::d(QStringLiteral("ble is not available"));
        _availability = 4;
        _linkState = 0;
        _toast(S::current().text_ble_unavailable());
        break;
    case BleAvailability::Unauthorized:
    case BleAvailability::Resetting:
        break;
    }
}

// ---- scanning --------------------------------------------------------------------

void CommonBle::_startScanDevice() {
    if (_isScanning || !m_ble) {
        return; // a running scan is never restarted here
    }
    LoggerUtils::d(QStringLiteral("ble start scan device"));
    _isScanning = true;
    m_ble->startScan(BleScanFilter{{serviceId()}, {}, {}});
    _setScanTimer(true);
}

void CommonBle::_stopScanDevice() {
    _setScanTimer(false);
    if (_isScanning) {
        LoggerUtils::d(QStringLiteral("ble stop scan device"));
        _isScanning = false;
        if (m_ble) {
            m_ble->stopScan();
        }
    }
}

void CommonBle::_setScanTimer(bool on) {
    if (_scanTimer) {
        // Stopped now, deleted later: this may run inside the timer's own tick.
        _scanTimer->stop();
        _scanTimer->deleteLater();
        _scanTimer = nullptr;
    }
    if (on) {
        _scanCountdown = kScanSeconds;
        _scanTimer = new QTimer(this);
        _scanTimer->setInterval(g_scanTick);
        connect(_scanTimer, &QTimer::timeout, this, &CommonBle::_onScanTick);
        _scanTimer->start();
    }
}

void CommonBle::_onScanTick() {
    _scanCountdown -= 1;
    LoggerUtils::d(QStringLiteral("ble scan timeout: ") + QString::number(_linkState) +
                   QStringLiteral(", count:") + QString::number(_scanCountdown));
    if (_scanCountdown >= 1) {
        return;
    }
    _stopScanDevice();
    if (_linkState != 2) {
        _publish(0);
    }
}

void CommonBle::resetScan() {
    AppScope* scope = AppScope::of(_context);
    const int code = scope ? scope->bleStateProvider().state() : 3;
    LoggerUtils::d(QStringLiteral("reset scan ") + QString::number(code) + QStringLiteral(", ") +
                   LoggerUtils::boolText(_isScanning));
    if (code == 0) {
        _publish(1);
    }
    if (_isScanning) {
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
                   nameText(device) + QStringLiteral(", ") + QString::number(_linkState) +
                   QStringLiteral(", ") + toString(state.value));
    _stopScanDevice();
    if (state.value == BleConnectionState::Connected) {
        // A pen the system had connected already still needs its service found
        // and its notifications switched on, or none of its text would arrive.
        _connectedDevice = device;
        if (_linkState != 2) {
            _updateConnectedDevice(device, false);
        }
        co_return;
    }
    _linkState = 1;
    if (const QString error = _publish(1); !error.isEmpty()) {
        LoggerUtils::d(QStringLiteral("ble connect device error:") + error);
        _toast(QStringLiteral("蓝牙连接异常:") + error);
        co_return;
    }
    _pendingDevice = device;
    _connectedDevice.reset();
    if (state.value != BleConnectionState::Connecting) {
        m_ble->connect(device.id);
    }
}

void CommonBle::_onConnectionChange(const QString& deviceId, bool connected) {
    if (connected) {
        LoggerUtils::d(QStringLiteral("ble device connected: ") + deviceId + QStringLiteral(", ") +
                       idText(_pendingDevice) + QStringLiteral(", ") + idText(_connectedDevice));
        if (!deviceId.isEmpty() && _pendingDevice && deviceId == _pendingDevice->id) {
            _updateConnectedDevice(*_pendingDevice);
        } else if (!deviceId.isEmpty() && _connectedDevice && deviceId == _connectedDevice->id) {
            _updateConnectedDevice(*_connectedDevice);
        }
        return;
    }
    if (_availability != 5) {
        return; // the adapter's own report has dealt with the link already
    }
    LoggerUtils::d(QStringLiteral("ble device disconnected: ") + deviceId + QStringLiteral(", ") +
                   idText(_pendingDevice) + QStringLiteral(", ") + idText(_connectedDevice));
    const bool ours = !deviceId.isEmpty() && ((_connectedDevice && deviceId == _connectedDevice->id) ||
                                              (_pendingDevice && deviceId == _pendingDevice->id));
    if (!ours) {
        return;
    }
    _connectedDevice.reset();
    _pendingDevice.reset();
    _linkState = 0;
    _publish(0);
    // A fresh start and a new scan window: a pen that comes back within it reconnects by itself.
    _restart();
    checkBLE();
}

QCoro::Task<> CommonBle::_updateConnectedDevice(BleDevice device, bool announce) {
    LoggerUtils::d(QStringLiteral("ble connected device: ") + nameText(device) + QStringLiteral(", ") +
                   device.id + QStringLiteral(", ") + QString::number(_linkState));
    if (_linkState == 2 || m_discovering == device.id) {
        co_return; // connected already, or being discovered: one discovery, one subscription
    }
    if (announce) {
        _toast(S::current().hint_ble_connected());
    }
    _connectedDevice = device;
    _pendingDevice.reset();
    // The link is busy until the pen's channel is found: an adapter check in the meantime
    // must not start a scan that would find the same pen and connect to it again.
    _linkState = 1;
    m_discovering = device.id;

    const QPointer<CommonBle> self(this);
    const BleResult<QList<BleService>> services = co_await m_ble->discoverServices(device.id);
    if (!self) {
        co_return;
    }
    m_discovering.clear();
    if (!_connectedDevice || _connectedDevice->id != device.id) {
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
    _linkState = 2;
    if (const QString error = _publish(2); !error.isEmpty()) {
        LoggerUtils::d(QStringLiteral("ble get service error:") + error);
    }
}

void CommonBle::_abandonDevice(const BleDevice& device) {
    _connectedDevice.reset();
    _pendingDevice.reset();
    _linkState = 0;
    // An open connection page closes on this with the failure toast of its own: tell it once.
    _publish(0);
    UIUtils::showToastOnce(S::current().text_ble_connect_failed());
    // With both devices cleared the disconnection that follows is not taken for a
    // dropped pen, so no rescan finds the same unusable peripheral over and over.
    m_ble->disconnect(device.id);
}

// ---- text from the pen ---------------------------------------------------------------

void CommonBle::_onValueChange(const QString& deviceId, const QString& characteristicId,
                               const QByteArray& value) {
    LoggerUtils::d(QStringLiteral("ble receiver: ") + deviceId + QStringLiteral(", ") + characteristicId);
    const bool fromPen = _connectedDevice && deviceId == _connectedDevice->id;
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
        _receiveBuffer.resize(0);
        return;
    }
    if (!end) {
        _receiveBuffer.append(chunk);
        return;
    }
    QString text;
    if (!_receiveBuffer.isEmpty()) {
        // Decoded only now, so a character split over two notifications comes out whole.
        text = BleFrames::decodeText(_receiveBuffer);
        _receiveBuffer.resize(0);
    }
    LoggerUtils::d(QStringLiteral("ble handle receiver data end:") + text + QStringLiteral(", langId:") +
                   _langId);
    text = BleFrames::spacedText(text, _langId);
    AppScope* scope = AppScope::of(_context);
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
    result.appendScannedLine(text, BleFrames::isUnspacedLanguage(_langId));
}

// ---- the scan-language command ---------------------------------------------------------

QCoro::Task<bool> CommonBle::sendData(const QString& text) {
    static const QString kLangPrefix = QStringLiteral("langId:");
    if (text.startsWith(kLangPrefix)) {
        _langId = QString(text).remove(kLangPrefix);
        // Spelling follows the scan language, pen or no pen.
        SpellChecker::instance().setLanguage(_langId);
        LoggerUtils::d(QStringLiteral("ble update langId:") + _langId);
    }
    if (_availability != 5 || _linkState != 2) {
        co_return false;
    }
    if (!_connectedDevice) {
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
        if (!_connectedDevice) {
            LoggerUtils::d(QStringLiteral("ble send data '") + text +
                           QStringLiteral("' error:device is NULL"));
            co_return false;
        }
        const QByteArray slice = bytes.mid(offset, kSliceBytes);
        const BleStatus status =
            co_await m_ble->writeWithResponse(_connectedDevice->id, serviceId(), characteristicId(), slice);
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

QString CommonBle::_publish(int code) {
    AppScope* scope = AppScope::of(_context);
    if (!scope) {
        return QStringLiteral("BLEStateProvider not found: the home page is gone");
    }
    scope->bleStateProvider().updateState(code);
    return QString();
}

void CommonBle::_toast(const QString& text) {
    UIUtils::showToast(text);
}
