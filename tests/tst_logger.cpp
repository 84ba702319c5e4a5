// The diagnostic log: line format, day files, ordering and failures that must cost nothing.

#include "tests/support/test_engine.h"
#include "ui/base/clock.h"
#include "ui/log/log_file.h"
#include "ui/log/logger_utils.h"
#include "ui/storage/file_utils.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <thread>

class TestLogger : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TestEngine> m_engine;
    QString documents() const { return m_engine->directories().documentsDirectory(); }
    QString dayFile(int day) const {
        return documents() + QStringLiteral("/ORBIwand/logger_%1.txt").arg(day);
    }
    void setNow(const QDateTime& now) {
        Clock::setOverride([now] { return now; });
    }

private Q_SLOTS:
    void init() {
        m_engine = std::make_unique<TestEngine>();
        QDir(documents() + QStringLiteral("/ORBIwand")).removeRecursively();
    }
    void cleanup() {
        LoggerUtils::flush();
        Clock::setOverride({});
        m_engine.reset();
    }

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
        QVERIFY(QDir().mkpath(documents() + QStringLiteral("/ORBIwand")));
        const QList<std::pair<int, int>> ages{
            {1, 31}, {2, 29}, {3, 400}, {4, 0}}; // day file, days since written
        for (const auto& [day, age] : ages) {
            QFile file(dayFile(day));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("\n1:0:0:0  line");
            QVERIFY(file.flush()); // a later flush would stamp the file with today
            QVERIFY(file.setFileTime(now.addDays(-age), QFileDevice::FileModificationTime));
        }
        QFile other(documents() +
                    QStringLiteral("/ORBIwand/12345678901231234.txt")); // an export, never the log's
        QVERIFY(other.open(QIODevice::WriteOnly));
        QVERIFY(other.setFileTime(now.addDays(-400), QFileDevice::FileModificationTime));
        other.close();

        QCOMPARE(LogFile::removeOlderThan(documents(), now), 2);
        QVERIFY(!QFileInfo::exists(dayFile(1)) && !QFileInfo::exists(dayFile(3)));
        QVERIFY(QFileInfo::exists(dayFile(2)) && QFileInfo::exists(dayFile(4)) && other.exists());
        LoggerUtils::flush();
        QCOMPARE(loggedMessages(documents()).filter(QStringLiteral("delete old log file:")),
                 (QStringList{QStringLiteral("delete old log file:") + dayFile(1),
                              QStringLiteral("delete old log file:") + dayFile(3)}));
    }

    void emptyMessageWritesNothing() {
        LoggerUtils::d(QString());
        LoggerUtils::flush();
        QVERIFY(!QFileInfo::exists(documents() + QStringLiteral("/ORBIwand")));
        QCOMPARE(FileUtils::loggerToTXT(QString(), QDateTime::currentDateTime()), QString());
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
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
            if (QFileInfo(folder).isWritable()) {
                QSKIP("permission bits do not bind this user (root)");
            }
        } else if (kind == QLatin1String("blocked")) {
            QFile blocker(QDir::homePath() + QStringLiteral("/not-a-folder"));
            QVERIFY(blocker.open(QIODevice::WriteOnly));
            folder = blocker.fileName() + QStringLiteral("/Documents");
        }
        m_engine->directories().setDocumentsDirectory(folder);
        QCOMPARE(FileUtils::loggerToTXT(QStringLiteral("dropped"), QDateTime::currentDateTime()), QString());
        LoggerUtils::d(QStringLiteral("still returns"));
        LoggerUtils::flush();
        QVERIFY(folder.isEmpty() || !QFileInfo::exists(folder + QStringLiteral("/ORBIwand")));
    }

    void burstKeepsCallOrderWithoutLossOrInterleaving() {
        setNow(QDateTime(QDate(2026, 12, 16), QTime(12, 0, 0, 0)));
        constexpr int kLines = 100000;
        for (int i = 0; i < kLines; ++i) {
            LoggerUtils::d(QStringLiteral("line %1 \u00e9\u65e5").arg(i));
        }
        LoggerUtils::flush();
        const QList<QByteArray> lines = readFile(dayFile(16)).split('\n');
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
        const QString file = dayFile(21);
        for (int i = 0; i < 20000; ++i) {
            LoggerUtils::d(QStringLiteral("closing %1").arg(i));
        }
        // The window closing takes the engine, and with it the documents folder, away.
        m_engine.reset();
        QCOMPARE(readFile(file).count('\n'), 20000);
        QVERIFY(readFile(file).endsWith("closing 19999"));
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
            QCOMPARE(words[5].toInt(), next[thread]++); // each thread's lines in its own call order
        }
    }
};

QTEST_MAIN(TestLogger)
#include "tst_logger.moc"
