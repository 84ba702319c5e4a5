#pragma once

#include "ui/base/app_export.h"
#include "ui/base/result.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>

#include <deque>

// The day files of the log: one per day of the month in the application
// folder, appended to line by line. Only the log writer's thread writes them.
class APP_EXPORT LogFile {
public:
    // <documents>/ORBIwand/logger_<day>.txt, the day without a leading zero.
    static QString path(const QString& documentsDirectory, int dayOfMonth);
    // A line feed, then 9:5:7:42 (no leading zeros), two spaces and the message, as UTF-8.
    static QByteArray line(const QTime& time, const QString& message);
    // Appends the line for `message`, logged at `loggedAt` (local time), to that
    // day's file and gives the file's path; a failure (an empty message, no
    // documents folder, a file that refused the line) says why nothing was written.
    static Result<QString> append(const QString& message, const QDateTime& loggedAt);

    struct Entry {
        QString message;
        qint64 msecsSinceEpoch;
    };
    // Appends the lines of `entries` in order, each to the file of its day. Each run of lines of one day is
    // written with one open and one write: the writer thread keeps up with a pen at its peak rate this way.
    // Lines a file refuses are dropped without a word: the log cannot report its own failure.
    static void appendAll(const std::deque<Entry>& entries);
    // Deletes the day files last written more than `days` days before `now`:
    // a file per day of the month would otherwise keep every month's lines for
    // good. Gives the paths of the files that went; logging them is the caller's
    // part (the log writer runs this, and its lines must not wait on itself).
    static QStringList removeOlderThan(const QString& documentsDirectory, const QDateTime& now,
                                       int days = 30);
};
