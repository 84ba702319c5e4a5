// The scanner link end to end: BLEHelper::INSTANCE and its controller driving the
// simulated pen, with a home page of a real application root as context.

#include "tests/support/app_fixture.h"
#include "tests/support/ble_test_support.h"
#include "ui/link/ble_common.h"
#include "ui/link/ble_helper.h"
#include "ui/my_app.h"
#include "ui/provider/app_scope.h"
#include "ui/provider/ble_result_provider.h"
#include "ui/provider/ble_state_provider.h"
#include "ui/widgets/page.h"

#include <QCoroTask>
#include <QRandomGenerator>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

using namespace std::chrono_literals;
using ByteList = QList<QByteArray>;

namespace {

// The pen's id constants are converted once here, so that log lines built by concatenation and
// comparisons with recorded requests use the same QString values.
const QString kPen = QString::fromLatin1(SimulatedPen::kDefaultDeviceId);
const QString kService = QString::fromLatin1(SimulatedPen::kServiceId);
const QString kCharacteristic = QString::fromLatin1(SimulatedPen::kCharacteristicId);

// Both parameters are taken by value, so the coroutine frame owns the task and a share of the
// slot. The slot therefore stays alive until the command answers, even if the test that started it
// has let go of its own pointer.
QCoro::Task<> keepResult(QCoro::Task<bool> task, std::shared_ptr<std::optional<bool>> result) {
    *result = co_await std::move(task);
}

// Starts a command without waiting, as the home page does; the result lands in the returned slot.
std::shared_ptr<std::optional<bool>> send(const QString& text) {
    // The slot has three readings: no value while the command is unanswered, false once it failed,
    // true once it was sent. The task from keepResult() is dropped at once. QCoro tasks start
    // running when called, so the part of sendData() before its first suspension has run by the
    // time this returns.
    auto result = std::make_shared<std::optional<bool>>();
    keepResult(BLEHelper::INSTANCE.sendData(text), result);
    return result;
}

// Standard output goes nowhere while it lives (the log prints every line there).
class QuietStdout {
public:
    // Text already buffered belongs to the old destination, so it is flushed before the switch.
    // The redirection is made on descriptor 1 itself and so catches whatever writes there, not
    // just stdio. The descriptor for /dev/null can be closed afterwards because descriptor 1 is
    // then a duplicate of it.
    QuietStdout() {
        std::fflush(stdout);
        m_saved = ::dup(1);
        const int devNull = ::open("/dev/null", O_WRONLY);
        ::dup2(devNull, 1);
        ::close(devNull);
    }
    // The flush has to come before the descriptor is put back, otherwise lines still buffered from
    // the quiet stretch would appear on the restored output.
    ~QuietStdout() {
        std::fflush(stdout);
        ::dup2(m_saved, 1);
        ::close(m_saved);
    }

private:
    // Duplicate of the original descriptor 1, the only way back to it while the object lives.
    int m_saved = -1;
};

} // namespace

// Each test gets a fresh application world from init(), while BLEHelper::INSTANCE is one object
// shared by all of them. Tests act on the simulated pen or the helper, call settle() to let the
// consequences run out, and then compare four views: published states, log lines, requests
// recorded by the pen, and the controller's own state.
class TestBleLink : public QObject {
    Q_OBJECT
private:
    using enum LinkState;

    // Held in an optional so that init() can build it and cleanup() can tear it down around every
    // test function.
    std::optional<AppFixture> m_world;
    Page* m_home = nullptr;
    // One entry for each changed() signal, not for each different value, so the same state twice
    // in a row means that it was published twice.
    QList<LinkState> m_published;

    // The providers are looked up through the home page's scope, so state() and text() may be used
    // only after init() has seen the page built.
    BLEStateProvider& state() { return AppScope::of(m_home)->bleStateProvider(); }
    TextController& text() { return AppScope::of(m_home)->bleResultProvider().textController(); }
    // The controller is fetched anew on each call, because init() and dispose() change what the
    // helper holds. The cast is unchecked and relies on the controller being a CommonBle.
    CommonBle* ble() { return static_cast<CommonBle*>(BLEHelper::INSTANCE.controller()); }
    SimulatedPen& pen() { return m_world->pen(); }
    void settle() { m_world->settle(); }
    // Keeps the link's own lines, the toasts and the scan resets, in log order. Exact list
    // comparisons then do not depend on what other parts of the application log.
    QStringList linkLog() {
        QStringList lines;
        for (const QString& line : m_world->log()) {
            if (line.startsWith(QLatin1String("ble ")) || line.startsWith(QLatin1String("show toast:")) ||
                line.startsWith(QLatin1String("reset scan"))) {
                lines << line;
            }
        }
        return lines;
    }
    QStringList toasts() { return bletest::linesStartingWith(m_world->log(), QStringLiteral("show toast:")); }
    // Matching is by prefix, so the choice of prefix matters: "ble send data:" counts successes
    // only, since failures are logged as "ble send data '", while "ble send data" counts both.
    int count(const QString& prefix) {
        return static_cast<int>(bletest::linesStartingWith(m_world->log(), prefix).size());
    }
    // The home page's first frame: the controller comes up and checks the adapter.
    void start() {
        BLEHelper::INSTANCE.init(m_home);
        BLEHelper::INSTANCE.checkBLE();
        settle();
    }
    // The published states are cleared at the end, so a test that begins here lists only what
    // happens after the connection.
    void startConnected() {
        start();
        QCOMPARE(state().state(), Connected);
        QVERIFY(pen().isSubscribed());
        m_published.clear();
    }
    // False covers both a failed command and one not yet answered. Where the difference matters,
    // the tests also look at has_value().
    bool wait(const std::shared_ptr<std::optional<bool>>& result) {
        settle();
        return result->has_value() && **result;
    }

private Q_SLOTS:
    // Runs before every other test function, so it sees the default interval before any of them
    // calls setScanTickInterval().
    void initTestCase() {
        // The product counts the scan down in seconds; tests that wait for the end shorten it.
        QCOMPARE(CommonBle::scanTickInterval(), 1000ms);
    }

    // The order matters. The builder passed to start() stores the page in m_home, and the
    // providers can be reached only once it exists. States are recorded from then on, so nothing
    // published while the application starts is counted. Notifications are cut to 20 bytes, which
    // makes longer frames arrive in several pieces.
    void init() {
        m_world.emplace();
        pen().setChunkSizes({20});
        m_world->start([this] { return m_home = new Page; }, QSize(400, 600));
        QTRY_VERIFY(m_home);
        m_published.clear();
        connect(&state(), &BLEStateProvider::changed, this, [this] { m_published << state().state(); });
    }
    // m_home is cleared along with the world because the next init() waits for it to become
    // non-null. A stale pointer would end that wait before the new page exists.
    void cleanup() {
        m_world.reset();
        m_home = nullptr;
    }

    void startupFindsConnectsAndReceives() {
        start();
        // The first NotConnected comes from the adapter's report that it is on, before any pen has
        // been seen. The other two belong to the connection attempt.
        QCOMPARE(m_published, (QList<LinkState>{NotConnected, Connecting, Connected}));
        QVERIFY(BLEHelper::INSTANCE.isOpenBLE());
        // The scan filter carries the service alone. Choosing by name is left to the controller,
        // which is what acceptedNames() checks.
        QCOMPARE(pen().lastScanFilter().services, QStringList{kService});
        QVERIFY(pen().lastScanFilter().manufacturerData.isEmpty());
        QVERIFY(pen().lastScanFilter().namePrefixes.isEmpty());
        QCOMPARE(pen().operationTimeout(), 15000ms);
        QVERIFY(!pen().isScanning());
        QVERIFY(!ble()->scanTimer());
        QVERIFY(pen().isSubscribed());
        QCOMPARE(pen().notificationRequests().size(), 1);
        QCOMPARE(pen().notificationRequests().first().characteristicId, kCharacteristic);

        const QString penId = kPen;
        // The full order is pinned. The connect line comes before the scan is stopped, and the
        // toast appears before the services are read, so it announces the link and not a usable
        // text channel. Characteristics are listed only under the service marked true.
        QCOMPARE(linkLog(), (QStringList{
                                "ble check state:0, type:3",
                                "ble is turn on",
                                "ble is open",
                                "ble start scan device",
                                "ble scan device: ORBIWand, " + penId + ", pair:null",
                                "ble connect device:" + penId + ", ORBIWand, 0, disconnected",
                                "ble stop scan device",
                                "ble device connected: " + penId + ", " + penId + ", null",
                                "ble connected device: ORBIWand, " + penId + ", 1",
                                "show toast:Bluetooth connected",
                                "ble get service list: 3",
                                "ble service uuid:00001800-0000-1000-8000-00805f9b34fb, false",
                                "ble service uuid:0000fff7-0000-1000-8000-00805f9b34fb, true",
                                "ble get characteristic list:2",
                                "ble characteristic uuid:00002a37-0000-1000-8000-00805f9b34fb, true",
                                "ble characteristic uuid:0000fff9-0000-1000-8000-00805f9b34fb, false",
                                "ble service uuid:0000180a-0000-1000-8000-00805f9b34fb, false",
                            }));

        // A line of mixed Latin and Japanese text in 20-byte notifications, split inside characters.
        QVERIFY(pen().sendFrame(QStringLiteral("Scanned 日本語のテキスト line  ")));
        settle();
        // The frame was sent with two trailing spaces and shows with one. Frames sent with none,
        // such as "already there" below, also end in one space.
        QCOMPARE(text().text(), QStringLiteral("Scanned 日本語のテキスト line "));
        QVERIFY(m_world->log().contains("ble receiver " + penId + ": true, " + kCharacteristic + ":true"));
    }

    // A name must equal one of the two accepted names exactly, including case and length. The last
    // row shows that the right name is not enough when the device identifier is empty.
    void acceptedNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("hasName");
        QTest::addColumn<QString>("deviceId");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("ORBIWand") << "ORBIWand" << true << kPen << true;
        QTest::newRow("TALVEN-Q7max") << "TALVEN-Q7max" << true << kPen << true;
        QTest::newRow("lower case") << "orbiwand" << true << kPen << false;
        QTest::newRow("upper case") << "ORBIWAND" << true << kPen << false;
        QTest::newRow("other case of TALVEN") << "talven-q7max" << true << kPen << false;
        QTest::newRow("extra character") << "ORBIWand2" << true << kPen << false;
        QTest::newRow("trailing space") << "ORBIWand " << true << kPen << false;
        QTest::newRow("prefix only") << "ORBI" << true << kPen << false;
        QTest::newRow("empty name") << "" << true << kPen << false;
        QTest::newRow("no name") << "" << false << kPen << false;
        QTest::newRow("empty identifier") << "ORBIWand" << true << "" << false;
    }
    void acceptedNames() {
        QFETCH(QString, name);
        QFETCH(bool, hasName);
        QFETCH(QString, deviceId);
        QFETCH(bool, accepted);
        // An advertised empty name and no name at all are different inputs, hence the separate
        // flag: the "no name" row passes nullopt and ignores its name column.
        pen().setName(hasName ? std::optional<QString>(name) : std::nullopt);
        pen().setDeviceId(deviceId);
        start();
        QCOMPARE(pen().connectRequests(), accepted ? 1 : 0);
        // A pen that is turned down leaves no "ble scan device" line, so the count tells
        // acceptance apart as well as the connect request does.
        QCOMPARE(count(QStringLiteral("ble scan device: ")), accepted ? 1 : 0);
        QCOMPARE(state().state(), accepted ? Connected : NotConnected);
        QCOMPARE(ble()->isScanning(), !accepted); // an ignored pen leaves the scan running
    }

    void scanThatFindsNothingCountsDown() {
        // With 5 ms ticks the 15 steps take about 75 ms instead of 15 s. The interval is set
        // before start() so that this test's countdown runs with it, and the 50 ms wait at the end
        // is then worth about ten more ticks.
        CommonBle::setScanTickInterval(5ms);
        pen().setInRange(false);
        start();
        QVERIFY(ble()->isScanning());
        QTRY_VERIFY(!ble()->isScanning());
        QStringList expected;
        // The countdown starts at 15 and is logged after each tick has taken one off, so the first
        // line says 14 and the last says 0, fifteen lines in all.
        for (int count = 14; count >= 0; --count) {
            expected << QStringLiteral("ble scan timeout: 0, count:%1").arg(count);
        }
        QCOMPARE(bletest::linesStartingWith(m_world->log(), QStringLiteral("ble scan timeout: ")), expected);
        const QStringList lines = linkLog();
        // Nothing but the stop follows the last tick in the link's log: the user gets no toast
        // when a scan finds nothing.
        QCOMPARE(lines.mid(lines.indexOf("ble scan timeout: 0, count:0") + 1),
                 QStringList{"ble stop scan device"});
        // The first entry is the adapter's report at startup and the second is the end of the
        // countdown, which publishes NotConnected even though that was already the state.
        QCOMPARE(m_published, (QList<LinkState>{NotConnected, NotConnected}));
        QVERIFY(!pen().isScanning());
        QCOMPARE(pen().scanStops(), 1);
        QVERIFY(!ble()->scanTimer());
        // Nothing starts another scan by itself.
        QTest::qWait(50);
        QCOMPARE(pen().scanStarts(), 1);
    }

    void checkKeepsTheCountdownAndResetScanRenewsIt() {
        pen().setInRange(false);
        start();
        // A QPointer turns null when its timer is deleted, so the old timer can still be asked
        // about after resetScan() has replaced it.
        QPointer<QTimer> timer = ble()->scanTimer();
        QVERIFY(timer);
        QCOMPARE(timer->interval(), 1000);
        for (int i = 0; i < 3; ++i) {
            // Ticks are fired by hand, so no real second has to pass: three ticks take the
            // countdown from 15 to 12.
            bletest::fire(timer);
        }
        QCOMPARE(ble()->scanCountdown(), 12);

        // A check while a scan is running must leave it alone: same timer, same count, and no
        // second start at the pen. Otherwise repeated checks could keep a scan going without end.
        BLEHelper::INSTANCE.checkBLE();
        settle();
        QCOMPARE(ble()->scanTimer(), timer.data());
        QCOMPARE(ble()->scanCountdown(), 12);
        QCOMPARE(pen().scanStarts(), 1);
        QCOMPARE(count(QStringLiteral("ble start scan device")), 1);

        // A reset swaps the countdown for a fresh one of 15 but lets the pen's scan run on, so
        // scanStarts() stays at 1.
        BLEHelper::INSTANCE.resetScan();
        settle();
        QVERIFY(ble()->scanTimer() != timer.data());
        // The old timer may be deleted already or still await deletion, and both are accepted as
        // long as it can no longer tick. The single child timer checked below shows that it does
        // not linger after settling.
        QVERIFY(!timer || !timer->isActive());
        QCOMPARE(ble()->scanCountdown(), 15);
        QCOMPARE(pen().scanStarts(), 1);
        QVERIFY(m_world->log().contains("reset scan 0, true"));
        QCOMPARE(ble()->findChildren<QTimer*>().size(), 1);
    }

    // Only NotConnected moves to Connecting. In the other states a reset publishes nothing, so it
    // neither repeats Connecting nor hides an existing connection.
    void resetScanPublishes_data() {
        QTest::addColumn<LinkState>("code");
        QTest::addColumn<QList<LinkState>>("published");
        QTest::newRow("nothing published yet") << NotPublished << QList<LinkState>{};
        QTest::newRow("already connecting") << Connecting << QList<LinkState>{};
        QTest::newRow("connected") << Connected << QList<LinkState>{};
        QTest::newRow("not connected") << NotConnected << QList<LinkState>{Connecting};
    }
    void resetScanPublishes() {
        QFETCH(LinkState, code);
        QFETCH(QList<LinkState>, published);
        // The helper is initialised without checkBLE(), so no scan is running when the reset
        // comes. Settling first lets the adapter's report publish its NotConnected before the
        // row's state is put in by hand, since it would otherwise overwrite that state.
        BLEHelper::INSTANCE.init(m_home);
        settle();
        state().updateState(code);
        m_published.clear();
        BLEHelper::INSTANCE.resetScan();
        settle();
        QCOMPARE(m_published, published);
        // The second field is false here, with no scan running. The test above resets in the
        // middle of a scan and gets true.
        QVERIFY(m_world->log().contains(QStringLiteral("reset scan %1, false").arg(static_cast<int>(code))));
        QCOMPARE(pen().scanStarts(), 0); // the connection page's check starts the scan, not this
        QVERIFY(!ble()->scanTimer());
    }

    // A link that exists already skips the connect request, the Connecting state and the toast,
    // but its services still have to be read and its notifications switched on before text can
    // arrive.
    void alreadyConnectedPenIsSubscribed() {
        pen().setAlreadyConnected(true);
        start();
        QCOMPARE(m_published, (QList<LinkState>{NotConnected, Connected}));
        QVERIFY(m_world->log().contains("ble connect device:" + kPen + ", ORBIWand, 0, connected"));
        QCOMPARE(pen().connectRequests(), 0);
        QCOMPARE(pen().discoveries(), 1);
        QVERIFY(pen().isSubscribed());
        QVERIFY(!toasts().contains("show toast:Bluetooth connected"));
        QVERIFY(pen().sendFrame(QStringLiteral("already there")));
        settle();
        QCOMPARE(text().text(), QStringLiteral("already there "));
    }

    void aPenBeingDiscoveredHoldsTheLinkBusy() {
        // The system had the pen connected already: its services are still being read.
        pen().setAlreadyConnected(true);
        // Discovery is held open so that the check and the repeated connection report both arrive
        // while it is in progress.
        pen().setHangDiscovery(true);
        start();
        QCOMPARE(pen().discoveries(), 1);
        QCOMPARE(ble()->linkState(), Connecting);
        // The number of scans is taken after startup and compared later, so what counts is that
        // the check adds none, whatever startup itself did.
        const int scans = pen().scanStarts();
        BLEHelper::INSTANCE.checkBLE();           // the connection page's check
        pen().reportConnectionChange(kPen, true); // the platform tells of the pen once more
        settle();
        QCOMPARE(pen().scanStarts(), scans);
        QCOMPARE(pen().discoveries(), 1);
        QVERIFY(!pen().isSubscribed());
        // Ending the stuck discovery with a timeout gives the link up. Until then it counts as
        // Connecting, which is what kept the second scan and the second discovery away.
        pen().expireHungOperations();
        settle();
        QCOMPARE(count(QStringLiteral("ble get service error:")), 1);
        QCOMPARE(ble()->linkState(), NotConnected);
    }

    // A notification is handled only if it comes from the connected device and from the text
    // characteristic. The receiver line logs these two tests as its two booleans, and the absence
    // of "ble handle:" lines shows that a value went no further.
    void eventsOfOtherDevicesAreIgnored() {
        const QString other = QStringLiteral("AA:BB:CC:DD:EE:FF");
        // While nothing is connected, even the pen's own notifications are dropped.
        pen().setInRange(false);
        start();
        pen().notifyRaw(kPen, kCharacteristic, "[END]");
        settle();
        QCOMPARE(count(QStringLiteral("ble handle:")), 0);
        QVERIFY(m_world->log().contains("ble receiver " + kPen + ": false, " + kCharacteristic + ":true"));

        // The scan begun by start() is still running, so the pen is found as soon as it comes into
        // range, without another check.
        pen().setInRange(true);
        settle();
        QCOMPARE(state().state(), Connected);
        m_published.clear();
        // Taken before the repeated connection report, which must not cause a second reading of
        // the services.
        const int discoveries = pen().discoveries();

        pen().reportConnectionChange(other, true);
        pen().reportConnectionChange(kPen, true); // the connected pen again, already connected
        // Losing a foreign device is logged but must not set off the restart that losing the
        // connected pen does.
        pen().reportConnectionChange(other, false);
        pen().notifyRaw(other, kCharacteristic, "[END]");
        pen().notifyRaw(kPen, QStringLiteral("0000fff9-0000-1000-8000-00805f9b34fb"), "[END]");
        settle();
        QVERIFY(m_world->log().contains("ble device connected: " + other + ", null, " + kPen));
        QVERIFY(m_world->log().contains("ble connected device: ORBIWand, " + kPen + ", 2"));
        QVERIFY(m_world->log().contains("ble device disconnected: " + other + ", null, " + kPen));
        QVERIFY(m_world->log().contains("ble receiver " + other + ": false, " + kCharacteristic + ":true"));
        QVERIFY(m_world->log().contains("ble receiver " + kPen +
                                        ": true, 0000fff9-0000-1000-8000-00805f9b34fb:false"));
        QCOMPARE(count(QStringLiteral("ble handle:")), 0);
        QCOMPARE(pen().discoveries(), discoveries);
        QCOMPARE(count(QStringLiteral("ble restart")), 0);
        QCOMPARE(m_published, QList<LinkState>{});
        QCOMPARE(state().state(), Connected);
    }

    // Letting go means switching the notifications off, asking for the disconnect and removing all
    // four callbacks. With the callbacks gone, later events of the pen have no route to a
    // controller that has been disposed of.
    void disposeWhileConnectedLetsGoOfThePen() {
        startConnected();
        BLEHelper::INSTANCE.dispose();
        settle();
        const auto& requests = pen().notificationRequests();
        QCOMPARE(requests.last().mode, BleNotificationMode::Off);
        QCOMPARE(requests.last().deviceId, kPen);
        QCOMPARE(requests.last().serviceId, kService);
        QCOMPARE(requests.last().characteristicId, kCharacteristic);
        QCOMPARE(pen().disconnectRequests(), 1);
        QVERIFY(!pen().isConnected());
        QVERIFY(!pen().hasAvailabilityCallback() && !pen().hasScanResultCallback() &&
                !pen().hasConnectionChangeCallback() && !pen().hasValueChangeCallback());
        QVERIFY(m_world->log().contains("ble dispose"));

        // Without a controller the facade does nothing.
        QVERIFY(!BLEHelper::INSTANCE.isOpenBLE());
        // The log's length serves as the baseline: the calls below must not add a single line. The
        // command still gets its answer, false, instead of being left open.
        const int lines = m_world->log().size();
        BLEHelper::INSTANCE.checkBLE();
        BLEHelper::INSTANCE.resetScan();
        QVERIFY(!wait(send(QStringLiteral("langId:de-DE"))));
        settle();
        QCOMPARE(m_world->log().size(), lines);
        QVERIFY(pen().writes().isEmpty());
    }

    // The adapter's off report has already dropped the device, so dispose() finds nothing to
    // unsubscribe or disconnect. The comparison is with the number of requests before it, as
    // subscribing at startup left one there.
    void disposeAfterTheAdapterWentOffRequestsNothing() {
        startConnected();
        pen().setAdapterState(BleAvailability::PoweredOff);
        settle();
        const int requests = static_cast<int>(pen().notificationRequests().size());
        BLEHelper::INSTANCE.dispose();
        settle();
        QCOMPARE(pen().notificationRequests().size(), requests);
        QCOMPARE(pen().disconnectRequests(), 0);
    }

    void droppedPenIsFoundAgain_data() {
        QTest::addColumn<bool>("switchedOff"); // or out of range
        QTest::newRow("out of range") << false;
        QTest::newRow("switched off") << true;
    }
    void droppedPenIsFoundAgain() {
        QFETCH(bool, switchedOff);
        startConnected();
        // A frame cut short by the drop: its text never shows.
        const ByteList chunks = pen().frameChunks("cut short by the drop");
        // Two pieces of the frame arrive and the drop comes before its end, which leaves a
        // half-built frame in the receiver when the link goes.
        QVERIFY(pen().notify(chunks.at(0)) && pen().notify(chunks.at(1)));
        settle();
        switchedOff ? pen().setPoweredOn(false) : pen().setInRange(false);
        settle();
        QCOMPARE(m_published,
                 (QList<LinkState>{NotConnected,
                                   NotConnected})); // the drop, then the fresh start's adapter report
        QVERIFY(m_world->log().contains("ble device disconnected: " + kPen + ", null, " + kPen));
        const QStringList lines = linkLog();
        const qsizetype restart = lines.indexOf("ble restart");
        QVERIFY(restart > 0);
        // A drop tears the controller down and brings it up again by itself. The adapter check
        // made this way logs type 5, where the one at startup logs type 3.
        QCOMPARE(lines.mid(restart, 5),
                 (QStringList{"ble restart", "ble dispose", "ble check state:0, type:5", "ble is turn on",
                              "ble is open"}));
        // One scan from startup and one from the restart. The second begins with the full count of
        // 15.
        QCOMPARE(count(QStringLiteral("ble start scan device")), 2);
        QVERIFY(ble()->isScanning());
        QCOMPARE(ble()->scanCountdown(), 15);

        switchedOff ? pen().setPoweredOn(true) : pen().setInRange(true);
        settle();
        QCOMPARE(m_published, (QList<LinkState>{NotConnected, NotConnected, Connecting, Connected}));
        QVERIFY(pen().isSubscribed());
        QVERIFY(pen().sendFrame(QStringLiteral("back again")));
        settle();
        // The text holds the new frame alone: the two pieces received before the drop were not put
        // in front of it.
        QCOMPARE(text().text(), QStringLiteral("back again "));
        QCOMPARE(toasts(), QStringList(2, QStringLiteral("show toast:Bluetooth connected")));
    }

    // Unlike a dropped pen, an adapter that goes off causes no restart, and one that comes back on
    // causes no scan. The link then rests until resetScan() and checkBLE() are called, as the end
    // of the test does.
    void adapterOffAndOn() {
        startConnected();
        pen().setAdapterState(BleAvailability::PoweredOff);
        settle();
        QCOMPARE(m_published, QList<LinkState>{NotConnected});
        QCOMPARE(toasts().last(), QStringLiteral("show toast:Please turn on Bluetooth"));
        QVERIFY(m_world->log().contains("ble is turn off"));
        QVERIFY(!BLEHelper::INSTANCE.isOpenBLE());
        QVERIFY(!ble()->connectedDevice() && !ble()->pendingDevice());
        QCOMPARE(count(QStringLiteral("ble device disconnected")), 0); // the report dealt with it
        QCOMPARE(count(QStringLiteral("ble restart")), 0);

        pen().setAdapterState(BleAvailability::PoweredOn);
        settle();
        QCOMPARE(m_published, (QList<LinkState>{NotConnected, NotConnected}));
        QVERIFY(BLEHelper::INSTANCE.isOpenBLE());
        QCOMPARE(pen().scanStarts(), 1); // no scan until the user asks

        // The reset publishes the first Connecting and the connection attempt found by the check's
        // scan publishes the second, so the pair in the expected list is intended.
        BLEHelper::INSTANCE.resetScan();
        BLEHelper::INSTANCE.checkBLE();
        settle();
        QCOMPARE(m_published,
                 (QList<LinkState>{NotConnected, NotConnected, Connecting, Connecting, Connected}));
    }

    // A report and a check read the adapter alike but for an unusable one: the report leaves it
    // as before any report, the check counts it as off. Passing states change nothing.
    void availabilityAfterTheAdaptersState_data() {
        // Where "changes" is false the function returns no value, and the availability column of
        // that row is not compared with anything.
        QTest::addColumn<BleAvailability>("adapter");
        QTest::addColumn<CommonBle::AdapterNews>("news");
        QTest::addColumn<bool>("changes");
        QTest::addColumn<CommonBle::Availability>("availability");
        using News = CommonBle::AdapterNews;
        using Availability = CommonBle::Availability;
        QTest::newRow("report: on") << BleAvailability::PoweredOn << News::Report << true << Availability::On;
        QTest::newRow("check: on") << BleAvailability::PoweredOn << News::Check << true << Availability::On;
        QTest::newRow("report: off") << BleAvailability::PoweredOff << News::Report << true
                                     << Availability::Off;
        QTest::newRow("check: off") << BleAvailability::PoweredOff << News::Check << true
                                    << Availability::Off;
        QTest::newRow("report: unknown")
            << BleAvailability::Unknown << News::Report << true << Availability::Unusable;
        QTest::newRow("check: unknown")
            << BleAvailability::Unknown << News::Check << true << Availability::Off;
        QTest::newRow("report: unsupported")
            << BleAvailability::Unsupported << News::Report << true << Availability::Unusable;
        QTest::newRow("check: unsupported")
            << BleAvailability::Unsupported << News::Check << true << Availability::Off;
        QTest::newRow("report: resetting")
            << BleAvailability::Resetting << News::Report << false << Availability::Unusable;
        QTest::newRow("check: unauthorized")
            << BleAvailability::Unauthorized << News::Check << false << Availability::Unusable;
    }
    void availabilityAfterTheAdaptersState() {
        QFETCH(BleAvailability, adapter);
        QFETCH(CommonBle::AdapterNews, news);
        QFETCH(bool, changes);
        QFETCH(CommonBle::Availability, availability);
        // The function is static and depends on its two arguments alone, so neither the pen nor a
        // controller takes part.
        const std::optional<CommonBle::Availability> after = CommonBle::availabilityAfter(adapter, news);
        QCOMPARE(after.has_value(), changes);
        if (changes) {
            QCOMPARE(*after, availability);
        }
    }

    void adapterUnusable_data() {
        QTest::addColumn<BleAvailability>("adapter");
        QTest::addColumn<QString>("name");
        QTest::newRow("unknown") << BleAvailability::Unknown << "unknown";
        QTest::newRow("unsupported") << BleAvailability::Unsupported << "unsupported";
    }
    void adapterUnusable() {
        QFETCH(BleAvailability, adapter);
        QFETCH(QString, name);
        // The adapter's state is set before init(), so the controller's very first report already
        // carries it. The check comes separately afterwards, which makes both readings visible:
        // Unusable after the report, Off after the check.
        pen().setAdapterState(adapter);
        BLEHelper::INSTANCE.init(m_home);
        settle();
        QCOMPARE(ble()->availability(), CommonBle::Availability::Unusable);
        QVERIFY(m_world->log().contains("ble is not available: " + name));
        BLEHelper::INSTANCE.checkBLE();
        settle();
        QVERIFY(m_world->log().contains("ble is not available"));
        QCOMPARE(ble()->availability(), CommonBle::Availability::Off);
        // One toast comes from the report and one from the check. Neither publishes a state, so
        // the provider still stands at NotPublished, whereas an adapter that is merely off
        // publishes NotConnected.
        QCOMPARE(toasts(), QStringList(2, QStringLiteral("show toast:Bluetooth unavailable")));
        QCOMPARE(m_published, QList<LinkState>{});
        QCOMPARE(state().state(), NotPublished);
        QVERIFY(!BLEHelper::INSTANCE.isOpenBLE());
        QCOMPARE(pen().scanStarts(), 0);
    }

    void adapterOffAtTheCheckStaysQuiet() {
        pen().setAdapterState(BleAvailability::PoweredOff);
        start();
        QVERIFY(m_world->log().contains("ble is close"));
        QCOMPARE(ble()->availability(), CommonBle::Availability::Off);
        QCOMPARE(toasts(),
                 QStringList{"show toast:Please turn on Bluetooth"}); // the report's, not the check's
        QCOMPARE(m_published, QList<LinkState>{NotConnected});
        QCOMPARE(pen().scanStarts(), 0);
    }

    void penWithoutItsTextChannelIsNotConnected_data() {
        QTest::addColumn<bool>("hasService");
        QTest::addColumn<bool>("hasCharacteristic");
        QTest::newRow("no service") << false << true;
        QTest::newRow("no characteristic") << true << false;
    }
    // The link itself comes up, so the user first sees the connected toast. Only reading the
    // services shows that there is nowhere to receive text, and then the controller disconnects by
    // its own request and shows the failure toast.
    void penWithoutItsTextChannelIsNotConnected() {
        QFETCH(bool, hasService);
        QFETCH(bool, hasCharacteristic);
        pen().setHasService(hasService);
        pen().setHasCharacteristic(hasCharacteristic);
        start();
        QCOMPARE(m_published, (QList<LinkState>{NotConnected, Connecting, NotConnected}));
        QVERIFY(m_world->log().contains("ble pen characteristic not found:" + kPen));
        QCOMPARE(toasts(), (QStringList{"show toast:Bluetooth connected",
                                        "show toast:Bluetooth connection failed, please try again later"}));
        QCOMPARE(pen().disconnectRequests(), 1);
        QVERIFY(!pen().isConnected());
        QVERIFY(pen().notificationRequests().isEmpty());
        QVERIFY(!ble()->connectedDevice() && !ble()->pendingDevice());
        QCOMPARE(ble()->linkState(), NotConnected);
        // Giving up here does not restart the scan as a dropped link does. The same pen would be
        // found at once and fail in the same way, over and over.
        QCOMPARE(pen().scanStarts(), 1); // not found again and again
        QVERIFY(!wait(send(QStringLiteral("langId:en-US"))));
    }

    // An error while reading the services ends like a missing characteristic: one disconnect
    // request, NotConnected, and no new scan.
    void discoveryFailureLetsGo() {
        pen().setDiscoveryError(QStringLiteral("GATT failure"));
        start();
        QVERIFY(m_world->log().contains("ble get service error:GATT failure"));
        QCOMPARE(m_published, (QList<LinkState>{NotConnected, Connecting, NotConnected}));
        QCOMPARE(pen().disconnectRequests(), 1);
        QCOMPARE(ble()->linkState(), NotConnected);
        QCOMPARE(pen().scanStarts(), 1);
    }

    // The drop comes while the services are being read and the controller starts over. When the
    // old reading finally fails, its result belongs to a link that is gone: it is logged, but must
    // not publish a state or stop the new scan.
    void discoveryOutlivedByADropChangesNothing() {
        pen().setHangDiscovery(true);
        start();
        QCOMPARE(m_published, (QList<LinkState>{NotConnected, Connecting}));
        pen().setInRange(false);
        settle();
        QCOMPARE(m_published, (QList<LinkState>{NotConnected, Connecting, NotConnected, NotConnected}));
        QVERIFY(ble()->isScanning());
        pen().expireHungOperations();
        settle();
        QVERIFY(m_world->log().contains("ble get service error:operation timed out"));
        QCOMPARE(m_published, (QList<LinkState>{NotConnected, Connecting, NotConnected,
                                                NotConnected})); // neither Connected nor another NotConnected
        QVERIFY(ble()->isScanning());
        pen().setHangDiscovery(false);
        // The restarted scan is still running, so bringing the pen back is enough to connect. This
        // shows that the late failure did no lasting harm to the new attempt.
        pen().setInRange(true);
        settle();
        QCOMPARE(state().state(), Connected);
    }

    // The "ble connect device" line includes the connection state, so it cannot be written when
    // asking for that state fails. The attempt ends there without a toast or a Connecting state,
    // and the scan runs on.
    void connectionStateQueryFailureEndsTheAttemptQuietly() {
        pen().setConnectionStateError(QStringLiteral("busy"));
        start();
        QCOMPARE(count(QStringLiteral("ble connect device")), 0);
        QVERIFY(toasts().isEmpty());
        QCOMPARE(m_published, QList<LinkState>{NotConnected});
        QCOMPARE(pen().connectRequests(), 0);
        QVERIFY(ble()->isScanning());
    }

    void severalAdvertisementsConnectOnce() {
        pen().setInRange(false);
        start();
        // Coming into range during a scan gives one advertisement and the two calls below add two
        // more, all before anything settles. Each is logged and publishes Connecting, hence three
        // of each, but only one may lead to a connect request.
        pen().setInRange(true);
        QVERIFY(pen().advertise());
        QVERIFY(pen().advertise());
        settle();
        QCOMPARE(count(QStringLiteral("ble scan device: ")), 3);
        QCOMPARE(pen().connectRequests(), 1);
        QCOMPARE(m_published,
                 (QList<LinkState>{NotConnected, Connecting, Connecting, Connecting, Connected}));
        QCOMPARE(pen().discoveries(), 1);
        QCOMPARE(toasts(), QStringList{"show toast:Bluetooth connected"});
    }

    // Commands are cut into slices of 20 bytes of UTF-8, not characters. "langId:" takes 7 bytes,
    // so 14 letters after it make 21 and leave one byte for a second write. A command of exactly
    // 40 bytes gives two full slices and no empty third.
    void commandSlices_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<ByteList>("writes");
        QTest::addColumn<QString>("langId");
        QTest::newRow("12 bytes, one write") << "langId:en-US" << ByteList{"langId:en-US"} << "en-US";
        QTest::newRow("21 bytes, 20 + 1")
            << "langId:abcdefghijklmn" << ByteList{"langId:abcdefghijklm", "n"} << "abcdefghijklmn";
        QTest::newRow("40 bytes, 20 + 20") << "langId:0123456789abcdefghijklmnopqrstuvw"
                                           << ByteList{"langId:0123456789abc", "defghijklmnopqrstuvw"}
                                           << "0123456789abcdefghijklmnopqrstuvw";
        // The text is 7 + 6 × 3 = 25 bytes. The first slice has room for 13 bytes after the
        // prefix, which is four characters and the first byte of the fifth; the second slice
        // carries that character's other two bytes and the last character.
        QTest::newRow("slice inside a character")
            << "langId:日本語日本語" << ByteList{"langId:日本語日\xe6", "\x9c\xac語"} << "日本語日本語";
        QTest::newRow("prefix alone") << "langId:" << ByteList{"langId:"} << "";
        // Text without the prefix is sent as it is and leaves the language at en-US. Empty text
        // counts as sent although no write is made.
        QTest::newRow("other text") << "hello" << ByteList{"hello"} << "en-US";
        QTest::newRow("empty text") << "" << ByteList{} << "en-US";
    }
    void commandSlices() {
        QFETCH(QString, command);
        QFETCH(ByteList, writes);
        QFETCH(QString, langId);
        startConnected();
        QVERIFY(wait(send(command)));
        QCOMPARE(pen().writtenValues(), writes);
        for (const auto& write : pen().writes()) {
            QCOMPARE(write.deviceId, kPen);
            QCOMPARE(write.serviceId, kService);
            QCOMPARE(write.characteristicId, kCharacteristic);
        }
        QCOMPARE(ble()->langId(), langId);
        QVERIFY(m_world->log().contains("ble send data:" + command + " success"));
    }

    // The language is stored even though the command fails for want of a pen. The failure adds no
    // "ble send data" line of either kind, unlike a failure in the middle of sending.
    void commandWhileNotConnectedOnlySetsTheLanguage() {
        pen().setInRange(false);
        start();
        QVERIFY(!wait(send(QStringLiteral("langId:ja-JP"))));
        QCOMPARE(ble()->langId(), QStringLiteral("ja-JP"));
        QVERIFY(m_world->log().contains("ble update langId:ja-JP"));
        QCOMPARE(count(QStringLiteral("ble send data")), 0);
        QVERIFY(pen().writes().isEmpty());
    }

    // The last column is what the pen recorded as written by the end. In the "drop" row the first
    // slice did arrive, and it is the second that finds no device.
    void commandFailures_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("error");
        QTest::addColumn<ByteList>("writes");
        QTest::newRow("write rejected") << "reject"
                                        << "write rejected" << ByteList{};
        QTest::newRow("write times out") << "hang"
                                         << "operation timed out" << ByteList{};
        QTest::newRow("pen gone between slices") << "drop"
                                                 << "device is NULL" << ByteList{"langId:abcdefghijklm"};
    }
    void commandFailures() {
        QFETCH(QString, fault);
        QFETCH(QString, error);
        QFETCH(ByteList, writes);
        startConnected();
        const QString command = QStringLiteral("langId:abcdefghijklmn"); // 21 bytes
        if (fault == QLatin1String("reject")) {
            pen().failNextWrites(1);
        } else {
            // The "hang" and "drop" rows both hold the first write open and differ only in how it
            // ends.
            pen().setHangWrites(true);
        }
        auto result = send(command);
        settle();
        if (fault == QLatin1String("hang")) {
            QVERIFY(!result->has_value());
            // Just one operation waits although the command needs two writes: a slice is sent only
            // after the one before it has been answered.
            QCOMPARE(pen().waitingOperations(), 1);
            pen().expireHungOperations();
        } else if (fault == QLatin1String("drop")) {
            // The device has to be gone before the first slice is acknowledged. Sending then
            // resumes, turns to the second slice and finds nothing to write to.
            pen().setAdapterState(BleAvailability::PoweredOff);
            settle();
            pen().acknowledgeHungWrites(); // the first slice's acknowledgement comes late
        }
        QVERIFY(!wait(result));
        // wait() gives false for an unanswered command too, so this line is what proves that the
        // failure was reported.
        QVERIFY(result->has_value());
        QVERIFY(m_world->log().contains("ble send data '" + command + "' error:" + error));
        QCOMPARE(count(QStringLiteral("ble send data:")), 0);
        QCOMPARE(pen().writtenValues(), writes); // nothing after the failing slice
        // The language took effect when the command was given, and a failure afterwards does not
        // take it back.
        QCOMPARE(ble()->langId(), QStringLiteral("abcdefghijklmn"));
    }

    void overlappingCommandsReachThePenOneAfterTheOther() {
        startConnected();
        const QString first = QStringLiteral("first-command-0123456789-abc");  // 28 bytes
        const QString second = QStringLiteral("second-command-0123456789-xy"); // 28 bytes
        auto a = send(first);
        auto b = send(second);
        auto c = send(QStringLiteral("langId:zh-CN"));
        // Checked before any events are processed: the language changes inside the call, while the
        // slices of this command still wait behind two others.
        QCOMPARE(ble()->langId(), QStringLiteral("zh-CN")); // in force at once
        QVERIFY(wait(a) && wait(b) && wait(c));
        // Each of the two long commands is 28 bytes, so 20 + 8. The pairs must stay together in
        // the order of the calls.
        QCOMPARE(pen().writtenValues(), (ByteList{"first-command-012345", "6789-abc", "second-command-01234",
                                                  "56789-xy", "langId:zh-CN"}));

        // A failing command does not hold up the one queued behind it.
        pen().clearWrites();
        // Only the first write is refused. The failing command gives up its second slice, and both
        // slices of the next one go through.
        pen().failNextWrites(1);
        auto failing = send(first);
        auto next = send(second);
        QVERIFY(!wait(failing));
        QVERIFY(wait(next));
        QCOMPARE(pen().writtenValues(), (ByteList{"second-command-01234", "56789-xy"}));

        // Nor does a controller that goes away while commands wait their turn.
        pen().setHangWrites(true);
        // One command is now stuck at the pen and the other waits behind it. After dispose() and
        // the timeout both must come back with false, as an unanswered one would leave its caller
        // waiting for good.
        auto hung = send(first);
        auto queued = send(second);
        settle();
        BLEHelper::INSTANCE.dispose();
        pen().expireHungOperations();
        settle();
        QVERIFY(hung->has_value() && !**hung);
        QVERIFY(queued->has_value() && !**queued);
    }

    // Seeded random sequences of pen, adapter, text and command events. After
    // each step at most one countdown runs; whenever the link is quiet, a
    // published "connected" has a subscribed pen behind it; at the end every
    // frame that reached the link whole was appended exactly once, in order,
    // nothing of a cut frame shows, and no command's slices were interleaved.
    void randomEventSequences() {
        constexpr int kSequences = 10000;
        constexpr quint32 kSeed = 0x0B1E5EED;
        // With an hour between ticks no countdown fires by itself during the run. The random steps
        // fire it by hand, which keeps the outcome independent of the machine's speed.
        CommonBle::setScanTickInterval(std::chrono::hours(1)); // ticks come from the sequence
        m_world->app().hide(); // nothing to paint; toasts still go through the overlay
        // One generator with a fixed seed runs through all sequences, so a failure can be
        // repeated. The numbers drawn in a sequence depend on those before it, so repeating
        // sequence n means running from 0.
        QRandomGenerator random(kSeed);
        QString failure;
        int framesChecked = 0;
        {
            // The inner block ends before the verdict is given, so standard output is back in
            // place when QVERIFY2 reports a failure.
            QuietStdout quiet;
            for (int sequence = 0; sequence < kSequences && failure.isEmpty(); ++sequence) {
                failure = runSequence(random, sequence, framesChecked);
                if (!failure.isEmpty()) {
                    failure =
                        QStringLiteral("seed %1, sequence %2: %3").arg(kSeed).arg(sequence).arg(failure);
                }
            }
        }
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        // The sequences must reach connected pens often enough for the frame property to mean something.
        QVERIFY(framesChecked > kSequences / 4); // the sequences did reach connected pens
    }

private:
    // Returns an empty string when every property held, otherwise a description of the first one
    // broken. The pen and the engine are new for each sequence, but the home page, its text and
    // its state provider are those of init() and carry over. framesChecked is added to, not reset.
    QString runSequence(QRandomGenerator& random, int sequence, int& framesChecked) {
        // A world of its own for each sequence; its log goes nowhere.
        auto engine = std::make_unique<TestEngine>();
        engine->directories().setDocumentsDirectory(QString());
        auto pen = std::make_shared<SimulatedPen>();
        // The pen's own random choices are seeded from the shared generator, which keeps them
        // repeatable as well.
        pen->setSeed(random.generate());
        engine->add(QStringLiteral("SimulatedPen"), pen);
        // The text belongs to the home page and outlives a sequence, so what earlier sequences
        // left there has to go before the frames are looked up.
        text().clear();
        QString failure;
        // A command's position in the list is also the number written into its blocks below, which
        // is how the pen's writes are traced back to it.
        struct Command {
            QString text;
            std::shared_ptr<std::optional<bool>> result;
        };
        QList<Command> commands;
        QStringList partialTokens;
        // Whole and cut frames draw from the same counter, so no two tokens of a sequence carry
        // the same number.
        int frame = 0;

        // Starting conditions vary too: a quarter of the sequences begin out of range, a sixth
        // with the adapter off and a sixth with the pen already connected, independently of one
        // another.
        if (random.bounded(4) == 0) {
            pen->setInRange(false);
        }
        if (random.bounded(6) == 0) {
            pen->setAdapterState(BleAvailability::PoweredOff);
        }
        if (random.bounded(6) == 0) {
            pen->setAlreadyConnected(true);
        }
        BLEHelper::INSTANCE.init(m_home);
        BLEHelper::INSTANCE.checkBLE();

        // Meant for moments when everything has settled, as the published state and the pen may
        // well disagree in the middle of a change. It tests one direction only: a connected pen
        // behind a state that says otherwise is not counted as a failure.
        auto checkQuiet = [&]() -> QString {
            CommonBle* link = ble();
            if (state().state() == Connected &&
                !(pen->isConnected() && pen->isSubscribed() && link->connectedDevice())) {
                return QStringLiteral("published connected without a subscribed link");
            }
            if (link->linkState() == Connected && !pen->isConnected()) {
                return QStringLiteral("link state connected without a link");
            }
            return QString();
        };
        // Counts active timers among the controller's children. A replaced timer that is stopped
        // but not yet deleted does not count, so this must hold at any moment, even before events
        // are processed.
        auto checkAlways = [&]() -> QString {
            int running = 0;
            for (QTimer* timer : ble()->findChildren<QTimer*>()) {
                running += timer->isActive() ? 1 : 0;
            }
            return running > 1 ? QStringLiteral("%1 countdowns running").arg(running) : QString();
        };

        // Gives 8 to 39 steps, as bounded(32) yields 0 to 31.
        const int steps = 8 + static_cast<int>(random.bounded(32));
        for (int step = 0; step < steps && failure.isEmpty(); ++step) {
            switch (random.bounded(12)) {
            case 0:
                pen->setPoweredOn(!pen->isPoweredOn());
                break;
            case 1:
                pen->setInRange(!pen->isInRange());
                break;
            case 2:
                pen->setAdapterState(pen->adapterState() == BleAvailability::PoweredOn
                                         ? BleAvailability::PoweredOff
                                         : BleAvailability::PoweredOn);
                break;
            // Two of the twelve numbers lead here, so whole frames come up twice as often as any
            // other event.
            case 3:
            case 4: {
                // The closing characters keep one token from being found inside another: "f5x1"
                // would match within "f5x10", but "f5x1日本" does not. They also take several bytes
                // each, so a notification may end inside one. The random space and newline around
                // the token are trimmed off again before comparing.
                const QString token = QStringLiteral("f%1x%2日本").arg(sequence).arg(frame++);
                pen->sendFrame((random.bounded(2) ? QStringLiteral(" ") : QString()) + token +
                               (random.bounded(2) ? QStringLiteral("\n") : QString()));
                break;
            }
            case 5: {
                const QString token = QStringLiteral("p%1x%2").arg(sequence).arg(frame++);
                partialTokens << token;
                const ByteList chunks = pen->frameChunks(token.toUtf8());
                // Sends at least one piece and always holds back the last: with three pieces, one
                // or two go out. The frame must consist of two or more pieces for this to cut it.
                const int sent = 1 + static_cast<int>(random.bounded(static_cast<int>(chunks.size()) - 1));
                for (int i = 0; i < sent; ++i) {
                    pen->notify(chunks.at(i));
                }
                break;
            }
            case 6: {
                static const QStringList languages{"langId:en-US", "langId:ja-JP", "langId:zh-CN",
                                                   "langId:de-DE"};
                QString command;
                if (random.bounded(2)) {
                    command = languages.at(static_cast<int>(random.bounded(languages.size())));
                } else {
                    // Blocks of exactly one slice, each naming its command and place.
                    const int blocks = 2 + static_cast<int>(random.bounded(2));
                    // "#0007:1:" is 8 characters, and the dots fill it up to kMaxChunk, so every
                    // write of such a command starts with its own label. commands.size() is the
                    // index that the command is about to get. At most 39 steps make at most 39
                    // commands, well within four digits.
                    for (int b = 0; b < blocks; ++b) {
                        command +=
                            QStringLiteral("#%1:%2:").arg(commands.size(), 4, 10, QLatin1Char('0')).arg(b);
                        command += QString(SimulatedPen::kMaxChunk - 8, QLatin1Char('.'));
                    }
                }
                // Hits whichever write comes next, which may belong to an earlier command still in
                // the queue and not to the one given below.
                if (random.bounded(8) == 0) {
                    pen->failNextWrites(1);
                }
                // Nothing waits for the answer here, so commands pile up and overlap with drops,
                // adapter changes and each other.
                commands.append(Command{command, send(command)});
                break;
            }
            case 7:
                BLEHelper::INSTANCE.checkBLE();
                break;
            case 8:
                BLEHelper::INSTANCE.resetScan();
                break;
            case 9:
                // There is no timer unless a scan is counting down, and the step then does
                // nothing.
                if (QTimer* timer = ble()->scanTimer()) {
                    bletest::fire(timer);
                }
                break;
            case 10:
                pen->advertise();
                break;
            case 11:
                pen->setAlreadyConnected(!pen->isConnected());
                break;
            }
            failure = checkAlways();
            if (!failure.isEmpty()) {
                break;
            }
            // Seven steps in ten settle fully. The rest only process the events at hand, so the
            // next event can strike while a connection, a discovery or a write is still under way,
            // and checkQuiet() is left out there.
            if (random.bounded(10) < 7) {
                bletest::settle(*pen);
                failure = checkQuiet();
            } else {
                QCoreApplication::processEvents();
            }
            if (failure.isEmpty()) {
                failure = checkAlways();
            }
        }
        // Everything in flight has to land before the text is compared with the frames that the
        // pen delivered.
        bletest::settle(*pen);
        if (failure.isEmpty()) {
            failure = checkQuiet();
        }

        // Every frame delivered whole appears once, in delivery order; nothing else of the pen's does.
        const QString all = text().text();
        // The search moves on past each token it finds. A frame that is lost or out of order is
        // then not found from here on, and a repeated one turns up in the second search behind it.
        qsizetype at = 0;
        for (const QByteArray& delivered : pen->deliveredFrames()) {
            if (!failure.isEmpty()) {
                break;
            }
            const QString token = QString::fromUtf8(delivered).trimmed();
            const qsizetype found = all.indexOf(token, at);
            if (found < 0 || all.indexOf(token, found + token.size()) >= 0) {
                failure =
                    QStringLiteral("frame %1 not appended exactly once, in order: \"%2\"").arg(token, all);
            }
            at = found + token.size();
            ++framesChecked;
        }
        for (const QString& token : partialTokens) {
            if (failure.isEmpty() && all.contains(token)) {
                failure = QStringLiteral("cut frame %1 shows").arg(token);
            }
        }
        // Text and delivered frames must be both present or both absent, which also catches stray
        // text that contains no known token.
        if (failure.isEmpty() && pen->deliveredFrames().isEmpty() != all.trimmed().isEmpty()) {
            failure = QStringLiteral("text \"%1\" without frames").arg(all);
        }

        // Disposing before the commands are examined makes the controller go away with some of
        // them possibly still queued. After settling, each must have its answer all the same.
        BLEHelper::INSTANCE.dispose();
        bletest::settle(*pen);

        // Each multi-slice command's blocks reached the pen together and in order; a
        // command reported sent reached it whole.
        if (failure.isEmpty()) {
            const ByteList writes = pen->writtenValues();
            // Both maps are keyed by command number: one holds the places of its blocks in the
            // pen's list of writes, the other the block numbers in the same order.
            QHash<int, QList<int>> positions;
            QHash<int, QList<int>> blocks;
            for (int i = 0; i < writes.size(); ++i) {
                // Language commands fit in a single write and cannot be interleaved, so only
                // labelled blocks are collected. "#0007:1:...." splits into "0007", "1" and the
                // dots, giving command 7 and block 1.
                if (writes.at(i).startsWith('#')) {
                    const QList<QByteArray> parts = writes.at(i).mid(1).split(':');
                    positions[parts.at(0).toInt()] << i;
                    blocks[parts.at(0).toInt()] << parts.at(1).toInt();
                }
            }
            for (auto it = positions.cbegin(); it != positions.cend() && failure.isEmpty(); ++it) {
                const QList<int>& where = it.value();
                const QList<int>& which = blocks.value(it.key());
                for (int k = 0; k < where.size(); ++k) {
                    // Blocks 0, 1, 2 at places 4, 5, 6 pass, while places 4 and 6 fail because
                    // something came between them. A command that broke off after block 0 passes
                    // as well, since stopping early is allowed.
                    if (where.at(k) != where.first() + k || which.at(k) != k) {
                        failure = QStringLiteral("command %1 interleaved or out of order").arg(it.key());
                        break;
                    }
                }
            }
            for (int n = 0; n < commands.size() && failure.isEmpty(); ++n) {
                const Command& command = commands.at(n);
                if (!command.result->has_value()) {
                    failure = QStringLiteral("command %1 never answered").arg(n);
                } else if (**command.result && command.text.startsWith('#') &&
                           positions.value(n).size() != command.text.size() / SimulatedPen::kMaxChunk) {
                    failure = QStringLiteral("command %1 reported sent but not whole at the pen").arg(n);
                }
            }
        }
        pen.reset();
        engine.reset();
        return failure;
    }
};

QTEST_MAIN(TestBleLink)
#include "tst_ble_link.moc"
