#include "ui/journal/journal_files.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#if defined(Q_OS_UNIX)
#include <sys/stat.h>
#include <unistd.h>
#elif defined(Q_OS_WIN)
#include <io.h>
#endif

JournalDisk::~JournalDisk() = default;

JournalFiles::~JournalFiles() = default;

Result<void> JournalFiles::makeFolder(const QString& folder) {
    if (QDir().mkpath(folder)) {
        return Result<void>::success();
    }
    return Result<void>::failure(QStringLiteral("cannot create ") + folder);
}

bool JournalFiles::exists(const QString& path) {
    return QFileInfo::exists(path);
}

QByteArray JournalFiles::read(const QString& path, qint64 maxSize) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return maxSize < 0 ? file.readAll() : file.read(maxSize);
}

Result<void> JournalFiles::replace(const QString& path, const QByteArray& bytes) {
    // QSaveFile writes beside the file, syncs and renames over it: old or new, never half.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        return Result<void>::failure(file.errorString());
    }
    return Result<void>::success();
}

Result<void> JournalFiles::openAppend(const QString& path) {
    m_journal.close();
    m_journal.setFileName(path);
    if (!m_journal.open(QIODevice::WriteOnly | QIODevice::Append)) {
        return Result<void>::failure(m_journal.errorString());
    }
    return Result<void>::success();
}

bool JournalFiles::isOpen() const {
    return m_journal.isOpen();
}

Result<void> JournalFiles::append(const QByteArray& bytes) {
    if (m_journal.write(bytes) != bytes.size() || !m_journal.flush()) {
        return Result<void>::failure(m_journal.errorString());
    }
    return Result<void>::success();
}

Result<void> JournalFiles::sync() {
    if (!m_journal.isOpen()) {
        return Result<void>::success();
    }
#if defined(Q_OS_UNIX)
    const bool synced = ::fdatasync(m_journal.handle()) == 0;
#elif defined(Q_OS_WIN)
    const bool synced = ::_commit(m_journal.handle()) == 0;
#else
    const bool synced = true;
#endif
    if (!synced) {
        return Result<void>::failure(QStringLiteral("sync failed"));
    }
    return Result<void>::success();
}

void JournalFiles::close() {
    m_journal.close();
}

bool JournalFiles::isStillAt(const QString& path) {
    if (!m_journal.isOpen()) {
        return false;
    }
#if defined(Q_OS_UNIX)
    // The same inode under the path: a file deleted or moved away keeps taking
    // writes through the open handle, and they would reach no file anyone reads.
    struct stat open {};
    struct stat named {};
    if (::fstat(m_journal.handle(), &open) != 0 || ::stat(QFile::encodeName(path).constData(), &named) != 0) {
        return false;
    }
    return open.st_dev == named.st_dev && open.st_ino == named.st_ino;
#else
    // Windows keeps an open file from being deleted or renamed; a missing one is all there is to see.
    return QFileInfo::exists(path);
#endif
}
