#include "ui/journal/journal_writer.h"

#include "ui/journal/journal_disk.h"
#include "ui/journal/journal_format.h"
#include "ui/log/logger_utils.h"

JournalWriter::JournalWriter(JournalDisk& disk, QString folder, quint64 generation, Events events)
    : m_disk(disk)
    , m_folder(std::move(folder))
    , m_generation(generation)
    , m_events(std::move(events))
    , m_thread([this] { run(); }) {}

JournalWriter::~JournalWriter() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
    m_disk.close();
}

QString JournalWriter::snapshotPath(const QString& folder) {
    return folder + QStringLiteral("/text.snapshot");
}

QString JournalWriter::journalPath(const QString& folder) {
    return folder + QStringLiteral("/text.journal");
}

void JournalWriter::enqueue(Command command) {
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(command));
        ++m_queued;
    }
    m_wake.notify_one();
}

void JournalWriter::append(QByteArray record) {
    enqueue({Kind::Record, std::move(record), {}, 0});
}

void JournalWriter::compact(quint64 generation, QString text) {
    enqueue({Kind::Snapshot, {}, std::move(text), generation});
}

void JournalWriter::check() {
    enqueue({Kind::Check, {}, {}, 0});
}

void JournalWriter::flush() {
    std::unique_lock lock(m_mutex);
    const std::uint64_t target = m_queued;
    m_flushing = true;
    m_wake.notify_one();
    m_done.wait(lock, [&] { return m_synced >= target; });
    m_flushing = false;
}

void JournalWriter::fail(const QString& what) {
    const bool first = !m_failing;
    m_failing = true;
    const bool wasWhole = !m_needsSnapshot.exchange(true);
    // Once per run of failures: a full disk would otherwise log every keystroke.
    if (first) {
        LoggerUtils::d(QStringLiteral("journal write failed: ") + what);
        if (m_events.failed) {
            m_events.failed(what);
        }
    }
    if (wasWhole && m_events.snapshotNeeded) {
        m_events.snapshotNeeded();
    }
}

void JournalWriter::lost(const QString& path) {
    m_disk.close();
    if (!m_needsSnapshot.exchange(true)) {
        LoggerUtils::d(QStringLiteral("journal file gone:") + path);
        if (m_events.snapshotNeeded) {
            m_events.snapshotNeeded();
        }
    }
}

bool JournalWriter::openJournal() {
    if (m_disk.isOpen()) {
        return true;
    }
    if (const Result<void> made = m_disk.makeFolder(m_folder); !made) {
        fail(made.error());
        return false;
    }
    // Only a journal of this writer's generation may take its records; any other
    // (missing, damaged, or left by a compaction cut short) is started afresh.
    const QString path = journalPath(m_folder);
    const auto generation =
        JournalFormat::journalGeneration(m_disk.read(path, JournalFormat::kJournalHeaderSize));
    if (generation != m_generation) {
        if (const Result<void> replaced = m_disk.replace(path, JournalFormat::journalHeader(m_generation));
            !replaced) {
            fail(replaced.error());
            return false;
        }
    }
    if (const Result<void> opened = m_disk.openAppend(path); !opened) {
        fail(opened.error());
        return false;
    }
    return true;
}

bool JournalWriter::writeRecord(const QByteArray& record) {
    if (m_needsSnapshot) {
        return false; // after a gap an edit would replay onto the wrong text
    }
    if (!openJournal()) {
        return false;
    }
    if (!m_disk.isStillAt(journalPath(m_folder))) {
        lost(journalPath(m_folder));
        return false;
    }
    if (const Result<void> appended = m_disk.append(record); !appended) {
        // A record cut short would hide every later one: start the file over from a snapshot.
        m_disk.close();
        fail(appended.error());
        return false;
    }
    return true;
}

bool JournalWriter::writeSnapshot(quint64 generation, const QString& text) {
    if (const Result<void> made = m_disk.makeFolder(m_folder); !made) {
        fail(made.error());
        return false;
    }
    // The snapshot first, then a journal of its generation: a crash in between leaves an old journal
    // that the new snapshot's generation makes void.
    if (const Result<void> replaced =
            m_disk.replace(snapshotPath(m_folder), JournalFormat::snapshot(generation, text));
        !replaced) {
        fail(replaced.error());
        return false;
    }
    m_disk.close();
    if (const Result<void> replaced =
            m_disk.replace(journalPath(m_folder), JournalFormat::journalHeader(generation));
        !replaced) {
        fail(replaced.error());
        return false;
    }
    m_generation = generation;
    m_needsSnapshot = false;
    return openJournal();
}

void JournalWriter::checkFiles() {
    if (m_needsSnapshot) {
        return; // a snapshot is on its way and writes both files again
    }
    if (m_disk.isOpen() && !m_disk.isStillAt(journalPath(m_folder))) {
        lost(journalPath(m_folder));
    } else if (m_generation > 0 && !m_disk.exists(snapshotPath(m_folder))) {
        lost(snapshotPath(m_folder)); // the journal counts only on top of its snapshot
    }
}

void JournalWriter::write(const Command& command) {
    bool written = false;
    switch (command.kind) {
    case Kind::Record:
        written = writeRecord(command.record);
        break;
    case Kind::Snapshot:
        written = writeSnapshot(command.generation, command.snapshotText);
        break;
    case Kind::Check:
        checkFiles();
        return;
    }
    if (written) {
        m_failing = false;
    }
}

void JournalWriter::run() {
    using Clock = std::chrono::steady_clock;
    std::deque<Command> batch;
    std::unique_lock lock(m_mutex);
    Clock::time_point lastSync = Clock::now() - kSyncInterval;
    std::uint64_t written = m_synced;
    for (;;) {
        m_wake.wait(lock, [&] { return m_stopping || !m_queue.empty() || written > m_synced; });
        if (m_queue.empty() && written > m_synced) {
            // Everything is written: give a burst of edits a moment to share the sync.
            const Clock::time_point due = lastSync + kSyncInterval;
            if (!m_stopping && !m_flushing && Clock::now() < due && m_queued == written) {
                m_wake.wait_until(lock, due, [&] { return m_stopping || m_flushing || !m_queue.empty(); });
                if (!m_queue.empty() && !m_stopping) {
                    continue;
                }
            }
            lock.unlock();
            if (const Result<void> synced = m_disk.sync(); !synced) {
                m_disk.close();
                fail(synced.error());
            }
            lastSync = Clock::now();
            lock.lock();
            m_synced = written;
            m_done.notify_all();
            continue;
        }
        if (m_queue.empty()) {
            return; // stopping, and everything is on disk
        }
        batch.swap(m_queue);
        lock.unlock();
        for (const Command& command : batch) {
            write(command);
        }
        lock.lock();
        written += batch.size();
        batch.clear();
    }
}
