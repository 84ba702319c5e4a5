// The language pages as a user meets them, in the whole window with the home
// page below, against speech-dispatcher's voice list with espeak-ng: 13,362
// voices, 132 languages of about a hundred variants each.
//
// BM_OpenVoiceList: a tap on the home page's read-voice row until the list has
// painted its first rows. Counters: first_rows_ms (tap to first painted rows),
// stall_ms (the longest time the event loop could not run, tap to rows),
// stall_after_page_ms (the same, from the moment the page shows), rss_added_MB
// (resident memory the open list adds, measured on the first opening),
// ui_busy_ms (the longest the UI thread worked at one go, in its own CPU time:
// on a loaded machine the wall-clock stall also counts other programs). Arg
// "known": 38 of the 132 languages are in the language list (3,838 rows, as
// the asset has it), or all of them are (13,362 rows, the worst case).
//
// BM_FilterKey: one key in the list's search field (a letter, then Backspace,
// in turn) until the list has painted the new rows, with 13,362 rows; the
// same stall and ui_busy_ms counters.
//
// BM_InterfaceSwitch: the interface language switched (English and German in
// turn) with the home page, the settings page, the about page, the
// interface-language page and a scan-language list all open, until the page
// on top has painted its new texts.
//
// They print to standard output (the log), so send it away and the figures to a file:
//   bin/bench_language_pages --benchmark_out=/dev/stderr --benchmark_out_format=console > /dev/null

#include "bench/offscreen_bench_main.h"
#include "plugins/sim/simulated_pen.h"
#include "tests/support/fake_text_to_speech.h"
#include "tests/support/test_engine.h"
#include "ui/l10n/l10n.h"
#include "ui/link/ble_helper.h"
#include "ui/log/logger_utils.h"
#include "ui/my_app.h"
#include "ui/page/about_page.h"
#include "ui/page/home_page.h"
#include "ui/page/land_page.h"
#include "ui/page/set_page.h"
#include "ui/page/setland_page.h"
#include "ui/provider/app_scope.h"
#include "ui/provider/language_provider.h"
#include "ui/widgets/home_language_row.h"
#include "ui/widgets/navigator.h"
#include "ui/widgets/page_top_bar.h"
#include "ui/widgets/selection_list.h"
#include "ui/widgets/selection_list_model.h"

#include "bench/text_bench_support.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <ctime>
#include <unistd.h>

namespace {

using textbench::PaintCounter;

constexpr int kVoices = 13362;

// Every language times a hundred variants, as espeak-ng's voices reach speech-dispatcher's list.
QList<VoiceRecord> espeakVoices(bool allKnown, const QList<LanguageEntry>& entries) {
    QList<VoiceRecord> voices;
    voices.reserve(kVoices);
    for (int language = 0; voices.size() < kVoices; ++language) {
        const bool known = allKnown || language < entries.size();
        const QString locale =
            known ? entries.at(language % entries.size()).langId : QStringLiteral("x%1-XX").arg(language);
        const QString base = QStringLiteral("Language%1").arg(language);
        voices.append({locale, base});
        for (int variant = 0; variant < 100 && voices.size() < kVoices; ++variant) {
            voices.append({locale, base + QStringLiteral("+Variant%1").arg(variant)});
        }
    }
    return voices;
}

// CPU time of the calling thread: unlike the wall clock it does not count the time other programs had
// the processor, so a busy machine does not pass for a slow UI thread.
double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

double residentMegabytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0)
                             : 0;
}

// The longest time the event loop went without running: a 1 ms timer notes how late each tick came.
class StallMeter : public QObject {
public:
    StallMeter() {
        m_timer.setInterval(1);
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
        });
    }
    void start() {
        m_clock.start();
        m_last = 0;
        m_longest = 0;
        m_timer.start();
    }
    void restart() {
        m_last = m_clock.nsecsElapsed();
        m_longest = 0;
    }
    // Milliseconds beyond the timer's own interval.
    double longestMs() const { return std::max(0.0, double(m_longest) / 1e6 - 1.0); }
    void stop() { m_timer.stop(); }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

struct Window {
    TestEngine engine;
    std::shared_ptr<SimulatedPen> pen = std::make_shared<SimulatedPen>();
    std::shared_ptr<FakeTextToSpeech> tts = std::make_shared<FakeTextToSpeech>();
    std::unique_ptr<MyApp> app;

    explicit Window(QList<VoiceRecord> voices) {
        pen->setInRange(false);
        tts->voiceList = std::move(voices);
        engine.add(QStringLiteral("SimulatedPen"), pen);
        engine.add(QStringLiteral("FakeTextToSpeech"), tts);
        app = std::make_unique<MyApp>([] { return new HomePage; });
        app->resize(1024, 720);
        app->show();
        (void)QTest::qWaitForWindowExposed(app.get());
        while (!home() || home()->voices().isEmpty()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        }
        settle();
    }
    ~Window() {
        settle();
        app.reset();
        BLEHelper::INSTANCE.dispose();
        settle();
        LoggerUtils::flush();
    }
    Navigator& navigator() const { return app->navigator(); }
    HomePage* home() const { return qobject_cast<HomePage*>(navigator().top()); }
    void settle() {
        QThreadPool::globalInstance()->waitForDone();
        for (int quiet = 0; quiet < 3;) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            quiet = pen->isIdle() ? quiet + 1 : 0;
        }
    }
    // The longest the UI thread worked at one go (CPU time) in runUntil() since the last reset.
    double longestBusyMs = 0;
    template <typename Done>
    bool runUntil(Done done, int seconds = 60) {
        QElapsedTimer clock;
        clock.start();
        while (!done()) {
            if (clock.elapsed() > seconds * 1000) {
                return false;
            }
            const double before = threadCpuMs();
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
            longestBusyMs = std::max(longestBusyMs, threadCpuMs() - before);
        }
        return true;
    }
};

void BM_OpenVoiceList(benchmark::State& state) {
    const bool allKnown = state.range(0) != 0;
    const QList<LanguageEntry> entries = QCoro::waitFor(UIUtils::getConfigLanguages()).value();
    Window window(espeakVoices(allKnown, entries));
    StallMeter meter;
    double firstRows = 0;
    double stall = 0;
    double stallAfterPage = 0;
    double rssAdded = -1;
    double busy = 0;
    qint64 rows = 0;
    for (auto _ : state) {
        const double rssBefore = residentMegabytes();
        PaintCounter counter;
        LandPage* page = nullptr;
        bool loaded = false;
        int paintsAtLoad = -1;
        QElapsedTimer clock;
        meter.start();
        window.longestBusyMs = 0;
        clock.start();
        const double tapStart = threadCpuMs();
        window.home()->readVoiceRow()->click();
        const double tapBusy = threadCpuMs() - tapStart;
        const bool painted = window.runUntil([&] {
            if (!page) {
                page = qobject_cast<LandPage*>(window.navigator().top());
                if (page) {
                    page->list()->viewport()->installEventFilter(&counter);
                    QObject::connect(page, &LandPage::loaded, page, [&] {
                        loaded = true;
                        paintsAtLoad = counter.paints;
                    });
                    meter.restart();
                    stall = std::max(stall, meter.longestMs());
                }
                return false;
            }
            return loaded && counter.paints > paintsAtLoad;
        });
        const double elapsed = double(clock.nsecsElapsed()) / 1e6;
        stallAfterPage = std::max(stallAfterPage, meter.longestMs());
        stall = std::max(stall, stallAfterPage);
        meter.stop();
        if (!painted || !page || page->model()->rowCount() == 0) {
            state.SkipWithError("the voice list never showed its rows");
            return;
        }
        firstRows += elapsed;
        busy = std::max({busy, tapBusy, window.longestBusyMs});
        rows = page->model()->rowCount();
        state.PauseTiming();
        if (rssAdded < 0) {
            rssAdded = residentMegabytes() - rssBefore;
        }
        window.navigator().maybePop();
        window.settle();
        state.ResumeTiming();
    }
    state.counters["first_rows_ms"] = firstRows / double(state.iterations());
    state.counters["stall_ms"] = stall;
    state.counters["stall_after_page_ms"] = stallAfterPage;
    state.counters["ui_busy_ms"] = busy;
    state.counters["rss_added_MB"] = rssAdded;
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_OpenVoiceList)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("allKnown")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

void BM_FilterKey(benchmark::State& state) {
    const QList<LanguageEntry> entries = QCoro::waitFor(UIUtils::getConfigLanguages()).value();
    Window window(espeakVoices(true, entries));
    window.home()->readVoiceRow()->click();
    LandPage* page = nullptr;
    window.runUntil([&] {
        page = qobject_cast<LandPage*>(window.navigator().top());
        return page && !page->isLoading() && !page->localeCode().isEmpty();
    });
    window.settle();
    PaintCounter counter;
    page->list()->viewport()->installEventFilter(&counter);
    QLineEdit* field = page->filterField();
    field->activateWindow();
    field->setFocus();
    StallMeter meter;
    meter.start();
    double stall = 0;
    double busy = 0;
    qint64 keys = 0;
    for (auto _ : state) {
        const bool letter = keys % 2 == 0;
        const int paints = counter.paints;
        QKeyEvent press(QEvent::KeyPress, letter ? Qt::Key_G : Qt::Key_Backspace, Qt::NoModifier,
                        letter ? QStringLiteral("g") : QString());
        window.longestBusyMs = 0;
        const double keyStart = threadCpuMs();
        QApplication::sendEvent(field, &press);
        const double keyBusy = threadCpuMs() - keyStart;
        window.runUntil([&] { return counter.paints > paints; });
        busy = std::max({busy, keyBusy, window.longestBusyMs});
        ++keys;
        stall = std::max(stall, meter.longestMs());
    }
    meter.stop();
    state.counters["stall_ms"] = stall;
    state.counters["ui_busy_ms"] = busy;
    state.counters["rows"] = double(page->model()->sourceCount());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FilterKey)->Unit(benchmark::kMillisecond);

void BM_InterfaceSwitch(benchmark::State& state) {
    Window window(QList<VoiceRecord>{{"en-US", "Samantha"}});
    Navigator& navigator = window.navigator();
    navigator.push(new LandPage(QString(), QString()));
    navigator.push(new setPage);
    navigator.push(new aboutPage);
    navigator.push(new setlandPage);
    window.settle();
    auto* top = qobject_cast<setlandPage*>(navigator.top());
    PaintCounter counter;
    top->topBar()->titleLabel()->installEventFilter(&counter);
    LanguageProvider& language = window.app->scope().languageProvider();
    qint64 switches = 0;
    for (auto _ : state) {
        const bool german = switches % 2 == 0;
        const int paints = counter.paints;
        language.changeLanguage(QLocale(german ? QLocale::German : QLocale::English));
        const QString expected =
            german ? QStringLiteral("Sprache der Benutzeroberfläche") : QStringLiteral("Interface language");
        if (!window.runUntil([&] {
                return counter.paints > paints && S::current().text_interface_language() == expected;
            })) {
            state.SkipWithError("the page on top never painted the new language");
            return;
        }
        ++switches;
    }
    state.counters["pages_open"] = navigator.depth();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_InterfaceSwitch)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return benchmain::runOffscreen(argc, argv, {.ownHome = true});
}
