#include "ui/journal/text_journal.h"

#include "ui/base/app_folder.h"
#include "ui/base/clock.h"
#include "ui/journal/journal_format.h"
#include "ui/journal/journal_writer.h"
#include "ui/log/logger_utils.h"
#include "ui/provider/text_controller.h"

#include <QDir>
#include <QFile>
#include <QLockFile>

namespace {

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A damaged file is kept for a person to look at, never read again.
void keepAside(const QString& path) {
    const QString aside =
        path + QStringLiteral(".damaged-") + QString::number(Clock::currentMSecsSinceEpoch());
    if (QFile::rename(path, aside)) {
        LoggerUtils::d(QStringLiteral("journal keep damaged file as:") + aside);
    } else {
        LoggerUtils::d(QStringLiteral("journal keep damaged file failed: ") + path);
    }
}

} // namespace

TextJournal::TextJournal(TextController* controller, QObject* parent)
    : QObject(parent)
    , m_controller(controller) {}

TextJournal::~TextJournal() = default; // the writer writes what is queued before it goes

QString TextJournal::defaultFolder() {
    const QString documents = AppFolder::documentsDirectory();
    return documents.isEmpty() ? QString() : AppFolder::in(documents) + QStringLiteral("/journal");
}

qsizetype TextJournal::start(const QString& folder) {
    if (folder.isEmpty() || !m_controller || m_writer) {
        return 0;
    }
    if (!QDir().mkpath(folder)) {
        LoggerUtils::d(QStringLiteral("journal off: cannot create ") + folder);
        m_unwritableFolder = folder;
        return 0;
    }
    m_lock = std::make_unique<QLockFile>(folder + QStringLiteral("/journal.lock"));
    m_lock->setStaleLockTime(0); // a crashed copy's lock is taken over by its process id, never by age
    if (!m_lock->tryLock(0)) {
        if (m_lock->error() == QLockFile::LockFailedError) {
            LoggerUtils::d(QStringLiteral("journal off: in use by another copy"));
        } else {
            LoggerUtils::d(QStringLiteral("journal off: cannot write ") + folder);
            m_unwritableFolder = folder;
        }
        m_lock.reset();
        return 0;
    }
    const QString snapshotPath = JournalWriter::snapshotPath(folder);
    const QString journalPath = JournalWriter::journalPath(folder);
    const JournalFormat::Restored restored =
        JournalFormat::restore(readAll(snapshotPath), readAll(journalPath));
    if (restored.snapshotDamaged) {
        keepAside(snapshotPath);
    }
    if (restored.journalDamaged) {
        keepAside(journalPath);
    }
    m_generation = restored.generation;
    m_writer = std::make_unique<JournalWriter>(folder, m_generation, [this, folder](const QString&) {
        QMetaObject::invokeMethod(
            this, [this, folder] { Q_EMIT writeFailed(folder); }, Qt::QueuedConnection);
    });
    if (restored.snapshotDamaged || restored.journalDamaged || restored.records > 0) {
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
    return restored.text.size();
}

void TextJournal::flush() {
    if (m_writer) {
        m_writer->flush();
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
    if (m_journalBytes > text.size() * 2 + kCompactSlack) {
        compact(text);
        return;
    }
    m_writer->append(std::move(record));
}
