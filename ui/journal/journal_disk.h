#pragma once

#include "ui/base/app_export.h"
#include "ui/base/result.h"

#include <QByteArray>
#include <QString>

// The file operations the text's journal is made of, and nothing more. The
// journal's promise (what was synced survives a crash, whatever the disk does)
// depends on the order of these steps and on each one's failure being seen, so
// they sit behind this interface: the program uses the real files
// (JournalFiles), and tests put a disk in their place that fills up, loses
// what was not synced, or stops dead between two steps the way a crash does.
//
// One journal file at a time is open for appending. The calls come from one
// thread at a time (TextJournal's start, then its writer's thread). A step that
// writes gives back a failure with what it ran into, for the log; the questions
// (exists, isOpen, isStillAt, read) have no failure but their answer.
class APP_EXPORT JournalDisk {
public:
    virtual ~JournalDisk();

    // Creates the folder and its parents; a success when it exists afterwards.
    virtual Result<void> makeFolder(const QString& folder) = 0;
    virtual bool exists(const QString& path) = 0;
    // The file's first `maxSize` bytes (all of it for -1); empty when it is missing or unreadable.
    virtual QByteArray read(const QString& path, qint64 maxSize = -1) = 0;
    // Replaces the file with `bytes` in one step: afterwards the file holds either
    // the old bytes or all the new ones, also after a crash, and a success means
    // the new ones are on the disk.
    virtual Result<void> replace(const QString& path, const QByteArray& bytes) = 0;

    // The journal file kept open for appending.
    virtual Result<void> openAppend(const QString& path) = 0;
    virtual bool isOpen() const = 0;
    // A success when all of `bytes` was written; after a failure part of it may be in the file.
    virtual Result<void> append(const QByteArray& bytes) = 0;
    // Brings what was appended onto the disk.
    virtual Result<void> sync() = 0;
    virtual void close() = 0;
    // Whether the open file is still the one at `path`: false once it was
    // deleted, renamed or replaced behind the program's back.
    virtual bool isStillAt(const QString& path) = 0;
};
