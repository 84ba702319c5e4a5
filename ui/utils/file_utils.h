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

    // The folder holding the running executable, symbolic links resolved; "" when unknown.
    static QCoro::Task<QString> getInstallationDirectory();

    // A fresh name for an exported file: milliseconds since 1970 (13 digits today),
    // four random digits from 1000 to 9999, then `extension` with its dot.
    static QString getFileName(const QString& extension);

    // Replaces the whole file at `path` with the UTF-8 bytes of `content`, creating
    // missing folders. Completes with `path`, or "" on failure or for an empty path.
    // The bytes go to a temporary file that replaces the old one only when complete,
    // and the disk work runs off the UI thread.
    static QCoro::Task<QString> writeToPath(QString path, QString content);

    // Writes `bytes` to `path` all or nothing (QSaveFile), creating missing parent
    // folders. Returns "" on success, else a description of the failure. Any thread.
    static QString writeFileAtomically(const QString& path, const QByteArray& bytes);

    static constexpr char kAppFolderName[] = "ORBIwand";
};
