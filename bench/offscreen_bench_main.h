#pragma once

// The main() of the benchmark programs that measure widgets: an offscreen application, then
// every benchmark the command line selects.

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <optional>

namespace benchmain {

struct Setup {
    // A world of its own: the log and settings go to a folder that goes away afterwards.
    bool ownHome = false;
    // A caret that does not blink: a blink would paint in the middle of a measurement.
    bool steadyCaret = false;
};

inline int runOffscreen(int argc, char** argv, Setup setup = {}) {
    std::optional<QTemporaryDir> home;
    if (setup.ownHome) {
        home.emplace();
        qputenv("HOME", home->path().toUtf8());
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (setup.steadyCaret) {
        QApplication::setCursorFlashTime(0);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace benchmain
