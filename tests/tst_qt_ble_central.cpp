// The BLE central on Qt Bluetooth, end to end: the real QBluetoothLocalDevice,
// discovery agent and QLowEnergyController code against a bluetoothd stand-in
// on a private system bus (tests/bluez/).

#include "plugins/qt/qt_ble_central_plugin.h"
#include "tests/bluez/bluez_stand_in.h"

#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

namespace {

using namespace std::chrono_literals;

// Runs QtBleCentralPlugin against a simulated bluetoothd and checks both sides: what the plug-in
// tells its callbacks, collected in a Recorder, and what the daemon logged as events and writes.
// The bus is started once for all tests, while startWorld() makes the daemon, plug-in and Recorder
// for one test and cleanup() takes them down. Most tests then follow the same path of adding the
// pen, scanning, connecting, discovering services and subscribing, which connectPen() bundles,
// before they disturb one part of it. Waits run the event loop, so a plain check right after a
// call sees the state before any further event.
const QString kPen = BluezStandIn::kPen;
const QString kOther = QStringLiteral("C0:FF:EE:00:18:0D");
const QString kPenService = BluezStandIn::kPenService;
const QString kPenCharacteristic = BluezStandIn::kPenCharacteristic;
// Written out in full and in lower case, because ids are compared as text with the 36-character
// form the plug-in reports.
const QString kHeartRateService = QStringLiteral("0000180d-0000-1000-8000-00805f9b34fb");
const QString kDeviceInformation = QStringLiteral("0000180a-0000-1000-8000-00805f9b34fb");
const QString kManufacturerName = QStringLiteral("00002a29-0000-1000-8000-00805f9b34fb");

// One call of the connection callback. A link closed on request arrives with connected false and
// an empty error, while a refused or timed-out connection carries an error text.
struct Change {
    QString id;
    bool connected;
    QString error;
};

struct Value {
    QString device;
    QString characteristic;
    QByteArray bytes;
};

// Everything the plug-in told its callbacks, in order.
struct Recorder {
    QStringList availability; // text forms: "poweredOn", ...
    QList<BleDevice> devices;
    QList<Change> changes;
    QList<Value> values;

    // The callbacks capture this Recorder by pointer, so it must neither move nor go away while
    // the plug-in can still call them. That is why cleanup() drops the plug-in first.
    void attach(BleCentralPlugin& plugin) {
        plugin.setAvailabilityCallback([this](BleAvailability a) { availability.append(toString(a)); });
        plugin.setScanResultCallback([this](const BleDevice& d) { devices.append(d); });
        plugin.setConnectionChangeCallback([this](const QString& id, bool connected, const QString& error) {
            changes.append(Change{id, connected, error});
        });
        plugin.setValueChangeCallback(
            [this](const QString& id, const QString& characteristic, const QByteArray& v) {
                values.append(Value{id, characteristic, v});
            });
    }
    // Counts reports, not devices: a pen reported twice counts as 2. Callers compare with an
    // earlier count to notice a new sighting.
    int seen(const QString& id) const {
        return int(
            std::count_if(devices.begin(), devices.end(), [&](const BleDevice& d) { return d.id == id; }));
    }
    // Gives each id once and sorted, so the order of the advertisements does not matter. Lists
    // compared with it have to be sorted too.
    QStringList seenIds() const {
        QStringList ids;
        for (const BleDevice& d : devices) {
            if (!ids.contains(d.id)) {
                ids.append(d.id);
            }
        }
        ids.sort();
        return ids;
    }
};

// Starts a task and keeps its outcome for QTRY_* to look at.
template <typename T>
std::shared_ptr<std::optional<T>> started(QCoro::Task<T>&& task) {
    // Both the caller and the continuation own the outcome, so a task that finishes after the test
    // has returned still writes to live memory. An empty optional means the task is still running.
    auto outcome = std::make_shared<std::optional<T>>();
    task.then([outcome](T value) { *outcome = std::move(value); });
    return outcome;
}

// The first list holds services and the third name prefixes. An empty list sets no condition.
BleScanFilter penFilter() {
    return BleScanFilter{{kPenService}, {}, {}};
}

// 36 characters are 32 hex digits and four dashes, so the form in braces, with 38, is turned down.
// Text that does not parse gives a null UUID.
bool isUuidText(const QString& text) {
    return text.size() == 36 && text == text.toLower() && !QBluetoothUuid(text).isNull();
}

// Invalid or cut sequences decode to U+FFFD and do not survive the round trip.
bool validUtf8(const QByteArray& bytes) {
    // An é cut after its first byte, C3, decodes to U+FFFD and encodes again as EF BF BD, so the
    // comparison fails.
    return QString::fromUtf8(bytes).toUtf8() == bytes;
}

} // namespace

// Lets the filter be a column type for addColumn() and QFETCH.
Q_DECLARE_METATYPE(BleScanFilter)

class TestQtBleCentral : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_scratch;
    std::unique_ptr<BluezStandIn> m_bluez;
    std::unique_ptr<QtBleCentralPlugin> m_plugin;
    std::unique_ptr<Recorder> m_rec;

    // A fresh stand-in and a fresh plug-in watching it.
    bool startWorld(const QStringList& options = {}) {
        // The daemon comes first, so that the new plug-in already meets the adapter in the state
        // the options ask for, such as missing or switched off.
        if (!m_bluez->startDaemon(options)) {
            qWarning() << m_bluez->lastError();
            return false;
        }
        m_plugin = std::make_unique<QtBleCentralPlugin>();
        m_rec = std::make_unique<Recorder>();
        // Attached after construction without losing the first state, since a new availability
        // callback is told the current one.
        m_rec->attach(*m_plugin);
        return true;
    }

    QStringList events() { return m_bluez->events(); }

    // Scans for the pen, connects, discovers and subscribes, as the link controller does.
    bool connectPen() {
        // The daemon is new for each test and does not know the pen yet. A second connection
        // within a test goes straight to reconnectPen().
        if (!m_bluez->addPen(kPen)) {
            return false;
        }
        return reconnectPen();
    }
    // Waits for counts to grow past their starting values instead of for fixed numbers, so it also
    // works later in a test. After a drop, with two changes recorded, it waits for a third.
    bool reconnectPen() {
        const int seenBefore = m_rec->seen(kPen);
        const int changesBefore = int(m_rec->changes.size());
        m_plugin->startScan(penFilter());
        if (!QTest::qWaitFor([&] { return m_rec->seen(kPen) > seenBefore; }, 5000)) {
            qWarning() << "pen not found";
            return false;
        }
        m_plugin->stopScan();
        m_plugin->connect(kPen);
        // The first new change decides: a refusal fails at once instead of using up the 5 s.
        // last() is read only when the list has grown, so it is never called on an empty one.
        if (!QTest::qWaitFor([&] { return m_rec->changes.size() > changesBefore; }, 5000) ||
            !m_rec->changes.last().connected) {
            qWarning() << "pen not connected";
            return false;
        }
        auto services = started(m_plugin->discoverServices(kPen));
        if (!QTest::qWaitFor([&] { return services->has_value(); }, 5000) || !(*services)->ok()) {
            qWarning() << "discovery failed";
            return false;
        }
        // The request to subscribe is not awaited here, so the daemon's log is the proof that it
        // arrived. The old count keeps the entry of an earlier connection from passing for the new
        // one.
        const int notifies = int(events().count(QStringLiteral("StartNotify ") + kPen));
        m_plugin->setNotificationMode(kPen, kPenService, kPenCharacteristic, BleNotificationMode::Notify);
        return QTest::qWaitFor(
            [&] { return events().count(QStringLiteral("StartNotify ") + kPen) > notifies; }, 5000);
    }

    // Turns a write that never completes into a failed status of its own, so that no empty
    // optional is read. Its 10 s run out before the plug-in's usual 15 s, so a test that wants to
    // see the plug-in's own time-out must shorten that first.
    BleStatus write(const QByteArray& value) {
        auto status = started(m_plugin->writeWithResponse(kPen, kPenService, kPenCharacteristic, value));
        if (!QTest::qWaitFor([&] { return status->has_value(); }, 10000)) {
            return BleStatus{QStringLiteral("test: write never completed")};
        }
        return **status;
    }

private Q_SLOTS:
    void initTestCase() {
        // The variable can place the bus files elsewhere. Otherwise they go into the temporary
        // folder, which removes itself.
        const QString world = qEnvironmentVariable("QUILLHUB_TEST_WORLD", m_scratch.path());
        m_bluez = std::make_unique<BluezStandIn>(world + QStringLiteral("/bluez"));
        QVERIFY2(m_bluez->startBus(), qPrintable(m_bluez->lastError()));
        // Must come before the first plug-in is made, because Qt opens its system bus connection
        // once per process and keeps it.
        m_bluez->exportEnvironment();
    }

    // The order matters: the plug-in goes before the Recorder its callbacks write to, and the
    // daemon stops last, so that the plug-in's closing calls still find it.
    void cleanup() {
        m_plugin.reset();
        m_rec.reset();
        QTest::qWait(20); // let deferred deletions run
        m_bluez->stopDaemon();
    }

    void cleanupTestCase() { m_bluez.reset(); }

    void missingAdapterIsUnsupported() {
        QVERIFY(startWorld({QStringLiteral("--no-adapter")}));
        QTRY_COMPARE(m_rec->availability, QStringList{"unsupported"});
        auto availability = started(m_plugin->availability());
        QTRY_VERIFY(availability->has_value());
        QCOMPARE(toString(**availability), QStringLiteral("unsupported"));

        // Nothing to scan with, and a connection request fails instead of hanging.
        m_plugin->startScan(penFilter());
        m_plugin->connect(kPen);
        QCOMPARE(m_rec->changes.size(), 0); // never called back from inside connect()
        QTRY_COMPARE(m_rec->changes.size(), 1);
        QCOMPARE(m_rec->changes[0].id, kPen);
        QVERIFY(!m_rec->changes[0].connected);
        QVERIFY(!m_rec->changes[0].error.isEmpty());
        QVERIFY(!events().contains(QStringLiteral("StartDiscovery")));
        auto state = started(m_plugin->connectionState(kPen));
        QTRY_VERIFY(state->has_value());
        QCOMPARE(toString((*state)->value), QStringLiteral("disconnected"));
    }

    // The scan is asked for while there is no adapter and has to be remembered. The availability
    // query then finds the new adapter, reports it and lets the scan begin.
    void adapterPluggedInLaterIsFoundOnTheNextQuery() {
        QVERIFY(startWorld({QStringLiteral("--no-adapter")}));
        QVERIFY(m_bluez->addPen(kPen));
        QTRY_COMPARE(m_rec->availability, QStringList{"unsupported"});
        m_plugin->startScan(penFilter());
        QVERIFY(m_bluez->setAdapterPresent(true));
        auto availability = started(m_plugin->availability());
        QTRY_VERIFY(availability->has_value());
        QCOMPARE(toString(**availability), QStringLiteral("poweredOn"));
        // Compared without waiting: the callback must have been called by the time the query has
        // its answer.
        QCOMPARE(m_rec->availability, (QStringList{"unsupported", "poweredOn"}));
        QTRY_COMPARE(m_rec->seen(kPen), 1);
    }

    void adapterPulledOutEndsTheLinkAndTheNextQueryReportsIt() {
        QVERIFY(startWorld());
        QVERIFY(connectPen());
        QTRY_COMPARE(m_rec->availability, QStringList{"poweredOn"});
        QVERIFY(m_bluez->setAdapterPresent(false));
        // The first change is the connection made by connectPen(), the second the loss of the
        // link.
        QTRY_COMPARE(m_rec->changes.size(), 2);
        QVERIFY(!m_rec->changes[1].connected);
        QVERIFY(!write("x").ok());

        // Qt signals no host-mode change for a removed adapter; the query finds out.
        auto availability = started(m_plugin->availability());
        QTRY_VERIFY(availability->has_value());
        QCOMPARE(toString(**availability), QStringLiteral("unsupported"));
        QCOMPARE(m_rec->availability, (QStringList{"poweredOn", "unsupported"}));

        QVERIFY(m_bluez->setAdapterPresent(true));
        availability = started(m_plugin->availability());
        QTRY_VERIFY(availability->has_value());
        QCOMPARE(toString(**availability), QStringLiteral("poweredOn"));
        QCOMPARE(m_rec->availability, (QStringList{"poweredOn", "unsupported", "poweredOn"}));
        QVERIFY(reconnectPen());
    }

    void adapterSwitchedOnAndOffIsReportedAndScanWaitsForIt() {
        QVERIFY(startWorld({QStringLiteral("--powered-off")}));
        QVERIFY(m_bluez->addPen(kPen));
        QTRY_COMPARE(m_rec->availability, QStringList{"poweredOff"});
        auto availability = started(m_plugin->availability());
        QTRY_VERIFY(availability->has_value());
        QCOMPARE(toString(**availability), QStringLiteral("poweredOff"));

        // A scan asked for while the adapter is off starts once it is on.
        m_plugin->startScan(penFilter());
        QVERIFY(m_bluez->setPowered(true));
        QTRY_COMPARE(m_rec->availability, (QStringList{"poweredOff", "poweredOn"}));
        QTRY_COMPARE(m_rec->seen(kPen), 1);
        QVERIFY(m_plugin->isScanning());

        QVERIFY(m_bluez->setPowered(false));
        QTRY_COMPARE(m_rec->availability, (QStringList{"poweredOff", "poweredOn", "poweredOff"}));
        availability = started(m_plugin->availability());
        QTRY_VERIFY(availability->has_value());
        QCOMPARE(toString(**availability), QStringLiteral("poweredOff"));
        QCOMPARE(m_rec->availability.size(), 3); // one report per change
        QVERIFY(!m_plugin->isScanning());

        // The scan was never stopped, so it resumes when the adapter is back.
        const int seen = m_rec->seen(kPen);
        QVERIFY(m_bluez->setPowered(true));
        QTRY_COMPARE(m_rec->availability.size(), 4);
        QTRY_VERIFY(m_rec->seen(kPen) > seen);
        QVERIFY(m_plugin->isScanning());
        // Taken away before the adapter goes off, so the Recorder must stay at four entries.
        m_plugin->setAvailabilityCallback({});
        QVERIFY(m_bluez->setPowered(false));

        // A new callback hears the current state once.
        QStringList second;
        m_plugin->setAvailabilityCallback([&](BleAvailability a) { second.append(toString(a)); });
        QTRY_COMPARE(second, QStringList{"poweredOff"});
        // The callback refers to the local list, so it has to be removed before the list goes out
        // of scope.
        m_plugin->setAvailabilityCallback({});
        QCOMPARE(m_rec->availability.size(), 4); // the replaced callback heard no more
    }

    // The rows fix how conditions combine: several services are alternatives, a service and a name
    // prefix must both match, and an empty filter lets everything through. Case does not matter in
    // service ids.
    void scanReportsOnlyWhatTheFilterAsksFor_data() {
        QTest::addColumn<BleScanFilter>("filter");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("pen service") << penFilter() << QStringList{kPen};
        QTest::newRow("no filter") << BleScanFilter{} << QStringList{kOther, kPen};
        QTest::newRow("other service") << BleScanFilter{{kHeartRateService}, {}, {}} << QStringList{kOther};
        QTest::newRow("either service")
            << BleScanFilter{{kPenService, kHeartRateService}, {}, {}} << QStringList{kOther, kPen};
        QTest::newRow("service nobody has")
            << BleScanFilter{{QStringLiteral("0000feed-0000-1000-8000-00805f9b34fb")}, {}, {}}
            << QStringList{};
        QTest::newRow("upper-case service text")
            << BleScanFilter{{kPenService.toUpper()}, {}, {}} << QStringList{kPen};
        QTest::newRow("name prefix") << BleScanFilter{{}, {}, {QStringLiteral("ORBI")}} << QStringList{kPen};
        QTest::newRow("service and a name that does not match")
            << BleScanFilter{{kPenService}, {}, {QStringLiteral("HRM")}} << QStringList{};
    }
    void scanReportsOnlyWhatTheFilterAsksFor() {
        QFETCH(BleScanFilter, filter);
        QFETCH(QStringList, expected);
        QVERIFY(startWorld());
        QVERIFY(m_bluez->addDevice(kOther, QStringLiteral("HRM"), {kHeartRateService}));
        QVERIFY(m_bluez->addPen(kPen));

        // An unfiltered observer on the same bus tells when both advertisements went by.
        QtBleCentralPlugin observer;
        Recorder seenByObserver;
        seenByObserver.attach(observer);
        observer.startScan(BleScanFilter{});
        m_plugin->startScan(filter);
        QTRY_COMPARE(seenByObserver.seenIds(), (QStringList{kOther, kPen}));
        // Leaves the filtered plug-in time to deliver something it should have held back. Without
        // this, the rows that expect no device could pass before a wrong report arrived.
        QTest::qWait(100);

        QCOMPARE(m_rec->seenIds(), expected);
        for (const BleDevice& device : m_rec->devices) {
            QCOMPARE(device.name, std::optional<QString>(device.id == kPen ? "ORBIWand" : "HRM"));
        }
        QVERIFY(events().contains(QStringLiteral("SetDiscoveryFilter le")));

        m_plugin->stopScan();
        observer.stopScan();
        QTRY_VERIFY(!m_plugin->isScanning());
        QTRY_VERIFY(events().contains(QStringLiteral("StopDiscovery")));
    }

    void scanStoppedFromItsOwnResultCallback() {
        QVERIFY(startWorld());
        QVERIFY(m_bluez->addPen(kPen));
        int results = 0;
        // Replaces the Recorder's scan callback, so results has to be counted here.
        m_plugin->setScanResultCallback([&](const BleDevice&) {
            ++results;
            m_plugin->stopScan(); // inside the discovery agent's own signal
        });
        m_plugin->startScan(penFilter());
        QTRY_COMPARE(results, 1);
        QVERIFY(!m_plugin->isScanning());
        QTRY_VERIFY(events().contains(QStringLiteral("StopDiscovery")));
        m_plugin->startScan(penFilter()); // and a new scan finds it again
        QTRY_COMPARE(results, 2);
    }

    // Follows one connection through disconnected, connecting and connected, then discovery,
    // subscription and a whole text frame.
    void penConnectsDiscoversAndStreamsAFrame() {
        QVERIFY(startWorld());
        QVERIFY(m_bluez->addPen(kPen));
        m_plugin->startScan(penFilter());
        QTRY_COMPARE(m_rec->seen(kPen), 1);
        m_plugin->stopScan();

        auto before = started(m_plugin->connectionState(kPen));
        QTRY_VERIFY(before->has_value());
        QCOMPARE(toString((*before)->value), QStringLiteral("disconnected"));
        m_plugin->connect(kPen);
        auto during = started(m_plugin->connectionState(kPen));
        // Checked without waiting on purpose. A wait would run the event loop, and the link could
        // be connected before the state was looked at.
        QVERIFY(during->has_value());
        QCOMPARE(toString((*during)->value), QStringLiteral("connecting"));
        QTRY_COMPARE(m_rec->changes.size(), 1);
        QCOMPARE(m_rec->changes[0].id, kPen);
        QVERIFY(m_rec->changes[0].connected);
        QCOMPARE(m_rec->changes[0].error, QString());
        QVERIFY(events().contains(QStringLiteral("Connect ") + kPen));
        auto after = started(m_plugin->connectionState(kPen));
        QTRY_VERIFY(after->has_value());
        QCOMPARE(toString((*after)->value), QStringLiteral("connected"));

        auto discovered = started(m_plugin->discoverServices(kPen));
        QTRY_VERIFY(discovered->has_value());
        QVERIFY2((*discovered)->ok(), qPrintable((*discovered)->error));
        // A map, so the order in which services were discovered does not matter.
        QMap<QString, QStringList> services;
        for (const BleService& service : (*discovered)->value) {
            QVERIFY2(isUuidText(service.id), qPrintable(service.id));
            QStringList characteristics;
            for (const BleCharacteristic& characteristic : service.characteristics) {
                QVERIFY2(isUuidText(characteristic.id), qPrintable(characteristic.id));
                characteristics.append(characteristic.id);
            }
            services.insert(service.id, characteristics);
        }
        QCOMPARE(services, (QMap<QString, QStringList>{{kDeviceInformation, {kManufacturerName}},
                                                       {kPenService, {kPenCharacteristic}}}));

        m_plugin->setNotificationMode(kPen, kPenService, kPenCharacteristic, BleNotificationMode::Notify);
        QTRY_VERIFY(events().contains(QStringLiteral("StartNotify ") + kPen));

        const QString text =
            QStringLiteral("Scan: Hello ORBIWand, 日本語のテキストを読み取ります。Fin 終わり");
        const QByteArray utf8 = text.toUtf8();
        // The frame is a start marker, slices of up to 20 bytes and an end marker. This text has
        // 83 bytes, so (83 + 19) / 20 gives 5 slices and 7 values are sent.
        const int sent = m_bluez->sendFrame(kPen, text);
        QCOMPARE(sent, 2 + (utf8.size() + 19) / 20);
        QTRY_COMPARE(m_rec->values.size(), sent);

        QCOMPARE(m_rec->values.first().bytes, QByteArray("[START]"));
        QCOMPARE(m_rec->values.last().bytes, QByteArray("[END]"));
        QByteArray joined;
        bool splitInsideACharacter = false;
        for (int i = 0; i < m_rec->values.size(); ++i) {
            const Value& value = m_rec->values[i];
            QCOMPARE(value.device, kPen);
            QCOMPARE(value.characteristic, kPenCharacteristic);
            // The first and last values are the markers and not part of the text.
            if (i == 0 || i == m_rec->values.size() - 1) {
                continue;
            }
            QVERIFY(value.bytes.size() <= 20);
            // Of the cuts after 20, 40, 60 and 80 bytes, only the one at 60 falls inside a
            // character: り takes bytes 58 to 60. Changing the text can move the cuts to character
            // borders and make the last check of this test fail.
            splitInsideACharacter = splitInsideACharacter || !validUtf8(value.bytes);
            joined += value.bytes;
        }
        QCOMPARE(joined, utf8);
        QCOMPARE(QString::fromUtf8(joined), text);
        QVERIFY(splitInsideACharacter); // the frame really exercised a character cut in two
    }

    void languageCommandGoesOutAsAcknowledgedWrites() {
        QVERIFY(startWorld());
        QVERIFY(connectPen());
        const QByteArray command = QByteArrayLiteral("langId:zh-HK-x-quill");
        QCOMPARE(command.size(), 20);
        // One byte past the 20 that fit in a slice, so the command needs a second write holding
        // just "1", logged below as hex 31.
        const QByteArray longer = command + "1";
        for (const QByteArray& slice : {longer.left(20), longer.mid(20)}) {
            const BleStatus status = write(slice);
            QVERIFY2(status.ok(), qPrintable(status.error));
        }
        QCOMPARE(m_bluez->writes(kPen), (QList<QByteArray>{longer.left(20), QByteArray("1")}));
        const QStringList writes = events().filter(QStringLiteral("WriteValue"));
        // "request" is the type BlueZ uses for a write that the device has to acknowledge.
        QCOMPARE(writes,
                 (QStringList{QStringLiteral("WriteValue %1 %2 request").arg(kPen, longer.left(20).toHex()),
                              QStringLiteral("WriteValue %1 31 request").arg(kPen)}));
    }

    void overlappingWritesEachGetTheirOwnOutcome() {
        QVERIFY(startWorld());
        QVERIFY(connectPen());
        // The replies are used up one per write, so the second write alone is refused.
        QVERIFY(m_bluez->setWriteReply(kPen, QStringLiteral("ack,org.bluez.Error.Failed,ack")));
        // All three are started before any is awaited. The refusal must reach the second task and
        // neither of its neighbours, and the values must arrive in the order of the calls.
        auto first = started(m_plugin->writeWithResponse(kPen, kPenService, kPenCharacteristic, "one"));
        auto second = started(m_plugin->writeWithResponse(kPen, kPenService, kPenCharacteristic, "two"));
        auto third = started(m_plugin->writeWithResponse(kPen, kPenService, kPenCharacteristic, "three"));
        QTRY_VERIFY(first->has_value() && second->has_value() && third->has_value());
        QVERIFY2((*first)->ok(), qPrintable((*first)->error));
        QVERIFY(!(*second)->ok());
        QVERIFY2((*third)->ok(), qPrintable((*third)->error));
        QCOMPARE(m_bluez->writes(kPen), (QList<QByteArray>{"one", "two", "three"}));
    }

    // Error names the daemon gives as its answer to the write.
    void rejectedWriteIsAnError_data() {
        QTest::addColumn<QString>("errorName");
        QTest::newRow("invalid length") << QStringLiteral("org.bluez.Error.InvalidValueLength");
        QTest::newRow("not permitted") << QStringLiteral("org.bluez.Error.NotPermitted");
        QTest::newRow("failed") << QStringLiteral("org.bluez.Error.Failed");
    }
    void rejectedWriteIsAnError() {
        QFETCH(QString, errorName);
        QVERIFY(startWorld());
        QVERIFY(connectPen());
        QVERIFY(m_bluez->setWriteReply(kPen, errorName));
        const BleStatus rejected = write("langId:en-US");
        QVERIFY(!rejected.ok());
        // Shows that the error came from the daemon's answer and not from the plug-in giving up
        // waiting.
        QVERIFY2(!rejected.error.contains(QStringLiteral("timed out")), qPrintable(rejected.error));

        // The next write gets its own outcome, not the rejected one's.
        QVERIFY(m_bluez->setWriteReply(kPen, QStringLiteral("ack")));
        const BleStatus accepted = write("langId:ja-JP");
        QVERIFY2(accepted.ok(), qPrintable(accepted.error));
        QCOMPARE(m_bluez->writes(kPen), (QList<QByteArray>{"langId:en-US", "langId:ja-JP"}));
    }

    void unansweredWriteTimesOut() {
        QVERIFY(startWorld());
        QVERIFY(connectPen());
        m_plugin->setOperationTimeout(300ms);
        QVERIFY(m_bluez->setWriteReply(kPen, QStringLiteral("never")));
        QElapsedTimer clock;
        clock.start();
        const BleStatus status = write("langId:en-US");
        QVERIFY(!status.ok());
        QVERIFY2(status.error.contains(QStringLiteral("timed out")), qPrintable(status.error));
        // A little under 300 ms, because a timer may fire slightly early.
        QVERIFY(clock.elapsed() >= 290);
        // The value did reach the pen. A timed-out status says that no answer came, not that
        // nothing was written.
        QCOMPARE(m_bluez->writes(kPen), QList<QByteArray>{"langId:en-US"});
    }

    void unansweredConnectTimesOutAndALaterOneSucceeds() {
        QVERIFY(startWorld());
        QVERIFY(m_bluez->addPen(kPen));
        QVERIFY(m_bluez->setConnectReply(kPen, QStringLiteral("never")));
        // Set before connect(), so that the attempt runs under the short limit.
        m_plugin->setOperationTimeout(300ms);
        m_plugin->startScan(penFilter());
        QTRY_VERIFY(m_rec->seen(kPen) > 0);
        m_plugin->stopScan();
        m_plugin->connect(kPen);
        QTRY_COMPARE(m_rec->changes.size(), 1);
        QVERIFY(!m_rec->changes[0].connected);
        QVERIFY2(m_rec->changes[0].error.contains(QStringLiteral("timed out")),
                 qPrintable(m_rec->changes[0].error));
        auto state = started(m_plugin->connectionState(kPen));
        QTRY_VERIFY(state->has_value());
        QCOMPARE(toString((*state)->value), QStringLiteral("disconnected"));

        QVERIFY(m_bluez->setConnectReply(kPen, QStringLiteral("ack")));
        // Back to a long limit, so that the second attempt is not cut off after 300 ms.
        m_plugin->setOperationTimeout(15s);
        m_plugin->connect(kPen);
        // Exactly two changes: the failed attempt was reported once and left nothing behind that
        // would disturb the next.
        QTRY_COMPARE(m_rec->changes.size(), 2);
        QVERIFY(m_rec->changes[1].connected);
    }

    void refusedConnectIsReportedAsDisconnected() {
        QVERIFY(startWorld());
        QVERIFY(m_bluez->addPen(kPen));
        QVERIFY(m_bluez->setConnectReply(kPen, QStringLiteral("org.bluez.Error.Failed")));
        m_plugin->startScan(penFilter());
        QTRY_VERIFY(m_rec->seen(kPen) > 0);
        m_plugin->stopScan();
        m_plugin->connect(kPen);
        QTRY_COMPARE(m_rec->changes.size(), 1);
        QVERIFY(!m_rec->changes[0].connected);
        QVERIFY(!m_rec->changes[0].error.isEmpty());
        // A refusal must show up as such, not as the time-out of the test above.
        QVERIFY(!m_rec->changes[0].error.contains(QStringLiteral("timed out")));
    }

    void droppedPenEndsPendingWorkAndIsFoundAndReconnected_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("switched off and on") << QStringLiteral("drop");
        QTest::newRow("out of range and back") << QStringLiteral("range");
        QTest::newRow("adapter off and on") << QStringLiteral("adapter");
    }
    // However the link is lost, the same has to follow: one change to disconnected, an early error
    // for the write under way, errors for later writes, and a full recovery through
    // reconnectPen().
    void droppedPenEndsPendingWorkAndIsFoundAndReconnected() {
        QFETCH(QString, how);
        QVERIFY(startWorld());
        QVERIFY(connectPen());
        QCOMPARE(m_rec->changes.size(), 1);

        // A write the pen never answers is under way when the link goes.
        QVERIFY(m_bluez->setWriteReply(kPen, QStringLiteral("never")));
        auto pending =
            started(m_plugin->writeWithResponse(kPen, kPenService, kPenCharacteristic, "langId:en-US"));
        // Makes sure the write has reached the daemon before the link goes. Otherwise the test
        // could cover a write that was never sent.
        QTRY_COMPARE(m_bluez->writes(kPen).size(), 1);
        if (how == QLatin1String("drop")) {
            QVERIFY(m_bluez->dropConnection(kPen));
        } else if (how == QLatin1String("range")) {
            QVERIFY(m_bluez->leaveRange(kPen));
        } else {
            QVERIFY(m_bluez->setPowered(false));
        }
        QTRY_COMPARE(m_rec->changes.size(), 2);
        QCOMPARE(m_rec->changes[1].id, kPen);
        QVERIFY(!m_rec->changes[1].connected);
        QTRY_VERIFY(pending->has_value()); // well before the 15 s time-out
        QVERIFY(!(*pending)->ok());
        QVERIFY2(!(*pending)->error.contains(QStringLiteral("timed out")), qPrintable((*pending)->error));
        auto state = started(m_plugin->connectionState(kPen));
        QTRY_VERIFY(state->has_value());
        QCOMPARE(toString((*state)->value), QStringLiteral("disconnected"));
        const BleStatus afterDrop = write("x");
        QVERIFY(!afterDrop.ok());

        // Back again: found by a new scan and connected like the first time.
        if (how == QLatin1String("range")) {
            QVERIFY(m_bluez->enterRange(kPen));
        } else if (how == QLatin1String("adapter")) {
            QVERIFY(m_bluez->setPowered(true));
            // Waits until the plug-in itself has heard that the adapter is back, not just the
            // daemon.
            QTRY_COMPARE(m_rec->availability.last(), QStringLiteral("poweredOn"));
        }
        // The "never" set above would otherwise hold for the write at the end of the test too.
        QVERIFY(m_bluez->setWriteReply(kPen, QStringLiteral("ack")));
        QVERIFY(reconnectPen());
        QCOMPARE(m_rec->changes.size(), 3);
        QVERIFY(m_rec->changes[2].connected);
        // Emptied so that the indexes below count from the new frame: marker, text, marker.
        // "again" has 5 bytes and fits in one slice, which makes 3 values.
        m_rec->values.clear();
        QCOMPARE(m_bluez->sendFrame(kPen, QStringLiteral("again")), 3);
        QTRY_COMPARE(m_rec->values.size(), 3);
        QCOMPARE(m_rec->values[1].bytes, QByteArray("again"));
        const BleStatus written = write("langId:en-US");
        QVERIFY2(written.ok(), qPrintable(written.error));
    }

    void teardownTurnsNotificationsOffBeforeDisconnecting() {
        QVERIFY(startWorld());
        QVERIFY(connectPen());
        // Clears the log of the connection steps, so that it can be compared below as a whole.
        QVERIFY(m_bluez->clearEvents());
        m_plugin->setNotificationMode(kPen, kPenService, kPenCharacteristic, BleNotificationMode::Off);
        // Called without waiting for the notifications to be off. The plug-in has to keep the two
        // requests in order itself, as the log must show StopNotify before Disconnect.
        m_plugin->disconnect(kPen);
        QTRY_COMPARE(m_rec->changes.size(), 2);
        QVERIFY(!m_rec->changes[1].connected);
        QCOMPARE(m_rec->changes[1].error, QString());
        QCOMPARE(events(),
                 (QStringList{QStringLiteral("StopNotify ") + kPen, QStringLiteral("Disconnect ") + kPen}));
        // With the subscription gone, no value is sent at all.
        QCOMPARE(m_bluez->sendFrame(kPen, QStringLiteral("late")), 0);
    }

    void destroyingThePluginEndsEverythingAndClosesTheLink() {
        QVERIFY(startWorld());
        QVERIFY(connectPen());
        QVERIFY(m_bluez->setWriteReply(kPen, QStringLiteral("never")));
        auto pending =
            started(m_plugin->writeWithResponse(kPen, kPenService, kPenCharacteristic, "langId:en-US"));
        // The write has to be under way at the daemon, so that the destruction meets a task that
        // is really waiting.
        QTRY_COMPARE(m_bluez->writes(kPen).size(), 1);
        m_plugin->setNotificationMode(kPen, kPenService, kPenCharacteristic, BleNotificationMode::Off);
        // m_rec outlives the plug-in here, so a callback made during or after its destruction
        // would raise this count.
        const int changes = int(m_rec->changes.size());

        m_plugin.reset();
        // Not a QTRY check, because no event loop runs between the reset and this line. The
        // outcome can be read although the plug-in is gone, since started() shares its ownership.
        QVERIFY(pending->has_value()); // answered during the destruction itself
        QVERIFY(!(*pending)->ok());
        // The daemon logs the disconnection from its own process, so this one has to be waited
        // for.
        QTRY_VERIFY(events().contains(QStringLiteral("Disconnect ") + kPen));
        QCOMPARE(m_rec->changes.size(), changes); // no callback once destroyed
    }
};

QTEST_GUILESS_MAIN(TestQtBleCentral)
#include "tst_qt_ble_central.moc"
