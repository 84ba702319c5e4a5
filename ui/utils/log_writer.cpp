/*
 * Writes log messages to the console and the day's file on one background thread, in the order
 * they were queued. enqueue() only appends under the mutex, and run() does the slow output with
 * the mutex released. Two running counts, queued and written, let flush() know when to return.
 */
#include "ui/utils/log_writer.h"

#include "ui/utils/file_utils.h"

#include <QDateTime>

#include <cstdio>

// run() starts at once, so the mutex, queue and counters it uses must be declared before m_thread.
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
    return writer;
}

void LogWriter::enqueue(QString message, qint64 msecsSinceEpoch) {
    bool wasIdle = false;
    {
        std::lock_guard lock(m_mutex);
        wasIdle = m_queue.empty();
        m_queue.push_back({std::move(message), msecsSinceEpoch});
        ++m_queued;
    }
    // The writer only sleeps on an empty queue, so only that case needs a wake-up.
    if (wasIdle) {
        m_wake.notify_one();
    }
}

void LogWriter::flush() {
    std::unique_lock lock(m_mutex);
    // With 5 queued and 3 written, flush() waits for two more; messages added meanwhile do not
    // prolong it.
    const std::uint64_t target = m_queued;
    m_done.wait(lock, [&] { return m_written >= target; });
}

void LogWriter::run() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [&] { return m_stopping || !m_queue.empty(); });
        if (m_queue.empty()) {
            return; // stopping, and everything is written
        }
        const Line line = std::move(m_queue.front());
        m_queue.pop_front();
        lock.unlock();
        QByteArray console = line.message.toUtf8();
        console.append('\n');
        std::fwrite(console.constData(), 1, static_cast<size_t>(console.size()), stdout);
        std::fflush(stdout);
        FileUtils::loggerToTXT(line.message, QDateTime::fromMSecsSinceEpoch(line.msecsSinceEpoch));
        lock.lock();
        // Counted even when the file could not be written, so flush() does not hang on a failing
        // disk.
        ++m_written;
        m_done.notify_all();
    }
}
