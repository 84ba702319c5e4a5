// Typing through the desktop portal's RemoteDesktop session, against a stand-in of the portal on a
// private session bus (tests/typing/fake_portal.py): the session asked for the keyboard only, the
// user's consent given, refused or never given, the keysyms of a line sent in order and whole, a
// line with characters the user's keyboard map lacks not typed at all, a session the desktop
// closed, no portal at all, and the restore token of newer portals kept for the next session.

#include "plugins/typing/portal_text_typing.h"
#include "tests/support/test_engine.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <QCoroTask>

#include <atomic>
#include <thread>

using namespace std::chrono_literals;

namespace {

// Drives PortalTextTyping against a portal process that init() starts afresh for a test and
// cleanup() stops, while the private bus and the one connection to it last for the whole run. A
// test sets the portal's behaviour through control(), waits for prepare(), and usually types from
// a worker thread while the test thread runs the event loop. Results are checked from both ends:
// the outcome the backend returns, and the events and keysyms the portal process recorded.
const QString kStandIn = QStringLiteral("org.quillhub.PortalStandIn1");

// Runs type() on a worker so that this thread can go on delivering events inside qWaitFor(). The
// result of the wait is ignored because join() follows in either case: the worker writes to
// outcome and done on this stack frame, so the function must not return before the thread has
// ended.
TypingOutcome typeOnAThread(PortalTextTyping& typing, const QString& line) {
    TypingOutcome outcome;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        outcome = typing.type(line, {});
        done = true;
    });
    (void)QTest::qWaitFor([&] { return done.load(); }, 20000);
    worker.join();
    return outcome;
}

} // namespace

class TestPortalTyping : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_folder;
    QProcess m_bus;
    QString m_address;
    std::unique_ptr<QProcess> m_portal;
    // A pointer, because the connection can be made only after the daemon has printed its address.
    std::unique_ptr<QDBusConnection> m_connection;
    int m_connections = 0;

    QDBusConnection bus() { return *m_connection; }
    // Calls the extra interface that the portal process offers beside the portal's own ones, on
    // the same service name and object path. The call blocks for up to 5 s.
    QDBusMessage control(const QString& method, const QVariantList& arguments = {}) {
        QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.portal.Desktop"),
                                                           QStringLiteral("/org/freedesktop/portal/desktop"),
                                                           kStandIn, method);
        call.setArguments(arguments);
        return bus().call(call, QDBus::Block, 5000);
    }
    // A reply without arguments gives an empty list, since value(0) is then an invalid variant.
    QStringList events() { return control(QStringLiteral("Events")).arguments().value(0).toStringList(); }
    // Unpacks the reply by hand, as an array of structures of an int and a uint, in the order the
    // keys arrived. State 1 is a press and 0 a release, so a typed G reads {0x47, 1}, {0x47, 0}.
    QList<std::pair<int, uint>> keysyms() {
        QList<std::pair<int, uint>> keys;
        const QDBusArgument argument =
            control(QStringLiteral("Keysyms")).arguments().value(0).value<QDBusArgument>();
        argument.beginArray();
        while (!argument.atEnd()) {
            int keysym = 0;
            uint state = 0;
            argument.beginStructure();
            argument >> keysym >> state;
            argument.endStructure();
            keys.append({keysym, state});
        }
        argument.endArray();
        return keys;
    }
    // Waits in two steps, because a running process has not necessarily claimed its bus name yet.
    // Without the second wait, prepare() could run too early and find no portal.
    bool startPortal() {
        m_portal = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Puts the child on the private bus instead of the session bus of whoever runs the tests.
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
        m_portal->setProcessEnvironment(environment);
        m_portal->setProcessChannelMode(QProcess::ForwardedChannels);
        m_portal->start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(QUILLHUB_FAKE_PORTAL)});
        return m_portal->waitForStarted(10000) &&
               QTest::qWaitFor(
                   [&] {
                       return bus().interface()->isServiceRegistered(
                           QStringLiteral("org.freedesktop.portal.Desktop"));
                   },
                   10000);
    }
    // Asks the process to end and kills it after 3 s. It then waits until the bus has dropped the
    // name, or the next startPortal() could take the old registration for the new process. With no
    // process left, as in cleanupTestCase(), only that wait remains.
    void stopPortal() {
        if (m_portal) {
            m_portal->terminate();
            if (!m_portal->waitForFinished(3000)) {
                m_portal->kill();
                m_portal->waitForFinished(3000);
            }
            m_portal.reset();
        }
        (void)QTest::qWaitFor(
            [&] {
                return !bus().interface()->isServiceRegistered(
                    QStringLiteral("org.freedesktop.portal.Desktop"));
            },
            5000);
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_folder.isValid());
        // Keeps the daemon's error output apart from standard output, where the address is read.
        m_bus.setProcessChannelMode(QProcess::SeparateChannels);
        // With --nofork the daemon stays the direct child of m_bus, so terminate() reaches it.
        m_bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                    QStringLiteral("--print-address"),
                                                    QStringLiteral("--address=unix:dir=") + m_folder.path()});
        QVERIFY(m_bus.waitForStarted(10000));
        // Waits for a whole line, so that the address is not read half written.
        QVERIFY(QTest::qWaitFor([&] { return m_bus.canReadLine(); }, 10000));
        m_address = QString::fromUtf8(m_bus.readLine().trimmed());
        m_connection = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(m_address, QStringLiteral("test")));
        QVERIFY(m_connection->isConnected());
    }
    void cleanupTestCase() {
        stopPortal();
        // Lets go of the handle first, then closes the named connection, and stops the daemon
        // last.
        m_connection.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("test"));
        m_bus.terminate();
        m_bus.waitForFinished(3000);
    }
    void init() { QVERIFY(startPortal()); }
    void cleanup() { stopPortal(); }

    void consentGivenTypesTheLineAsKeysyms() {
        PortalTextTyping typing(bus(), PortalTextTyping::keymapOf(U"Grüße, ok!\n"));
        const TypingReadiness readiness = QCoro::waitFor(typing.prepare());
        QVERIFY2(readiness.ready(), qPrintable(readiness.detail));
        // A keyboard and nothing else.
        QCOMPARE(events(), (QStringList{"CreateSession", "SelectDevices types=1", "Start"}));
        const QString line = QStringLiteral("Grüße, ok!\n");
        const TypingOutcome outcome = typeOnAThread(typing, line);
        QCOMPARE(int(outcome.status), int(TypingStatus::Typed));
        // The count is in QString units, here 11 including the newline.
        QCOMPARE(outcome.typed, line.size());
        QList<std::pair<int, uint>> expected;
        // For these Latin-1 characters the keysym equals the code point, such as 0xfc for ü. The
        // newline goes out as Return, 0xff0d. Eleven characters make 22 entries, press before
        // release.
        for (const int keysym : {0x47, 0x72, 0xfc, 0xdf, 0x65, 0x2c, 0x20, 0x6f, 0x6b, 0x21, 0xff0d}) {
            expected.append({keysym, 1u});
            expected.append({keysym, 0u});
        }
        QCOMPARE(keysyms(), expected);
        typing.release();
        QTRY_VERIFY(events().contains(QStringLiteral("Close")));
    }

    void charactersOffTheUsersMapAreNotTypedAtAll() {
        PortalTextTyping typing(bus(), PortalTextTyping::keymapOf(U"abc "));
        QVERIFY(QCoro::waitFor(typing.prepare()).ready());
        // The first four characters are on the map and still nothing is typed, so the line has to
        // be checked as a whole before the first key. The detail names 日, U+65e5, the first one
        // missing.
        const TypingOutcome outcome = typeOnAThread(typing, QStringLiteral("abc 日本 abc"));
        QCOMPARE(int(outcome.status), int(TypingStatus::Unsupported));
        QCOMPARE(outcome.typed, 0);
        QVERIFY(outcome.detail.contains(QStringLiteral("U+65e5")));
        QVERIFY(keysyms().isEmpty());
    }

    void refusedConsent() {
        // Has to be set before prepare() asks. It does not carry over to the next test, which gets
        // a new process.
        control(QStringLiteral("SetConsent"), {QStringLiteral("refuse")});
        PortalTextTyping typing(bus(), PortalTextTyping::keymapOf(U"a"));
        const TypingReadiness readiness = QCoro::waitFor(typing.prepare());
        QCOMPARE(int(readiness.availability), int(TypingAvailability::Refused));
        QCOMPARE(int(typing.type(QStringLiteral("a"), {}).status), int(TypingStatus::Unavailable));
        QTRY_VERIFY(events().contains(QStringLiteral("Close")));
        QVERIFY(keysyms().isEmpty());
    }

    void consentNeverGivenIsARefusal() {
        control(QStringLiteral("SetConsent"), {QStringLiteral("never")});
        PortalTextTyping typing(bus(), PortalTextTyping::keymapOf(U"a"));
        // Shortened so that the test need not sit through the usual wait for an answer.
        typing.setConsentTimeout(300ms);
        const TypingReadiness readiness = QCoro::waitFor(typing.prepare());
        QCOMPARE(int(readiness.availability), int(TypingAvailability::Refused));
        QVERIFY(readiness.detail.contains(QStringLiteral("no answer")));
    }

    void aSessionTheDesktopClosedIsGone() {
        PortalTextTyping typing(bus(), PortalTextTyping::keymapOf(U"ab"));
        QVERIFY(QCoro::waitFor(typing.prepare()).ready());
        control(QStringLiteral("CloseSessions"));
        // The Closed signal reaches the backend through the event loop.
        QTest::qWait(200);
        QCOMPARE(int(typeOnAThread(typing, QStringLiteral("ab")).status), int(TypingStatus::Unavailable));
        QVERIFY(keysyms().isEmpty());
        // Switched on again, the desktop asks again.
        QVERIFY(QCoro::waitFor(typing.prepare()).ready());
        QCOMPARE(int(typeOnAThread(typing, QStringLiteral("ab")).status), int(TypingStatus::Typed));
        // One Start for each prepare(): the closed session is not taken up again.
        QCOMPARE(events().count(QStringLiteral("Start")), 2);
    }

    void aNewerPortalKeepsTheConsentForTheNextSession() {
        control(QStringLiteral("SetVersion"), {2u});
        PortalTextTyping typing(bus(), PortalTextTyping::keymapOf(U"a"));
        QVERIFY(QCoro::waitFor(typing.prepare()).ready());
        QCOMPARE(typing.restoreToken(), QStringLiteral("token1"));
        typing.release();
        QVERIFY(QCoro::waitFor(typing.prepare()).ready());
        const QStringList selected = events().filter(QStringLiteral("SelectDevices"));
        // The first request has no token to offer. The second passes on token1, which the first
        // session brought, and token2 then replaces it.
        QCOMPARE(selected, (QStringList{"SelectDevices types=1 persist=2",
                                        "SelectDevices types=1 persist=2 restore=token1"}));
        QCOMPARE(typing.restoreToken(), QStringLiteral("token2"));
    }

    void noPortalNoMethod() {
        // init() has already started a portal, so it has to go before the backend looks for one.
        stopPortal();
        PortalTextTyping typing(bus(), PortalTextTyping::keymapOf(U"a"));
        QCOMPARE(int(QCoro::waitFor(typing.prepare()).availability), int(TypingAvailability::NoMethod));
        QVERIFY(startPortal()); // for cleanup()
    }
};

QTEST_GUILESS_MAIN(TestPortalTyping)
#include "tst_portal_typing.moc"
