/*
 * Finds the application's folders and writes its files, the log included. Folder lookups go
 * through the directories plug-in and give an empty string without it. Exported text passes from
 * writeToPath() to writeFileAtomically() on a worker thread, where an empty string means success;
 * writeToPath() turns that round and completes with the path on success. Log lines take a separate
 * way: loggerToTXT() appends them directly, on the thread that calls it.
 */
#include "ui/utils/file_utils.h"

#include "plugins/api/directories_plugin.h"
#include "ui/app_runtime.h"
#include "ui/utils/clock.h"
#include "ui/utils/logger_utils.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QtConcurrent>

QCoro::Task<QString> FileUtils::getFileDir() {
    co_return documentsDirectory();
}

QString FileUtils::documentsDirectory() {
    const auto directories = AppRuntime::plugin<DirectoriesPlugin>();
    return directories ? directories->documentsDirectory() : QString();
}

QString FileUtils::logFilePath(const QString& documentsDirectory, int dayOfMonth) {
    return documentsDirectory + QLatin1Char('/') + QLatin1String(kAppFolderName) +
           QStringLiteral("/logger_") + QString::number(dayOfMonth) + QStringLiteral(".txt");
}

QByteArray FileUtils::logFileLine(const QTime& time, const QString& message) {
    QByteArray line;
    // The stamp needs at most 15 bytes ("\n23:59:59:999" and two spaces). Text beyond ASCII takes
    // more bytes than message.size() counts; the array then simply grows.
    line.reserve(message.size() + 20);
    line.append('\n');
    line.append(QByteArray::number(time.hour())).append(':');
    line.append(QByteArray::number(time.minute())).append(':');
    line.append(QByteArray::number(time.second())).append(':');
    line.append(QByteArray::number(time.msec()));
    line.append("  ");
    line.append(message.toUtf8());
    return line;
}

QString FileUtils::loggerToTXT(const QString& message, const QDateTime& loggedAt) {
    if (message.isEmpty()) {
        return {};
    }
    const QString documents = documentsDirectory();
    if (documents.isEmpty()) {
        return {};
    }
    // The day comes from the time the message was logged, so a line logged just before midnight
    // and written just after it still goes to its own day's file.
    const QString path = logFilePath(documents, loggedAt.date().day());
    // A failure of the log is never logged: it would only ask for another failing line.
    if (!QFileInfo::exists(path) && !QDir().mkpath(QFileInfo(path).absolutePath())) {
        return {};
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        return {};
    }
    const QByteArray line = logFileLine(loggedAt.time(), message);
    // The flush hands the buffered bytes to the system here, so a failed write shows up before the
    // path is returned.
    if (file.write(line) != line.size() || !file.flush()) {
        return {};
    }
    file.close();
    return file.error() == QFileDevice::NoError ? path : QString();
}

QCoro::Task<QString> FileUtils::getInstallationDirectory() {
    const auto directories = AppRuntime::plugin<DirectoriesPlugin>();
    co_return directories ? directories->executableDirectory() : QString();
}

QString FileUtils::getFileName(const QString& extension) {
    // The upper bound is exclusive: draws run from 1000 to 9999, so the random part has four
    // digits every time.
    const quint32 draw = QRandomGenerator::global()->bounded(1000U, 10000U);
    return QString::number(Clock::currentMSecsSinceEpoch()) + QString::number(draw) + extension;
}

QString FileUtils::writeFileAtomically(const QString& path, const QByteArray& bytes) {
    const QString folder = QFileInfo(path).absolutePath();
    // When a plain file already has the folder's name, isDir() is false and mkpath() fails, so the
    // caller gets the message.
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)) {
        return QStringLiteral("cannot create the folder %1").arg(folder);
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return file.errorString();
    }
    // Qt 6.4's commit() overlooks a failure of the final flush (a full disk ends in an
    // empty file and success), so the bytes are flushed and checked here first.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        // Copied first, because cancelWriting() records an error of its own.
        const QString error = file.errorString();
        file.cancelWriting();
        return error;
    }
    // Until commit() renames the temporary file, the old file at `path` is untouched; each earlier
    // return leaves it as it was.
    if (!file.commit()) {
        return file.errorString();
    }
    return {};
}

QCoro::Task<QString> FileUtils::writeToPath(QString path, QString content) {
    // Both parameters are taken by value: the coroutine still needs `path` after it resumes, when
    // a caller's temporary could be gone.
    if (path.isEmpty()) {
        co_return QString();
    }
    LoggerUtils::d(QLatin1Char('\'') + content + QStringLiteral("' write to path:") + path);
    // QSaveFile syncs the file to disk before the rename; that wait belongs on a worker.
    // (The future is a named local: GCC 12 mishandles temporaries inside a co_await expression.)
    QFuture<QString> writing = QtConcurrent::run(writeFileAtomically, path, content.toUtf8());
    const QString error = co_await writing;
    if (!error.isEmpty()) {
        LoggerUtils::d(QStringLiteral("write to path failed: ") + error);
        co_return QString();
    }
    LoggerUtils::d(QStringLiteral("write to path success:") + path);
    co_return path;
}
