#include "ui/journal/journal_writer.h"

#include "ui/journal/journal_format.h"
#include "ui/log/logger_utils.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#if defined(Q_OS_UNIX)
#include <unistd.h>
#elif defined(Q_OS_WIN)
#include <io.h>
#endif

JournalWriter::JournalWriter(QString folder, quint64 generation,
                             std::function<void(const QString&)> onFailure)
    : m_folder(std::move(folder))
    , m_generation(generation)
    , m_onFailure(std::move(onFailure))
    , m_thread([this] { run(); }) {}

JournalWriter::~JournalWriter() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
    delete m_journal;
}

QString JournalWriter::snapshotPath(const QString& folder) {
    return folder + QStringLiteral("/text.snapshot");
}

QString JournalWriter::journalPath(const QString& folder) {
    return folder + QStringLiteral("/text.journal");
}

void JournalWriter::append(QByteArray record) {
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back({std::move(record), {}, 0, false});
        ++m_queued;
    }
    m_wake.notify_one();
}

void JournalWriter::compact(quint64 generation, QString text) {
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back({{}, std::move(text), generation, true});
        ++m_queued;
    }
    m_wake.notify_one();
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
    // Once per run of failures: a full disk would otherwise log every keystroke.
    if (!m_failing) {
        LoggerUtils::d(QStringLiteral("journal write failed: ") + what);
        if (m_onFailure) {
            m_onFailure(what);
        }
    }
    m_failing = true;
    m_needsSnapshot = true;
}

bool JournalWriter::openJournal() {
    if (m_journal && m_journal->isOpen()) {
        return true;
    }
    if (!QDir().mkpath(m_folder)) {
        fail(QStringLiteral("cannot create ") + m_folder);
        return false;
    }
    delete m_journal;
    m_journal = new QFile(journalPath(m_folder));
    const bool fresh = !m_journal->exists() || m_journal->size() == 0;
    if (!m_journal->open(QIODevice::WriteOnly | QIODevice::Append)) {
        fail(m_journal->errorString());
        return false;
    }
    if (fresh) {
        const QByteArray header = JournalFormat::journalHeader(m_generation);
        if (m_journal->write(header) != header.size()) {
            fail(m_journal->errorString());
            m_journal->close();
            return false;
        }
    }
    return true;
}

bool JournalWriter::write(const Command& command) {
    if (!command.snapshot) {
        if (m_needsSnapshot) {
            return false; // after a gap an edit would replay onto the wrong text
        }
        if (!openJournal()) {
            return false;
        }
        if (m_journal->write(command.record) != command.record.size() || !m_journal->flush()) {
            // A record cut short would hide every later one: start the file over from a snapshot next time.
            fail(m_journal->errorString());
            m_journal->close();
            return false;
        }
        return true;
    }
    if (!QDir().mkpath(m_folder)) {
        fail(QStringLiteral("cannot create ") + m_folder);
        return false;
    }
    // The snapshot first, then a journal of its generation: a crash in between leaves an old journal
    // that the new snapshot's generation makes void.
    QSaveFile snapshot(snapshotPath(m_folder));
    const QByteArray bytes = JournalFormat::snapshot(command.generation, command.snapshotText);
    if (!snapshot.open(QIODevice::WriteOnly) || snapshot.write(bytes) != bytes.size() || !snapshot.flush() ||
        !snapshot.commit()) {
        fail(snapshot.errorString());
        return false;
    }
    if (m_journal) {
        m_journal->close();
    }
    QSaveFile journal(journalPath(m_folder));
    const QByteArray header = JournalFormat::journalHeader(command.generation);
    if (!journal.open(QIODevice::WriteOnly) || journal.write(header) != header.size() || !journal.commit()) {
        fail(journal.errorString());
        return false;
    }
    m_generation = command.generation;
    m_needsSnapshot = false;
    return openJournal();
}

bool JournalWriter::sync() {
    if (!m_journal || !m_journal->isOpen()) {
        return true;
    }
#if defined(Q_OS_UNIX)
    return ::fdatasync(m_journal->handle()) == 0;
#elif defined(Q_OS_WIN)
    return ::_commit(m_journal->handle()) == 0;
#else
    return true;
#endif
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
            if (!sync()) {
                fail(QStringLiteral("sync failed"));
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
            if (write(command)) {
                m_failing = false;
            }
        }
        lock.lock();
        written += batch.size();
        batch.clear();
    }
}
