// The shared text kept on disk: the file format read back whole, cut short and
// damaged; the journal through a controller and back; the text coming back
// into a new window.

#include "tests/support/fake_journal_disk.h"
#include "tests/support/journal_model.h"
#include "tests/support/storage_support.h"
#include "tests/support/test_engine.h"
#include "ui/journal/journal_format.h"
#include "ui/journal/journal_writer.h"
#include "ui/journal/text_journal.h"
#include "ui/l10n/l10n.h"
#include "ui/log/logger_utils.h"
#include "ui/my_app.h"
#include "ui/page/home_page.h"
#include "ui/provider/app_scope.h"
#include "ui/provider/ble_result_provider.h"
#include "ui/provider/text_controller.h"
#include "ui/widgets/navigator.h"
#include "ui/widgets/toast_overlay.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <random>

namespace {

// One change to the text: at start, removed characters go and inserted takes their place.
// Positions count UTF-16 units in the text as the edits before it left it, so a list of edits
// makes sense only in its own order.
struct Edit {
    qsizetype start;
    qsizetype removed;
    QString inserted;
};

// The expected result, worked out with plain QString calls and none of the journal's code. The
// text comes in by value, so the caller's base stays as it was and can be compared again.
QString applied(QString text, const QList<Edit>& edits) {
    for (const Edit& edit : edits) {
        text.replace(edit.start, edit.removed, edit.inserted);
    }
    return text;
}

// The bytes of a whole journal: the header with its generation, then the records back to back in
// the order given. Nothing here checks that an edit fits the text, which lets a row below build a
// record that reaches past the end.
QByteArray journalOf(quint64 generation, const QList<Edit>& edits) {
    QByteArray bytes = JournalFormat::journalHeader(generation);
    for (const Edit& edit : edits) {
        bytes += JournalFormat::record(edit.start, edit.removed, edit.inserted);
    }
    return bytes;
}

// The positions depend on each other. The first text is 16 units long, so the second goes in at 16
// and brings the length to 24; "Hallo" replaces the five letters of "Grüße" and keeps that length;
// the emoji goes in at 24, and the comma lands at 5, behind "Hallo". From an empty text this gives
// "Hallo, aus Köln. 日本語の文章。 😀 emoji ". Changing one length shifts the edits after it.
const QList<Edit> kEdits{{0, 0, "Grüße aus Köln. "},
                         {16, 0, "日本語の文章。 "},
                         {0, 5, "Hallo"},
                         {24, 0, "😀 emoji "},
                         {5, 0, ","}};

// True only if the file opened and accepted every byte. WriteOnly empties a file that is already
// there; a missing folder makes the open fail, which is why the callers run mkpath first.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class TestJournal : public QObject {
    Q_OBJECT
private:
    // Asked again on each call instead of kept in a field, since the last test moves the documents
    // directory before it asks.
    QString journalFolder() { return TextJournal::defaultFolder(); }

private Q_SLOTS:
    // --- the file format -------------------------------------------------------

    void restoresWhatWasWritten() {
        const QString base = QStringLiteral("Snapshot text\n");
        // Both carry generation 7, and that match is what lets the records count on top of this
        // snapshot.
        const auto restored = JournalFormat::restore(JournalFormat::snapshot(7, base), journalOf(7, kEdits));
        QCOMPARE(restored.text, applied(base, kEdits));
        QCOMPARE(restored.generation, quint64(7));
        QCOMPARE(restored.records, kEdits.size());
        QVERIFY(!restored.journalDamaged && !restored.snapshotDamaged);
        QCOMPARE(JournalFormat::restore({}, {}).text, QString());
        // Without a snapshot, a journal of generation 0 is replayed onto an empty text.
        QCOMPARE(JournalFormat::restore({}, journalOf(0, kEdits)).text, applied({}, kEdits));
    }

    void damageEndsTheReplayWhereItStarts_data() {
        QTest::addColumn<QByteArray>("journal");
        QTest::addColumn<int>("recordsKept");
        QTest::addColumn<QString>("text");
        const QByteArray whole = journalOf(0, kEdits);
        // Built on its own just for its length, which tells where in the whole file the last
        // record begins.
        const QByteArray lastRecord =
            JournalFormat::record(kEdits.last().start, kEdits.last().removed, kEdits.last().inserted);
        const QString firstFour = applied({}, kEdits.mid(0, 4));
        QTest::newRow("cut inside the last record") << whole.left(whole.size() - 3) << 4 << firstFour;
        // Size minus the last record is where that record starts; plus 2 puts the cut inside its
        // length field.
        QTest::newRow("cut inside a length")
            << whole.left(whole.size() - lastRecord.size() + 2) << 4 << firstFour;
        QByteArray flipped = whole;
        // XOR with 0x40 turns over a single bit, so the file keeps its size and only its content
        // can give the damage away.
        flipped[JournalFormat::journalHeader(0).size() + 20] ^= 0x40; // inside the first record
        // The four records behind it are whole, yet none is replayed: their positions assume that
        // the first edit was made.
        QTest::newRow("a byte flipped in the first record") << flipped << 0 << QString();
        // After "abc" the text has 3 units, so an edit at 10 has no place. The third record would
        // fit, but the replay has stopped by then and "never" must not show up.
        QTest::newRow("a record that edits past the end")
            << journalOf(0, {{0, 0, "abc"}, {10, 1, "x"}, {0, 0, "never"}}) << 1 << "abc";
        QTest::newRow("garbage header") << QByteArray("not a journal at all") << 0 << QString();
    }
    // For each row the flag is raised and the text is what the records before the damage make of
    // an empty one.
    void damageEndsTheReplayWhereItStarts() {
        QFETCH(QByteArray, journal);
        QFETCH(int, recordsKept);
        QFETCH(QString, text);
        const auto restored = JournalFormat::restore({}, journal);
        QVERIFY(restored.journalDamaged);
        QCOMPARE(restored.records, recordsKept);
        QCOMPARE(restored.text, text);
    }

    void aJournalOfAnOlderSnapshotIsVoid() {
        // A crash between a new snapshot and its fresh journal leaves the old journal behind.
        const QString base = applied({}, kEdits);
        // The base already holds these edits, so replaying them would put them in twice.
        // Generation 2 below the snapshot's 3 is what rules them out, and being old is not
        // reported as damage.
        const auto restored = JournalFormat::restore(JournalFormat::snapshot(3, base), journalOf(2, kEdits));
        QCOMPARE(restored.text, base);
        QCOMPARE(restored.records, 0);
        QVERIFY(!restored.journalDamaged);
        // One damaged byte must not make that old journal pass for the new snapshot's (2 ^ 1 == 3).
        QByteArray stale = journalOf(2, kEdits);
        // Byte 8 is where the generation begins, straight after the eight bytes of magic.
        stale[8] = char(stale[8] ^ 1);
        const auto again = JournalFormat::restore(JournalFormat::snapshot(3, base), stale);
        QCOMPARE(again.text, base);
        // The number now matches the snapshot's, so only the check over the header can tell that
        // it was changed; the journal counts as damaged, not just as old.
        QVERIFY(again.journalDamaged);
    }

    void aJournalOfTheFirstFormatStillRestores() {
        // Written before the generation had its CRC: magic "QHJRNL1", generation, records.
        const QString base = QStringLiteral("kept in the snapshot");
        QByteArray old("QHJRNL1\n", 8);
        // Bytes 8 to 15 of the present header are the generation alone; the CRC that follows is
        // left out.
        old.append(JournalFormat::journalHeader(4).mid(8, 8));
        // The first record appends at 20, the end of the base; the second removes the four letters
        // of "kept". The other way round, 20 would lie past the 16 units left, so the result also
        // shows the order.
        for (const QByteArray& record :
             {JournalFormat::record(base.size(), 0, QStringLiteral(" and after it")),
              JournalFormat::record(0, 4, {})}) {
            old.append(record);
        }
        const auto restored = JournalFormat::restore(JournalFormat::snapshot(4, base), old);
        QCOMPARE(restored.text, QStringLiteral(" in the snapshot and after it"));
        QCOMPARE(restored.records, 2);
        QVERIFY(!restored.journalDamaged);
    }

    void aDamagedSnapshotIsReported() {
        QByteArray snapshot = JournalFormat::snapshot(1, QStringLiteral("whole text"));
        snapshot.chop(1);
        // One missing byte costs the whole snapshot, unlike a journal, whose whole records still
        // count.
        const auto restored = JournalFormat::restore(snapshot, {});
        QVERIFY(restored.snapshotDamaged);
        QCOMPARE(restored.text, QString());
    }

    // --- the journal behind a controller --------------------------------------

    void everyChangeComesBack() {
        TestEngine engine;
        // Text left by an earlier test would be restored here and break the expected length of 0.
        QDir(journalFolder()).removeRecursively();
        TextController controller;
        QString expected;
        {
            // The scope matters: this journal has to be gone before the next one starts, to write
            // its queue and to let go of the folder, which one journal holds at a time.
            TextJournal journal(&controller);
            QCOMPARE(journal.start(journalFolder()).value(), 0);
            QVERIFY(journal.isJournaling());
            controller.append(QStringLiteral("The quick brown fox. "));
            controller.append(QStringLiteral("Grüße aus Köln. "));
            // The caret goes behind the new word: 4 plus the four letters of "slow".
            controller.replace(4, 9, QStringLiteral("slow"), TextSelection::collapsed(8));
            controller.append(QStringLiteral("日本語 😀"));
            expected = controller.text();
        } // a journal that goes writes what it queued
        TextController next;
        TextJournal again(&next);
        // The value of start() is the length restored, in UTF-16 units, so the emoji counts as two
        // on both sides.
        QCOMPARE(again.start(journalFolder()).value(), expected.size());
        QCOMPARE(next.text(), expected);
    }

    void clearEmptiesWhatComesBack() {
        TestEngine engine;
        QDir(journalFolder()).removeRecursively();
        TextController controller;
        {
            TextJournal journal(&controller);
            QVERIFY(journal.start(journalFolder()));
            controller.append(QStringLiteral("to be cleared"));
            // A clear that was not recorded would let the text before it return at the next start.
            controller.clear();
        }
        TextController next;
        TextJournal again(&next);
        QCOMPARE(again.start(journalFolder()).value(), 0);
        QCOMPARE(next.text(), QString());
    }

    void aLongHistoryIsFoldedIntoASnapshot() {
        TestEngine engine;
        QDir(journalFolder()).removeRecursively();
        TextController controller;
        TextJournal journal(&controller);
        QVERIFY(journal.start(journalFolder()));
        // Typing over one line again and again: the history outgrows the text many times.
        controller.append(QStringLiteral("x"));
        // Each round puts in 1000 letters and a number while the text never passes 1004, so 3000
        // rounds insert over three million characters for about a thousand that still count.
        const QString line(1000, QLatin1Char('y'));
        for (int i = 0; i < 3000; ++i) {
            controller.replace(0, controller.length(), line + QString::number(i),
                               TextSelection::collapsed(0));
        }
        QVERIFY(journal.flush());
        // The limit does not depend on the number of rounds, because each folding starts the
        // journal over. The flush before it makes sure that no queued edits are missing from the
        // size.
        QVERIFY(QFileInfo(JournalWriter::journalPath(journalFolder())).size() <
                3 * TextJournal::kCompactSlack);
        TextController next;
        TextJournal other(&next);
        // The folder is taken by the first journal: a second copy keeps its text in memory.
        QCOMPARE(other.start(journalFolder()).value(), 0);
        QVERIFY(!other.isJournaling());
        // Read straight from the disk while the first journal still holds the folder; a snapshot
        // that cannot be opened reads as empty bytes.
        const QByteArray snapshot = [&] {
            QFile file(JournalWriter::snapshotPath(journalFolder()));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        QFile journalFile(JournalWriter::journalPath(journalFolder()));
        QVERIFY(journalFile.open(QIODevice::ReadOnly));
        const auto restored = JournalFormat::restore(snapshot, journalFile.readAll());
        QVERIFY(restored.generation > 0);
        QCOMPARE(restored.text, controller.text());
    }

    void aDamagedJournalIsKeptAsideAndItsPrefixComesBack() {
        TestEngine engine;
        QDir(journalFolder()).removeRecursively();
        QVERIFY(QDir().mkpath(journalFolder()));
        QByteArray bytes = journalOf(0, kEdits);
        // Two bytes short, the fifth record is torn and the four before it are whole.
        bytes.chop(2);
        QVERIFY(writeFile(JournalWriter::journalPath(journalFolder()), bytes));
        TextController controller;
        {
            TextJournal journal(&controller);
            QCOMPARE(journal.start(journalFolder()).value(), applied({}, kEdits.mid(0, 4)).size());
            QCOMPARE(controller.text(), applied({}, kEdits.mid(0, 4)));
            // This edit must not land behind the torn record, where a replay would never reach it.
            controller.append(QStringLiteral(" and more"));
        }
        QCOMPARE(QDir(journalFolder()).entryList({QStringLiteral("text.journal.damaged-*")}).size(), 1);
        // What was restored went into a fresh snapshot; later edits stand on it.
        TextController next;
        TextJournal again(&next);
        QVERIFY(again.start(journalFolder()));
        QCOMPARE(next.text(), applied({}, kEdits.mid(0, 4)) + QStringLiteral(" and more"));
    }

    // --- the files going wrong while the program runs --------------------------

    void editsAfterAVoidJournalComeBack() {
        // A compaction cut short between its two files: the new snapshot beside the old journal.
        TestEngine engine;
        QDir(journalFolder()).removeRecursively();
        QVERIFY(QDir().mkpath(journalFolder()));
        const QString base = applied({}, kEdits);
        QVERIFY(writeFile(JournalWriter::snapshotPath(journalFolder()), JournalFormat::snapshot(2, base)));
        QVERIFY(writeFile(JournalWriter::journalPath(journalFolder()), journalOf(1, kEdits.mid(0, 2))));
        // Two runs, because a loss would show one start later: an edit added to the void journal
        // would be ignored along with it. The second run has to find " one" before it adds " two".
        for (const QString& line : {QStringLiteral(" one"), QStringLiteral(" two")}) {
            TextController controller;
            TextJournal journal(&controller);
            QVERIFY(journal.start(journalFolder()));
            controller.append(line);
            QVERIFY(journal.flush());
        }
        TextController next;
        TextJournal again(&next);
        QVERIFY(again.start(journalFolder()));
        QCOMPARE(next.text(), base + QStringLiteral(" one two"));
    }

    void aNewSnapshotOutnumbersAJournalWhoseSnapshotWasLost() {
        // Were the new snapshot to take the orphaned journal's number, a compaction cut short between its two
        // files would leave that journal counting on top of a text its edits were never made on.
        TestEngine engine;
        QDir(journalFolder()).removeRecursively();
        QVERIFY(QDir().mkpath(journalFolder()));
        QVERIFY(writeFile(JournalWriter::journalPath(journalFolder()), journalOf(3, {{0, 0, "orphaned"}})));
        TextController controller;
        TextJournal journal(&controller);
        QVERIFY(journal.start(journalFolder()));
        QVERIFY(journal.flush());
        // No journal is passed in, so the generation comes from the snapshot alone.
        const auto restored =
            JournalFormat::restore(readFile(JournalWriter::snapshotPath(journalFolder())), {});
        QVERIFY2(restored.generation > 3, qPrintable(QString::number(restored.generation)));
    }

    void aJournalDeletedWhileRunningIsWrittenAgain() {
        TestEngine engine;
        QDir(journalFolder()).removeRecursively();
        TextController controller;
        TextJournal journal(&controller);
        QVERIFY(journal.start(journalFolder()));
        controller.append(QStringLiteral("Scanned, then the file was deleted."));
        QVERIFY(journal.flush());
        const QString path = JournalWriter::journalPath(journalFolder());
        QVERIFY(QFile::remove(path));
        // Noticed without waiting for the next edit, and the whole text written again.
        QTRY_VERIFY(QFile::exists(path));
        // Both files are read, since the text may lie in either or be split between them.
        const auto restored =
            JournalFormat::restore(readFile(JournalWriter::snapshotPath(journalFolder())), readFile(path));
        QCOMPARE(restored.text, controller.text());
        // A later edit has to reach the new file. On systems where a removed file can stay open,
        // writing on through the old handle would succeed and leave nothing behind.
        controller.append(QStringLiteral(" More."));
        QVERIFY(journal.flush());
        QCOMPARE(
            JournalFormat::restore(readFile(JournalWriter::snapshotPath(journalFolder())), readFile(path))
                .text,
            controller.text());
    }

    void aQuitWritesTheSnapshotAFailedWriteOwes() {
        TestEngine engine;
        QTemporaryDir lockFolder;
        // Declared outside the inner scope because both journals use it: what the first leaves on
        // this disk is all that the second can restore.
        FakeJournalDisk disk(1);
        const QString scanned = QStringLiteral("Scanned while the disk was full.");
        {
            TextController controller;
            TextJournal journal(&controller, nullptr, &disk);
            QVERIFY(journal.start(lockFolder.path()));
            // Full before the edit is made, so the edit cannot have reached the disk earlier and
            // flush() has to answer false.
            disk.setFull(true);
            controller.append(scanned);
            QVERIFY(!journal.flush());
            disk.setFull(false);
        } // no edit after the failure, and no turn of the event loop: only the quit can write it
        TextController next;
        TextJournal again(&next, nullptr, &disk);
        QVERIFY(again.start(lockFolder.path()));
        QCOMPARE(next.text(), scanned);
    }

    void theLastSyncedTextSurvivesEveryCrash() {
        // Many runs, each ended by a crash at a random step or a quit; see JournalModel.
        TestEngine engine;
        QTemporaryDir lockFolder;
        // Random unless the variable is set. The model's choices and the disk both start from this
        // one number, so the seed printed on a failure brings the same sequence back, given the
        // same standard library: the generator is standardised, the distribution is not.
        const quint32 seed = qEnvironmentVariableIsSet("QUILLHUB_JOURNAL_SEED")
                                 ? quint32(qEnvironmentVariableIntValue("QUILLHUB_JOURNAL_SEED"))
                                 : QRandomGenerator::global()->generate();
        std::mt19937 random(seed);
        FakeJournalDisk disk(seed);
        JournalModel model(lockFolder.path(), disk, [&](int low, int high) {
            return std::uniform_int_distribution(low, high)(random);
        });
        // One model and one disk serve all runs, so each run starts from what the one before left
        // behind.
        for (int run = 0; run < 400; ++run) {
            QVERIFY2(model.run(30), qPrintable(model.failure() + QStringLiteral(" (QUILLHUB_JOURNAL_SEED=") +
                                               QString::number(seed) + QLatin1Char(')')));
        }
    }

    // --- the window -------------------------------------------------------------

    void theTextIsBackBeforeTheHomePageShows() {
        TestEngine engine;
        // Log lines still queued could otherwise be written after the folder is removed and be
        // counted below.
        LoggerUtils::flush();
        QDir(engine.directories().documentsDirectory()).removeRecursively();
        // 26 characters with the closing blank, the number both messages below must carry.
        const QString scanned = QStringLiteral("Scanned before the crash. ");
        {
            MyApp app([] { return new HomePage; });
            app.show();
            QTRY_VERIFY(qobject_cast<HomePage*>(app.navigator().top()));
            app.scope().bleResultProvider().updateState(scanned);
        }
        MyApp app([] { return new HomePage; });
        app.show();
        QTRY_VERIFY(qobject_cast<HomePage*>(app.navigator().top()));
        // Compared at once, without waiting: when the home page is on top, the text must already
        // be there.
        QCOMPARE(app.scope().bleResultProvider().textController().text(), scanned);
        const QStringList messages = loggedMessages(engine.directories().documentsDirectory());
        // One toast for two windows: the first had nothing to restore and must not announce
        // anything.
        QCOMPARE(messages.filter(QStringLiteral("show toast:Restored 26 characters from your last session"))
                     .size(),
                 1);
        QCOMPARE(messages.filter(QStringLiteral("restore text:26, ")).size(), 1);
    }

    void aFolderThatCannotKeepTheTextIsNamedOnScreen_data() {
        QTest::addColumn<QString>("fault");
        QTest::newRow("documents path runs through a file") << "blocked";
        QTest::newRow("read-only journal folder") << "read-only";
        QTest::newRow("disk fills while scanning") << "full";
    }
    void aFolderThatCannotKeepTheTextIsNamedOnScreen() {
        QFETCH(QString, fault);
        TestEngine engine;
        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        const QString home = scratch.path();
        if (fault == QLatin1String("blocked")) {
            // An ordinary file stands where a parent folder is needed, so nothing can be created
            // beneath it.
            QFile blocker(home + QStringLiteral("/not-a-folder"));
            QVERIFY(blocker.open(QIODevice::WriteOnly));
            engine.directories().setDocumentsDirectory(blocker.fileName() + QStringLiteral("/Documents"));
        } else {
            if (!storage_test::canMount()) {
                QSKIP("needs a private mount namespace for a read-only or full folder");
            }
            engine.directories().setDocumentsDirectory(home + QStringLiteral("/Documents"));
            QCOMPARE(storage_test::mountTmpfs(journalFolder(), 16), QString());
            if (fault == QLatin1String("read-only")) {
                // Only after mounting, since it is the mount just made that turns read-only.
                QCOMPARE(storage_test::remountReadOnly(journalFolder()), QString());
            }
        }
        const QString folder = journalFolder();
        MyApp app([] { return new HomePage; });
        app.show();
        QTRY_VERIFY(qobject_cast<HomePage*>(app.navigator().top()));
        const QString scanned = QString(64 * 1024, QLatin1Char('x'));
        app.scope().bleResultProvider().updateState(scanned);
        // Built from the app's own texts, so the comparison holds in whatever language it starts.
        const QString told = S::of(&app).hint_text_not_saved(folder);
        QTRY_COMPARE(app.toastOverlay().visibleText(), told);
        QVERIFY(told.contains(folder));
        // Failing to save must not cost the user the text in memory.
        QCOMPARE(app.scope().bleResultProvider().textController().text(), scanned);
    }
};

QUILLHUB_STORAGE_TEST_MAIN(TestJournal)
#include "tst_journal.moc"
