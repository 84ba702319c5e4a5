// What spelling costs the home page's text area at a megabyte of scanned text:
// a keystroke and a pen line with checking on against off (the goal is at most
// 1.1x), and how long the worker takes to judge a whole megabyte after the
// scan language changed. Against the system's en_US Hunspell dictionary.
//
//   bin/bench_spelling --benchmark_out=/dev/stderr --benchmark_out_format=console > /dev/null

#include "bench/offscreen_bench_main.h"
#include "ui/provider/ble_result_provider.h"
#include "ui/provider/text_controller.h"
#include "ui/spelling/spell_checker.h"
#include "ui/widgets/text_area/scanned_text_area.h"
#include "ui/widgets/text_area/spell_marks.h"

#include "bench/text_bench_support.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

namespace {

using textbench::kFrame;
using textbench::kTyped;

// A megabyte of scanned lines with a misread word in every fourth one, as a pen leaves them.
QString scannedText(qsizetype size) {
    static const QString misread = QStringLiteral("The qiuck brown fox jumsp over the dog. ");
    QString text;
    text.reserve(size + kFrame.size());
    for (int line = 0; text.size() < size; ++line) {
        text += line % 4 == 3 ? misread : kFrame;
    }
    text.truncate(size);
    return text;
}

SpellChecker& checker(bool on) {
    static QTemporaryDir words;
    SpellChecker& checker = SpellChecker::instance();
    if (checker.language().isEmpty()) {
        checker.setPersonalListPath(words.filePath(QStringLiteral("personal_words.txt")));
        checker.setLanguage(QStringLiteral("en-US"));
        (void)QTest::qWaitFor([&] { return checker.hasDictionary(); }, 30000);
    }
    checker.setEnabled(on);
    return checker;
}

struct Shown {
    BLEResultProvider result;
    ScannedTextArea area{&result.textController()};

    explicit Shown(qsizetype held) {
        result.textController().setText(scannedText(held));
        area.resize(800, 600);
        area.show();
        (void)QTest::qWaitForWindowExposed(&area);
        area.activateWindow();
        area.setFocus();
        area.finishLayout();
        area.setCursorPosition(result.textController().length());
        (void)QTest::qWaitFor([&] { return area.spellMarks()->isComplete(); }, 60000);
        QCoreApplication::processEvents();
    }
    TextController& text() { return result.textController(); }
};

void BM_SpellKeystroke(benchmark::State& state) {
    const qsizetype held = state.range(0);
    checker(state.range(1) != 0);
    Shown shown(held);
    int typed = 0;
    int sinceReset = 0;
    for (auto _ : state) {
        const QString key = kTyped.mid(typed++ % kTyped.size(), 1);
        QKeyEvent press(QEvent::KeyPress, key == u" " ? Qt::Key_Space : Qt::Key_A, Qt::NoModifier, key);
        QApplication::sendEvent(&shown.area, &press);
        QCoreApplication::processEvents();
        if (++sinceReset == 1000) {
            state.PauseTiming();
            shown.text().replace(held, shown.text().length(), QString(), TextSelection::collapsed(held));
            QCoreApplication::processEvents();
            sinceReset = 0;
            state.ResumeTiming();
        }
    }
    state.counters["marks"] = double(shown.area.spellMarks()->count());
}
BENCHMARK(BM_SpellKeystroke)
    ->ArgsProduct({{1 << 20}, {0, 1}})
    ->ArgNames({"held", "spelling"})
    ->Unit(benchmark::kMicrosecond);

// A line from the pen as the link hands it over (with the check for a broken word at its end).
void BM_SpellPenLine(benchmark::State& state) {
    const qsizetype held = state.range(0);
    checker(state.range(1) != 0);
    Shown shown(held);
    int sinceReset = 0;
    for (auto _ : state) {
        shown.result.appendScannedLine(kFrame, false);
        QCoreApplication::processEvents();
        if (++sinceReset == 1000) {
            state.PauseTiming();
            shown.text().replace(held, shown.text().length(), QString(), {});
            QCoreApplication::processEvents();
            sinceReset = 0;
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_SpellPenLine)
    ->ArgsProduct({{1 << 20}, {0, 1}})
    ->ArgNames({"held", "spelling"})
    ->Unit(benchmark::kMicrosecond);

// From the switch of the scan language (here: checking turned on) to the last mark of a
// megabyte; real time, since the work is on a worker while the window waits for nothing.
void BM_SpellWholeText(benchmark::State& state) {
    checker(false);
    Shown shown(state.range(0));
    SpellChecker& on = checker(false);
    for (auto _ : state) {
        on.setEnabled(false);
        QCoreApplication::processEvents();
        QSignalSpy completed(shown.area.spellMarks(), &SpellMarks::completed);
        QElapsedTimer timer;
        timer.start();
        on.setEnabled(true);
        (void)completed.wait(60000);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
    state.counters["marks"] = double(shown.area.spellMarks()->count());
}
BENCHMARK(BM_SpellWholeText)
    ->Arg(1 << 20)
    ->ArgName("held")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    return benchmain::runOffscreen(argc, argv, {.steadyCaret = true});
}
