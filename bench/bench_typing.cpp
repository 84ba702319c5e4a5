// Typing into another window on X11: how many characters per second reach a real application
// (a GTK text view on a private Xvfb, every character checked), and how long the UI thread is
// kept from running while App's typing queue types a 2,000-character line. A plain program, not
// Google Benchmark: each run needs the display and the target window. Run it in a temporary world:
//   tests/run_isolated.sh build/release/bin/bench_typing [runs]

#include "plugins/typing/x11_text_typing.h"
#include "tests/support/fake_directories.h"
#include "tests/support/test_engine.h"
#include "tests/typing/x11_world.h"
#include "ui/provider/ble_result_provider.h"
#include "ui/typing/typing_controller.h"
#include "ui/typing/typing_queue.h"

#include <QApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <thread>
#include <time.h>
#include <vector>

namespace {

// Filled in once the private X server runs; the target, the probe and each X11TextTyping are then
// pointed at this display.
std::string g_display;

// CPU time of the calling thread in microseconds, so only differences taken on one thread mean
// anything: 2 s and 345678 ns give 2000345.
qint64 threadCpuMicros() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

// The child process that receives the keys. It prints its window id as its first output line,
// keeps its text in the report file, and empties it on SIGUSR1.
class Target {
public:
    bool start() {
        m_report = m_folder.filePath(QStringLiteral("target.txt"));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), QString::fromStdString(g_display));
        // GTK could otherwise pick a Wayland session over the display set above.
        environment.insert(QStringLiteral("GDK_BACKEND"), QStringLiteral("x11"));
        environment.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1"));
        m_process.setProcessEnvironment(environment);
        m_process.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(QUILLHUB_GTK_TARGET), m_report});
        // Waiting for a whole line keeps readLine() from returning half a window id; qWaitFor runs
        // the event loop meanwhile, so QProcess can collect the output.
        if (!m_process.waitForStarted(10000) ||
            !QTest::qWaitFor([&] { return m_process.canReadLine(); }, 20000)) {
            return false;
        }
        // toULong() gives 0 for anything that is not a number, so 0 also stands for a failed
        // start.
        m_window = m_process.readLine().trimmed().toULong();
        return m_window != 0;
    }
    ~Target() {
        // End of input asks the child to leave. If it stays longer than 3 s it is killed, and
        // waited for again so that QProcess is not destroyed while it runs.
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }
    QString text() const {
        QFile file(m_report);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    unsigned long window() const { return m_window; }
    // Empties the text view and waits until it says so.
    bool clear() {
        ::kill(pid_t(m_process.processId()), SIGUSR1);
        return QTest::qWaitFor([&] { return text().isEmpty(); }, 10000);
    }

private:
    QTemporaryDir m_folder;
    QString m_report;
    QProcess m_process;
    unsigned long m_window = 0;
};

// Repeats the alphabet up to length UTF-16 units: "abc" and 7 give "abcabca". The alphabet must
// not be empty, because its size is the divisor.
QString lineOf(const QString& alphabet, int length) {
    QString line;
    for (int i = 0; line.size() < length; ++i) {
        line += alphabet.at(i % alphabet.size());
    }
    return line.left(length);
}

// Sorts its own copy. An even count gives the upper of the two middle values: 1, 2, 3, 4 give 3.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    XvfbServer xvfb;
    if (!xvfb.startAsDisplay()) {
        return 1;
    }
    g_display = xvfb.display();
    // Must precede QApplication, which chooses its platform plug-in while it is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Text that is not a number becomes 0 in atoi and is raised to 1, so each median has at least
    // one value.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    X11Probe probe(g_display);
    Target target;
    if (!probe.ok() || !target.start()) {
        std::fprintf(stderr, "no target window\n");
        return 1;
    }
    // X delivers typed keys to the focused window, so both measurements depend on this.
    probe.focus(target.window());

    // 1. Characters per second into the target, every character arriving.
    struct Case {
        const char* name;
        QString line;
    };
    const std::vector<Case> cases{
        {"ASCII", lineOf(QStringLiteral("The quick brown fox jumps over the lazy dog. "), 2000)},
        {"German", lineOf(QStringLiteral("Grüße aus Köln: Äpfel, Öl und Übermut. "), 2000)},
        // 40 distinct characters not on the map: a spare key code each, in one or more stretches.
        {"Japanese",
         lineOf(QStringLiteral("日本語のテキストを入力します。カタカナ、ひらがな、漢字。東西南北春夏秋冬"),
                2000)},
    };
    std::printf("characters per second into a GTK text view (median of %d runs, 2,000 characters)\n", runs);
    QString expected;
    for (const Case& c : cases) {
        std::vector<double> rates;
        for (int run = 0; run < runs; ++run) {
            X11TextTyping typing(QByteArray::fromStdString(g_display));
            // Preparation finishes before the clock starts and is not part of the rate.
            QCoro::waitFor(typing.prepare());
            // Each run types the same line, so text left from the run before would already match
            // what is expected.
            target.clear();
            expected = c.line;
            QElapsedTimer clock;
            clock.start();
            std::atomic<bool> done{false};
            TypingOutcome outcome;
            std::thread worker([&] {
                // A default stop_token can never ask for a stop, so the line is typed to its end.
                outcome = typing.type(c.line, std::stop_token());
                done = true;
            });
            // The time runs until the target shows the text, not just until type() returns.
            // Testing done first avoids reading the report while keys are still being sent.
            const bool arrived = QTest::qWaitFor([&] { return done && target.text() == expected; }, 120000);
            // outcome is a plain variable written by the worker, so it is read only after the
            // join.
            worker.join();
            const double seconds = double(clock.nsecsElapsed()) / 1e9;
            if (!arrived || outcome.status != TypingStatus::Typed) {
                std::fprintf(stderr, "%s: not every character arrived\n", c.name);
                return 1;
            }
            rates.push_back(double(c.line.size()) / seconds);
        }
        std::printf("  %-9s %8.0f chars/s\n", c.name, median(rates));
    }

    // 2. The UI thread while App's queue types a 2,000-character line through the X11 backend.
    TestEngine engine;
    engine.add(QStringLiteral("X11TextTyping"),
               std::make_shared<X11TextTyping>(QByteArray::fromStdString(g_display)));
    BLEResultProvider lines;
    TypingController controller;
    controller.attach(&lines);
    controller.setOwnWindowFocused(false);
    // The wait that follows keeps the switching on out of the first run's stalls.
    controller.setSwitchedOn(true);
    (void)QTest::qWaitFor([&] { return controller.state() == TypingController::State::On; }, 5000);
    std::vector<double> stalls;
    std::vector<double> busy;
    for (int run = 0; run < runs; ++run) {
        const QString line = lineOf(QStringLiteral("日本語のテキスト、Grüße, the quick brown fox. "), 2000);
        target.clear();
        expected = line;
        QElapsedTimer clock;
        clock.start();
        qint64 last = 0;
        qint64 lastCpu = threadCpuMicros();
        qint64 longest = 0;
        qint64 longestBusy = 0;
        QTimer ticker;
        // At a 1 ms interval a coarser timer would add gaps of its own.
        ticker.setTimerType(Qt::PreciseTimer);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            const qint64 now = clock.elapsed();
            const qint64 cpu = threadCpuMicros();
            // Ticks at 10, 11 and 19 ms make the longest gap 8 ms. If the thread used 500 µs of
            // CPU in it, the busy time is 0.5 ms and the rest was waiting. The two maxima may come
            // from different gaps.
            longest = std::max(longest, now - last);
            longestBusy = std::max(longestBusy, cpu - lastCpu);
            last = now;
            lastCpu = cpu;
        });
        ticker.start(1);
        // Goes in through the provider the controller is attached to. An empty queue alone does
        // not prove arrival, so the wait also compares the target's text.
        lines.updateState(line);
        (void)QTest::qWaitFor([&] { return controller.queue()->pending() == 0 && target.text() == expected; },
                              120000);
        ticker.stop();
        if (target.text() != expected) {
            std::fprintf(stderr, "queue: not every character arrived\n");
            return 1;
        }
        stalls.push_back(double(longest));
        busy.push_back(double(longestBusy) / 1000.0);
    }
    std::printf("UI thread while the queue types 2,000 characters (median of %d runs): longest gap between "
                "1 ms ticks %.0f ms, its own longest busy stretch %.2f ms\n",
                runs, median(stalls), median(busy));
    // Done while the provider, the engine and the target window still exist.
    controller.setSwitchedOn(false);
    return 0;
}
