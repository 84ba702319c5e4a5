/*
 * Gives storage tests small disks of their own that can be filled or made read-only, and reads
 * back the messages of a day's log. enterPrivateMounts() must succeed before mountTmpfs() will do
 * anything, and remountReadOnly() expects a folder that is already mounted. The mount functions
 * return an empty string on success and the reason otherwise.
 */
#include "tests/storage_support.h"

#include "ui/utils/file_utils.h"

#include <QDir>
#include <QFile>

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace storage_test {

namespace {
bool g_privateMounts = false;
}

bool enterPrivateMounts() {
    // Changing the mount namespace needs privileges, so without root this returns false, and
    // canMount() lets a caller find that out later.
    if (geteuid() != 0 || unshare(CLONE_NEWNS) != 0) {
        return false;
    }
    // Without this, mounts made here would still propagate to the parent namespace.
    g_privateMounts = mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    return g_privateMounts;
}

bool canMount() {
    return g_privateMounts;
}

QString mountTmpfs(const QString& folder, int kilobytes) {
    if (!g_privateMounts) {
        return QStringLiteral("no private mount namespace");
    }
    if (!QDir().mkpath(folder)) {
        return QStringLiteral("cannot create ") + folder;
    }
    // The size option caps the file system: 64 kilobytes gives "size=64k,mode=0755".
    const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k,mode=0755";
    if (mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, options.constData()) != 0) {
        return QString::fromLocal8Bit(std::strerror(errno));
    }
    return {};
}

QString remountReadOnly(const QString& folder) {
    if (mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) !=
        0) {
        return QString::fromLocal8Bit(std::strerror(errno));
    }
    return {};
}

bool fillDisk(const QString& folder) {
    QFile filler(folder + QStringLiteral("/filler"));
    // Unbuffered, so a full disk shows up in the result of the very write that hits it rather than
    // at a later flush.
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        return false;
    }
    const QByteArray block(512, 'x');
    // The bound stops the loop after 100000 blocks of 512 bytes, about 51 MB. A folder with more
    // room than that gives false instead of being filled without end.
    for (int i = 0; i < 100000; ++i) {
        if (filler.write(block) != block.size()) {
            return true;
        }
    }
    return false;
}

QStringList loggedMessages(const QString& documents, const QDateTime& day) {
    QFile file(FileUtils::logFilePath(documents, day.date().day()));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QStringList messages;
    const QList<QByteArray> lines = file.readAll().split('\n');
    // The first line of the file is not treated as a message and is skipped.
    for (const QByteArray& line : lines.mid(1)) {
        // The message starts after the first double space: "10:15:00  Saved" gives "Saved". A line
        // without one, such as the continuation of a longer message, is kept whole.
        const qsizetype gap = line.indexOf("  ");
        messages.append(QString::fromUtf8(gap >= 0 ? line.mid(gap + 2) : line));
    }
    return messages;
}

} // namespace storage_test
