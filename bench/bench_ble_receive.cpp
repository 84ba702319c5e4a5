// What the UI thread pays for one notification of the pen, from its arrival to
// the shared text, when the text already holds 1 MB against when it is empty,
// with no text area behind the text: the link's and the text's own share. The
// path as the user has it, to the text area's repaint, is bench_home's
// BM_FramesOnScreen.
//
//  BM_ReceivePath     the whole path: the stack delivers the notification from
//                     the event loop (the simulated pen posts it as a real stack
//                     would), the link controller checks and logs it, the frame
//                     receiver collects it and, at [END], appends the frame.
//  BM_FrameReceiver   the frame receiver and the append alone.
//
// Frames are [START], ten 20-byte chunks of text, [END]: twelve notifications,
// 200 bytes of text. Everything logs to standard output, so:
//   build/<release dir>/bin/bench_ble_receive --benchmark_out=/dev/stderr --benchmark_out_format=console >
//   /dev/null

#include "bench/offscreen_bench_main.h"
#include "plugins/sim/simulated_pen.h"
#include "tests/support/test_engine.h"
#include "ui/link/ble_common.h"
#include "ui/link/ble_helper.h"
#include "ui/log/logger_utils.h"
#include "ui/my_app.h"
#include "ui/provider/app_scope.h"
#include "ui/provider/ble_result_provider.h"
#include "ui/provider/ble_state_provider.h"
#include "ui/widgets/page.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

constexpr qsizetype kMegabyte = 1000 * 1000;
constexpr int kTextChunks = 10;
constexpr int kChunksPerFrame = kTextChunks + 2;

QList<QByteArray> frameChunks() {
    QList<QByteArray> chunks{QByteArrayLiteral("[START]")};
    const QByteArray text = QByteArrayLiteral("Scanned text, 20 B. ");
    for (int i = 0; i < kTextChunks; ++i) {
        chunks.append(text);
    }
    chunks.append(QByteArrayLiteral("[END]"));
    return chunks;
}

// An application root with its home page, the simulated pen connected and
// subscribed, and the shared text at `prefill` characters.
struct World {
    TestEngine engine;
    std::shared_ptr<SimulatedPen> pen = std::make_shared<SimulatedPen>();
    std::unique_ptr<MyApp> app;
    Page* home = nullptr;

    explicit World(qsizetype prefill) {
        engine.directories().setDocumentsDirectory(QString()); // log lines go to the console only
        engine.add(QStringLiteral("SimulatedPen"), pen);
        app = std::make_unique<MyApp>([this] { return home = new Page; });
        while (!home) {
            QCoreApplication::processEvents();
        }
        BLEHelper::INSTANCE.init(home);
        BLEHelper::INSTANCE.checkBLE();
        while (!pen->isSubscribed()) {
            QCoreApplication::processEvents();
        }
        text().setText(QString(prefill, QLatin1Char('x')));
    }
    ~World() {
        BLEHelper::INSTANCE.dispose();
        while (!pen->isIdle()) {
            QCoreApplication::processEvents();
        }
        app.reset();
        LoggerUtils::flush();
    }
    TextController& text() { return AppScope::of(home)->bleResultProvider().textController(); }
    CommonBle& link() { return *static_cast<CommonBle*>(BLEHelper::INSTANCE.controller()); }
};

// Brings the text back near its starting size now and then, so every chunk is
// measured against that size; the cut happens outside the timed part.
void keepSize(benchmark::State& state, World& world, qsizetype prefill, int& chunks) {
    if (++chunks % (kChunksPerFrame * 100) != 0) {
        return;
    }
    state.PauseTiming();
    world.text().setText(world.text().text().left(prefill));
    state.ResumeTiming();
}

// One whole frame through `deliver` first: the path under measure does reach the text.
template <typename Deliver>
bool reaches(World& world, qsizetype prefill, Deliver deliver) {
    for (const QByteArray& chunk : frameChunks()) {
        deliver(chunk);
    }
    const bool reached =
        world.text().length() == prefill + 200 &&
        world.text().text().endsWith(QStringLiteral("Scanned text, 20 B. Scanned text, 20 B. "));
    world.text().setText(QString(prefill, QLatin1Char('x')));
    return reached;
}

void BM_ReceivePath(benchmark::State& state) {
    const qsizetype prefill = state.range(0) * kMegabyte;
    World world(prefill);
    const QList<QByteArray> chunks = frameChunks();
    const auto deliver = [&world](const QByteArray& chunk) {
        world.pen->notify(chunk);
        QCoreApplication::sendPostedEvents(); // what the event loop does between waits
    };
    if (!reaches(world, prefill, deliver)) {
        state.SkipWithError("the frames do not reach the shared text");
        return;
    }
    int sent = 0;
    for (auto _ : state) {
        deliver(chunks.at(sent % kChunksPerFrame));
        keepSize(state, world, prefill, sent);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * 20);
}
BENCHMARK(BM_ReceivePath)->Arg(0)->Arg(1)->ArgName("MB");

void BM_FrameReceiver(benchmark::State& state) {
    const qsizetype prefill = state.range(0) * kMegabyte;
    World world(prefill);
    const QList<QByteArray> chunks = frameChunks();
    const auto deliver = [&world](const QByteArray& chunk) { world.link()._handleReceiverData(chunk); };
    if (!reaches(world, prefill, deliver)) {
        state.SkipWithError("the frames do not reach the shared text");
        return;
    }
    int sent = 0;
    for (auto _ : state) {
        deliver(chunks.at(sent % kChunksPerFrame));
        keepSize(state, world, prefill, sent);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * 20);
}
BENCHMARK(BM_FrameReceiver)->Arg(0)->Arg(1)->ArgName("MB");

} // namespace

int main(int argc, char** argv) {
    return benchmain::runOffscreen(argc, argv);
}
