// What keeping the text on disk costs while the user works at 1 MB of text.
//
//  BM_PenFrame     the UI thread's part of one frame of the pen (200 characters
//                  appended to the shared text), journal=0 without the journal,
//                  journal=1 with it: the record is made and queued on the UI
//                  thread, written and synced on the journal's own thread.
//  BM_Keystroke    the same for one typed character at the end of the text.
//  BM_KeystrokeDisk
//                  the bytes the process hands to the disk per keystroke
//                  (write calls counted by the kernel, /proc/self/io), the
//                  snapshots that now and then fold the journal included: run
//                  long enough for several of them.
//
// Real time: the journal's thread runs beside the UI thread, as in the program.
//   build/<release dir>/bin/bench_journal --benchmark_out=/dev/stderr --benchmark_out_format=console >
//   /dev/null

#include "tests/support/test_engine.h"
#include "ui/journal/text_journal.h"
#include "ui/provider/text_controller.h"

#include "bench/text_bench_support.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr qsizetype kMegabyte = 1000 * 1000;

// The process's bytes handed to write() so far.
qint64 writtenBytes() {
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : io.readAll().split('\n')) {
        if (line.startsWith("wchar:")) {
            return line.mid(6).trimmed().toLongLong();
        }
    }
    return -1;
}

struct Journaled {
    TestEngine engine;
    QTemporaryDir folder;
    TextController text;
    std::unique_ptr<TextJournal> journal;

    Journaled(qsizetype held, bool journaling) {
        if (journaling) {
            journal = std::make_unique<TextJournal>(&text);
            // A fresh temporary folder takes the journal; were it refused, the log says so.
            static_cast<void>(journal->start(folder.path()));
        }
        text.setText(textbench::oneParagraph(held));
        flush();
    }
    void flush() {
        if (journal) {
            // Only the time counts here; a write the disk refused is in the log.
            static_cast<void>(journal->flush());
        }
    }
    // Types the next character of textbench::kTyped at the end, the caret after it.
    void typeAtEnd(qsizetype& typed) {
        const qsizetype at = text.length();
        text.replace(at, at, textbench::kTyped.mid(typed++ % textbench::kTyped.size(), 1),
                     TextSelection::collapsed(at + 1));
    }
    // Back to `held` characters now and then, outside the timed part: a cut at the end is a small edit.
    void keepSize(benchmark::State& state, qsizetype held, int& steps, int every) {
        if (++steps % every != 0) {
            return;
        }
        state.PauseTiming();
        text.replace(held, text.length(), QString(), TextSelection::collapsed(held));
        state.ResumeTiming();
    }
};

void BM_PenFrame(benchmark::State& state) {
    const qsizetype held = kMegabyte;
    Journaled world(held, state.range(0) != 0);
    if (state.range(0) != 0 && !world.journal->isJournaling()) {
        state.SkipWithError("the journal did not start");
        return;
    }
    QString frame;
    for (int i = 0; i < 5; ++i) {
        frame += textbench::kFrame;
    }
    int steps = 0;
    for (auto _ : state) {
        world.text.append(frame);
        world.keepSize(state, held, steps, 50);
    }
    world.flush();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PenFrame)->Arg(0)->Arg(1)->ArgName("journal")->UseRealTime();

void BM_Keystroke(benchmark::State& state) {
    const qsizetype held = kMegabyte;
    Journaled world(held, state.range(0) != 0);
    int steps = 0;
    qsizetype typed = 0;
    for (auto _ : state) {
        world.typeAtEnd(typed);
        world.keepSize(state, held, steps, 1000);
    }
    world.flush();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Keystroke)->Arg(0)->Arg(1)->ArgName("journal")->UseRealTime();

void BM_KeystrokeDisk(benchmark::State& state) {
    const qsizetype held = state.range(0) * 1000;
    Journaled world(held, true);
    const qint64 before = writtenBytes();
    int steps = 0;
    qsizetype typed = 0;
    for (auto _ : state) {
        world.typeAtEnd(typed);
        world.keepSize(state, held, steps, 1000);
    }
    world.flush();
    const qint64 written = writtenBytes() - before;
    state.counters["disk_bytes_per_key"] = benchmark::Counter(double(written) / double(state.iterations()));
}
// 400,000 keystrokes: at 1 MB the journal outgrows the text plus its slack (about 3 MB) several times over.
// At 10 kB and at 1 MB: what a keystroke costs on disk follows the edit, not the text.
BENCHMARK(BM_KeystrokeDisk)->Arg(10)->Arg(1000)->ArgName("kB")->Iterations(400000)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
