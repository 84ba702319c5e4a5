// What storage costs: the PDF export of a 100-page text next to LibreOffice's
// conversion work for the same text, what the export's compact writing adds, the RTF of
// 1 MB of text, and a settings get and set.
//
// The store and the exports log to standard output; keep the figures apart:
//   build/release/bin/bench_storage --benchmark_out=/dev/stderr --benchmark_out_format=console > /dev/null

#include "bench/offscreen_bench_main.h"
#include "host/rtf_writer.h"
#include "tests/support/test_engine.h"
#include "ui/log/logger_utils.h"
#include "ui/pdf/pdf_export.h"
#include "ui/settings/shared_pre_utils.h"
#include "ui/storage/file_utils.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <benchmark/benchmark.h>

namespace {

// About 100 A4 pages in the export's 12 pt layout: sentences of ordinary prose.
QString hundredPages() {
    static const QString text = [] {
        QString t;
        const QString sentences[] = {
            QStringLiteral("The pen scans one printed line at a time and sends it to the computer. "),
            QStringLiteral(
                "Each line is added to the text area, where it can be edited, copied or read aloud. "),
            QStringLiteral("Exported documents are written into the application folder and opened at once. "),
        };
        for (int i = 0; t.size() < 337 * 1024; ++i) {
            t += sentences[i % 3];
        }
        return t;
    }();
    return text;
}

qint64 fileSize(const QString& path) {
    return QFileInfo(path).size();
}

void BM_PdfExport100Pages(benchmark::State& state) {
    TestEngine engine;
    QTemporaryDir documents;
    engine.directories().setDocumentsDirectory(documents.path());
    const QString text = hundredPages();
    qint64 bytes = 0;
    for (auto _ : state) {
        const QString path = QCoro::waitFor(FileUtils::textToPDF(QStringLiteral("en-US"), text)).value();
        if (path.isEmpty()) {
            state.SkipWithError("export failed");
            break;
        }
        bytes = fileSize(path);
        QFile::remove(path);
    }
    LoggerUtils::flush();
    state.counters["pdf_bytes"] = double(bytes);
    state.counters["text_bytes"] = double(text.toUtf8().size());
}
BENCHMARK(BM_PdfExport100Pages)->Unit(benchmark::kMillisecond)->Iterations(5);

// The same pages rendered as Qt's writer makes them (compact:0) and written compactly
// (compact:1), which is what the export does. The machine's speed drifts: to see what the
// compact writing costs, run the two alternately, e.g. five times each with
//   --benchmark_filter='PdfRender100Pages/compact:0'  and  ...compact:1
void BM_PdfRender100Pages(benchmark::State& state) {
    const auto writing = state.range(0) != 0 ? PdfExport::Writing::Compact : PdfExport::Writing::AsQtWrites;
    const QList<QString> pieces = FileUtils::_splitSentence(hundredPages());
    const PdfExport::Fonts fonts = PdfExport::loadFonts(QStringLiteral("en-US")).value();
    qsizetype bytes = 0;
    for (auto _ : state) {
        bytes = PdfExport::render(pieces, fonts, writing).size();
    }
    state.counters["pdf_bytes"] = double(bytes);
}
BENCHMARK(BM_PdfRender100Pages)
    ->ArgName("compact")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// LibreOffice's own work for the same text: `soffice --headless --convert-to pdf` of the text minus the
// same conversion of an empty text, each a fresh process, the two alternating, so its start-up (about
// 4 s here) is not counted against it. Each iteration's time is one such difference.
void BM_LibreOfficePdf100Pages(benchmark::State& state) {
    QTemporaryDir work;
    QTemporaryDir profile;
    const auto source = [&work](const QString& name, const QString& text) {
        QFile file(work.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(text.toUtf8());
        return file.fileName();
    };
    const QString full = source(QStringLiteral("text.txt"), hundredPages());
    const QString empty = source(QStringLiteral("empty.txt"), QString());
    const auto convert = [&](const QString& path) {
        QElapsedTimer timer;
        timer.start();
        const int code = QProcess::execute(
            QStringLiteral("soffice"),
            {QStringLiteral("--headless"),
             QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile.path()).toString(),
             QStringLiteral("--convert-to"), QStringLiteral("pdf"), QStringLiteral("--outdir"), work.path(),
             path});
        return code == 0 ? timer.nsecsElapsed() : -1;
    };
    // A first run outside the timing creates LibreOffice's profile.
    convert(empty);
    qint64 emptyTotal = 0;
    for (auto _ : state) {
        const qint64 withoutText = convert(empty);
        const qint64 withText = convert(full);
        if (withoutText < 0 || withText < 0) {
            state.SkipWithError("soffice failed");
            break;
        }
        emptyTotal += withoutText;
        state.SetIterationTime(double(withText - withoutText) / 1e9);
    }
    state.counters["pdf_bytes"] = double(fileSize(work.filePath(QStringLiteral("text.pdf"))));
    state.counters["empty_run_ms"] =
        double(emptyTotal) / 1e6 / double(qMax<qint64>(1, qint64(state.iterations())));
}
BENCHMARK(BM_LibreOfficePdf100Pages)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

void BM_RtfOneMegabyte(benchmark::State& state) {
    QString text;
    const QString line = QString::fromUtf8("Scanned line with {braces}, a \\ backslash, ü and 日本語.\n");
    while (text.toUtf8().size() < 1024 * 1024) {
        text += line;
    }
    qint64 bytes = 0;
    for (auto _ : state) {
        const QByteArray rtf = rtf::textToRtf(text);
        bytes = rtf.size();
        benchmark::DoNotOptimize(rtf.constData());
    }
    state.counters["text_bytes"] = double(text.toUtf8().size());
    state.counters["rtf_bytes"] = double(bytes);
    state.SetBytesProcessed(state.iterations() * text.toUtf8().size());
}
BENCHMARK(BM_RtfOneMegabyte)->Unit(benchmark::kMillisecond);

void BM_CacheGet(benchmark::State& state) {
    TestEngine engine;
    QTemporaryDir folder;
    engine.directories().setExecutableDirectory(folder.path());
    engine.directories().setDocumentsDirectory(folder.filePath(QStringLiteral("Documents")));
    if (!QCoro::waitFor(SharedPreUtils::setAppLanguage(QStringLiteral("de")))) {
        state.SkipWithError("cache.txt could not be written");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(QCoro::waitFor(SharedPreUtils::getPlaySpeed()));
    }
    LoggerUtils::flush();
}
BENCHMARK(BM_CacheGet)->Unit(benchmark::kMicrosecond);

void BM_CacheSet(benchmark::State& state) {
    TestEngine engine;
    QTemporaryDir folder;
    engine.directories().setExecutableDirectory(folder.path());
    engine.directories().setDocumentsDirectory(folder.filePath(QStringLiteral("Documents")));
    double speed = 0.5;
    for (auto _ : state) {
        speed = speed > 1.5 ? 0.5 : speed + 0.01;
        benchmark::DoNotOptimize(QCoro::waitFor(SharedPreUtils::setPlaySpeed(speed)));
    }
    LoggerUtils::flush();
}
BENCHMARK(BM_CacheSet)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return benchmain::runOffscreen(argc, argv);
}
