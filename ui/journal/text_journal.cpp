#include "ui/journal/text_journal.h"

#include "ui/base/app_folder.h"
#include "ui/base/clock.h"
#include "ui/journal/journal_files.h"
#include "ui/journal/journal_format.h"
#include "ui/journal/journal_writer.h"
#include "ui/log/logger_utils.h"
#include "ui/provider/text_controller.h"

#include <QFileSystemWatcher>
#include <QLockFile>

#include <algorithm>

namespace {

// A damaged file is kept for a person to look at, never read again. A copy: the
// file itself stays until the snapshot that holds what could be read of it is
// written, so a crash before that still finds it.
void keepAside(JournalDisk& disk, const QString& path, const QByteArray& bytes) {
    const QString aside =
        path + QStringLiteral(".damaged-") + QString::number(Clock::currentMSecsSinceEpoch());
    if (disk.replace(aside, bytes).ok()) {
        LoggerUtils::d(QStringLiteral("journal keep damaged file as:") + aside);
    } else {
        LoggerUtils::d(QStringLiteral("journal keep damaged file failed: ") + path);
    }
}

} // namespace

TextJournal::TextJournal(TextController* controller, QObject* parent, JournalDisk* disk)
    : QObject(parent)
    , m_controller(controller)
    , m_ownDisk(disk ? nullptr : std::make_unique<JournalFiles>())
    , m_disk(disk ? disk : m_ownDisk.get()) {}

TextJournal::~TextJournal() {
    // A snapshot the files still owe (after a failed write) is written before the program goes;
    // the writer then writes what is queued.
    if (m_writer && m_controller) {
        // Nothing is left to tell at this point: a failed write was told as it happened (writeFailed).
        static_cast<void>(flush());
    }
}

QString TextJournal::defaultFolder() {
    const QString documents = AppFolder::documentsDirectory();
    return documents.isEmpty() ? QString() : AppFolder::in(documents) + QStringLiteral("/journal");
}

Result<qsizetype> TextJournal::start(const QString& folder) {
    if (folder.isEmpty() || !m_controller || m_writer) {
        return 0;
    }
    if (const Result<void> made = m_disk->makeFolder(folder); !made) {
        LoggerUtils::d(QStringLiteral("journal off: cannot create ") + folder);
        return Result<qsizetype>::failure(made.error());
    }
    m_lock = std::make_unique<QLockFile>(folder + QStringLiteral("/journal.lock"));
    m_lock->setStaleLockTime(0); // a crashed copy's lock is taken over by its process id, never by age
    if (!m_lock->tryLock(0)) {
        const bool inUse = m_lock->error() == QLockFile::LockFailedError;
        m_lock.reset();
        if (inUse) {
            // Not a failure: that copy keeps the text on disk, this one in memory.
            LoggerUtils::d(QStringLiteral("journal off: in use by another copy"));
            return 0;
        }
        LoggerUtils::d(QStringLiteral("journal off: cannot write ") + folder);
        return Result<qsizetype>::failure(QStringLiteral("cannot write ") + folder);
    }
    const QString snapshotPath = JournalWriter::snapshotPath(folder);
    const QString journalPath = JournalWriter::journalPath(folder);
    const QByteArray snapshotBytes = m_disk->read(snapshotPath);
    const QByteArray journalBytes = m_disk->read(journalPath);
    const JournalFormat::Restored restored = JournalFormat::restore(snapshotBytes, journalBytes);
    if (restored.snapshotDamaged) {
        keepAside(*m_disk, snapshotPath, snapshotBytes);
    }
    if (restored.journalDamaged) {
        keepAside(*m_disk, journalPath, journalBytes);
    }
    // The next snapshot's generation lies beyond every one on disk: a journal whose snapshot was lost or
    // damaged must never come to count on top of a later snapshot that took its number.
    m_generation = std::max(restored.generation, JournalFormat::journalGeneration(journalBytes).value_or(0));
    JournalWriter::Events events;
    events.failed = [this, folder](const QString&) {
        QMetaObject::invokeMethod(
            this, [this, folder] { Q_EMIT writeFailed(folder); }, Qt::QueuedConnection);
    };
    events.snapshotNeeded = [this] {
        QMetaObject::invokeMethod(this, &TextJournal::mend, Qt::QueuedConnection);
    };
    m_writer = std::make_unique<JournalWriter>(*m_disk, folder, restored.generation, std::move(events));
    // A journal of another generation (a compaction cut short) is void: were it kept, every edit from
    // now on would be appended to it and be void as well.
    if (restored.snapshotDamaged || restored.journalDamaged || restored.journalVoid || restored.records > 0) {
        // Start from one whole snapshot: a start never replays these edits again.
        compact(restored.text);
    }
    if (!restored.text.isEmpty()) {
        m_controller->setText(restored.text);
    }
    LoggerUtils::d(QStringLiteral("restore text:") + QString::number(restored.text.size()) +
                   QStringLiteral(", records:") + QString::number(restored.records) +
                   QStringLiteral(", damaged:") +
                   LoggerUtils::boolText(restored.snapshotDamaged || restored.journalDamaged));
    connect(m_controller, &TextController::changed, this, &TextJournal::onChanged);
    // Files deleted or moved away while the program runs are noticed at once, not at the next edit.
    m_watcher = new QFileSystemWatcher({folder}, this);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] { m_writer->check(); });
    return restored.text.size();
}

Result<void> TextJournal::flush() {
    if (!m_writer) {
        return Result<void>::failure(QStringLiteral("nothing is journaled"));
    }
    m_writer->check();
    m_writer->flush();
    if (m_writer->needsSnapshot() && m_controller) {
        compact(m_controller->text());
        m_writer->flush();
    }
    if (m_writer->needsSnapshot()) {
        return Result<void>::failure(QStringLiteral("the journal's files could not be written"));
    }
    return Result<void>::success();
}

void TextJournal::mend() {
    if (m_writer && m_controller && m_writer->needsSnapshot()) {
        compact(m_controller->text());
    }
}

void TextJournal::compact(const QString& text) {
    m_writer->compact(++m_generation, text);
    m_journalBytes = 0;
}

void TextJournal::onChanged(const TextChange& change) {
    if (change.removed == 0 && change.inserted == 0) {
        return; // the selection moved
    }
    const QString text = m_controller->text();
    // After a clear there is nothing to keep: start over. After a failed write only a whole snapshot is
    // right.
    if (text.isEmpty() || m_writer->needsSnapshot()) {
        compact(text);
        return;
    }
    QByteArray record =
        JournalFormat::record(change.start, change.removed, text.mid(change.start, change.inserted));
    m_journalBytes += record.size();
    if (m_journalBytes > text.size() * 2 + m_compactSlack) {
        compact(text);
        return;
    }
    m_writer->append(std::move(record));
}
