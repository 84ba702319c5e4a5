// Typing into a real application on X11: a private Xvfb, a GTK text view as the window the user
// works in (tests/typing/gtk_target.py reports its text), the XTEST backend sending the keys.
// Every script arrives exactly (ASCII, German, French, Japanese, emoji), also with few spare key
// codes and with Caps Lock on; the keyboard map is the same after as before; the program's own
// window gets nothing. Then the whole home page on the xcb platform with the simulated pen: the
// switch on, lines arrive in the target; off, nothing arrives; the program in front, nothing is
// typed at all.

#include "plugins/typing/system_text_typing.h"
#include "plugins/typing/x11_text_typing.h"
#include "tests/support/ble_test_support.h"
#include "tests/support/test_engine.h"
#include "tests/typing/script_lines.h"
#include "tests/typing/x11_world.h"
#include "ui/link/ble_helper.h"
#include "ui/my_app.h"
#include "ui/page/home_page.h"
#include "ui/provider/app_scope.h"
#include "ui/provider/ble_result_provider.h"
#include "ui/provider/text_controller.h"
#include "ui/typing/typing_bar.h"
#include "ui/typing/typing_controller.h"
#include "ui/typing/typing_queue.h"
#include "ui/widgets/navigator.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <QCoroTask>

#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>

using namespace std::chrono_literals;

namespace {

std::string g_display;

// The GTK window keys are typed into, and what it holds.
class Target {
public:
    bool start() {
        m_report = m_folder.filePath(QStringLiteral("target.txt"));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), QString::fromStdString(g_display));
        environment.insert(QStringLiteral("GDK_BACKEND"), QStringLiteral("x11"));
        environment.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1"));
        environment.remove(QStringLiteral("GTK_IM_MODULE"));
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(QUILLHUB_GTK_TARGET), m_report});
        if (!m_process.waitForStarted(10000)) {
            return false;
        }
        if (!QTest::qWaitFor([&] { return m_process.canReadLine(); }, 20000)) {
            return false;
        }
        m_window = m_process.readLine().trimmed().toULong();
        return m_window != 0 && QTest::qWaitFor([&] { return QFile::exists(m_report); }, 5000);
    }
    ~Target() {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }
    QString text() const { return QString::fromUtf8(readFile(m_report)); }
    unsigned long window() const { return m_window; }

private:
    QTemporaryDir m_folder;
    QString m_report;
    QProcess m_process;
    unsigned long m_window = 0;
};

} // namespace

class TestX11Typing : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<X11Probe> m_probe;
    std::unique_ptr<Target> m_target;
    // What the target holds so far: each test adds to it.
    QString m_expected;

    // Types `line` on a thread of its own, as App's typing thread does.
    static TypingOutcome typeLine(X11TextTyping& typing, const QString& line) {
        TypingOutcome outcome;
        std::atomic<bool> done{false};
        std::thread worker([&] {
            outcome = typing.type(line, std::stop_token());
            done = true;
        });
        (void)QTest::qWaitFor([&] { return done.load(); }, 30000);
        worker.join();
        return outcome;
    }
    bool arrived() {
        return QTest::qWaitFor([&] { return m_target->text() == m_expected; }, 10000);
    }

private Q_SLOTS:
    void initTestCase() {
        m_probe = std::make_unique<X11Probe>(g_display);
        QVERIFY(m_probe->ok());
        m_target = std::make_unique<Target>();
        QVERIFY(m_target->start());
        m_probe->focus(m_target->window());
        QCOMPARE(m_probe->focused(), m_target->window());
    }
    void cleanupTestCase() {
        m_target.reset();
        m_probe.reset();
    }

    void everyScriptArrivesExactly_data() { typing_test::addScriptLines(); }
    void everyScriptArrivesExactly() {
        QFETCH(QString, line);
        const auto before = m_probe->keyboardMap();
        X11TextTyping typing(QByteArray::fromStdString(g_display));
        QVERIFY(QCoro::waitFor(typing.prepare()).ready());
        const TypingOutcome outcome = typeLine(typing, line);
        QCOMPARE(int(outcome.status), int(TypingStatus::Typed));
        QCOMPARE(outcome.typed, line.size());
        m_expected += line;
        QVERIFY2(arrived(), qPrintable(m_target->text()));
        QVERIFY(m_probe->keyboardMap() == before);
        typing.release();
    }

    void fewSpareKeysLoseNothing() {
        // Forty distinct characters over three spare key codes: fourteen remappings in one line.
        const QString line = QStringLiteral("一二三四五六七八九十百千万円年月日時分秒東西南北春夏秋冬"
                                            "山川田森林花鳥風😀🎉 終わり。");
        const auto before = m_probe->keyboardMap();
        X11TextTyping typing(QByteArray::fromStdString(g_display));
        typing.setSpareLimit(3);
        QVERIFY(QCoro::waitFor(typing.prepare()).ready());
        const TypingOutcome outcome = typeLine(typing, line);
        QCOMPARE(int(outcome.status), int(TypingStatus::Typed));
        m_expected += line;
        QVERIFY2(arrived(), qPrintable(m_target->text()));
        QVERIFY(m_probe->keyboardMap() == before);
    }

    void capsLockIsLeftAsItWas() {
        m_probe->setCapsLock(true);
        const auto before = m_probe->keyboardMap();
        X11TextTyping typing(QByteArray::fromStdString(g_display));
        QVERIFY(QCoro::waitFor(typing.prepare()).ready());
        const QString line = QStringLiteral(" lower UPPER Ärger ");
        QCOMPARE(int(typeLine(typing, line).status), int(TypingStatus::Typed));
        m_expected += line;
        const bool ok = arrived();
        const bool stillLocked = m_probe->capsLocked();
        m_probe->setCapsLock(false);
        QVERIFY2(ok, qPrintable(m_target->text()));
        QVERIFY(stillLocked);
        QVERIFY(m_probe->keyboardMap() == before);
    }

    void theProgramsOwnWindowGetsNothing() {
        const unsigned long own = m_probe->createOwnWindow();
        QVERIFY(own);
        m_probe->focus(own);
        X11TextTyping typing(QByteArray::fromStdString(g_display));
        QVERIFY(QCoro::waitFor(typing.prepare()).ready());
        const TypingOutcome outcome = typeLine(typing, QStringLiteral("never"));
        m_probe->destroyWindow(own);
        m_probe->focus(m_target->window());
        QCOMPARE(int(outcome.status), int(TypingStatus::OwnWindow));
        QCOMPARE(outcome.typed, 0);
        QTest::qWait(100);
        QCOMPARE(m_target->text(), m_expected);
    }

    void noDisplayNoMethod() {
        X11TextTyping typing(QByteArrayLiteral(":9999"));
        const TypingReadiness readiness = QCoro::waitFor(typing.prepare());
        QCOMPARE(int(readiness.availability), int(TypingAvailability::NoMethod));
        SystemTextTyping none{QProcessEnvironment()};
        QCOMPARE(int(QCoro::waitFor(none.prepare()).availability), int(TypingAvailability::NoMethod));
    }

    // The whole program's side: the home page's switch, the pen's lines, the program's own window.
    void theHomePageTypesIntoTheWindowInFront() {
        TestEngine engine;
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("DISPLAY"), QString::fromStdString(g_display));
        auto typing = std::make_shared<SystemTextTyping>(environment);
        engine.add(QStringLiteral("SystemTextTyping"), typing);
        auto pen = std::make_shared<SimulatedPen>();
        engine.add(QStringLiteral("SimulatedPen"), pen);
        const auto before = m_probe->keyboardMap();
        {
            MyApp app([] { return new HomePage; });
            app.resize(800, 600);
            app.show();
            QVERIFY(QTest::qWaitForWindowExposed(&app));
            QTRY_VERIFY(qobject_cast<HomePage*>(app.navigator().top()));
            auto* home = qobject_cast<HomePage*>(app.navigator().top());
            bletest::settle(*pen);
            TypingBar* bar = home->typingBar();
            bar->switchButton()->click();
            QTRY_COMPARE(bar->controller()->state(), TypingController::State::On);
            QCOMPARE(typing->methodName(), QStringLiteral("X11 (XTest)"));

            // The user goes to the other window; the pen's lines follow the cursor there.
            m_probe->focus(m_target->window());
            QTRY_VERIFY(!bar->controller()->ownWindowFocused());
            const QStringList lines{QStringLiteral("Hello from the pen."), QStringLiteral("Grüße, élève."),
                                    QStringLiteral("日本語😀")};
            for (const QString& line : lines) {
                QVERIFY(pen->sendFrame(line));
                m_expected += line + QLatin1Char(' ');
            }
            bletest::settle(*pen);
            QVERIFY2(arrived(), qPrintable(m_target->text()));

            // Switched off: the line stays in the text area only.
            bar->switchButton()->click();
            QCOMPARE(bar->controller()->state(), TypingController::State::Off);
            QVERIFY(pen->sendFrame(QStringLiteral("Not typed.")));
            bletest::settle(*pen);
            QTest::qWait(300);
            QCOMPARE(m_target->text(), m_expected);

            // On again, with the program in front: nothing is typed, into it or anywhere.
            bar->switchButton()->click();
            QTRY_COMPARE(bar->controller()->state(), TypingController::State::On);
            m_probe->focus(app.window()->winId());
            QTRY_VERIFY(bar->controller()->ownWindowFocused());
            QVERIFY(pen->sendFrame(QStringLiteral("Only in the text area.")));
            bletest::settle(*pen);
            QTest::qWait(300);
            QCOMPARE(m_target->text(), m_expected);
            QCOMPARE(app.scope().bleResultProvider().textController().text(),
                     QStringLiteral(
                         "Hello from the pen. Grüße, élève. 日本語😀 Not typed. Only in the text area. "));
            m_probe->focus(m_target->window());
            BLEHelper::INSTANCE.dispose();
            bletest::settle(*pen);
        }
        QVERIFY(m_probe->keyboardMap() == before);
    }
};

int main(int argc, char** argv) {
    XvfbServer xvfb;
    if (!xvfb.startAsDisplay()) {
        return 1;
    }
    g_display = xvfb.display();
    qputenv("QT_QPA_PLATFORM", "xcb");
    int status = 0;
    {
        QApplication app(argc, argv);
        TestX11Typing test;
        status = QTest::qExec(&test, argc, argv);
    }
    return status;
}

#include "tst_x11_typing.moc"
