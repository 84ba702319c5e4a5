// What a keystroke and a frame from the pen cost the home page's text area
// when it already holds a megabyte in one paragraph, against an empty text:
// the key event or append, laying out again, and painting. 4 KB is about one
// screen of text: against it, the full repaint shows that the cost follows what
// is on screen, not the size of the text. full=0 paints
// what the widget marked for repainting (as the event loop would); full=1
// repaints the whole viewport. px/op is the area painted per step (the
// viewport's width times the rows drawn again). QPlainTextEdit typing at the
// end of the same text is there for comparison.
//
// Both print to standard output, so send it away and the figures to a file:
//   bin/bench_home_textarea --benchmark_out=/dev/stderr --benchmark_out_format=console > /dev/null

#include "bench/offscreen_bench_main.h"
#include "ui/provider/text_controller.h"
#include "ui/widgets/text_area/scanned_text_area.h"

#include "bench/text_bench_support.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>

#include <benchmark/benchmark.h>

namespace {

using textbench::kFrame;
using textbench::kTyped;
using textbench::oneParagraph;
using textbench::PaintCounter;

struct Shown {
    TextController text;
    ScannedTextArea area{&text};
    PaintCounter counter;

    explicit Shown(qsizetype held) {
        text.setText(oneParagraph(held));
        area.resize(800, 600);
        area.show();
        (void)QTest::qWaitForWindowExposed(&area);
        area.activateWindow();
        area.setFocus();
        area.finishLayout();
        area.setCursorPosition(text.length());
        area.viewport()->installEventFilter(&counter);
        QCoreApplication::processEvents();
    }
    void paint(bool full) {
        if (full) {
            area.viewport()->repaint();
        } else {
            QCoreApplication::processEvents();
        }
    }
};

void BM_TypeAtEnd(benchmark::State& state) {
    const qsizetype held = state.range(0);
    const bool full = state.range(1) != 0;
    Shown shown(held);
    int typed = 0;
    int sinceReset = 0;
    for (auto _ : state) {
        const QString key = kTyped.mid(typed++ % kTyped.size(), 1);
        QKeyEvent press(QEvent::KeyPress, key == u" " ? Qt::Key_Space : Qt::Key_A, Qt::NoModifier, key);
        QApplication::sendEvent(&shown.area, &press);
        shown.paint(full);
        if (++sinceReset == 1000) {
            // Back to the size measured at; the buffer is kept.
            state.PauseTiming();
            shown.text.replace(held, shown.text.length(), QString(), TextSelection::collapsed(held));
            QCoreApplication::processEvents();
            sinceReset = 0;
            state.ResumeTiming();
        }
    }
    state.counters["paints/op"] =
        benchmark::Counter(shown.counter.paints, benchmark::Counter::kAvgIterations);
    state.counters["px/op"] =
        benchmark::Counter(double(shown.counter.pixels), benchmark::Counter::kAvgIterations);
    state.counters["following"] = shown.area.isFollowingEnd() ? 1 : 0;
}
BENCHMARK(BM_TypeAtEnd)
    ->ArgsProduct({{0, 1 << 12, 1 << 20}, {0, 1}})
    ->ArgNames({"held", "full"})
    ->Unit(benchmark::kMicrosecond);

void BM_AppendFrame(benchmark::State& state) {
    const qsizetype held = state.range(0);
    const bool full = state.range(1) != 0;
    Shown shown(held);
    int sinceReset = 0;
    for (auto _ : state) {
        shown.text.append(kFrame);
        shown.paint(full);
        if (++sinceReset == 1000) {
            state.PauseTiming();
            shown.text.replace(held, shown.text.length(), QString(), {});
            QCoreApplication::processEvents();
            sinceReset = 0;
            state.ResumeTiming();
        }
    }
    state.counters["paints/op"] =
        benchmark::Counter(shown.counter.paints, benchmark::Counter::kAvgIterations);
    state.counters["px/op"] =
        benchmark::Counter(double(shown.counter.pixels), benchmark::Counter::kAvgIterations);
    state.counters["following"] = shown.area.isFollowingEnd() ? 1 : 0;
    state.SetBytesProcessed(state.iterations() * kFrame.size());
}
BENCHMARK(BM_AppendFrame)
    ->ArgsProduct({{0, 1 << 12, 1 << 20}, {0, 1}})
    ->ArgNames({"held", "full"})
    ->Unit(benchmark::kMicrosecond);

// The same keystroke in Qt's own plain text editor, for comparison.
void BM_PlainTextEditTypeAtEnd(benchmark::State& state) {
    QPlainTextEdit edit;
    edit.setPlainText(oneParagraph(state.range(0)));
    edit.resize(800, 600);
    edit.show();
    (void)QTest::qWaitForWindowExposed(&edit);
    edit.setFocus();
    edit.moveCursor(QTextCursor::End);
    QCoreApplication::processEvents();
    for (auto _ : state) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(&edit, &press);
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_PlainTextEditTypeAtEnd)
    ->Arg(0)
    ->Arg(1 << 20)
    ->ArgName("held")
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    return benchmain::runOffscreen(argc, argv, {.steadyCaret = true});
}
