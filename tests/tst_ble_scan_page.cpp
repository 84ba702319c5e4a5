// The connection page and its busy animation, with the link and the simulated pen behind them.

#include "tests/support/app_fixture.h"
#include "tests/support/ble_test_support.h"
#include "ui/l10n/l10n.h"
#include "ui/link/ble_common.h"
#include "ui/link/ble_helper.h"
#include "ui/my_app.h"
#include "ui/page/ble_scan_page.h"
#include "ui/provider/app_scope.h"
#include "ui/provider/ble_state_provider.h"
#include "ui/provider/language_provider.h"
#include "ui/widgets/my_frame_widget.h"
#include "ui/widgets/navigator.h"
#include "ui/widgets/page.h"

#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <QVariantAnimation>

using namespace std::chrono_literals;

// Each test runs in a fresh AppFixture made by init(), and acts on it in three ways: it pushes
// pages on the navigator, publishes link states through state(), and moves the simulated pen in
// and out of range. settle() lets the pending work run before the outcome is read from the
// navigator, the state and the log.
class TestBleScanPage : public QObject {
    Q_OBJECT
private:
    using enum LinkState;

    std::optional<AppFixture> m_world;
    // Set by the builder that init() hands to start(). state() goes through it, so it may be
    // called only after init() has seen it set.
    Page* m_home = nullptr;

    BLEStateProvider& state() { return AppScope::of(m_home)->bleStateProvider(); }
    Navigator& navigator() { return m_world->app().navigator(); }
    SimulatedPen& pen() { return m_world->pen(); }
    void settle() { m_world->settle(); }
    // The prefix stays on the lines, so expected lists spell out "show toast:" too.
    QStringList toasts() { return bletest::linesStartingWith(m_world->log(), QStringLiteral("show toast:")); }
    // The home page's Connect button: a fresh countdown, then the page.
    QPointer<BleScanPage> open() {
        // INSTANCE is one object for the whole process, so what an earlier scan left in it could
        // carry over into this page.
        BLEHelper::INSTANCE.resetScan();
        auto* page = new BleScanPage;
        navigator().push(page);
        // The QPointer turns null when the page is deleted; that is how the tests see that it has
        // closed.
        return page;
    }

private Q_SLOTS:
    void init() {
        m_world.emplace();
        m_world->start([this] { return m_home = new Page; }, QSize(420, 720));
        // A failure here makes Qt Test skip the test function, so no test runs with a null home
        // page.
        QTRY_VERIFY(m_home);
    }
    void cleanup() {
        m_world.reset();
        // Cleared after the world is gone, or the wait in the next init() would pass at once on
        // the stale pointer.
        m_home = nullptr;
    }

    // The expected frame is t * 24 rounded to the nearest number, halves upwards: 0.02 gives 0.48
    // and frame 0, 1.5 / 24 gives frame 2, 0.99999 gives 23.99976 and frame 24.
    void frameAt_data() {
        QTest::addColumn<double>("t");
        QTest::addColumn<int>("frame");
        QTest::newRow("start") << 0.0 << 0;
        QTest::newRow("just before the first half step") << 0.02 << 0;
        QTest::newRow("half step goes up") << 1.0 / 48 << 1;
        QTest::newRow("one and a half") << 1.5 / 24 << 2;
        QTest::newRow("middle") << 0.5 << 12;
        QTest::newRow("23.49") << 23.49 / 24 << 23;
        QTest::newRow("23.5 goes up") << 23.5 / 24 << 24;
        QTest::newRow("end of the period") << 0.99999 << 24;
    }
    void frameAt() {
        QFETCH(double, t);
        QFETCH(int, frame);
        QCOMPARE(MyFrameWidget::frameAt(t), frame);
    }

    void framesArePackedAtOneAndTwoTimes() {
        for (int frame = 0; frame < MyFrameWidget::kFrames; ++frame) {
            const QString path = MyFrameWidget::framePath(frame);
            QCOMPARE(path, QStringLiteral(":/assets/images/ic_ble_loading_%1.png").arg(frame));
            QCOMPARE(QImage(path).size(), QSize(240, 10));
            QString big = path;
            big.replace(QStringLiteral(".png"), QStringLiteral("@2x.png"));
            QCOMPARE(QImage(big).size(), QSize(480, 20));
            // At a device pixel ratio of 2 the icon has to choose the @2x picture: 240 x 10
            // logical pixels are 480 x 20 real ones.
            QCOMPARE(MyFrameWidget::frameIcon(frame).pixmap(QSize(240, 10), 2.0).size(), QSize(480, 20));
        }
        // Frames 0 and 24 meet at the wrap: they show the same picture, so the loop has no jump.
        QCOMPARE(QImage(MyFrameWidget::framePath(0)), QImage(MyFrameWidget::framePath(24)));
        // Shows that the equality above is not simply due to all pictures being alike.
        QVERIFY(QImage(MyFrameWidget::framePath(0)) != QImage(MyFrameWidget::framePath(12)));
    }

    void animationLoopsAndDrawsTheFrameOfItsClock() {
        MyFrameWidget widget;
        widget.resize(400, 40);
        widget.show();
        // The 40 asked for in resize() is not kept: the height stays that of the pictures.
        QCOMPARE(widget.height(), 10);
        QVariantAnimation* clock = widget.clock();
        QCOMPARE(clock->duration(), 1200);
        // In Qt a loop count of -1 means without end.
        QCOMPARE(clock->loopCount(), -1);
        QCOMPARE(clock->state(), QAbstractAnimation::Running);
        // It moves on by itself.
        const int first = widget.frame();
        // With 24 steps in 1200 ms the frame changes every 50 ms, far within the time this macro
        // waits.
        QTRY_VERIFY(widget.frame() != first);

        // Paused, so that the clock cannot move on between setting a time and grabbing the
        // picture.
        clock->pause();
        clock->setCurrentTime(600);
        // 600 of 1200 ms is t = 0.5, and 0.5 * 24 = 12.
        QCOMPARE(widget.frame(), 12);
        const QImage middle = widget.grab().toImage();
        clock->setCurrentTime(0);
        QCOMPARE(widget.frame(), 0);
        const QImage start = widget.grab().toImage();
        // The pulse sits in the middle of the strip at half time and outside it at the start.
        const QPoint centre(widget.width() / 2 - 10, 5);
        // A lower gray value is darker, so the pulse is drawn darker than what the strip shows
        // there at the start.
        QVERIFY(qGray(middle.pixel(centre)) < qGray(start.pixel(centre)));
        // Centred, as wide as its picture (240 of 400): nothing drawn beside it.
        for (int x = 0; x < 75; ++x) {
            // (400 - 240) / 2 leaves 80 empty columns on each side; 75 of them are compared with
            // the corner pixel, which stands for the background.
            QCOMPARE(middle.pixel(x, 5), middle.pixel(0, 0));
            QCOMPARE(middle.pixel(widget.width() - 1 - x, 5), middle.pixel(0, 0));
        }
        clock->setCurrentTime(1199);
        // 1199 / 1200 * 24 = 23.98, which rounds to the last frame just before the wrap.
        QCOMPARE(widget.frame(), 24);
    }

    void layoutAndTexts() {
        // In this state the page starts no scan and stays open, so its contents can be examined.
        state().updateState(Connecting);
        QPointer<BleScanPage> page = open();
        QTRY_VERIFY(page->isVisible());
        QCOMPARE(page->titleLabel()->text(), QStringLiteral("Bluetooth connection"));
        QCOMPARE(page->searchingLabel()->text(), QStringLiteral("Searching for nearby scanners..."));
        // Three line feeds make four lines of instructions.
        QCOMPARE(page->instructionsLabel()->text().count(QLatin1Char('\n')), 3);
        QVERIFY(page->instructionsLabel()->text().startsWith(QStringLiteral("1. Turn on the Bluetooth")));
        QVERIFY(page->instructionsLabel()->font().pointSizeF() < page->searchingLabel()->font().pointSizeF());
        QVERIFY(!page->backButton()->accessibleName().isEmpty());
        // The title is centred on the page, the back button at its leading edge, the animation above the
        // texts.
        const QPoint titleCentre = page->titleLabel()->mapTo(page, page->titleLabel()->rect().center());
        QVERIFY(qAbs(titleCentre.x() - page->width() / 2) <= 2);
        QVERIFY(page->backButton()->mapTo(page, QPoint(0, 0)).x() < 20);
        QVERIFY(page->animation()->mapTo(page, QPoint(0, 0)).y() <
                page->searchingLabel()->mapTo(page, QPoint(0, 0)).y());

        // Another interface language redraws the page in it.
        AppScope::of(m_home)->languageProvider().changeLanguage(QLocale(QLocale::German));
        // The expected text is looked up in the page's new language; the line after it proves that
        // the lookup no longer gives the English one.
        QTRY_COMPARE(page->titleLabel()->text(), S::of(page).text_ble_connect());
        QVERIFY(page->titleLabel()->text() != QStringLiteral("Bluetooth connection"));
        QCOMPARE(page->searchingLabel()->text(), S::of(page).text_scan_scanpan());
    }

    void penFoundClosesThePageWithoutAToastOfItsOwn() {
        BLEHelper::INSTANCE.init(m_home);
        settle();                            // the adapter report: 0
        QPointer<BleScanPage> page = open(); // Connect: 1, then the page checks and scans
        settle();
        QVERIFY(!page);
        QCOMPARE(navigator().top(), m_home);
        QCOMPARE(state().state(), Connected);
        QVERIFY(m_world->log().contains(QStringLiteral("蓝牙已连接")));
        QCOMPARE(toasts(), QStringList{"show toast:Bluetooth connected"});
        // One line shows that the adapter was checked once from init() up to the connection.
        QCOMPARE(bletest::linesStartingWith(m_world->log(), QStringLiteral("ble check state:")).size(), 1);
    }

    void noPenClosesWithTheFailureToast() {
        // Short ticks let the countdown run out within the five seconds that QTRY_VERIFY waits by
        // default.
        CommonBle::setScanTickInterval(5ms);
        pen().setInRange(false);
        BLEHelper::INSTANCE.init(m_home);
        settle();
        QPointer<BleScanPage> page = open();
        settle();
        // Finding no pen at first does not close the page; it goes only when the countdown is
        // over.
        QVERIFY(page);
        QVERIFY(BLEHelper::INSTANCE.controller());
        QTRY_VERIFY(!page);
        QCOMPARE(toasts(), QStringList{"show toast:Bluetooth connection failed, please try again later"});
        QCOMPARE(bletest::linesStartingWith(m_world->log(), QStringLiteral("ble scan timeout: ")).size(), 15);
        QCOMPARE(navigator().top(), m_home);
    }

    void aPenThatFailsDiscoveryIsToldOnce_data() {
        QTest::addColumn<bool>("noCharacteristic"); // else discovery itself fails
        QTest::newRow("discovery fails") << false;
        QTest::newRow("no characteristic") << true;
    }
    void aPenThatFailsDiscoveryIsToldOnce() {
        QFETCH(bool, noCharacteristic);
        if (noCharacteristic) {
            pen().setHasCharacteristic(false);
        } else {
            pen().setDiscoveryError(QStringLiteral("gatt error"));
        }
        // Out of range while the page opens, so that the failure comes with the page already on
        // the screen.
        pen().setInRange(false);
        BLEHelper::INSTANCE.init(m_home);
        settle();
        QPointer<BleScanPage> page = open();
        settle();
        pen().setInRange(true);
        settle();
        QTRY_VERIFY(!page);
        // The link and the closing page both report the failure: the user sees it once.
        QCOMPARE(toasts(), (QStringList{"show toast:Bluetooth connected",
                                        "show toast:Bluetooth connection failed, please try again later"}));
    }

    void openedBeforeTheFirstReportWaitsForIt() {
        QCOMPARE(state().state(), NotPublished);
        // Pushed without open(), so the countdown is not reset, and before BLEHelper is
        // initialised, so no state has been published.
        auto* page = new BleScanPage;
        QPointer<BleScanPage> guard(page);
        navigator().push(page);
        QTest::qWait(20);
        QVERIFY(guard); // 3: still searching
        // Set before init(), which makes the first report the page ever hears a failure.
        pen().setAdapterState(BleAvailability::PoweredOff);
        BLEHelper::INSTANCE.init(m_home); // the report arrives: 0
        settle();
        QVERIFY(!guard);
        QVERIFY(toasts().contains("show toast:Bluetooth connection failed, please try again later"));
    }

    void backButtonLeavesTheScanRunning() {
        pen().setInRange(false);
        BLEHelper::INSTANCE.init(m_home);
        // This scan is started before the page exists, so it does not belong to the page that is
        // closed below.
        BLEHelper::INSTANCE.checkBLE();
        settle();
        QPointer<BleScanPage> page = open();
        settle();
        QTest::mouseClick(page->backButton(), Qt::LeftButton);
        settle();
        QVERIFY(!page);
        QCOMPARE(navigator().top(), m_home);
        // The cast is not checked: it relies on the helper's controller being a CommonBle.
        auto* link = static_cast<CommonBle*>(BLEHelper::INSTANCE.controller());
        QVERIFY(link->isScanning());
        pen().setInRange(true);
        settle();
        QCOMPARE(state().state(), Connected);
        QCOMPARE(navigator().top(), m_home);
    }

    void openedWhileConnectingStartsNoScan() {
        pen().setInRange(false);
        BLEHelper::INSTANCE.init(m_home);
        BLEHelper::INSTANCE.checkBLE();
        settle();
        pen().setInRange(true); // found; out of reach again before the connection completes
        pen().setInRange(false);
        settle();
        QCOMPARE(state().state(), Connecting);
        // Counted just before the page opens, so any scan the page started would show as a
        // difference.
        const int scans = pen().scanStarts();
        QPointer<BleScanPage> page = open();
        settle();
        QVERIFY(page);
        QCOMPARE(pen().scanStarts(), scans);
        pen().setInRange(true); // the waiting connection completes
        settle();
        QVERIFY(!page);
        QCOMPARE(state().state(), Connected);
    }

    void furtherPublicationsWhileClosingPopNothingMore() {
        // This page makes a pop too many visible: home, this one and the scan page give depth 3,
        // one pop gives 2, a second would give 1.
        auto* below = new Page;
        navigator().push(below);
        state().updateState(Connecting);
        QPointer<BleScanPage> page = open();
        QTRY_VERIFY(page->isVisible());
        QCoreApplication::processEvents();
        QCOMPARE(navigator().depth(), 3);
        state().updateState(Connected);
        // No event loop runs between these publications, so a page that only waits for its
        // deletion would still hear them. Neither a second pop nor a failure toast may follow.
        state().updateState(NotConnected);
        state().updateState(Connected);
        QCOMPARE(navigator().depth(), 2);
        QCOMPARE(navigator().top(), below);
        QVERIFY(toasts().isEmpty());
    }
};

QTEST_MAIN(TestBleScanPage)
#include "tst_ble_scan_page.moc"
