// The first seconds of a start against the real synthesizer (speech-dispatcher and espeak-ng):
// - from the start to the read-voice row filled in, and whether it was filled in at the home
//   page's first frame;
// - from a press on Read, at the home page's first frame while the voices are still being listed
//   in the background, to the button's answer (it shows the reading getting ready) and to the
//   synthesizer's start event.
// Each run makes the speech plug-in, the application and the launch screen anew, as a start of the
// program does, in three cases: cold (no voice list kept, no server running), warm (the list kept
// by the run before, the server gone as after a while) and warm with the server still running.
// A plain program, not Google Benchmark: a cold start happens once per run. Run it in a temporary
// world, which it sets up for speech-dispatcher (tests/speech_world.h):
//   tests/run_isolated.sh build/release/bin/bench_voice_start [runs per case, 3 by default]

#include "plugins/sim/simulated_pen.h"
#include "plugins/speechd/speechd_text_to_speech_plugin.h"
#include "plugins/speechd/speechd_voice_cache.h"
#include "tests/speech_world.h"
#include "tests/support/test_engine.h"
#include "ui/l10n/control_names.h"
#include "ui/link/ble_helper.h"
#include "ui/log/logger_utils.h"
#include "ui/my_app.h"
#include "ui/page/home_page.h"
#include "ui/page/my_home_page.h"
#include "ui/provider/app_scope.h"
#include "ui/provider/ble_result_provider.h"
#include "ui/provider/text_controller.h"
#include "ui/speech/speech_reader.h"
#include "ui/widgets/home_language_row.h"
#include "ui/widgets/navigator.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Watches the paint events of every home page's read-voice row: the first one is the home page's
// first frame, the first one with a value is when the row was filled in.
class RowProbe : public QObject {
public:
    explicit RowProbe(const QElapsedTimer& clock)
        : m_clock(clock) {
        qApp->installEventFilter(this);
    }
    ~RowProbe() override { qApp->removeEventFilter(this); }

    qint64 firstFrameMs = -1;
    QString valueAtFirstFrame;
    qint64 filledMs = -1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint) {
            return false;
        }
        auto* row = qobject_cast<HomeLanguageRow*>(watched);
        HomePage* page = nullptr;
        for (QWidget* above = row; above && !page; above = above->parentWidget()) {
            page = qobject_cast<HomePage*>(above);
        }
        if (!page || page->readVoiceRow() != row) {
            return false;
        }
        const qint64 now = m_clock.elapsed();
        if (firstFrameMs < 0) {
            firstFrameMs = now;
            valueAtFirstFrame = row->value();
        }
        if (filledMs < 0 && !row->value().isEmpty()) {
            filledMs = now;
        }
        return false;
    }

private:
    const QElapsedTimer& m_clock;
};

bool runUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

struct Run {
    qint64 homeFrameMs = -1;
    qint64 filledMs = -1;
    bool filledAtFirstFrame = false;
    bool listingAtPress = false;
    qint64 answerMs = -1; // the button shows the reading getting ready (or reading)
    qint64 startMs = -1;  // the start event
    qint64 listedMs = -1; // the end of the listing, from the press
};

enum class Case { Cold, Warm, WarmServerRunning };

Run runOnce(SpeechWorld& world, Case which) {
    if (which == Case::Cold) {
        QFile::remove(SpeechdVoiceCache::forThisUser().file());
    }
    if (which != Case::WarmServerRunning) {
        world.endServer();
    }
    Run run;
    QElapsedTimer clock;
    clock.start();
    RowProbe probe(clock);
    {
        auto engine = std::make_unique<TestEngine>();
        auto pen = std::make_shared<SimulatedPen>();
        pen->setInRange(false);
        engine->add(QStringLiteral("SimulatedPen"), pen);
        // As the host does at the program's start.
        auto tts = std::make_shared<SpeechdTextToSpeechPlugin>();
        engine->add(QStringLiteral("SpeechdTextToSpeechPlugin"), tts);
        auto app = std::make_unique<MyApp>([] { return new MyHomePage; });
        app->resize(1024, 720);
        app->show();
        if (!runUntil([&] { return probe.firstFrameMs >= 0; }, 20000)) {
            std::fprintf(stderr, "bench_voice_start: the home page never came\n");
            return run;
        }
        run.homeFrameMs = probe.firstFrameMs;
        run.filledAtFirstFrame = !probe.valueAtFirstFrame.isEmpty();
        auto* home = qobject_cast<HomePage*>(app->navigator().top());
        // Read, pressed at the home page's first frame. Asking for the voices joins the listing under
        // way (or answers at once when it ended): when it answers, the listing has ended.
        qint64 listedAt = -1;
        tts->voices().then([&](const QList<VoiceRecord>&) { listedAt = clock.elapsed(); });
        run.listingAtPress = listedAt < 0;
        app->scope().bleResultProvider().textController().setText(
            QStringLiteral("The scanning pen reads printed lines and sends them to the computer."));
        const QString readAloud = controlName(ControlName::ReadAloud, home->locale());
        const qint64 pressed = clock.elapsed();
        home->readButton()->click();
        runUntil([&] { return home->readButton()->accessibleName() != readAloud; }, 60000);
        run.answerMs = clock.elapsed() - pressed;
        runUntil([&] { return home->ttsState() == TtsState::playing; }, 60000);
        run.startMs = home->ttsState() == TtsState::playing ? clock.elapsed() - pressed : -1;
        // The rest of the listing, and the row filled in from it on a cold start.
        runUntil([&] { return probe.filledMs >= 0; }, 120000);
        run.filledMs = probe.filledMs;
        runUntil([&] { return listedAt >= 0; }, 120000);
        run.listedMs = listedAt - pressed;
        home->speechReader()->stopAudio();
        runUntil([&] { return home->ttsState() == TtsState::stopped; }, 5000);
        app.reset();
        BLEHelper::INSTANCE.dispose();
        runUntil([] { return false; }, 200);
        engine.reset();
    }
    return run;
}

qint64 median(std::vector<qint64> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

void report(const char* name, const std::vector<Run>& runs) {
    std::vector<qint64> frames, filled, answers, starts;
    int atFirstFrame = 0;
    int duringListing = 0;
    for (const Run& run : runs) {
        frames.push_back(run.homeFrameMs);
        filled.push_back(run.filledMs);
        answers.push_back(run.answerMs);
        starts.push_back(run.startMs);
        atFirstFrame += run.filledAtFirstFrame ? 1 : 0;
        duringListing += run.listingAtPress ? 1 : 0;
        std::printf("  %-22s home page frame %5lld ms, row filled %5lld ms (%s), Read: answered %4lld ms, "
                    "start event %5lld ms%s, listing ended %6lld ms\n",
                    name, qlonglong(run.homeFrameMs), qlonglong(run.filledMs),
                    run.filledAtFirstFrame ? "at the first frame" : "after it", qlonglong(run.answerMs),
                    qlonglong(run.startMs), run.listingAtPress ? " (voices still being listed)" : "",
                    qlonglong(run.listedMs));
    }
    std::printf(
        "%-22s medians of %zu: home page frame %lld ms, row filled %lld ms, filled at the first frame "
        "%d of %zu; Read answered %lld ms, start event %lld ms (pressed while listing: %d of %zu)\n",
        name, runs.size(), qlonglong(median(frames)), qlonglong(median(filled)), atFirstFrame, runs.size(),
        qlonglong(median(answers)), qlonglong(median(starts)), duringListing, runs.size());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 3;
    SpeechWorld world;
    if (!world.setUp()) {
        std::fprintf(stderr, "bench_voice_start: %s\n", qPrintable(world.error()));
        return 1;
    }
    std::vector<Run> cold, warm, warmRunning;
    for (int i = 0; i < runs; ++i) {
        // Alternating, so that a busy spell of the machine does not fall on one case alone.
        cold.push_back(runOnce(world, Case::Cold));
        warm.push_back(runOnce(world, Case::Warm));
        warmRunning.push_back(runOnce(world, Case::WarmServerRunning));
    }
    report("cold", cold);
    report("warm", warm);
    report("warm, server running", warmRunning);
    world.endServer();
    return 0;
}
