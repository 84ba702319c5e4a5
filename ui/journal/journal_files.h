#pragma once

#include "ui/base/app_export.h"
#include "ui/journal/journal_disk.h"

#include <QFile>

// The journal's files on the real disk: atomic replacement through QSaveFile,
// appends through one open QFile, synced with fdatasync (or _commit on
// Windows).
class APP_EXPORT JournalFiles : public JournalDisk {
public:
    ~JournalFiles() override;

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

private:
    QFile m_journal;
};
