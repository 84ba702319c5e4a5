/*
 * Formats log messages as timestamped lines and appends them to a text file picked by the day of
 * the month. append writes one message and reports a failure, while appendAll batches entries and
 * drops failures. Both go through appendBytes, which opens and closes the file on each call, so no
 * handle is held between writes. Old files are cleared separately, by modification time.
 */
#include "ui/log/log_file.h"

#include "ui/base/app_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

// Only the day goes into the name: the 5th of every month maps to logger_5.txt, so an old file
// still there is appended to.
QString LogFile::path(const QString& documentsDirectory, int dayOfMonth) {
    return AppFolder::in(documentsDirectory) + QStringLiteral("/logger_") + QString::number(dayOfMonth) +
           QStringLiteral(".txt");
}

// The newline leads, and numbers are not zero-padded: 9:05:03.007 gives "9:5:3:7" and two spaces
// before the message.
QByteArray LogFile::line(const QTime& time, const QString& message) {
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

namespace {

// A failure of the log is never logged: it would only ask for another failing line.
Result<void> appendBytes(const QString& file, const QByteArray& bytes) {
    // The folder is created only when the file is missing, so an ordinary append skips that step.
    if (!QFileInfo::exists(file) && !QDir().mkpath(QFileInfo(file).absolutePath())) {
        return Result<void>::failure(QStringLiteral("cannot create the folder ") +
                                     QFileInfo(file).absolutePath());
    }
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Append)) {
        return Result<void>::failure(out.errorString());
    }
    if (out.write(bytes) != bytes.size() || !out.flush()) {
        return Result<void>::failure(out.errorString());
    }
    out.close();
    // close() returns nothing, so a failure while closing shows only in the error state.
    if (out.error() != QFileDevice::NoError) {
        return Result<void>::failure(out.errorString());
    }
    return Result<void>::success();
}

} // namespace

Result<QString> LogFile::append(const QString& message, const QDateTime& loggedAt) {
    if (message.isEmpty()) {
        return Result<QString>::failure(QStringLiteral("empty message"));
    }
    const QString documents = AppFolder::documentsDirectory();
    if (documents.isEmpty()) {
        return Result<QString>::failure(QStringLiteral("no documents folder"));
    }
    const QString file = path(documents, loggedAt.date().day());
    const Result<void> appended = appendBytes(file, line(loggedAt.time(), message));
    if (!appended) {
        return Result<QString>::failure(appended.error());
    }
    return file;
}

void LogFile::appendAll(const std::deque<Entry>& entries) {
    if (entries.empty()) {
        return;
    }
    const QString documents = AppFolder::documentsDirectory();
    if (documents.isEmpty()) {
        return;
    }
    int day = 0;
    QByteArray pending;
    // Entries are gathered while the day stays the same: days 31, 31, 1 cost two writes, first to
    // logger_31.txt, then to logger_1.txt. The starting day 0 matches no real date, but the empty
    // batch keeps it from being written.
    for (const Entry& entry : entries) {
        if (entry.message.isEmpty()) {
            continue;
        }
        const QDateTime loggedAt = QDateTime::fromMSecsSinceEpoch(entry.msecsSinceEpoch);
        const int lineDay = loggedAt.date().day();
        if (lineDay != day && !pending.isEmpty()) {
            // Lines a day file refuses are lost: the log has nowhere to say so.
            static_cast<void>(appendBytes(path(documents, day), pending));
            pending.clear();
        }
        day = lineDay;
        pending.append(line(loggedAt.time(), entry.message));
    }
    // The loop writes only on a change of day, so the last batch is still pending here.
    if (!pending.isEmpty()) {
        static_cast<void>(appendBytes(path(documents, day), pending));
    }
}

QStringList LogFile::removeOlderThan(const QString& documentsDirectory, const QDateTime& now, int days) {
    if (documentsDirectory.isEmpty()) {
        return {};
    }
    const QDir folder(AppFolder::in(documentsDirectory));
    const QDateTime oldest = now.addDays(-days);
    QStringList removed;
    for (const QFileInfo& file : folder.entryInfoList({QStringLiteral("logger_*.txt")}, QDir::Files)) {
        // A file modified exactly at the limit stays, and one that cannot be removed is left out
        // of the returned list.
        if (file.lastModified() < oldest && QFile::remove(file.absoluteFilePath())) {
            removed.append(file.absoluteFilePath());
        }
    }
    return removed;
}
