#pragma once

#include "ui/base/app_export.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class JournalDisk;

// Writes the text's journal on a thread of its own, in the order things were
// queued: edit records appended to "text.journal", and now and then a whole
// snapshot that replaces both files (JournalFormat). What is queued reaches
// the disk (written and synced) within kSyncInterval plus the write itself; a
// burst of edits shares one sync. Lines still queued when the writer goes are
// written first.
//
// Records are only ever appended to a journal whose header names the
// generation the writer stands on: a journal left behind by a compaction that
// was cut short is void at the next start, and edits written after it would be
// void with it. When the files stop holding the text (a write failed, the
// journal was deleted or moved away) the writer drops edits until a snapshot
// makes the files whole again, and says so once through `Events`.
class APP_EXPORT JournalWriter {
public:
    // Called on the writer's thread, each once per run of trouble.
    struct Events {
        std::function<void(const QString&)> failed; // a write failed: what went wrong
        std::function<void()> snapshotNeeded;       // the files no longer hold the text
    };

    // `folder` holds the files; `generation` is the one the files on disk have now.
    // `disk` must outlive the writer.
    JournalWriter(JournalDisk& disk, QString folder, quint64 generation, Events events = {});
    ~JournalWriter();
    JournalWriter(const JournalWriter&) = delete;
    JournalWriter& operator=(const JournalWriter&) = delete;

    void append(QByteArray record);
    // Replaces everything on disk with `text` as generation `generation`.
    void compact(quint64 generation, QString text);
    // Looks, in turn with the writes, whether the files are still where they
    // were written (someone may have deleted or moved them).
    void check();
    // Blocks until everything queued before the call is written and synced.
    void flush();
    // True after a write failed or the files went: only a snapshot makes them
    // whole again (edits appended meanwhile are dropped).
    bool needsSnapshot() const { return m_needsSnapshot.load(); }

    static QString snapshotPath(const QString& folder);
    static QString journalPath(const QString& folder);
    static constexpr std::chrono::milliseconds kSyncInterval{200};

private:
    enum class Kind { Record, Snapshot, Check };
    struct Command {
        Kind kind = Kind::Record;
        QByteArray record;      // an edit
        QString snapshotText;   // the snapshot's text
        quint64 generation = 0; // the snapshot's generation
    };
    void enqueue(Command command);
    void run();
    void write(const Command& command);
    bool writeRecord(const QByteArray& record);
    bool writeSnapshot(quint64 generation, const QString& text);
    void checkFiles();
    bool openJournal();
    void fail(const QString& what);
    void lost(const QString& path);

    JournalDisk& m_disk;
    const QString m_folder;
    quint64 m_generation;
    const Events m_events;
    bool m_failing = false; // the writer thread's alone

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::deque<Command> m_queue;
    std::uint64_t m_queued = 0;
    std::uint64_t m_synced = 0;
    bool m_stopping = false;
    bool m_flushing = false;
    std::atomic<bool> m_needsSnapshot{false};
    std::thread m_thread;
};
