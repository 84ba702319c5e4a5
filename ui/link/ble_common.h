#pragma once

#include "plugins/api/ble_central_plugin.h"
#include "ui/base/app_export.h"
#include "ui/link/ble_abs.h"
#include "ui/provider/ble_state_provider.h"

#ifndef Q_MOC_RUN // moc cannot parse the C++20 library headers behind these
#include "ui/base/serial_queue.h"
#include <QCoroTask>
#endif
#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <chrono>
#include <memory>
#include <optional>

class QTimer;

// The scanner link: finds the pen, connects to it, subscribes to its text,
// follows adapter and connection changes and, after the pen drops, rebuilds
// itself and scans again so that a pen coming back within the scan window is
// reconnected without the user doing anything. It publishes its progress as
// the LinkState of BLEStateProvider, turns the pen's notifications into text
// appended through BLEResultProvider, and sends the scan-language command.
//
// Everything runs on the UI thread. The controller reaches the state holders
// through the home page it was made for; when that page is gone, publications
// stop. Coroutines re-check that the controller still exists after each wait.
class APP_EXPORT CommonBle : public BLEAbs {
    Q_OBJECT
public:
    static constexpr char kServiceId[] = "0000fff7-0000-1000-8000-00805f9b34fb";
    static constexpr char kCharacteristicId[] = "00002a37-0000-1000-8000-00805f9b34fb";
    static constexpr int kScanSeconds = 15;
    static constexpr std::chrono::milliseconds kOperationTimeout{15000};
    static constexpr int kSliceBytes = 20; // one write; the pen's link carries no more

    // The adapter as the link last found it. The numbers stand in the "ble check state"
    // log line after "type:", so they stay as they are.
    enum class Availability : int {
        Unusable = 3, // also: not reported yet
        Off = 4,
        On = 5,
    };
    // Who told the link the adapter's state: the central on its own, or checkBLE's query.
    enum class AdapterNews { Report, Check };
    // What the link makes of the adapter's `state`; nothing for a passing state
    // (resetting, unauthorized), which leaves the availability as it was.
    static std::optional<Availability> availabilityAfter(BleAvailability state, AdapterNews news);

    // Advertised names that are the pen, compared whole and case-sensitive.
    static bool isAcceptedName(const QString& name);

    explicit CommonBle(QWidget* context, QObject* parent = nullptr);
    ~CommonBle() override;

    QCoro::Task<> checkBLE() override;
    void resetScan() override;
    bool isOpen() const override { return m_availability == Availability::On; }
    // Tells the pen `text`; a "langId:" command also sets the scan language of
    // the text that follows, whether or not it reaches the pen. Calls that
    // overlap are sent one after the other, never slice by slice interleaved.
    QCoro::Task<bool> sendData(const QString& text) override;
    void dispose() override;

    // One notification of the pen's characteristic: collects the text between
    // [START] and [END] and appends it, spaced for the scan language, at [END].
    void _handleReceiverData(const QByteArray& chunk);

    // The countdown's tick; one second in the product. Tests shorten it.
    static void setScanTickInterval(std::chrono::milliseconds interval);
    static std::chrono::milliseconds scanTickInterval();

    // State, for the screens' tests and the link's own.
    bool isScanning() const { return m_isScanning; }
    LinkState linkState() const { return m_linkState; }
    Availability availability() const { return m_availability; }
    const std::optional<BleDevice>& connectedDevice() const { return m_connectedDevice; }
    const std::optional<BleDevice>& pendingDevice() const { return m_pendingDevice; }
    const QByteArray& receiveBuffer() const { return m_receiveBuffer; }
    QTimer* scanTimer() const { return m_scanTimer; }
    int scanCountdown() const { return m_scanCountdown; }
    QString langId() const { return m_langId; }
    QWidget* context() const { return m_context; }

private:
    void _initBLE();
    void _onAvailability(BleAvailability state);
    void _onScanResult(const BleDevice& device);
    void _onConnectionChange(const QString& deviceId, bool connected);
    void _onValueChange(const QString& deviceId, const QString& characteristicId, const QByteArray& value);
    // The central started over on another adapter: the link of before is gone, a new one begins.
    void _onCentralReset();
    void _startScanDevice();
    void _stopScanDevice();
    void _setScanTimer(bool on);
    void _onScanTick();
    QCoro::Task<> _connectDevice(BleDevice device);
    // `announce`: tell the user with a toast (not for a pen the system had connected already).
    QCoro::Task<> _updateConnectedDevice(BleDevice device, bool announce = true);
    // The link to `device` is of no use (no text channel, discovery failed): let go of it.
    void _abandonDevice(const BleDevice& device);
    void _restart();
    QCoro::Task<bool> _writeSlices(QString text);

    // Publishes `state` through the context; the failure's text, or "" when published.
    QString _publish(LinkState state);
    void _toast(const QString& text);

    bool m_isScanning = false;
    LinkState m_linkState = LinkState::NotConnected;
    Availability m_availability = Availability::Unusable;
    QPointer<QWidget> m_context;
    std::optional<BleDevice> m_connectedDevice;
    std::optional<BleDevice> m_pendingDevice;
    QByteArray m_receiveBuffer;
    QTimer* m_scanTimer = nullptr;
    int m_scanCountdown = kScanSeconds;
    QString m_langId = QStringLiteral("en-US");
    QString m_discovering; // the device whose services are being read

    std::shared_ptr<BleCentralPlugin> m_ble;
    // The pen must see each command's slices together: one command at a time.
    SerialQueue m_sendQueue;
};
