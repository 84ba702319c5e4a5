// The home page as a user has it: the whole window with the link, the logger
// writing its file, and the text area on screen.
//
// BM_HomeKeystroke: one typed character at the end of the text, through the
// key event, the area's edit, the page's edit handler with its log line, and
// the repaint the event loop does; against an empty text, one screenful (4 kB:
// the fair baseline, an empty view paints a single line) and a megabyte in one
// paragraph. It also reports the log file bytes each keystroke adds.
//
// BM_FramesOnScreen: a whole pen frame (start marker, 200 bytes of text in 20-byte
// notifications, end marker) from the simulated pen until the text area has
// painted it; items/s is frames per second reaching the visible text. At an empty
// text, a screenful and a megabyte, the view following the end.
//
// BM_SpokenWord: one progress event of the synthesizer while reading aloud, through
// the reader's handler with its log line, the page mapping the word to where it
// stands now, the text area's highlight, its scrolling and the repaint; with a
// screenful of text (the view never moves), a few pages (it turns a page now and
// then, as it does for any longer text) and a megabyte, all in one paragraph. The
// sentence being read is shaded too: with long=0 the pen's text, a sentence every
// eight words, so the word leaves its sentence often and the next one is looked
// for; with long=1 the same text without a full stop, a sentence that ends only
// where the look for its end stops (SentenceBounds::kMaxWindow either side),
// shaded over the whole screen.
//
// BM_VoiceListArrives: the page's own work once the synthesizer has listed as
// many voices as espeak-ng has here, which bounds the stall the list can cause.
//
// All print to standard output, so send it away and the figures to a file:
//   bin/bench_home --benchmark_out=/dev/stderr --benchmark_out_format=console > /dev/null

#include "bench/offscreen_bench_main.h"
#include "plugins/sim/simulated_pen.h"
#include "tests/support/fake_text_to_speech.h"
#include "tests/support/test_engine.h"
#include "ui/link/ble_helper.h"
#include "ui/log/logger_utils.h"
#include "ui/my_app.h"
#include "ui/page/home_page.h"
#include "ui/provider/app_scope.h"
#include "ui/provider/ble_result_provider.h"
#include "ui/provider/ble_state_provider.h"
#include "ui/provider/text_controller.h"
#include "ui/speech/sentence_bounds.h"
#include "ui/storage/file_utils.h"
#include "ui/widgets/navigator.h"
#include "ui/widgets/text_area/scanned_text_area.h"

#include "bench/text_bench_support.h"

#include <QApplication>
#include <QFileInfo>
#include <QTest>
#include <QToolButton>

#include <benchmark/benchmark.h>

#include <functional>

namespace {

using textbench::oneParagraph;
using textbench::PaintCounter;

struct Window {
    TestEngine engine;
    std::shared_ptr<SimulatedPen> pen = std::make_shared<SimulatedPen>();
    std::shared_ptr<FakeTextToSpeech> tts = std::make_shared<FakeTextToSpeech>();
    std::unique_ptr<MyApp> app;
    PaintCounter counter;

    // `prepare` sets up the synthesizer before the page asks it for voices.
    explicit Window(const std::function<void(FakeTextToSpeech&)>& prepare = {}) {
        engine.add(QStringLiteral("SimulatedPen"), pen);
        tts->voiceList = {{QStringLiteral("en-US"), QStringLiteral("Samantha")}};
        if (prepare) {
            prepare(*tts);
        }
        engine.add(QStringLiteral("FakeTextToSpeech"), tts);
        app = std::make_unique<MyApp>([] { return new HomePage; });
        app->resize(1024, 720);
        app->show();
        (void)QTest::qWaitForWindowExposed(app.get());
        while (!home() || !pen->isSubscribed()) {
            QCoreApplication::processEvents();
        }
        settle();
        home()->textArea()->viewport()->installEventFilter(&counter);
    }
    ~Window() {
        app.reset();
        while (!pen->isIdle()) {
            QCoreApplication::processEvents();
        }
        LoggerUtils::flush();
    }
    HomePage* home() const { return qobject_cast<HomePage*>(app->navigator().top()); }
    TextController& text() { return app->scope().bleResultProvider().textController(); }
    void settle() {
        for (int quiet = 0; quiet < 2;) {
            QCoreApplication::processEvents();
            quiet = pen->isIdle() ? quiet + 1 : 0;
        }
    }
    qint64 logSize() {
        LoggerUtils::flush();
        return QFileInfo(FileUtils::logFilePath(engine.directories().documentsDirectory(),
                                                QDate::currentDate().day()))
            .size();
    }
};

void BM_HomeKeystroke(benchmark::State& state) {
    const qsizetype held = state.range(0) * 1000;
    Window window;
    ScannedTextArea* area = window.home()->textArea();
    window.text().setText(oneParagraph(held));
    area->activateWindow();
    area->setFocus();
    area->finishLayout();
    area->setCursorPosition(window.text().length());
    QCoreApplication::processEvents();

    const qint64 logBefore = window.logSize();
    const int paintsBefore = window.counter.paints;
    qint64 typed = 0;
    for (auto _ : state) {
        // Words and spaces: a run of one letter would be one endless word, wrapped letter by letter.
        const QString key = textbench::kTyped.mid(typed % textbench::kTyped.size(), 1);
        const Qt::Key code = key == u" " ? Qt::Key_Space : Qt::Key_A;
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, key);
        QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, key);
        QApplication::sendEvent(area, &press);
        QApplication::sendEvent(area, &release);
        QCoreApplication::processEvents(); // the repaint and the log enqueue's wake-up
        ++typed;
        if (typed % 2000 == 0) {
            // Back to the starting size now and then, outside the timed part.
            state.PauseTiming();
            window.text().setText(oneParagraph(held));
            area->finishLayout();
            area->setCursorPosition(window.text().length());
            state.ResumeTiming();
        }
    }
    const qint64 logAfter = window.logSize();
    if (window.counter.paints == paintsBefore) {
        state.SkipWithError("typing never repainted the text area");
        return;
    }
    state.counters["log_bytes_per_key"] =
        benchmark::Counter(double(logAfter - logBefore) / double(typed), benchmark::Counter::kDefaults);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HomeKeystroke)->Arg(0)->Arg(4)->Arg(1000)->ArgName("kB")->Unit(benchmark::kMicrosecond);

void BM_FramesOnScreen(benchmark::State& state) {
    const qsizetype held = state.range(0) * 1000;
    Window window;
    window.text().setText(oneParagraph(held));
    window.home()->textArea()->finishLayout();
    window.home()->textArea()->scrollToEnd();
    QCoreApplication::processEvents();
    const QByteArray line = QByteArray(200, 'w').replace(9, 1, " ");
    qint64 frames = 0;
    for (auto _ : state) {
        const int paints = window.counter.paints;
        window.pen->sendFrameBytes(line);
        // Until the frame is in the text and the area has painted it.
        for (int spins = 0; !window.pen->isIdle() || window.counter.paints == paints; ++spins) {
            if (spins > 1000000) {
                state.SkipWithError("a frame never reached the screen");
                return;
            }
            QCoreApplication::processEvents();
        }
        ++frames;
        if (frames % 500 == 0) {
            state.PauseTiming();
            window.text().setText(oneParagraph(held));
            window.home()->textArea()->finishLayout();
            window.home()->textArea()->scrollToEnd();
            QCoreApplication::processEvents();
            state.ResumeTiming();
        }
    }
    if (!window.text().text().contains(QString::fromLatin1(line.left(9)))) {
        state.SkipWithError("the frames never reached the text");
        return;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FramesOnScreen)->Arg(0)->Arg(4)->Arg(1000)->ArgName("kB")->Unit(benchmark::kMicrosecond);

void BM_SpokenWord(benchmark::State& state) {
    const qsizetype held = state.range(0) * 1000;
    const bool oneSentence = state.range(1) != 0;
    Window window;
    QString text = oneParagraph(held);
    if (oneSentence) {
        text.replace(QLatin1Char('.'), QLatin1Char(','));
    }
    window.text().setText(text);
    ScannedTextArea* area = window.home()->textArea();
    area->finishLayout();
    while (window.home()->synthesisLanguageName().isEmpty()) {
        QCoreApplication::processEvents(); // the voices are in
    }
    window.home()->readButton()->click();
    while (window.tts->requestsStartingWith(QStringLiteral("speak:")).isEmpty()) {
        QCoreApplication::processEvents();
    }
    window.tts->fireStart();
    QCoreApplication::processEvents();
    const int paintsBefore = window.counter.paints;
    qsizetype at = 0;
    for (auto _ : state) {
        qsizetype end = text.indexOf(QLatin1Char(' '), at);
        if (end < 0) {
            // Read again from the top as a new reading, outside the timed part.
            state.PauseTiming();
            window.tts->fireCompletion();
            const qsizetype asked = window.tts->requestsStartingWith(QStringLiteral("speak:")).size();
            window.home()->readButton()->click();
            while (window.tts->requestsStartingWith(QStringLiteral("speak:")).size() == asked) {
                QCoreApplication::processEvents();
            }
            window.tts->fireStart();
            at = 0;
            end = text.indexOf(QLatin1Char(' '));
            state.ResumeTiming();
        }
        window.tts->fireProgress(text, int(at), int(end));
        QCoreApplication::processEvents(); // the repaint
        at = end + 1;
    }
    if (window.counter.paints == paintsBefore || area->spokenWord().first < 0) {
        state.SkipWithError("the spoken word was never drawn");
        return;
    }
    const auto [from, to] = area->spokenSentence();
    if (from < 0 || (oneSentence && to - from < qMin(held, SentenceBounds::kMaxWindow))) {
        state.SkipWithError("the sentence being read was not shaded");
        return;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SpokenWord)
    ->ArgsProduct({{4, 64, 1000}, {0, 1}})
    ->ArgNames({"kB", "long"})
    ->Unit(benchmark::kMicrosecond);

// As many voices as speech-dispatcher lists with espeak-ng here (13,362): each
// language in every variant, like "German+Adam".
QList<VoiceRecord> espeakSizedVoiceList() {
    QList<VoiceRecord> voices;
    for (int language = 0; language < 131; ++language) {
        const QString locale = QStringLiteral("%1%2-%3%4")
                                   .arg(QChar(u'a' + language / 26))
                                   .arg(QChar(u'a' + language % 26))
                                   .arg(QChar(u'A' + language % 26))
                                   .arg(QChar(u'A' + language / 26));
        for (int variant = 0; variant < 102; ++variant) {
            voices.append({locale, QStringLiteral("Language%1+Variant%2").arg(language).arg(variant)});
        }
    }
    return voices;
}

// BM_VoiceListArrives: the home page's work on the UI thread once the synthesizer
// has listed its voices: sorting them, checking the stored read voice, falling
// back to the first and storing it, filling the read-voice row. All of it runs
// without waiting, so its total bounds the longest stall the list can cause.
void BM_VoiceListArrives(benchmark::State& state) {
    const QList<VoiceRecord> voices = espeakSizedVoiceList();
    for (auto _ : state) {
        state.PauseTiming();
        auto window = std::make_unique<Window>([&](FakeTextToSpeech& tts) {
            tts.voiceList = voices;
            tts.holdVoices = true;
        });
        while (!window->tts->isVoiceListPending()) {
            QCoreApplication::processEvents();
        }
        state.ResumeTiming();
        window->tts->releaseVoices();
        while (window->home()->synthesisLanguageName().isEmpty()) {
            QCoreApplication::processEvents();
        }
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
    state.counters["voices"] = double(voices.size());
}
BENCHMARK(BM_VoiceListArrives)->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return benchmain::runOffscreen(argc, argv, {.ownHome = true});
}
