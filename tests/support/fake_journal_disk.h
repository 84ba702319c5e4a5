#pragma once

#include "ui/journal/journal_disk.h"

#include <QString>

#include <cstdint>
#include <map>
#include <mutex>
#include <random>

// The journal's disk in memory, with the faults a real one has: what was
// appended and not synced is lost in a crash (all but a random part of it,
// which may end inside a record), the disk fills up (an append then writes
// part of its bytes), files go behind the program's back, and the disk can be
// stopped dead at its n-th write, sync or replacement, the way a crash stops
// a program between two steps. Thread-safe: the journal's writer uses it on
// its thread while a test steers it.
class FakeJournalDisk : public JournalDisk {
public:
    explicit FakeJournalDisk(std::uint32_t seed);

    Result<void> makeFolder(const QString& folder) override;
    bool exists(const QString& path) override;
    QByteArray read(const QString& path, qint64 maxSize = -1) override;
    Result<void> replace(const QString& path, const QByteArray& bytes) override;
    Result<void> openAppend(const QString& path) override;
    bool isOpen() const override;
    Result<void> append(const QByteArray& bytes) override;
    Result<void> sync() override;
    void close() override;
    bool isStillAt(const QString& path) override;

    // The `count`-th write, sync or replacement from now (1: the next) crashes
    // the program: it may or may not take effect (an append part of the way),
    // and nothing reaches the disk after it. 0 disarms.
    void crashAt(int count);
    void crashNow();
    bool crashed() const;
    // The program starts again: after a crash the disk holds what survived it, after a quit
    // everything the program wrote (the system has written it back), and it works.
    void restart();
    // While full, replacements fail and an append writes part of its bytes.
    void setFull(bool full);
    bool isFull() const;
    // Deletes a file behind the program's back (an open journal stays open, reaching no file).
    void remove(const QString& path);

private:
    struct File {
        QByteArray synced;  // on the disk for sure
        QByteArray written; // what a reader sees now: `synced` and what was appended after it
        std::uint64_t id = 0;
    };
    // Counts a write, sync or replacement; true when it is the one that crashes.
    bool crashesHere();
    void crashLocked();
    qsizetype randomUpTo(qsizetype most);

    mutable std::mutex m_mutex;
    std::mt19937 m_random;
    std::map<QString, File> m_files;
    std::uint64_t m_nextId = 1;
    QString m_openPath;
    std::uint64_t m_openId = 0; // 0: nothing open
    int m_crashCountdown = 0;   // 0: no crash armed
    bool m_crashed = false;
    bool m_full = false;
};
