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

    bool makeFolder(const QString& folder) override;
    bool exists(const QString& path) override;
    QByteArray read(const QString& path, qint64 maxSize = -1) override;
    bool replace(const QString& path, const QByteArray& bytes) override;

    bool openAppend(const QString& path) override;
    bool isOpen() const override;
    bool append(const QByteArray& bytes) override;
    bool sync() override;
    void close() override;
    bool isStillAt(const QString& path) override;

    QString errorString() const override { return m_error; }

private:
    QFile m_journal;
    QString m_error;
};
