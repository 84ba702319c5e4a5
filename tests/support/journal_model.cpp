#include "tests/support/journal_model.h"

#include "ui/journal/journal_writer.h"
#include "ui/journal/text_journal.h"
#include "ui/provider/text_controller.h"

#include <QCoreApplication>

#include <memory>

JournalModel::JournalModel(QString folder, FakeJournalDisk& disk, Pick pick)
    : m_folder(std::move(folder))
    , m_disk(disk)
    , m_pick(std::move(pick)) {}

QString JournalModel::someText() {
    static const QString pieces[] = {QStringLiteral("The quick brown fox. "), QStringLiteral("Grüße "),
                                     QStringLiteral("日本語。"), QStringLiteral("😀"), QStringLiteral("x")};
    QString text;
    for (int i = m_pick(1, 3); i > 0; --i) {
        text += pieces[m_pick(0, 4)];
    }
    return text;
}

bool JournalModel::checkRestored(const QString& restored) {
    if (m_syncedKnown) {
        for (std::size_t i = m_history.size(); i-- > m_synced;) {
            if (m_history[i] == restored) {
                return true;
            }
        }
        m_failure = QStringLiteral("run %1: restored \"%2\", expected \"%3\" or a later text of %4")
                        .arg(m_runs)
                        .arg(restored.left(80), m_history[m_synced].left(80))
                        .arg(m_history.size() - m_synced - 1);
        return false;
    }
    return true;
}

bool JournalModel::run(int steps) {
    ++m_runs;
    TextController controller;
    auto journal = std::make_unique<TextJournal>(&controller, nullptr, &m_disk);
    // A small slack folds the journal into snapshots often, at varied moments.
    journal->setCompactSlack(m_pick(0, 3) * 64);
    // A start the disk refuses is what checkRestored() below catches by the text that came back.
    static_cast<void>(journal->start(m_folder));
    if (!checkRestored(controller.text())) {
        return false;
    }
    m_history = {controller.text()};
    m_synced = 0;
    m_syncedKnown = true;
    if (m_pick(0, 3) > 0) {
        m_disk.crashAt(m_pick(1, 40));
    }

    for (int step = 0; step < steps && !m_disk.crashed(); ++step) {
        switch (m_pick(0, 11)) {
        case 0:
        case 1:
        case 2: // the pen's line
            controller.append(someText());
            break;
        case 3:
        case 4: { // typing somewhere, or selecting and typing over
            const auto start = m_pick(0, int(controller.length()));
            const auto end = m_pick(start, int(controller.length()));
            const QString typed = m_pick(0, 2) == 0 ? QString() : someText();
            controller.replace(start, end, typed, TextSelection::collapsed(start + typed.size()));
            break;
        }
        case 5:
            controller.clear();
            break;
        case 6:
        case 7:
            // A flush that said yes, before any crash, makes everything so far count.
            if (journal->flush() && !m_disk.crashed()) {
                m_synced = m_history.size() - 1;
                m_syncedKnown = true;
            }
            continue;
        case 8:
            m_disk.setFull(!m_disk.isFull());
            continue;
        case 9: // what a failing write asked for is done on the event loop
            QCoreApplication::processEvents();
            continue;
        case 10:
            if (m_pick(0, 3) == 0) {
                // Someone deletes a file: until the journal has noticed and written it again, nothing is
                // sure.
                m_disk.remove(m_pick(0, 1) == 0 ? JournalWriter::journalPath(m_folder)
                                                : JournalWriter::snapshotPath(m_folder));
                m_syncedKnown = false;
            }
            continue;
        default: // a pause in the scanning
            continue;
        }
        m_history.push_back(controller.text());
    }

    if (m_pick(0, 1) == 0) {
        m_disk.crashNow();
    } else {
        m_disk.crashAt(0); // a quit, unless the crash came first
    }
    if (!m_disk.crashed() && !m_disk.isFull()) {
        // A normal quit with room on the disk: everything is written, whatever went before.
        m_synced = m_history.size() - 1;
        m_syncedKnown = true;
    }
    journal.reset();
    QCoreApplication::processEvents();
    m_disk.restart();
    if (m_pick(0, 2) == 0) {
        m_disk.setFull(false);
    }
    return true;
}
