// What the foundation costs the UI thread: a log call against a bare console
// print of the same line, and appending a frame to the shared text when it
// already holds a megabyte against when it holds nothing.
//
// Both print to standard output, so send it away and the figures to a file:
//   build/release/bin/bench_foundation --benchmark_out=/dev/stderr --benchmark_out_format=console > /dev/null

#include "bench/offscreen_bench_main.h"
#include "tests/support/test_engine.h"
#include "ui/log/logger_utils.h"
#include "ui/provider/text_controller.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

const QString kLine = QStringLiteral("ble receiver: C0:FF:EE:00:F7:01, 00002a37-0000-1000-8000-00805f9b34fb");

void BM_ConsolePrint(benchmark::State& state) {
    int n = 0;
    for (auto _ : state) {
        // Callers compose a fresh message each time; so do both benchmarks.
        const QString message = kLine + QString::number(++n);
        QByteArray line = message.toUtf8();
        line.append('\n');
        std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
        std::fflush(stdout);
    }
}
BENCHMARK(BM_ConsolePrint);

void BM_LoggerD(benchmark::State& state) {
    TestEngine engine;
    QTemporaryDir documents;
    engine.directories().setDocumentsDirectory(documents.path());
    int n = 0;
    for (auto _ : state) {
        LoggerUtils::d(kLine + QString::number(++n));
    }
    LoggerUtils::flush(); // outside the timed loop: the writer's backlog is not the caller's cost
}
BENCHMARK(BM_LoggerD);

// 40 bytes of a scanned line, as one frame appends them.
const QString kFrame = QStringLiteral("The quick brown fox jumps over the dog. ");

void BM_TextAppend(benchmark::State& state) {
    const QString baseline(static_cast<qsizetype>(state.range(0)), QLatin1Char('x'));
    TextController text;
    text.setText(baseline);
    int sinceReset = 0;
    for (auto _ : state) {
        text.append(kFrame);
        if (++sinceReset == 1000) {
            // Keep the size near the baseline: the cost is measured at that size. Cutting
            // the tail keeps the buffer (a fresh copy would be re-grown on the next append).
            state.PauseTiming();
            text.replace(baseline.size(), text.length(), QString(), {});
            sinceReset = 0;
            state.ResumeTiming();
        }
    }
    state.SetBytesProcessed(state.iterations() * kFrame.size());
}
BENCHMARK(BM_TextAppend)->Arg(0)->Arg(1 << 20)->ArgName("held");

} // namespace

int main(int argc, char** argv) {
    return benchmain::runOffscreen(argc, argv);
}
