// The diagnostic log: line format, day files, ordering and failures that must cost nothing.

#include "tests/support/test_engine.h"
#include "ui/base/clock.h"
#include "ui/log/log_file.h"
#include "ui/log/log_writer.h"
#include "ui/log/logger_utils.h"
#include "ui/storage/file_utils.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <thread>

// Drives the diagnostic log from three levels: the file functions that format, append and delete,
// the background writer on its own, and the LoggerUtils calls the application makes. Tests freeze
// the clock, log some lines, flush, then compare the bytes of the day files under the documents
// folder with what was expected. That folder comes from the engine, which is built anew before
// each test and released after it. Lines reach the file asynchronously, so a test has to flush, or
// release the engine, before it reads.
class TestLogger : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TestEngine> m_engine;
    QString documents() const { return m_engine->directories().documentsDirectory(); }
    // The name holds only the day of the month, so the 3rd of November and the 3rd of December
    // share logger_3.txt. The path is read from the live engine and cannot be asked for once the
    // engine is released.
    QString dayFile(int day) const {
        return documents() + QStringLiteral("/ORBIwand/logger_%1.txt").arg(day);
    }
    // The time is captured by value and stays frozen until the next call or until cleanup()
    // removes the override.
    void setNow(const QDateTime& now) {
        Clock::setOverride([now] { return now; });
    }
    // A day file holding `content`, last written at `modified`.
    bool writeDayFile(int day, const QByteArray& content, const QDateTime& modified) {
        QDir().mkpath(documents() + QStringLiteral("/ORBIwand"));
        QFile file(dayFile(day));
        // Flushed before the time is set: a later flush would stamp the file with today.
        return file.open(QIODevice::WriteOnly) && file.write(content) == content.size() && file.flush() &&
               file.setFileTime(modified, QFileDevice::FileModificationTime);
    }

private Q_SLOTS:
    void init() {
        m_engine = std::make_unique<TestEngine>();
        // Some tests assert that the folder does not exist until a line is written, so nothing may
        // be left over from an earlier one.
        QDir(documents() + QStringLiteral("/ORBIwand")).removeRecursively();
    }
    // Flushing comes first, while the engine still names the documents folder and the test's clock
    // is still in force.
    void cleanup() {
        LoggerUtils::flush();
        Clock::setOverride({});
        m_engine.reset();
    }

    // Each line starts with its newline instead of ending with one, has two spaces after the time
    // and pads no part of the time: 9:05:07.042 becomes 9:5:7:42.
    void fileLineFormat_data() {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("no leading zeros")
            << QTime(9, 5, 7, 42) << "get cache path:/x" << QByteArray("\n9:5:7:42  get cache path:/x");
        QTest::newRow("midnight") << QTime(0, 0, 0, 0) << "a" << QByteArray("\n0:0:0:0  a");
        QTest::newRow("largest values") << QTime(23, 59, 59, 999) << "b" << QByteArray("\n23:59:59:999  b");
        QTest::newRow("multi-line message kept as it is")
            << QTime(10, 1, 2, 3) << "one\ntwo" << QByteArray("\n10:1:2:3  one\ntwo");
        QTest::newRow("non-ASCII as UTF-8")
            << QTime(1, 2, 3, 4) << QString::fromUtf8("日本語 é")
            << QByteArray("\n1:2:3:4  \xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e \xc3\xa9");
    }
    void fileLineFormat() {
        QFETCH(QTime, time);
        QFETCH(QString, message);
        QFETCH(QByteArray, line);
        QCOMPARE(FileUtils::logFileLine(time, message), line);
    }

    // The clock moves on between calls and the only flush is at the end, so each line must carry
    // the time of its own call, not the time it was written. The December line is appended to
    // November's logger_3.txt because both fall on the 3rd.
    void firstLineCreatesFolderAndDayFileIsReusedNextMonth() {
        QVERIFY(!QFileInfo::exists(documents() + QStringLiteral("/ORBIwand")));
        setNow(QDateTime(QDate(2026, 11, 3), QTime(9, 5, 7, 42)));
        LoggerUtils::d(QStringLiteral("first"));
        setNow(QDateTime(QDate(2026, 12, 3), QTime(18, 30, 0, 5)));
        LoggerUtils::d(QStringLiteral("a month later"));
        setNow(QDateTime(QDate(2026, 12, 4), QTime(0, 0, 1, 0)));
        LoggerUtils::d(QStringLiteral("next day"));
        LoggerUtils::flush();

        QCOMPARE(readFile(dayFile(3)), QByteArray("\n9:5:7:42  first\n18:30:0:5  a month later"));
        QCOMPARE(readFile(dayFile(4)), QByteArray("\n0:0:1:0  next day"));
    }

    void aBatchCrossingMidnightSplitsIntoItsDayFilesInOrder() {
        const auto at = [](int day, int hour) {
            return QDateTime(QDate(2026, 12, day), QTime(hour, 0)).toMSecsSinceEpoch();
        };
        // Each entry goes to the file of its own timestamp, even when the batch returns to an
        // earlier day: a, b and d end up in day 3, c and e in day 4, each in batch order. The
        // entry with the empty message leaves no trace, not even a bare time.
        LogFile::appendAll({{QStringLiteral("a"), at(3, 23)},
                            {QString(), at(3, 23)},
                            {QStringLiteral("b"), at(3, 23)},
                            {QStringLiteral("c"), at(4, 0)},
                            {QStringLiteral("d"), at(3, 23)}, // a clock set back
                            {QStringLiteral("e"), at(4, 1)}});
        QCOMPARE(readFile(dayFile(3)), QByteArray("\n23:0:0:0  a\n23:0:0:0  b\n23:0:0:0  d"));
        QCOMPARE(readFile(dayFile(4)), QByteArray("\n0:0:0:0  c\n1:0:0:0  e"));
    }

    void dayFilesUntouchedForAMonthAreDeleted() {
        const QDateTime now(QDate(2026, 12, 16), QTime(12, 0));
        // The ages sit on both sides of the limit: 31 and 400 days must go, 29 and 0 must stay.
        const QList<std::pair<int, int>> ages{
            {1, 31}, {2, 29}, {3, 400}, {4, 0}}; // day file, days since written
        for (const auto& [day, age] : ages) {
            QVERIFY(writeDayFile(day, "\n1:0:0:0  line", now.addDays(-age)));
        }
        // Its age of 400 days would condemn it, so only its name can save it.
        QFile other(documents() +
                    QStringLiteral("/ORBIwand/12345678901231234.txt")); // an export, never the log's
        QVERIFY(other.open(QIODevice::WriteOnly));
        QVERIFY(other.setFileTime(now.addDays(-400), QFileDevice::FileModificationTime));
        other.close();

        QCOMPARE(LogFile::removeOlderThan(documents(), now), (QStringList{dayFile(1), dayFile(3)}));
        QVERIFY(!QFileInfo::exists(dayFile(1)) && !QFileInfo::exists(dayFile(3)));
        QVERIFY(QFileInfo::exists(dayFile(2)) && QFileInfo::exists(dayFile(4)) && other.exists());
    }

    // The writer deletes the month-old day files before it writes its first line, and says so in the log,
    // after the line that was waiting. Today's day file may be one of them: its lines of a month ago go,
    // today's come into a fresh file.
    void oldDayFilesGoBeforeTheWritersFirstLine() {
        const QDateTime now(QDate(2026, 12, 16), QTime(12, 0));
        setNow(now);
        QVERIFY(writeDayFile(16, "\n1:0:0:0  a month ago", now.addDays(-40)));
        QVERIFY(writeDayFile(1, "\n1:0:0:0  line", now.addDays(-31)));
        QVERIFY(writeDayFile(2, "\n1:0:0:0  line", now.addDays(-29)));
        {
            LogWriter writer;
            writer.enqueue(QStringLiteral("first"), now.toMSecsSinceEpoch());
            writer.flush();
        }
        // Files 1 and 16 are 31 and 40 days old and are both reported, in that order. The old
        // content of file 16 is gone, and the new file opens with the waiting line.
        QCOMPARE(readFile(dayFile(16)), ("\n12:0:0:0  first"
                                         "\n12:0:0:0  delete old log file:" +
                                         dayFile(1) + "\n12:0:0:0  delete old log file:" + dayFile(16))
                                            .toUtf8());
        QVERIFY(!QFileInfo::exists(dayFile(1)));
        QCOMPARE(readFile(dayFile(2)), QByteArray("\n1:0:0:0  line"));
    }

    // Lines pour in from several threads from the writer's first moment on, into a day file that looked a
    // month old. Once the writer has begun appending to it, the file stays, whatever its time says later.
    void aDayFileBeingAppendedIsNeverRemoved() {
        const QDateTime now(QDate(2026, 12, 16), QTime(12, 0));
        setNow(now);
        QVERIFY(writeDayFile(16, "\n1:0:0:0  a month ago", now.addDays(-40)));
        constexpr int kThreads = 4;
        constexpr int kLines = 5000;
        {
            LogWriter writer;
            std::vector<std::thread> threads;
            for (int t = 0; t < kThreads; ++t) {
                // The loop counter is copied because it changes while the threads run. The writer
                // can be held by reference because the threads are joined before it leaves scope.
                threads.emplace_back([&writer, t, at = now.toMSecsSinceEpoch()] {
                    for (int i = 0; i < kLines; ++i) {
                        writer.enqueue(QStringLiteral("thread %1 line %2").arg(t).arg(i), at);
                    }
                });
            }
            for (auto& thread : threads) {
                thread.join();
            }
            writer.flush();
            // The file looks a month old again (a clock set right, a backup restored over it).
            QFile file(dayFile(16));
            // Append mode keeps the lines already written, where WriteOnly alone would truncate
            // them.
            QVERIFY(file.open(QIODevice::Append));
            QVERIFY(file.setFileTime(now.addDays(-40), QFileDevice::FileModificationTime));
            file.close();
            // This line gives the writer a reason to touch the file after it looks old again. If
            // the file were deleted now, the 20000 lines before it would be lost.
            writer.enqueue(QStringLiteral("last"), now.toMSecsSinceEpoch());
            writer.flush();
        }
        // Because each line begins with a newline, the first piece of the split is empty and is
        // dropped.
        const QList<QByteArray> lines = readFile(dayFile(16)).split('\n').mid(1);
        // 4 threads times 5000 lines, plus one removal notice and the final "last", make 20002.
        QCOMPARE(lines.size(), kThreads * kLines + 2);
        QList<QByteArray> removals;
        for (const QByteArray& line : lines) {
            QVERIFY2(!line.contains("a month ago"), line.constData());
            if (line.contains("delete old log file:")) {
                removals.append(line);
            }
        }
        QCOMPARE(removals, QList<QByteArray>{("12:0:0:0  delete old log file:" + dayFile(16)).toUtf8()});
        QCOMPARE(lines.last(), QByteArray("12:0:0:0  last"));
        // Holds, for each thread, the line number expected next, so a lost, repeated or reordered
        // line shows at once.
        QList<int> next(kThreads, 0);
        for (const QByteArray& line : lines) {
            const QList<QByteArray> words = line.split(' ');
            if (words.size() == 6 && words[2] == "thread") {
                const int t = words[3].toInt();
                QCOMPARE(words[5].toInt(), next[t]);
                ++next[t];
            }
        }
        QCOMPARE(next, QList<int>(kThreads, kLines));
    }

    void emptyMessageWritesNothing() {
        LoggerUtils::d(QString());
        LoggerUtils::flush();
        QVERIFY(!QFileInfo::exists(documents() + QStringLiteral("/ORBIwand")));
        QVERIFY(!FileUtils::loggerToTXT(QString(), QDateTime::currentDateTime()));
    }

    void unwritableOrMissingDocumentsCostOnlyTheFileLine_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("read-only documents folder") << "read-only";
        QTest::newRow("documents path that cannot be created") << "blocked";
        QTest::newRow("no documents folder known") << "none";
    }
    void unwritableOrMissingDocumentsCostOnlyTheFileLine() {
        QFETCH(QString, kind);
        QString folder;
        if (kind == QLatin1String("read-only")) {
            folder = QDir::homePath() + QStringLiteral("/locked");
            QVERIFY(QDir().mkpath(folder));
            // Without the write bit the log's subfolder cannot be created inside this one.
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
            if (QFileInfo(folder).isWritable()) {
                QSKIP("permission bits do not bind this user (root)");
            }
        } else if (kind == QLatin1String("blocked")) {
            // A regular file stands where a parent folder would have to be, so no path below it
            // can be created.
            QFile blocker(QDir::homePath() + QStringLiteral("/not-a-folder"));
            QVERIFY(blocker.open(QIODevice::WriteOnly));
            folder = blocker.fileName() + QStringLiteral("/Documents");
        }
        m_engine->directories().setDocumentsDirectory(folder);
        // The direct call reports the failure through its result. The LoggerUtils calls below
        // return nothing to check, so what is tested there is that they come back at all.
        QVERIFY(!FileUtils::loggerToTXT(QStringLiteral("dropped"), QDateTime::currentDateTime()));
        LoggerUtils::d(QStringLiteral("still returns"));
        LoggerUtils::flush();
        // With no documents folder the path would shrink to /ORBIwand at the file system's root,
        // so the check is skipped for that case.
        QVERIFY(folder.isEmpty() || !QFileInfo::exists(folder + QStringLiteral("/ORBIwand")));
    }

    void burstKeepsCallOrderWithoutLossOrInterleaving() {
        // With the clock frozen, the lines differ only in their number, and the expected text can
        // be rebuilt exactly.
        setNow(QDateTime(QDate(2026, 12, 16), QTime(12, 0, 0, 0)));
        constexpr int kLines = 100000;
        for (int i = 0; i < kLines; ++i) {
            LoggerUtils::d(QStringLiteral("line %1 \u00e9\u65e5").arg(i));
        }
        LoggerUtils::flush();
        const QList<QByteArray> lines = readFile(dayFile(16)).split('\n');
        // The newline that opens the file puts an empty piece in front, so line i is found at
        // index i + 1.
        QCOMPARE(lines.size(), kLines + 1);
        QVERIFY(lines.first().isEmpty());
        for (int i = 0; i < kLines; ++i) {
            const QByteArray expected = QStringLiteral("12:0:0:0  line %1 \u00e9\u65e5").arg(i).toUtf8();
            if (lines[i + 1] != expected) {
                QFAIL(
                    qPrintable(QStringLiteral("line %1 is %2").arg(i).arg(QString::fromUtf8(lines[i + 1]))));
            }
        }
    }

    void linesInFlightReachTheFileWhenTheEngineGoes() {
        setNow(QDateTime(QDate(2026, 12, 21), QTime(8, 0, 0, 0)));
        // The path is taken now because dayFile() needs the engine that is released below.
        const QString file = dayFile(21);
        for (int i = 0; i < 20000; ++i) {
            LoggerUtils::d(QStringLiteral("closing %1").arg(i));
        }
        // The window closing takes the engine, and with it the documents folder, away.
        m_engine.reset();
        // No flush was called: releasing the engine alone must have written out the waiting lines,
        // and each of them brings exactly one newline.
        QCOMPARE(readFile(file).count('\n'), 20000);
        QVERIFY(readFile(file).endsWith("closing 19999"));
        // cleanup() then finds an engine in place, as it does after the other tests.
        m_engine = std::make_unique<TestEngine>();
    }

    void linesFromSeveralThreadsStayWhole() {
        setNow(QDateTime(QDate(2026, 12, 20), QTime(1, 1, 1, 1)));
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([t] {
                for (int i = 0; i < 2000; ++i) {
                    LoggerUtils::d(QStringLiteral("thread %1 line %2").arg(t).arg(i));
                }
            });
        }
        for (auto& thread : threads) {
            thread.join();
        }
        LoggerUtils::flush();
        const QList<QByteArray> lines = readFile(dayFile(20)).split('\n').mid(1);
        QCOMPARE(lines.size(), 8000);
        QList<int> next(4, 0);
        for (const QByteArray& line : lines) {
            const QList<QByteArray> words = line.split(' ');
            QCOMPARE(words.size(), 6);
            const int thread = words[3].toInt();
            // The comparison also advances the counter. With 8000 lines in total and each thread's
            // numbers running on from 0 without a gap, all 2000 lines of each thread must be
            // there.
            QCOMPARE(words[5].toInt(), next[thread]++); // each thread's lines in its own call order
        }
    }
};

// The moc output is included below because the Q_OBJECT class is defined in this source file and
// not in a header.
QTEST_MAIN(TestLogger)
#include "tst_logger.moc"
