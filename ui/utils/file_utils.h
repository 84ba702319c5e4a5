#pragma once

#include "ui/app_export.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <QTime>

// Where App's files live and how they are written. Every operation that touches
// the disk reports failure as an empty result, never as an exception.
class APP_EXPORT FileUtils {
public:
    // The user's documents folder, without a trailing separator; "" when unknown.
    static QCoro::Task<QString> getFileDir();
    // The same, synchronously and from any thread.
    static QString documentsDirectory();

    // Appends the line for `message`, logged at `loggedAt` (local time), to that
    // day's log file and returns the file's path, or "" when nothing was
    // written. Synchronous; only the log writer calls it.
    static QString loggerToTXT(const QString& message, const QDateTime& loggedAt);

    // <documents>/ORBIwand/logger_<day>.txt, the day without a leading zero.
    static QString logFilePath(const QString& documentsDirectory, int dayOfMonth);
    // A line feed, then 9:5:7:42 (no leading zeros), two spaces and the message, as UTF-8.
    static QByteArray logFileLine(const QTime& time, const QString& message);

    static constexpr char kAppFolderName[] = "ORBIwand";
};
