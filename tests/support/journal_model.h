#pragma once

#include "tests/support/fake_journal_disk.h"

#include <QString>

#include <functional>
#include <vector>

// Runs the text's journal the way a user's days run it: start and restore,
// then a mix of the pen's lines, typing, clears, compactions, flushes, a disk
// that fills up and files deleted behind the program's back, then a crash at a
// random step (also between the two files of a compaction, or inside a
// record) or a normal quit, and the next start. After every start the text
// must be the one after the last edit known to be synced (a flush that said so,
// or a quit with room on the disk), or one after a later edit: a write that
// reached the disk before the crash may count too.
//
// The choices come from `pick` (a random generator in the tests, the input in
// the fuzzer), each between `low` and `high` inclusive.
class JournalModel {
public:
    using Pick = std::function<int(int low, int high)>;

    // `folder` is a real, empty folder: it holds the journal's lock file; the
    // journal's own files live on `disk`.
    JournalModel(QString folder, FakeJournalDisk& disk, Pick pick);

    // One run from start to crash or quit. False when the start found the
    // wrong text; failure() then says what was found and what was expected.
    bool run(int steps);
    const QString& failure() const { return m_failure; }

private:
    bool checkRestored(const QString& restored);
    QString someText();

    QString m_folder;
    FakeJournalDisk& m_disk;
    Pick m_pick;
    std::vector<QString> m_history{QString()}; // the text after each edit of the run
    std::size_t m_synced = 0;                  // m_history's last entry known to be on disk
    bool m_syncedKnown = true;                 // false once a file was deleted, until a flush says so
    int m_runs = 0;
    QString m_failure;
};
