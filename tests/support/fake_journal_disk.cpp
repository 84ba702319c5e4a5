/*
 * Models files as pairs of synced and written bytes, so that a crash can throw away part of what
 * was not yet synced. An append grows the written bytes, sync() copies them to the synced ones,
 * and replace() sets both at once. Every file carries an id, much like an inode number, and the
 * open journal is remembered by path and id, which reveals when the file was deleted or replaced
 * meanwhile. After a crash the modifying calls of the journal interface fail until restart().
 */
#include "tests/support/fake_journal_disk.h"

// The faults depend on this seed alone, so the same seed and the same sequence of calls repeat the
// same outcome.
FakeJournalDisk::FakeJournalDisk(std::uint32_t seed)
    : m_random(seed) {}

qsizetype FakeJournalDisk::randomUpTo(qsizetype most) {
    return std::uniform_int_distribution<qsizetype>(0, most)(m_random);
}

bool FakeJournalDisk::crashesHere() {
    // After crashAt(2) the first operation lowers the count to 1 and proceeds, and the second
    // reaches 0 and crashes. A count of 0 is left alone, so nothing fires while unarmed.
    if (m_crashCountdown > 0 && --m_crashCountdown == 0) {
        return true;
    }
    return false;
}

// The caller must already hold m_mutex, which is not recursive.
void FakeJournalDisk::crashLocked() {
    // A random part of what was written after the last sync made it to the disk.
    for (auto& [path, file] : m_files) {
        // Never negative, because the written bytes always begin with the synced ones. With 100
        // bytes synced and 130 written, between 100 and 130 bytes survive.
        const qsizetype unsynced = file.written.size() - file.synced.size();
        file.written.truncate(file.synced.size() + randomUpTo(unsynced));
        file.synced = file.written;
    }
    m_crashed = true;
    m_crashCountdown = 0;
}

namespace {

Result<void> crashFailure() {
    return Result<void>::failure(QStringLiteral("crashed"));
}

Result<void> diskFullFailure() {
    return Result<void>::failure(QStringLiteral("No space left on device"));
}

} // namespace

Result<void> FakeJournalDisk::makeFolder(const QString&) {
    std::lock_guard lock(m_mutex);
    return m_crashed ? crashFailure() : Result<void>::success();
}

bool FakeJournalDisk::exists(const QString& path) {
    std::lock_guard lock(m_mutex);
    return m_files.count(path) > 0;
}

QByteArray FakeJournalDisk::read(const QString& path, qint64 maxSize) {
    std::lock_guard lock(m_mutex);
    const auto found = m_files.find(path);
    if (found == m_files.end()) {
        return {};
    }
    return maxSize < 0 ? found->second.written : found->second.written.left(maxSize);
}

// A crash here leaves either the old file or the complete new one, chosen at random, and never a
// mixture. The new file gets a fresh id, so a journal opened earlier at this path no longer
// reaches it until openAppend() is called again.
Result<void> FakeJournalDisk::replace(const QString& path, const QByteArray& bytes) {
    std::lock_guard lock(m_mutex);
    if (m_crashed) {
        return crashFailure();
    }
    const bool crash = crashesHere();
    if (crash && randomUpTo(1) == 0) {
        crashLocked(); // before the rename: the old file stays
        return crashFailure();
    }
    if (m_full && !crash) {
        return diskFullFailure();
    }
    // Written beside the file, synced, renamed over it: a new file, whole.
    m_files[path] = {bytes, bytes, m_nextId++};
    if (crash) {
        crashLocked();
        return crashFailure();
    }
    return Result<void>::success();
}

Result<void> FakeJournalDisk::openAppend(const QString& path) {
    std::lock_guard lock(m_mutex);
    if (m_crashed) {
        return crashFailure();
    }
    // The lookup creates an empty entry if the path is new. Its id is then 0, which no finished
    // file has because ids are handed out from 1.
    File& file = m_files[path];
    if (file.id == 0) {
        file.id = m_nextId++;
    }
    m_openPath = path;
    m_openId = file.id;
    return Result<void>::success();
}

bool FakeJournalDisk::isOpen() const {
    std::lock_guard lock(m_mutex);
    return m_openId != 0;
}

Result<void> FakeJournalDisk::append(const QByteArray& bytes) {
    std::lock_guard lock(m_mutex);
    if (m_crashed) {
        return crashFailure();
    }
    if (m_openId == 0) {
        return Result<void>::failure(QStringLiteral("not open"));
    }
    const auto found = m_files.find(m_openPath);
    // Null when the opened file was removed, or when another one with a different id has taken its
    // path.
    File* file = found != m_files.end() && found->second.id == m_openId ? &found->second : nullptr;
    const bool crash = crashesHere();
    if (crash || m_full) {
        // Part of the record reaches the file, the rest does not.
        if (file) {
            // At least one byte is always lost: of a 10-byte record, 0 to 9 bytes arrive. A crash
            // may then cut this remainder further, since it is unsynced.
            file->written.append(bytes.left(randomUpTo(bytes.size() - 1)));
        }
        if (crash) {
            crashLocked();
            return crashFailure();
        }
        return diskFullFailure();
    }
    if (file) {
        file->written.append(bytes); // a file deleted while open takes the bytes to nowhere
    }
    return Result<void>::success();
}

Result<void> FakeJournalDisk::sync() {
    std::lock_guard lock(m_mutex);
    if (m_crashed) {
        return crashFailure();
    }
    const bool crash = crashesHere();
    // When the crash falls on this sync, half the time the data is made durable first, so it
    // survives although the caller is told of a failure.
    if (!crash || randomUpTo(1) == 0) {
        const auto found = m_files.find(m_openPath);
        // If the opened file is no longer at its path there is nothing to mark, and the sync still
        // reports success.
        if (m_openId != 0 && found != m_files.end() && found->second.id == m_openId) {
            found->second.synced = found->second.written;
        }
    }
    if (crash) {
        crashLocked();
        return crashFailure();
    }
    return Result<void>::success();
}

void FakeJournalDisk::close() {
    std::lock_guard lock(m_mutex);
    m_openId = 0;
    m_openPath.clear();
}

bool FakeJournalDisk::isStillAt(const QString& path) {
    std::lock_guard lock(m_mutex);
    const auto found = m_files.find(path);
    return m_openId != 0 && found != m_files.end() && found->second.id == m_openId;
}

void FakeJournalDisk::crashAt(int count) {
    std::lock_guard lock(m_mutex);
    m_crashCountdown = count;
}

void FakeJournalDisk::crashNow() {
    std::lock_guard lock(m_mutex);
    if (!m_crashed) {
        crashLocked();
    }
}

bool FakeJournalDisk::crashed() const {
    std::lock_guard lock(m_mutex);
    return m_crashed;
}

void FakeJournalDisk::restart() {
    std::lock_guard lock(m_mutex);
    // After a crash this step is not needed, as crashLocked() has already made both byte arrays
    // equal.
    if (!m_crashed) {
        // The program quit and the system went on: it wrote back what the program left unsynced.
        for (auto& [path, file] : m_files) {
            file.synced = file.written;
        }
    }
    m_crashed = false;
    m_crashCountdown = 0;
    // No file stays open across a restart, so openAppend() has to come before the next append. The
    // full state is kept and ends only through setFull(false).
    m_openId = 0;
    m_openPath.clear();
}

void FakeJournalDisk::setFull(bool full) {
    std::lock_guard lock(m_mutex);
    m_full = full;
}

bool FakeJournalDisk::isFull() const {
    std::lock_guard lock(m_mutex);
    return m_full;
}

void FakeJournalDisk::remove(const QString& path) {
    std::lock_guard lock(m_mutex);
    m_files.erase(path);
}
