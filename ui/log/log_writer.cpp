#include "ui/log/log_writer.h"

#include "ui/base/app_folder.h"
#include "ui/base/app_runtime.h"
#include "ui/base/clock.h"

#include <cstdio>

LogWriter::LogWriter()
    : m_thread([this] { run(); }) {}

LogWriter::~LogWriter() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

LogWriter& LogWriter::instance() {
    static LogWriter writer;
    static const bool flushesBeforeDetach = [] {
        // Lines logged so far still need the documents folder to reach their file.
        AppRuntime::setBeforeDetach([] { writer.flush(); });
        return true;
    }();
    Q_UNUSED(flushesBeforeDetach);
    return writer;
}

void LogWriter::enqueue(QString message, qint64 msecsSinceEpoch) {
    bool wake = false;
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back({std::move(message), msecsSinceEpoch});
        ++m_queued;
        // Waking the writer costs the caller a system call: only the first line after it fell
        // asleep does; the lines after it are found with that one.
        wake = m_writerAsleep;
        m_writerAsleep = false;
    }
    if (wake) {
        m_wake.notify_one();
    }
}

void LogWriter::flush() {
    std::unique_lock lock(m_mutex);
    const std::uint64_t target = m_queued;
    m_done.wait(lock, [&] { return m_written >= target; });
}

void LogWriter::print(const QString& message) {
    QByteArray line = message.toUtf8();
    line.append('\n');
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
    std::fflush(stdout);
}

bool LogWriter::removeOldDayFiles(std::deque<LogFile::Entry>& batch) {
    const QString documents = AppFolder::documentsDirectory();
    if (documents.isEmpty()) {
        return false;
    }
    const QDateTime now = Clock::now();
    for (const QString& file : LogFile::removeOlderThan(documents, now)) {
        QString message = QStringLiteral("delete old log file:") + file;
        print(message);
        batch.push_back({std::move(message), now.toMSecsSinceEpoch()});
    }
    return true;
}

void LogWriter::run() {
    std::deque<LogFile::Entry> batch;
    bool oldFilesRemoved = false;
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_writerAsleep = true;
        m_wake.wait(lock, [&] { return m_stopping || !m_queue.empty(); });
        m_writerAsleep = false;
        if (m_queue.empty()) {
            return; // stopping, and everything is written
        }
        if (!m_stopping) {
            // A line rarely comes alone (a pen frame logs a dozen): a moment's wait lets the
            // rest join it, so the writer is woken once for them, not once each.
            lock.unlock();
            std::this_thread::sleep_for(kGatherTime);
            lock.lock();
        }
        // Take every waiting line at once: callers then rarely meet the writer at the lock.
        batch.swap(m_queue);
        lock.unlock();
        const auto written = batch.size();
        if (!oldFilesRemoved) {
            // Before anything is appended, and on this thread: a day file that looks a month old may be
            // the one the lines of this batch go to, and nothing else writes to it.
            oldFilesRemoved = removeOldDayFiles(batch);
        }
        LogFile::appendAll(batch);
        batch.clear();
        lock.lock();
        m_written += written;
        m_done.notify_all();
    }
}
