#pragma once

#include "ui/base/app_export.h"
#include "ui/log/log_file.h"

#include <QString>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>

// Appends log lines to their day file on a thread of its own, in the order they were queued. Each line
// carries the instant of its call, so a backlog never shifts a time stamp or moves a line into the next day's
// file. Lines still queued when the writer is destroyed are written before its thread ends.
// Before its first write the writer deletes the day files untouched for a month: only its own thread
// appends to them, so a day file can never go while lines are being appended to it.
class APP_EXPORT LogWriter {
public:
    LogWriter();
    ~LogWriter();
    LogWriter(const LogWriter&) = delete;
    LogWriter& operator=(const LogWriter&) = delete;

    static LogWriter& instance();

    void enqueue(QString message, qint64 msecsSinceEpoch);
    void flush();

    // The message and a line end on standard output, at once and whole.
    static void print(const QString& message);

    // How long the writer, once woken, waits for more lines before writing.
    static constexpr std::chrono::milliseconds kGatherTime{2};

private:
    void run();
    // Deletes the month-old day files and adds a line for each one to `batch`. False while the
    // documents folder is unknown: no line is written then either, so the next batch tries again.
    static bool removeOldDayFiles(std::deque<LogFile::Entry>& batch);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::deque<LogFile::Entry> m_queue;
    std::uint64_t m_queued = 0;
    std::uint64_t m_written = 0;
    bool m_stopping = false;
    bool m_writerAsleep = false;
    std::thread m_thread;
};
