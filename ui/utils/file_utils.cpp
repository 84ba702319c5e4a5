#include "ui/utils/file_utils.h"

#include "plugins/api/directories_plugin.h"
#include "ui/app_runtime.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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
    if (file.write(line) != line.size() || !file.flush()) {
        return {};
    }
    file.close();
    return file.error() == QFileDevice::NoError ? path : QString();
}
