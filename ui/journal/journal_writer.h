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

class QFile;

// Writes the text's journal on a thread of its own, in the order things were
// queued: edit records appended to "text.journal", and now and then a whole
// snapshot that replaces both files (JournalFormat). What is queued reaches
// the disk (written and synced) within kSyncInterval plus the write itself; a
// burst of edits shares one sync. Lines still queued when the writer goes are
// written first. A failing disk is logged once and retried with the next edit.
class APP_EXPORT JournalWriter {
public:
    // `folder` holds the files; `generation` is the one the files on disk have now. `onFailure` is called
    // on the writer's thread with what went wrong, once per run of failed writes.
    JournalWriter(QString folder, quint64 generation, std::function<void(const QString&)> onFailure = {});
    ~JournalWriter();
    JournalWriter(const JournalWriter&) = delete;
    JournalWriter& operator=(const JournalWriter&) = delete;

    void append(QByteArray record);
    // Replaces everything on disk with `text` as generation `generation`.
    void compact(quint64 generation, QString text);
    // Blocks until everything queued before the call is written and synced.
    void flush();
    // True after a write failed: the edits on disk have a gap, and only a
    // snapshot makes them whole again (edits appended meanwhile are dropped).
    bool needsSnapshot() const { return m_needsSnapshot.load(); }

    static QString snapshotPath(const QString& folder);
    static QString journalPath(const QString& folder);
    static constexpr std::chrono::milliseconds kSyncInterval{200};

private:
    struct Command {
        QByteArray record;      // an edit, or empty for a snapshot
        QString snapshotText;   // the snapshot's text
        quint64 generation = 0; // the snapshot's generation
        bool snapshot = false;
    };
    void run();
    bool write(const Command& command);
    bool openJournal();
    bool sync();
    void fail(const QString& what);

    const QString m_folder;
    quint64 m_generation;
    const std::function<void(const QString&)> m_onFailure;
    QFile* m_journal = nullptr; // the writer thread's alone
    bool m_failing = false;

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
