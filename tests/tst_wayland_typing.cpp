// Typing on a wlroots compositor: a headless sway of the test's own (as another user when the test
// runs as root: sway refuses root) with a GTK text view on Wayland as the window the user works in
// (tests/typing/gtk_target.py reports its text), and the virtual-keyboard backend sending the keys
// with keymaps of its own. Every script arrives exactly, also with a new keymap every three
// characters; a stop ends a line early with what was typed said; the session's chooser takes the
// virtual keyboard on Wayland.

#include "plugins/typing/system_text_typing.h"
#include "plugins/typing/wlroots_text_typing.h"
#include "tests/support/test_engine.h"
#include "tests/typing/script_lines.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <QCoroTask>

#include <atomic>
#include <thread>

#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// Both the user and the group id the runtime folder is given to. The setpriv arguments in start()
// spell the same number out, so the two must change together.
constexpr uid_t kNobody = 65534;

// A headless sway and the GTK window it focuses.
class SwayWorld {
public:
    // Takes the session down from the clients to the compositor: the keyboard, then the target,
    // then sway. Each process gets three seconds to end by itself before it is killed, and one
    // that never started is skipped.
    ~SwayWorld() {
        // QUILLHUB_SWAY_LOG=<file>: sway's debug log is kept there, to see what became of the keys.
        const QString keep = qEnvironmentVariable("QUILLHUB_SWAY_LOG");
        m_usersKeyboard.reset();
        for (QProcess* process : {&m_target, &m_sway}) {
            if (process->state() != QProcess::NotRunning) {
                process->terminate();
                if (!process->waitForFinished(3000)) {
                    process->kill();
                    process->waitForFinished(3000);
                }
            }
        }
        if (!keep.isEmpty()) {
            // QFile::copy() does not overwrite, so a log kept from an earlier run has to go first.
            // The copy must be made here, because m_folder deletes the original once this body has
            // ended.
            QFile::remove(keep);
            QFile::copy(m_folder.filePath(QStringLiteral("sway.log")), keep);
        }
    }

    // Brings the world up in the order its parts depend on each other: folder and config, sway,
    // the standing keyboard, then the GTK window. It gives up with false at the first step that
    // fails; whatever already runs is left to the destructor.
    bool start() {
        if (!m_folder.isValid()) {
            return false;
        }
        const QString runtime = m_folder.filePath(QStringLiteral("runtime"));
        QDir().mkpath(runtime);
        QFile config(m_folder.filePath(QStringLiteral("sway.conf")));
        if (!config.open(QIODevice::WriteOnly)) {
            return false;
        }
        config.write("# no bar, no wallpaper: a bare headless session\n");
        config.close();
        // QTemporaryDir makes its folder for the owner alone. When sway runs as another user it
        // must be able to pass through to the runtime folder and read its config.
        QFile::setPermissions(m_folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                   QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                   QFileDevice::ExeOther);
        QFile::setPermissions(config.fileName(), QFileDevice::ReadOwner | QFileDevice::ReadOther);
        // `env -i` empties the environment, so sway sees these variables and nothing of the
        // desktop or the PATH the test was started from.
        QStringList command{QStringLiteral("env"),
                            QStringLiteral("-i"),
                            QStringLiteral("HOME=") + m_folder.path(),
                            QStringLiteral("XDG_RUNTIME_DIR=") + runtime,
                            QStringLiteral("WLR_BACKENDS=headless"),
                            QStringLiteral("WLR_LIBINPUT_NO_DEVICES=1"),
                            QStringLiteral("WLR_RENDERER=pixman"),
                            QStringLiteral("WLR_HEADLESS_OUTPUTS=1"),
                            QStringLiteral("sway"),
                            QStringLiteral("-c"),
                            config.fileName()};
        if (qEnvironmentVariableIsSet("QUILLHUB_SWAY_LOG")) {
            command << QStringLiteral("-d");
        }
        if (geteuid() == 0) {
            // sway will not run as root ("Unable to drop root"): the runtime folder is the other user's.
            if (chown(runtime.toLocal8Bit().constData(), kNobody, kNobody) != 0) {
                return false;
            }
            // The command grows at the front: setpriv changes user and group and drops the extra
            // groups, then runs env, which runs sway.
            command = QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                  QStringLiteral("--clear-groups")} +
                      command;
            command.prepend(QStringLiteral("setpriv"));
        }
        // A runtime folder has to be closed to everyone but its owner. The test still reaches the
        // socket in it, being either that owner or root.
        QFile::setPermissions(runtime,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        m_sway.setProcessChannelMode(QProcess::MergedChannels);
        m_sway.setStandardOutputFile(m_folder.filePath(QStringLiteral("sway.log")));
        // start() takes the list by reference, so it sees the arguments without the program name
        // whichever of the two is evaluated first.
        m_sway.start(command.takeFirst(), command);
        // The name is assumed, not read from sway. The runtime folder is new, so no other
        // compositor can hold a socket there.
        m_socket = runtime + QStringLiteral("/wayland-1");
        if (!m_sway.waitForStarted(10000) ||
            !QTest::qWaitFor([&] { return QFile::exists(m_socket); }, 20000)) {
            return false;
        }
        // The user's own keyboard, there for the whole session as on a real desktop: without any
        // keyboard the seat would lose its keyboard whenever the backend's virtual keyboard goes,
        // and the window its keyboard focus.
        m_usersKeyboard = std::make_unique<WlrootsTextTyping>(socket());
        if (!QCoro::waitFor(m_usersKeyboard->prepare()).ready()) {
            return false;
        }
        m_report = m_folder.filePath(QStringLiteral("target.txt"));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Without DISPLAY, and with the backend fixed below, GTK cannot fall back to an X11 server
        // of the machine running the test.
        environment.remove(QStringLiteral("DISPLAY"));
        // A full path is accepted as a display name, so the target needs no XDG_RUNTIME_DIR of
        // sway's.
        environment.insert(QStringLiteral("WAYLAND_DISPLAY"), m_socket);
        environment.insert(QStringLiteral("GDK_BACKEND"), QStringLiteral("wayland"));
        environment.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1"));
        environment.remove(QStringLiteral("GTK_IM_MODULE"));
        m_target.setProcessEnvironment(environment);
        m_target.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_target.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(QUILLHUB_GTK_TARGET), m_report});
        // The target's first line of output must name the backend it really got. Its error channel
        // is forwarded elsewhere, so a GTK warning cannot be taken for that line.
        return m_target.waitForStarted(10000) &&
               QTest::qWaitFor([&] { return m_target.canReadLine(); }, 20000) &&
               m_target.readLine().trimmed() == "wayland";
    }

    QByteArray socket() const { return m_socket.toLocal8Bit(); }
    QString text() const { return QString::fromUtf8(readFile(m_report)); }
    QString log() const { return QString::fromUtf8(readFile(m_folder.filePath(QStringLiteral("sway.log")))); }

private:
    // Declared first and so destroyed last: the other members use files inside it.
    QTemporaryDir m_folder;
    QString m_socket;
    QString m_report;
    QProcess m_sway;
    QProcess m_target;
    std::unique_ptr<WlrootsTextTyping> m_usersKeyboard;
};

} // namespace

// All tests share one sway and one text view, whose text is never cleared. Each test that types
// appends its line to m_expected, so one that fails before doing so makes later comparisons fail
// too.
class TestWaylandTyping : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<SwayWorld> m_world;
    QString m_expected;

    // Runs type() on a worker thread while qWaitFor() keeps this thread's events going. The join
    // comes even after the 30 seconds are up, because the worker writes to locals of this
    // function.
    static TypingOutcome typeLine(WlrootsTextTyping& typing, const QString& line, std::stop_token stop = {}) {
        TypingOutcome outcome;
        std::atomic<bool> done{false};
        std::thread worker([&] {
            outcome = typing.type(line, stop);
            done = true;
        });
        (void)QTest::qWaitFor([&] { return done.load(); }, 30000);
        worker.join();
        return outcome;
    }
    bool arrived() {
        // Keys pass through sway, GTK and the report file after type() has returned, so the text
        // is polled, not read once.
        return QTest::qWaitFor([&] { return m_world->text() == m_expected; }, 10000);
    }

private Q_SLOTS:
    void initTestCase() {
        m_world = std::make_unique<SwayWorld>();
        const bool started = m_world->start();
        QVERIFY2(started, qPrintable(m_world->log()));
    }
    void cleanupTestCase() { m_world.reset(); }

    void everyScriptArrivesExactly_data() { typing_test::addScriptLines(); }
    void everyScriptArrivesExactly() {
        QFETCH(QString, line);
        WlrootsTextTyping typing(m_world->socket());
        const TypingReadiness readiness = QCoro::waitFor(typing.prepare());
        QVERIFY2(readiness.ready(), qPrintable(readiness.detail));
        const TypingOutcome outcome = typeLine(typing, line);
        QCOMPARE(int(outcome.status), int(TypingStatus::Typed));
        // Counted in UTF-16 units, not characters: the emoji row has 15 code points, five plain
        // ones before the first emoji's space and so on, but its four emoji code points take two
        // units each, giving 19.
        QCOMPARE(outcome.typed, line.size());
        m_expected += line;
        QVERIFY2(arrived(), qPrintable(m_world->text()));
    }

    void aNewKeymapEveryFewCharactersLosesNothing() {
        const QString line = QStringLiteral("一二三四五六七八九十百千万円年月日時分秒東西南北😀🎉 終わり。");
        WlrootsTextTyping typing(m_world->socket());
        // The line has 31 different characters, so at three to a keymap it needs at least eleven
        // keymaps.
        typing.setKeysPerKeymap(3);
        QVERIFY(QCoro::waitFor(typing.prepare()).ready());
        QCOMPARE(int(typeLine(typing, line).status), int(TypingStatus::Typed));
        m_expected += line;
        QVERIFY2(arrived(), qPrintable(m_world->text()));
    }

    void aStopEndsTheLineWithWhatWasTyped() {
        WlrootsTextTyping typing(m_world->socket());
        QVERIFY(QCoro::waitFor(typing.prepare()).ready());
        std::stop_source stop;
        // Stopped before typing begins, so the outcome does not depend on timing: exactly nothing
        // may be typed.
        stop.request_stop();
        const TypingOutcome outcome = typeLine(typing, QStringLiteral("never"), stop.get_token());
        QCOMPARE(int(outcome.status), int(TypingStatus::Stopped));
        QCOMPARE(outcome.typed, 0);
        // Gives a stray key time to show up; comparing at once could pass before it arrived.
        QTest::qWait(100);
        QCOMPARE(m_world->text(), m_expected);
    }

    void theSessionTakesTheVirtualKeyboardOnWayland() {
        QProcessEnvironment environment;
        // Built from nothing, so the choice rests on these two variables and not on the session
        // the test runs in.
        environment.insert(QStringLiteral("WAYLAND_DISPLAY"), QString::fromLocal8Bit(m_world->socket()));
        environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":1234")); // XWayland's: not taken
        SystemTextTyping system(environment);
        QVERIFY(QCoro::waitFor(system.prepare()).ready());
        QCOMPARE(system.methodName(), QStringLiteral("Wayland virtual keyboard"));
        TypingOutcome outcome;
        std::atomic<bool> done{false};
        // The same waiting as in typeLine(), which takes only the wlroots backend.
        std::thread worker([&] {
            outcome = system.type(QStringLiteral("chosen. "), {});
            done = true;
        });
        (void)QTest::qWaitFor([&] { return done.load(); }, 30000);
        worker.join();
        QCOMPARE(int(outcome.status), int(TypingStatus::Typed));
        m_expected += QStringLiteral("chosen. ");
        QVERIFY2(arrived(), qPrintable(m_world->text()));
        system.release();
    }

    void noCompositorNoMethod() {
        WlrootsTextTyping typing(QByteArrayLiteral("/nonexistent/wayland-9"));
        QCOMPARE(int(QCoro::waitFor(typing.prepare()).availability), int(TypingAvailability::NoMethod));
        // type() after a failed prepare() must report back, so it is called here without a worker
        // thread.
        QCOMPARE(int(typing.type(QStringLiteral("x"), {}).status), int(TypingStatus::Unavailable));
    }

    void keymapsAreSelfContained() {
        // Hex is padded to at least four digits: 'a' is 0x61 and becomes U0061, while the emoji
        // keeps its five.
        QCOMPARE(WlrootsTextTyping::keysymName(U'a'), QByteArray("U0061"));
        QCOMPARE(WlrootsTextTyping::keysymName(U'\n'), QByteArray("Return"));
        QCOMPARE(WlrootsTextTyping::keysymName(U'😀'), QByteArray("U1F600"));
        const QByteArray keymap = WlrootsTextTyping::keymapText({"U65E5", "Return"});
        // XKB key codes lie eight above the kernel's, so the first key, at 9, is kernel key 1.
        QVERIFY(keymap.contains("<K0> = 9;"));
        QVERIFY(keymap.contains("key <K1> { [ Return ] };"));
        // An include would make the keymap depend on XKB files found on the compositor's side.
        QVERIFY(!keymap.contains("include"));
    }
};

// The test needs no GUI platform of its own, since the window belongs to the target process.
QTEST_GUILESS_MAIN(TestWaylandTyping)
#include "tst_wayland_typing.moc"
