// Speech against the real synthesizer: how long the UI event loop stalls while
// the voice list loads, and how long a 1 MB text takes from speak() to the
// start event. A plain program, not Google Benchmark: a cold start happens
// once per process. Run it in a temporary world, which it sets up for
// speech-dispatcher and espeak-ng (tests/speech_world.h):
//   tests/run_isolated.sh build/release/bin/bench_speech

#include "plugins/qt/qt_text_to_speech_plugin.h"
#include "plugins/speechd/speechd_text_to_speech_plugin.h"
#include "tests/speech_world.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <time.h>
#include <vector>

namespace {

// CPU time this thread has used. On a busy machine the wall-clock gap between
// two ticks also holds the time the scheduler gave other processes; the thread's
// own CPU time over the same gap is the work the UI thread itself did.
qint64 threadCpuMicros() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

// Runs the event loop until `done`, with a 1 ms timer on it; the longest gap
// between two of its ticks is the longest the loop was kept from running.
struct Stalls {
    qint64 longestMs = 0;
    qint64 longestBusyUs = 0; // the UI thread's own CPU time in its longest-working gap
    qint64 elapsedMs = 0;
};

Stalls runUntil(const std::function<bool()>& done, int timeoutMs = 60000) {
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 lastCpu = threadCpuMicros();
    Stalls stalls;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        const qint64 cpu = threadCpuMicros();
        stalls.longestMs = std::max(stalls.longestMs, now - last);
        stalls.longestBusyUs = std::max(stalls.longestBusyUs, cpu - lastCpu);
        last = now;
        lastCpu = cpu;
    });
    ticker.start(1);
    while (!done() && clock.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    stalls.longestMs = std::max(stalls.longestMs, clock.elapsed() - last);
    stalls.longestBusyUs = std::max(stalls.longestBusyUs, threadCpuMicros() - lastCpu);
    stalls.elapsedMs = clock.elapsed();
    return stalls;
}

QString megabyte() {
    const QString sentence =
        QStringLiteral("The scanning pen reads printed lines and sends them to the computer. ");
    QString text;
    text.reserve(1000 * 1000);
    while (text.size() < 1000 * 1000) {
        text += sentence;
    }
    return text;
}

void voiceListStall(TextToSpeechPlugin& tts, const char* name) {
    bool listed = false;
    qsizetype count = 0;
    QElapsedTimer clock;
    clock.start();
    tts.voices().then([&](QList<VoiceRecord> voices) {
        count = voices.size();
        listed = true;
    });
    const Stalls stalls = runUntil([&] { return listed; });
    std::printf("%-8s voice list (cold, server spawned): %lld voices in %lld ms; longest UI stall %lld ms "
                "(UI thread busy at most %.1f ms of it)\n",
                name, qlonglong(count), qlonglong(stalls.elapsedMs), qlonglong(stalls.longestMs),
                double(stalls.longestBusyUs) / 1000.0);
}

void megabyteToStart(TextToSpeechPlugin& tts, const char* name, int runs) {
    const QString text = megabyte();
    std::vector<qint64> times;
    qint64 worstStall = 0;
    qint64 worstBusyUs = 0;
    for (int i = 0; i < runs; ++i) {
        bool begun = false;
        tts.setStartHandler([&] { begun = true; });
        QElapsedTimer clock;
        clock.start();
        tts.speak(text);
        const Stalls stalls = runUntil([&] { return begun; });
        times.push_back(begun ? clock.elapsed() : -1);
        worstStall = std::max(worstStall, stalls.longestMs);
        worstBusyUs = std::max(worstBusyUs, stalls.longestBusyUs);
        bool stopped = false;
        tts.stop().then([&](SpeechStatus) { stopped = true; });
        runUntil([&] { return stopped; });
        runUntil([] { return false; }, 300); // let the cancel settle
    }
    std::sort(times.begin(), times.end());
    std::printf("%-8s speak(1 MB) to start event over %d runs: min %lld ms, median %lld ms, max %lld ms; "
                "longest UI stall %lld ms (UI thread busy at most %.1f ms of it)\n",
                name, runs, qlonglong(times.front()), qlonglong(times[times.size() / 2]),
                qlonglong(times.back()), qlonglong(worstStall), double(worstBusyUs) / 1000.0);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    SpeechWorld world;
    if (!world.setUp()) {
        std::fprintf(stderr, "bench_speech: %s\n", qPrintable(world.error()));
        return 1;
    }
    {
        auto speechd = std::make_unique<SpeechdTextToSpeechPlugin>();
        voiceListStall(*speechd, "speechd");
        megabyteToStart(*speechd, "speechd", 5);
    }
    world.endServer();
    {
        QElapsedTimer clock;
        clock.start();
        auto qt = std::make_unique<QtTextToSpeechPlugin>();
        std::printf("qt       plug-in constructed in %lld ms (engine made on its thread)\n",
                    qlonglong(clock.elapsed()));
        voiceListStall(*qt, "qt");
        megabyteToStart(*qt, "qt", 3);
    }
    world.endServer();
    return 0;
}
