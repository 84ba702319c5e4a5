#pragma once

#include "ui/base/app_export.h"
#include "ui/base/result.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class JournalDisk;
class JournalWriter;
class QFileSystemWatcher;
class QLockFile;
class TextController;
struct TextChange;

// Keeps the shared text on disk as it changes, so that a crash, a power cut or
// closing the window loses nothing that was on screen for a moment: every
// change (the pen's appends, typing, clear) becomes a journal record written
// off the UI thread (JournalWriter), and the journal is folded into a snapshot
// whenever it has grown past the text itself, so a start never replays a long
// history. start() brings the last text back.
//
// The files live in <documents>/ORBIwand/journal/, beside the program's other
// files for the user: the text is the user's document, and a backup of the
// documents folder takes it along. One copy of the program at a time owns
// them (a lock file); another copy keeps its text in memory only.
//
// Whatever happens to the files, the text on screen is the one that counts:
// a failed write, a journal left void by a crash or a file deleted while the
// program runs are mended by writing the whole text again as a snapshot, at
// once and, should the disk still refuse, with the next change or at quit.
class APP_EXPORT TextJournal : public QObject {
    Q_OBJECT
public:
    // `disk` (which must outlive the journal) stands in for the real files in tests.
    explicit TextJournal(TextController* controller, QObject* parent = nullptr, JournalDisk* disk = nullptr);
    ~TextJournal() override;

    // Restores the last text into the controller (replacing what it holds) and
    // journals every change from then on. `folder` "" journals nothing. Gives
    // how many characters came back (0 also when another copy of the program
    // holds the folder). A failure when `folder` cannot be written to: the text
    // is then kept in memory only. Logs one line.
    Result<qsizetype> start(const QString& folder);
    bool isJournaling() const { return m_writer != nullptr; }
    // Blocks until every change so far is on disk, writing a snapshot the files
    // still owe. A failure when they could not be brought there (or nothing is journaled).
    Result<void> flush();
    // The journal is folded into a snapshot once it holds this many bytes more than twice the text.
    void setCompactSlack(qsizetype bytes) { m_compactSlack = bytes; }

    // The folder for the documents folder in use: <documents>/ORBIwand/journal, or "".
    static QString defaultFolder();
    static constexpr qsizetype kCompactSlack = 1 << 20;

Q_SIGNALS:
    // A write into `folder` failed while journaling (a full disk, the folder taken away); once per run of
    // failures. The writer keeps trying with each change.
    void writeFailed(const QString& folder);

private:
    void onChanged(const TextChange& change);
    void compact(const QString& text);
    void mend();

    QPointer<TextController> m_controller;
    std::unique_ptr<JournalDisk> m_ownDisk;
    JournalDisk* m_disk;
    std::unique_ptr<QLockFile> m_lock;
    std::unique_ptr<JournalWriter> m_writer;
    QFileSystemWatcher* m_watcher = nullptr;
    quint64 m_generation = 0;
    qsizetype m_journalBytes = 0;
    qsizetype m_compactSlack = kCompactSlack;
};
