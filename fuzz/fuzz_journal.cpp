// The text's journal reader. The input drives a run of edits (appends, edits,
// clears, snapshots) through the writer's own byte functions into the two
// files, the way JournalWriter lays them down, and then damages them the way a
// crash or a bad disk does: a torn tail, a tail of zeros, one changed byte.
// Whatever the damage, the restore gives the text as it stood after some
// prefix of the edits; for a torn tail exactly the edits whose records are
// whole. With the first byte 1 (mod 3), the rest is read as the two files as
// they are: the restore must not crash, and what it gives must survive a
// snapshot. With 2, the input steers several runs of the real journal on a
// disk in memory that crashes, fills up and loses files (JournalModel): every
// start must find the text of the last synced edit, or of a later one.

#include "tests/support/fake_journal_disk.h"
#include "tests/support/journal_model.h"
#include "ui/journal/journal_format.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

QString consumeText(FuzzedDataProvider& in) {
    const auto length = in.ConsumeIntegralInRange<int>(0, 8);
    QString text;
    for (int i = 0; i < length; ++i) {
        // Mostly letters, sometimes any UTF-16 unit: lone surrogate halves too,
        // since an edit may split a pair.
        const auto unit = in.ConsumeBool() ? char16_t(u'a' + in.ConsumeIntegralInRange<int>(0, 25))
                                           : in.ConsumeIntegral<char16_t>();
        text.append(QChar(unit));
    }
    return text;
}

// The property that failed is named in the fuzzer's output beside the input.
#define CHECK(holds)                                                                                         \
    do {                                                                                                     \
        if (!(holds)) {                                                                                      \
            std::fprintf(stderr, "fuzz_journal:%d: failed: %s\n", __LINE__, #holds);                         \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (false)

int rawFiles(FuzzedDataProvider& in) {
    const std::string snapshot = in.ConsumeRandomLengthString(1 << 16);
    const std::string journal = in.ConsumeRemainingBytesAsString();
    const JournalFormat::Restored restored =
        JournalFormat::restore(QByteArray(snapshot.data(), qsizetype(snapshot.size())),
                               QByteArray(journal.data(), qsizetype(journal.size())));
    const JournalFormat::Restored again =
        JournalFormat::restore(JournalFormat::snapshot(restored.generation, restored.text), QByteArray());
    CHECK(again.text == restored.text && again.generation == restored.generation && !again.snapshotDamaged);
    return 0;
}

QTemporaryDir* g_lockFolder = nullptr;

int runs(FuzzedDataProvider& in) {
    FakeJournalDisk disk(in.ConsumeIntegral<std::uint32_t>());
    JournalModel model(g_lockFolder->path(), disk,
                       [&](int low, int high) { return in.ConsumeIntegralInRange<int>(low, high); });
    for (int run = in.ConsumeIntegralInRange<int>(1, 6); run > 0; --run) {
        if (!model.run(24)) {
            std::fprintf(stderr, "fuzz_journal: %s\n", qPrintable(model.failure()));
            std::abort();
        }
    }
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    new QCoreApplication(*argc, *argv); // the journal hands its writer's news to the event loop
    g_lockFolder = new QTemporaryDir;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    switch (in.ConsumeIntegral<uint8_t>() % 3) {
    case 1:
        return rawFiles(in);
    case 2:
        return runs(in);
    default:
        break;
    }

    QString text;
    quint64 generation = 0;
    QByteArray snapshotFile; // empty: no file
    QByteArray journalFile;
    std::vector<QString> everyText{text};     // the text after each edit, from the first
    std::vector<QString> sinceSnapshot{text}; // the same since the last snapshot
    std::vector<qsizetype> recordEnds;        // where each record since the last snapshot ends in journalFile
    bool torn = false;                        // the last snapshot's journal never came

    const auto edits = in.ConsumeIntegralInRange<int>(0, 48);
    for (int i = 0; i < edits && !torn; ++i) {
        qsizetype start = text.size();
        qsizetype removed = 0;
        QString inserted;
        const auto kind = in.ConsumeIntegralInRange<int>(0, 4);
        switch (kind) {
        case 0: // the pen's append
            inserted = consumeText(in);
            break;
        case 1: // typing somewhere
            start = in.ConsumeIntegralInRange<qsizetype>(0, text.size());
            removed = in.ConsumeIntegralInRange<qsizetype>(0, text.size() - start);
            inserted = consumeText(in);
            break;
        case 2: // clear
            start = 0;
            removed = text.size();
            break;
        case 3: // compaction, whole
        case 4: // compaction cut short by a crash: the new snapshot, the old journal
            torn = kind == 4;
            ++generation;
            snapshotFile = JournalFormat::snapshot(generation, text);
            if (!torn) {
                journalFile = JournalFormat::journalHeader(generation);
            }
            sinceSnapshot = {text};
            recordEnds.clear();
            continue;
        }
        if (journalFile.isEmpty()) {
            journalFile = JournalFormat::journalHeader(generation);
        }
        journalFile += JournalFormat::record(start, removed, inserted);
        recordEnds.push_back(journalFile.size());
        text.replace(start, removed, inserted);
        everyText.push_back(text);
        sinceSnapshot.push_back(text);
    }

    const qsizetype headerSize = JournalFormat::journalHeader(0).size();
    const auto damage = in.ConsumeIntegralInRange<int>(0, 3);
    switch (damage) {
    case 0: { // as written
        const JournalFormat::Restored restored = JournalFormat::restore(snapshotFile, journalFile);
        CHECK(restored.text == text && !restored.snapshotDamaged && !restored.journalDamaged);
        CHECK(restored.records == qsizetype(recordEnds.size()));
        break;
    }
    case 1:   // a torn tail
    case 2: { // a torn tail, then zeros to the end of the last block
        const auto cut = in.ConsumeIntegralInRange<qsizetype>(0, journalFile.size());
        QByteArray journal = journalFile.left(cut);
        if (damage == 2 && cut > 0) {
            journal.append(QByteArray(in.ConsumeIntegralInRange<int>(1, 4096), '\0'));
        }
        // Zeros in the header's generation may make the journal another snapshot's: void, not damaged.
        const bool headerWhole = cut >= headerSize || cut == journal.size();
        const auto whole =
            std::size_t(std::upper_bound(recordEnds.begin(), recordEnds.end(), cut) - recordEnds.begin());
        const JournalFormat::Restored restored = JournalFormat::restore(snapshotFile, journal);
        CHECK(restored.text == sinceSnapshot[torn ? 0 : whole] && !restored.snapshotDamaged);
        if (!torn && headerWhole) {
            const qsizetype wholeEnd =
                whole > 0 ? recordEnds[whole - 1] : (journal.isEmpty() ? 0 : headerSize);
            CHECK(restored.journalDamaged == (journal.size() != wholeEnd));
            CHECK(restored.records == qsizetype(whole));
        }
        break;
    }
    case 3: { // one byte changed in one file
        const bool inSnapshot = in.ConsumeBool() && !snapshotFile.isEmpty();
        QByteArray snapshot = snapshotFile;
        QByteArray journal = journalFile;
        QByteArray& file = inSnapshot ? snapshot : journal;
        if (file.isEmpty()) {
            return 0;
        }
        const auto at = in.ConsumeIntegralInRange<qsizetype>(0, file.size() - 1);
        file[at] = char(file[at] ^ in.ConsumeIntegralInRange<int>(1, 255));
        const JournalFormat::Restored restored = JournalFormat::restore(snapshot, journal);
        CHECK(std::find(everyText.begin(), everyText.end(), restored.text) != everyText.end());
        break;
    }
    }
    return 0;
}
