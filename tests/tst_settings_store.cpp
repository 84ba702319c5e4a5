// File locations, guarded writes and the settings store (cache.txt).

#include "runtime/install_layout.h"
#include "tests/support/storage_support.h"
#include "tests/support/test_engine.h"
#include "ui/base/clock.h"
#include "ui/log/logger_utils.h"
#include "ui/settings/cache_info.h"
#include "ui/settings/reading_display.h"
#include "ui/settings/shared_pre_client_utils.h"
#include "ui/settings/shared_pre_utils.h"
#include "ui/storage/file_utils.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <cmath>
#include <limits>

namespace {

// Runs the settings facade against real files and compares the bytes of cache.txt, the log
// messages and the values read back. For each test init() fixes the clock, makes a TestEngine and
// points its directories into a folder of its own; cleanup() takes this down again. wait() turns
// each asynchronous call into a plain result. Many expected files are made from kDefaults by
// replacing one piece of text, so its member order and its lack of spaces are part of what is
// tested. The later tests move or block the folders to see where the store writes and when it
// refuses.
const QByteArray kDefaults = "{\"keyLocal\":\"en\",\"keySelectLanguage\":\"\",\"keySetInit\":false,"
                             "\"keyScanLanguage\":\"\",\"keySynthesisLanguage\":\"\",\"keyPlaySpeed\":0.5}";
// The day, 14, selects the log file that log() and clearLog() work on, and the milliseconds since
// the epoch are the digits expected in generated file names.
const QDateTime kToday(QDate(2026, 3, 14), QTime(10, 20, 30, 400));

// Makes missing parent folders first. The result of mkpath is not looked at because a missing
// folder makes open() fail, and a short write also counts as failure.
bool writeBytes(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace

// Lets a ReadingDisplay travel in a QVariant, which the data column and QFETCH need.
Q_DECLARE_METATYPE(ReadingDisplay)

class TestSettingsStore : public QObject {
    Q_OBJECT
private:
    // Exists only between init() and cleanup(), so dirs() and cacheFile() must not be used outside
    // a running test.
    std::unique_ptr<TestEngine> m_engine;
    QString m_world;

    FakeDirectories& dirs() { return m_engine->directories(); }
    // Asked anew on each call, so it follows setExecutableDirectory(). It names the place beside
    // the program even when the store has fallen back to the config folder.
    QString cacheFile() const { return m_engine->directories().executableDirectory() + "/cache.txt"; }
    QStringList log() {
        // Messages may still be waiting to be written, so they are flushed before the file is
        // read.
        LoggerUtils::flush();
        return loggedMessages(dirs().documentsDirectory());
    }
    // Starts a test step with an empty log. Without the flush, earlier messages could land in the
    // new file and upset the exact counts.
    void clearLog() {
        LoggerUtils::flush();
        QFile::remove(FileUtils::logFilePath(dirs().documentsDirectory(), kToday.date().day()));
    }
    // Reads every setting through the facade, as the screens do.
    QVariantList allSettings() {
        // The order is interface, selected, scan and synthesis language, then speed, and the lists
        // compared with it must keep it. Each getter reads the file by itself, so one call here
        // means five reads in the log.
        return {wait(SharedPreUtils::getAppLanguage()), wait(SharedPreUtils::getSelectLanguage()),
                wait(SharedPreUtils::getScanLanguage()), wait(SharedPreUtils::getSynthesisLanguage()),
                wait(SharedPreUtils::getPlaySpeed())};
    }
    static QVariantList defaults() { return {"en", "", "", "", 0.5}; }

private Q_SLOTS:
    void init() {
        Clock::setOverride([] { return kToday; });
        m_engine = std::make_unique<TestEngine>();
        // Takes the real time and not the fixed Clock, which would give all rows of one data table
        // the same folder.
        m_world = QDir::homePath() + QStringLiteral("/world-") + QTest::currentTestFunction() +
                  QString::number(QDateTime::currentMSecsSinceEpoch());
        dirs().setExecutableDirectory(m_world + "/app");
        dirs().setApplicationConfigDirectory(m_world + "/config/quillhub");
        dirs().setDocumentsDirectory(m_world + "/Documents");
        // Only the program's folder is made; the config folder is left for the store to create
        // when it falls back to it.
        QVERIFY(QDir().mkpath(m_world + "/app"));
    }
    void cleanup() {
        // Flushed while the engine with this test's directories still exists; the clock is given
        // back last.
        LoggerUtils::flush();
        m_engine.reset();
        Clock::setOverride({});
    }

    // --- file locations and writing ---

    void installationDirectoryIsTheExecutableFolder() {
        QCOMPARE(wait(FileUtils::getInstallationDirectory()), m_world + "/app");
        // This folder need not exist: the path is returned as set, and the answer to the first
        // call must not be remembered.
        dirs().setExecutableDirectory(QStringLiteral("/opt/quillhub/bin"));
        QCOMPARE(wait(FileUtils::getInstallationDirectory()), QStringLiteral("/opt/quillhub/bin"));
    }

    void generatedFileNames_data() {
        QTest::addColumn<QString>("extension");
        QTest::newRow("txt") << ".txt";
        QTest::newRow("pdf") << ".pdf";
        QTest::newRow("rtf") << ".rtf";
    }
    void generatedFileNames() {
        QFETCH(QString, extension);
        const QString millis = QString::number(kToday.toMSecsSinceEpoch());
        // The fixed date gives 13 digits. With the four digits drawn at random a name has 17
        // characters before its extension, so a .txt name has 21.
        QCOMPARE(millis.size(), 13);
        // The extension is escaped because its dot would otherwise match any character.
        const QRegularExpression shape(QStringLiteral("^(\\d{13})(\\d{4})") +
                                       QRegularExpression::escape(extension) + "$");
        QSet<int> draws;
        for (int i = 0; i < 2000; ++i) {
            const QString name = FileUtils::getFileName(extension);
            QCOMPARE(name.size(), 17 + extension.size());
            const auto match = shape.match(name);
            QVERIFY2(match.hasMatch(), qPrintable(name));
            QCOMPARE(match.captured(1), millis);
            const int draw = match.captured(2).toInt();
            QVERIFY2(draw >= 1000 && draw <= 9999, qPrintable(name));
            draws.insert(draw);
        }
        // 2000 uniform draws from 9000 values: a constant or narrow source shows here.
        QVERIFY2(draws.size() > 1500, qPrintable(QString::number(draws.size())));
    }

    void writeToPathWithEmptyPathDoesNothing() {
        clearLog();
        // An empty path fails before anything is logged, unlike a path that cannot be written,
        // which leaves two messages.
        QVERIFY(!wait(FileUtils::writeToPath(QString(), QStringLiteral("x"))));
        QCOMPARE(log(), QStringList());
    }

    void writeToPathCreatesFoldersAndReplacesWholeContent() {
        // Neither folder exists yet, and the name has a space and non-ASCII letters, so path
        // handling is tested along with the write.
        const QString path = m_world + QStringLiteral("/deep/er/ファイル name.txt");
        clearLog();
        QCOMPARE(wait(FileUtils::writeToPath(path, QStringLiteral("a longer first content"))).value(), path);
        QCOMPARE(readFile(path), QByteArray("a longer first content"));
        // Shorter than the first content: a write that did not replace the whole file would leave
        // the old tail behind.
        QCOMPARE(wait(FileUtils::writeToPath(path, QStringLiteral("short\nline 2 \u65e5"))).value(), path);
        QCOMPARE(readFile(path), QStringLiteral("short\nline 2 \u65e5").toUtf8());
        // Only the target may be left in the folder, with no temporary or backup file beside it.
        QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files),
                 QStringList{"ファイル name.txt"});

        LoggerUtils::flush();
        const QByteArray logged = readFile(FileUtils::logFilePath(dirs().documentsDirectory(), 14));
        QVERIFY(logged.contains(("  '" + LoggerUtils::excerpt(QStringLiteral("a longer first content")) +
                                 "' write to path:" + path)
                                    .toUtf8()));
        QVERIFY(logged.contains(
            ("  '" + LoggerUtils::excerpt(QStringLiteral("short\nline 2 \u65e5")) + "' write to path:" + path)
                .toUtf8()));
        // One success message for each of the two writes.
        QCOMPARE(logged.count(("  write to path success:" + path).toUtf8()), 2);
    }

    void writeToPathFailureIsLoggedAndEmpty() {
        // A regular file where a folder should be: the folder cannot be made.
        QVERIFY(writeBytes(m_world + "/blocker", "x"));
        clearLog();
        const Result<QString> written =
            wait(FileUtils::writeToPath(m_world + "/blocker/sub/file.txt", "content"));
        QVERIFY(!written);
        const QStringList messages = log();
        // The attempt is logged first and the failure second; the failure carries the same text
        // that the caller gets from error().
        QCOMPARE(messages.size(), 2);
        QVERIFY(messages[1].startsWith("write to path failed: "));
        QVERIFY(messages[1].size() > QStringLiteral("write to path failed: ").size());
        QCOMPARE(messages[1], "write to path failed: " + written.error());
        // The file that stands in the way must not be removed to make room for the folder.
        QCOMPARE(readFile(m_world + "/blocker"), QByteArray("x"));
    }

    // --- settings store ---

    void firstStartWritesTheDefaults() {
        QVERIFY(!QFileInfo::exists(cacheFile()));
        clearLog();
        // Reading is enough to create the file: without one, the getter writes the defaults and
        // then returns its value.
        QCOMPARE(wait(SharedPreUtils::getPlaySpeed()), 0.5);
        QCOMPARE(readFile(cacheFile()), kDefaults);
        const QString path = cacheFile();
        QCOMPARE(log(), (QStringList{"get cache path:" + path, "set cache path:" + path,
                                     "'" + LoggerUtils::excerpt(QString::fromUtf8(kDefaults)) +
                                         "' write to path:" + path,
                                     "write to path success:" + path, "write to ret: " + path}));
        // A valid file is read, not rewritten.
        clearLog();
        QCOMPARE(allSettings(), defaults());
        QCOMPARE(log().mid(0, 2), (QStringList{"get cache path:" + path, "read path:" + path}));
        // Five getters with two messages each, the path lookup and the read, make 10; a rewrite of
        // the file would add more.
        QCOMPARE(log().size(), 10);
    }

    void eachSetterRoundTripsAndWritesExactJson_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QByteArray>("member");
        // The value is itself JSON text kept in a string member, so its quotes and its backslash
        // have to be escaped once more in the file.
        const QString selection =
            QStringLiteral("{\"langId\":\"de-DE\",\"langName\":\"Deutsch (Österreich) \\ ✓\"}");
        QTest::newRow("interface language")
            << "keyLocal" << QVariant("de") << QByteArray("\"keyLocal\":\"de\"");
        QTest::newRow("selected language")
            << "keySelectLanguage" << QVariant("ja-JP") << QByteArray("\"keySelectLanguage\":\"ja-JP\"");
        QTest::newRow("scan language with quotes, backslash and non-ASCII")
            << "keyScanLanguage" << QVariant(selection)
            << QByteArray("\"keyScanLanguage\":\"{\\\"langId\\\":\\\"de-DE\\\",\\\"langName\\\":\\\"Deutsch "
                          "(Österreich) \\\\ ✓\\\"}\"");
        QTest::newRow("voice with emoji and controls")
            << "keySynthesisLanguage" << QVariant(QString::fromUtf8("a\tb\nc\x01 😀 עברית"))
            << QByteArray("\"keySynthesisLanguage\":\"a\\tb\\nc\\u0001 😀 עברית\"");
        // The closing brace is part of the expected text, so it pins the last digit. The fraction
        // matters: a speed written as 1 would make the file unreadable at the next start.
        QTest::newRow("speed 1.0 keeps its fraction")
            << "keyPlaySpeed" << QVariant(1.0) << QByteArray("\"keyPlaySpeed\":1.0}");
        QTest::newRow("speed 0.35 shortest form")
            << "keyPlaySpeed" << QVariant(0.35) << QByteArray("\"keyPlaySpeed\":0.35}");
        QTest::newRow("speed 1e-7") << "keyPlaySpeed" << QVariant(1e-7)
                                    << QByteArray("\"keyPlaySpeed\":1e-07}");
    }
    // Sets one field through its own setter, reads it back, then checks the file three ways: the
    // exact text of the member, the parsed values, and the order of the keys.
    void eachSetterRoundTripsAndWritesExactJson() {
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(QByteArray, member);
        bool written = false;
        QVariant back;
        if (field == "keyLocal") {
            written = wait(SharedPreUtils::setAppLanguage(value.toString())).ok();
            back = wait(SharedPreUtils::getAppLanguage());
        } else if (field == "keySelectLanguage") {
            written = wait(SharedPreUtils::setSelectLanguage(value.toString())).ok();
            back = wait(SharedPreUtils::getSelectLanguage());
        } else if (field == "keyScanLanguage") {
            written = wait(SharedPreUtils::setScanLanguage(value.toString())).ok();
            back = wait(SharedPreUtils::getScanLanguage());
        } else if (field == "keySynthesisLanguage") {
            written = wait(SharedPreUtils::setSynthesisLanguage(value.toString())).ok();
            back = wait(SharedPreUtils::getSynthesisLanguage());
        } else {
            written = wait(SharedPreUtils::setPlaySpeed(value.toDouble())).ok();
            back = wait(SharedPreUtils::getPlaySpeed());
        }
        QVERIFY(written);
        QCOMPARE(back, value);
        const QByteArray file = readFile(cacheFile());
        QVERIFY2(file.contains(member), file.constData());
        QVERIFY(!file.endsWith('\n'));
        // Spaces may appear only inside values, and only the rows of these two fields have such
        // values; in the other rows a space would come from formatting.
        QVERIFY(!file.contains(' ') || field == "keyScanLanguage" || field == "keySynthesisLanguage");
        // Every other member keeps its default and the order never changes.
        CacheInfo expected;
        const CacheInfo read = CacheInfo::fromJsonText(file).value();
        // The other fields default to an empty text or 0.5, but this one defaults to "en", so it
        // keeps what the new CacheInfo holds.
        expected.keyLocal = field == "keyLocal" ? value.toString() : expected.keyLocal;
        expected.keySelectLanguage = field == "keySelectLanguage" ? value.toString() : QString();
        expected.keyScanLanguage = field == "keyScanLanguage" ? value.toString() : QString();
        expected.keySynthesisLanguage = field == "keySynthesisLanguage" ? value.toString() : QString();
        expected.keyPlaySpeed = field == "keyPlaySpeed" ? value.toDouble() : 0.5;
        QCOMPARE(read, expected);
        QCOMPARE(file, expected.toJsonText());
        const QStringList keys{"keyLocal",        "keySelectLanguage",    "keySetInit",
                               "keyScanLanguage", "keySynthesisLanguage", "keyPlaySpeed"};
        // Starts at -1, which is also what indexOf() returns for an absent key, so a missing key
        // fails the comparison just as one out of order does.
        qsizetype previous = -1;
        for (const QString& key : keys) {
            const qsizetype at = file.indexOf(("\"" + key + "\":").toUtf8());
            QVERIFY2(at > previous, qPrintable(key));
            previous = at;
        }
    }

    // Every set has to start from what the one before it stored; a set that started from the
    // defaults would lose the earlier fields.
    void settingsAccumulateAcrossSets() {
        QVERIFY(wait(SharedPreUtils::setAppLanguage("de")));
        QVERIFY(wait(SharedPreUtils::setPlaySpeed(0.75)));
        QVERIFY(wait(SharedPreUtils::setScanLanguage("{\"langId\":\"ko-KR\",\"langName\":\"한국어\"}")));
        QVERIFY(wait(SharedPreUtils::setSelectLanguage("de-DE")));
        QCOMPARE(allSettings(),
                 (QVariantList{"de", "de-DE", "{\"langId\":\"ko-KR\",\"langName\":\"한국어\"}", "", 0.75}));
    }

    void keySetInitIsCarriedThrough() {
        // The flag is true here, the opposite of its default, so a set that rebuilt the file from
        // defaults would show.
        QVERIFY(writeBytes(cacheFile(),
                           "{\"keyLocal\":\"it\",\"keySelectLanguage\":\"it-IT\",\"keySetInit\":true,"
                           "\"keyScanLanguage\":\"\",\"keySynthesisLanguage\":\"\",\"keyPlaySpeed\":2.0}"));
        QVERIFY(wait(SharedPreUtils::setPlaySpeed(0.25)));
        QCOMPARE(readFile(cacheFile()),
                 QByteArray("{\"keyLocal\":\"it\",\"keySelectLanguage\":\"it-IT\",\"keySetInit\":true,"
                            "\"keyScanLanguage\":\"\",\"keySynthesisLanguage\":\"\",\"keyPlaySpeed\":0.25}"));
    }

    // Unknown members do not make a file unreadable. They are skipped when reading, and the next
    // set writes the known members only, so "zzz" and "x" disappear without a backup being made.
    void extraMembersAreIgnoredAndDroppedAtTheNextSet() {
        QVERIFY(writeBytes(
            cacheFile(),
            "{\"zzz\":[1,2],\"keyLocal\":\"fr\",\"keySelectLanguage\":\"\",\"keySetInit\":false,"
            "\"keyScanLanguage\":\"\",\"keySynthesisLanguage\":\"\",\"keyPlaySpeed\":0.5,\"x\":null}"));
        QCOMPARE(wait(SharedPreUtils::getAppLanguage()), QStringLiteral("fr"));
        QVERIFY(wait(SharedPreUtils::setSelectLanguage("fr-FR")));
        QCOMPARE(readFile(cacheFile()),
                 QByteArray("{\"keyLocal\":\"fr\",\"keySelectLanguage\":\"fr-FR\",\"keySetInit\":false,"
                            "\"keyScanLanguage\":\"\",\"keySynthesisLanguage\":\"\",\"keyPlaySpeed\":0.5}"));
        QVERIFY(!QFileInfo::exists(cacheFile() + ".bad"));
    }

    void typingSettingsAreOptionalAndWrittenOnlyWhenChanged() {
        // A file of an earlier release has no typing members: it reads as off and "space".
        QVERIFY(writeBytes(cacheFile(), kDefaults));
        QCOMPARE(wait(SharedPreUtils::getTypeIntoWindows()), false);
        QCOMPARE(wait(SharedPreUtils::getTypeAfterLine()), QStringLiteral("space"));
        QVERIFY(wait(SharedPreUtils::setTypeIntoWindows(true)));
        QVERIFY(wait(SharedPreUtils::setTypeAfterLine("newline")));
        // kDefaults contains a single closing brace, so replacing it appends the members after
        // keyPlaySpeed and closes the object again.
        QCOMPARE(readFile(cacheFile()),
                 QByteArray(kDefaults).replace(
                     "}", ",\"keyTypeIntoWindows\":true,\"keyTypeAfterLine\":\"newline\"}"));
        QCOMPARE(wait(SharedPreUtils::getTypeIntoWindows()), true);
        QCOMPARE(wait(SharedPreUtils::getTypeAfterLine()), QStringLiteral("newline"));
        // Back to the defaults, back to the six members.
        QVERIFY(wait(SharedPreUtils::setTypeIntoWindows(false)));
        QVERIFY(wait(SharedPreUtils::setTypeAfterLine("space")));
        QCOMPARE(readFile(cacheFile()), kDefaults);
        // Present, they are read as strictly as the rest.
        for (const QByteArray& wrong :
             {QByteArray(",\"keyTypeIntoWindows\":1}"), QByteArray(",\"keyTypeAfterLine\":\"tab\"}"),
              QByteArray(",\"keyTypeAfterLine\":null}")}) {
            // Each piece replaces the closing brace and brings its own, so the text stays
            // well-formed JSON and only the value of the member can be the cause of the refusal.
            const Result<CacheInfo> read = CacheInfo::fromJsonText(QByteArray(kDefaults).replace("}", wrong));
            QVERIFY2(!read, wrong.constData());
            // A failed parse still carries a default CacheInfo as its value, so the defaults are
            // at hand beside the error.
            QCOMPARE(read.value(), CacheInfo());
        }
    }

    void readingDisplayRoundTripsAndLeavesADefaultFileAsItWas_data() {
        QTest::addColumn<ReadingDisplay>("display");
        QTest::addColumn<QByteArray>("member");
        ReadingDisplay large;
        large.textSize = 180;
        large.lineSpacing = 150;
        // Only the choices that differ from the defaults are written, here two. The first closing
        // brace ends keyReading and the second ends the file.
        QTest::newRow("size and line spacing")
            << large << QByteArray(",\"keyReading\":{\"textSize\":180,\"lineSpacing\":150}}");
        ReadingDisplay dyslexia;
        dyslexia.letterSpacing = 110;
        dyslexia.font = ReadingDisplay::Font::Dyslexia;
        dyslexia.tint = ReadingDisplay::Tint::Cream;
        dyslexia.readingLine = true;
        // The members come in a fixed order, letterSpacing, font, tint, readingLine, which the
        // byte comparison depends on.
        QTest::newRow("dyslexia font, cream, reading line")
            << dyslexia
            << QByteArray(",\"keyReading\":{\"letterSpacing\":110,\"font\":\"dyslexia\",\"tint\":\"cream\","
                          "\"readingLine\":true}}");
        ReadingDisplay system;
        system.font = ReadingDisplay::Font::System;
        system.family = QString::fromUtf8("DejaVu Serif ✓");
        QTest::newRow("a system family")
            << system << QByteArray(",\"keyReading\":{\"font\":\"system\",\"family\":\"DejaVu Serif ✓\"}}");
    }
    // Follows one display through the file: absent, set, kept while another setting changes, and
    // removed again once it equals the defaults.
    void readingDisplayRoundTripsAndLeavesADefaultFileAsItWas() {
        QFETCH(ReadingDisplay, display);
        QFETCH(QByteArray, member);
        // A file of an earlier release reads as the defaults.
        QVERIFY(writeBytes(cacheFile(), kDefaults));
        QCOMPARE(wait(SharedPreUtils::getReadingDisplay()), ReadingDisplay());
        QVERIFY(wait(SharedPreUtils::setReadingDisplay(display)));
        QCOMPARE(readFile(cacheFile()), QByteArray(kDefaults).replace("}", member));
        // What a restart reads: every choice as it was set.
        QCOMPARE(wait(SharedPreUtils::getReadingDisplay()), display);
        // Other settings keep it, and it keeps them.
        QVERIFY(wait(SharedPreUtils::setAppLanguage("de")));
        QCOMPARE(wait(SharedPreUtils::getReadingDisplay()), display);
        QCOMPARE(wait(SharedPreUtils::getAppLanguage()), QStringLiteral("de"));
        // Back at the defaults, the member goes: the file is the earlier release's again.
        QVERIFY(wait(SharedPreUtils::setAppLanguage("en")));
        QVERIFY(wait(SharedPreUtils::setReadingDisplay(ReadingDisplay())));
        QCOMPARE(readFile(cacheFile()), kDefaults);
    }

    void readingDisplayIsReadStrictly_data() {
        QTest::addColumn<QByteArray>("member");
        QTest::newRow("not an object") << QByteArray("\"keyReading\":150");
        QTest::newRow("size as text") << QByteArray("\"keyReading\":{\"textSize\":\"150\"}");
        // Refused although it equals 150: sizes must be written without a fraction, the opposite
        // of keyPlaySpeed, which must have one.
        QTest::newRow("size with a fraction") << QByteArray("\"keyReading\":{\"textSize\":150.0}");
        QTest::newRow("size too small") << QByteArray("\"keyReading\":{\"textSize\":10}");
        QTest::newRow("size too large") << QByteArray("\"keyReading\":{\"textSize\":5000}");
        QTest::newRow("unknown font") << QByteArray("\"keyReading\":{\"font\":\"comic\"}");
        QTest::newRow("unknown tint") << QByteArray("\"keyReading\":{\"tint\":\"purple\"}");
        QTest::newRow("reading line as number") << QByteArray("\"keyReading\":{\"readingLine\":1}");
        QTest::newRow("family as number") << QByteArray("\"keyReading\":{\"family\":3}");
    }
    void readingDisplayIsReadStrictly() {
        QFETCH(QByteArray, member);
        // The rest of the text is a valid file, so a refusal can only come from the added member.
        const QByteArray content = QByteArray(kDefaults).replace("}", "," + member + "}");
        QVERIFY(!CacheInfo::fromJsonText(content));
        // As with every setting: the store reads the defaults and keeps the file.
        QVERIFY(writeBytes(cacheFile(), content));
        // One bad member costs the whole display, since no part of a refused file is used.
        QCOMPARE(wait(SharedPreUtils::getReadingDisplay()), ReadingDisplay());
        QCOMPARE(readFile(cacheFile()), content);
    }

    void unreadableFileGivesDefaultsUntilASetKeepsItAside_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason");
        const QByteArray valid = kDefaults;
        QByteArray garbage(10 * 1024 * 1024, '\0');
        for (qsizetype i = 0; i < garbage.size(); ++i) {
            // Computed and not random, so every run sees the same bytes. Byte 0 is 0; for byte 1,
            // 2654435761 >> 13 is 324027, whose low eight bits are 187.
            garbage[i] = char((i * 2654435761u) >> 13);
        }
        QTest::newRow("empty") << QByteArray() << "";
        QTest::newRow("not JSON") << QByteArray("keyLocal=de") << "";
        // Cuts off ":0.5}", so the text ends right after the name of the last key.
        QTest::newRow("truncated") << valid.left(valid.size() - 5) << "";
        QTest::newRow("array") << QByteArray("[\"keyLocal\",\"de\"]") << "JSON object";
        QTest::newRow("string") << QByteArray("\"de\"") << "JSON object";
        // Each of the six members of kDefaults belongs to a complete file; only the typing and
        // reading members may be absent.
        QTest::newRow("missing keySetInit")
            << QByteArray("{\"keyLocal\":\"de\",\"keySelectLanguage\":\"\",\"keyScanLanguage\":\"\","
                          "\"keySynthesisLanguage\":\"\",\"keyPlaySpeed\":0.5}")
            << "missing key keySetInit";
        // Valid JSON, but a speed has to be written with a fraction, so 1 is not taken for 1.0.
        QTest::newRow("whole-number speed") << QByteArray(valid).replace("0.5", "1") << "keyPlaySpeed";
        QTest::newRow("string speed") << QByteArray(valid).replace("0.5", "\"0.5\"") << "keyPlaySpeed";
        QTest::newRow("null language") << QByteArray(valid).replace("\"en\"", "null") << "keyLocal";
        QTest::newRow("number language") << QByteArray(valid).replace("\"en\"", "7") << "keyLocal";
        QTest::newRow("string flag") << QByteArray(valid).replace("false", "\"false\"") << "keySetInit";
        // Larger than the greatest double, which is about 1.8e308.
        QTest::newRow("huge speed") << QByteArray(valid).replace("0.5", "1e999") << "";
        // The bytes 0xff and 0xfe never occur in UTF-8.
        QTest::newRow("not UTF-8") << QByteArray(valid).replace("\"en\"", "\"\xff\xfe\"") << "";
        // The first half of a surrogate pair with no second half, which stands for no character.
        QTest::newRow("lone surrogate escape") << QByteArray(valid).replace("\"en\"", "\"\\ud800\"") << "";
        QTest::newRow("10 MB of garbage") << garbage << "";
    }
    // Reading an unreadable file gives defaults and changes nothing on disk. Only a set replaces
    // it, and only after its bytes have been copied or moved to cache.txt.bad.
    void unreadableFileGivesDefaultsUntilASetKeepsItAside() {
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        QVERIFY(writeBytes(cacheFile(), content));
        clearLog();
        QCOMPARE(allSettings(), defaults());
        QCOMPARE(readFile(cacheFile()), content); // untouched by reads
        const QStringList messages = log();
        const QString path = cacheFile();
        // The third entry is taken from the log itself, so this fixes only the first two; the
        // failure text is checked on its own below.
        QCOMPARE(messages.mid(0, 3),
                 (QStringList{"get cache path:" + path, "read path:" + path, messages.value(2)}));
        QVERIFY(messages[2].startsWith("read path failed: "));
        QVERIFY2(messages[2].contains(reason), qPrintable(messages[2]));
        // The same failure once for each of the five getters: it is neither remembered nor
        // reported differently.
        QCOMPARE(messages.count(messages[2]), 5);

        clearLog();
        QVERIFY(wait(SharedPreUtils::setSynthesisLanguage("x")));
        // The new file is the defaults plus the one value set; nothing is salvaged from the
        // unreadable content.
        QCOMPARE(readFile(cacheFile()), QByteArray(kDefaults).replace("\"keySynthesisLanguage\":\"\"",
                                                                      "\"keySynthesisLanguage\":\"x\""));
        QCOMPARE(readFile(cacheFile() + ".bad"), content);
        QVERIFY(log().contains("keep unreadable cache as:" + path + ".bad"));
        // The replaced file is valid again: no second backup on the next set.
        QVERIFY(writeBytes(cacheFile() + ".bad", "older"));
        QVERIFY(wait(SharedPreUtils::setAppLanguage("es")));
        QCOMPARE(readFile(cacheFile() + ".bad"), QByteArray("older"));
        QCOMPARE(allSettings(), (QVariantList{"es", "", "", "x", 0.5}));
    }

    // JSON has no way to write NaN or infinity, so such a speed has to be stopped before the file
    // is touched.
    void nonFiniteSpeedIsRefusedAndTheFileKept_data() {
        QTest::addColumn<double>("speed");
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity();
    }
    void nonFiniteSpeedIsRefusedAndTheFileKept() {
        QFETCH(double, speed);
        // Stores something other than the defaults first, so a reset of the file would be noticed
        // as well as a damaged one.
        QVERIFY(wait(SharedPreUtils::setAppLanguage("ja")));
        const QByteArray before = readFile(cacheFile());
        QVERIFY(!wait(SharedPreUtils::setPlaySpeed(speed)));
        QCOMPARE(readFile(cacheFile()), before);
        QCOMPARE(wait(SharedPreUtils::getAppLanguage()), QStringLiteral("ja"));
    }

    // Each set reads the file, changes one field and writes it all back. If two of them
    // overlapped, the later write would undo the earlier one, so the final list shows that they
    // took turns.
    void overlappingSetsKeepEveryUpdate() {
        QVERIFY(wait(SharedPreUtils::getPlaySpeed()) == 0.5); // file exists
        // Started together and awaited afterwards, as callers that do not wait would do.
        auto a = SharedPreUtils::setAppLanguage("it");
        auto b = SharedPreUtils::setSelectLanguage("it-IT");
        auto c = SharedPreUtils::setScanLanguage("scan");
        auto d = SharedPreUtils::setSynthesisLanguage("voice");
        auto e = SharedPreUtils::setPlaySpeed(1.5);
        // Started after the set to 1.5 and before the last set, and expected to see 1.5: reads
        // wait their turn behind earlier sets.
        auto speedSeenAfter = SharedPreUtils::getPlaySpeed();
        auto f = SharedPreUtils::setAppLanguage("fr"); // a later set of the same field wins
        // Each pending call is moved into wait(), which is why every one is awaited exactly once.
        QVERIFY(wait(std::move(a)));
        QVERIFY(wait(std::move(b)));
        QVERIFY(wait(std::move(c)));
        QVERIFY(wait(std::move(d)));
        QVERIFY(wait(std::move(e)));
        QCOMPARE(wait(std::move(speedSeenAfter)), 1.5);
        QVERIFY(wait(std::move(f)));
        QCOMPARE(allSettings(), (QVariantList{"fr", "it-IT", "scan", "voice", 1.5}));
    }

    // --- where cache.txt lives ---

    void cacheLivesBesideAWritableExecutable() {
        QVERIFY(wait(SharedPreUtils::setAppLanguage("de")));
        QVERIFY(QFileInfo::exists(cacheFile()));
        QVERIFY(!QFileInfo::exists(m_world + "/config/quillhub/cache.txt"));
        // The path reported and the file written have to agree; the fallback tests below rely on
        // the same function.
        QCOMPARE(wait(SharedPreClientUtils::cachePath()), cacheFile());
    }

    void missingExecutableFolderFallsBackToConfigFolder() {
        dirs().setExecutableDirectory(m_world + "/not-there");
        const QString config = m_world + "/config/quillhub/cache.txt";
        QVERIFY(wait(SharedPreUtils::setAppLanguage("de")));
        QCOMPARE(readFile(config), QByteArray(kDefaults).replace("\"en\"", "\"de\""));
        // Writing a file creates missing folders, so the choice of place must come first, or the
        // absent program folder would be made by the write.
        QVERIFY(!QFileInfo::exists(m_world + "/not-there"));
        QCOMPARE(wait(SharedPreUtils::getAppLanguage()), QStringLiteral("de"));
    }

    void anApplicationBundleIsNeverWrittenInto() {
        // A writable bundle still goes unwritten: a file inside it would break its signature.
        const QString bundle = m_world + "/Applications/ORBIwand.app/Contents/MacOS";
        // The folder exists and can be written to, so a mere test for write access would choose
        // it; its place inside the bundle has to decide.
        QVERIFY(QDir().mkpath(bundle));
        dirs().setExecutableDirectory(bundle);
        QCOMPARE(wait(SharedPreClientUtils::cachePath()), m_world + "/config/quillhub/cache.txt");
        QVERIFY(wait(SharedPreUtils::setAppLanguage("ja")));
        QCOMPARE(QDir(bundle).entryList(QDir::Files), QStringList());
        QCOMPARE(wait(SharedPreUtils::getAppLanguage()), QStringLiteral("ja"));
    }

    // Four layouts that differ in where the App library lies and what the program's folder is
    // called. Only a library at the installed place, seen from a folder named bin, moves the
    // settings to the config folder.
    void anInstalledProgramKeepsItsSettingsPerUser_data() {
        QTest::addColumn<QString>("executable");
        QTest::addColumn<QString>("app");
        QTest::addColumn<bool>("installed");
        const QString app =
            runtime::InstallLayout::installedAppDirectory() + "/" + runtime::InstallLayout::appFileName();
        // A prefix the user owns: every folder of it is writable, the layout alone decides.
        QTest::newRow("installed") << "prefix/bin"
                                   << "prefix/bin/" + app << true;
        // The library lies next to the program and not at the installed place, so the settings
        // stay beside the program.
        QTest::newRow("build tree: App beside the program") << "build/bin"
                                                            << "build/bin/libApp.so" << false;
        // There is a lib/quillhub folder but no App library in it; the folder alone does not make
        // an installation.
        QTest::newRow("private folder without App") << "empty/bin"
                                                    << "empty/lib/quillhub/readme.txt" << false;
        // The library has the same relative place as in the installed row, but the program's
        // folder is not called bin.
        QTest::newRow("not a bin folder") << "portable/quillhub"
                                          << "portable/quillhub/" + app << false;
    }
    void anInstalledProgramKeepsItsSettingsPerUser() {
        QFETCH(QString, executable);
        QFETCH(QString, app);
        QFETCH(bool, installed);
        const QString bin = m_world + "/" + executable;
        // cleanPath resolves any ".." in the layout's relative path by text alone, before the
        // folders it passes through exist.
        QVERIFY(writeBytes(QDir::cleanPath(m_world + "/" + app), "library"));
        QVERIFY(writeBytes(bin + "/quillhub", "program"));
        // Secures the premise: were the folder read-only, the config folder would be chosen for
        // that reason and the row would prove nothing.
        QVERIFY(QFileInfo(bin).isWritable());
        dirs().setExecutableDirectory(bin);
        const QString config = m_world + "/config/quillhub/cache.txt";
        QVERIFY(wait(SharedPreUtils::setAppLanguage("de")));
        QCOMPARE(wait(SharedPreClientUtils::cachePath()), installed ? config : bin + "/cache.txt");
        // Together with the next check, exactly one of the two places holds a file, so no stray
        // copy is left in the other.
        QCOMPARE(QFileInfo::exists(bin + "/cache.txt"), !installed);
        QCOMPARE(QFileInfo::exists(config), installed);
        QCOMPARE(wait(SharedPreUtils::getAppLanguage()), QStringLiteral("de"));
    }

    void readOnlyExecutableFolderFallsBackToConfigFolder() {
        if (!storage_test::canMount()) {
            QSKIP("needs root and a private mount namespace for a read-only file system");
        }
        const QString app = m_world + "/ro-app";
        // Success is an empty text; comparing it, and not testing a bool, prints the reason when
        // the mount fails.
        QCOMPARE(storage_test::mountTmpfs(app), QString());
        // Has to be written before the remount, after which nothing can be created here.
        QVERIFY(writeBytes(app + "/quillhub", "program"));
        QCOMPARE(storage_test::remountReadOnly(app), QString());
        dirs().setExecutableDirectory(app);
        QVERIFY(wait(SharedPreUtils::setPlaySpeed(0.8)));
        QCOMPARE(wait(SharedPreUtils::getPlaySpeed()), 0.8);
        QVERIFY(QFileInfo::exists(m_world + "/config/quillhub/cache.txt"));
        // The program is still the only file, so the attempt on the read-only folder left nothing
        // behind.
        QCOMPARE(QDir(app).entryList(QDir::Files), QStringList{"quillhub"});
    }

    void nowhereToWriteGivesDefaultsAndFalse() {
        if (!storage_test::canMount()) {
            QSKIP("needs root and a private mount namespace for a read-only file system");
        }
        const QString ro = m_world + "/ro";
        QCOMPARE(storage_test::mountTmpfs(ro), QString());
        QCOMPARE(storage_test::remountReadOnly(ro), QString());
        dirs().setExecutableDirectory(ro);
        // The fallback lies on the same read-only file system, so neither place can take the file.
        dirs().setApplicationConfigDirectory(ro + "/config/quillhub");
        const QString path = ro + "/config/quillhub/cache.txt";
        clearLog();
        QCOMPARE(wait(SharedPreUtils::getAppLanguage()), QStringLiteral("en"));
        const QStringList messages = log();
        // Six messages: path lookup, path for writing, write attempt, failure, an empty result,
        // and the note that there is no file to read. The getter still returns its default after
        // all of them.
        QCOMPARE(messages.size(), 6);
        QCOMPARE(messages[0], "get cache path:" + path);
        QCOMPARE(messages[1], "set cache path:" + path);
        QVERIFY(messages[3].startsWith("write to path failed: "));
        QCOMPARE(messages[4], QStringLiteral("write to ret: "));
        QCOMPARE(messages[5], "read path:" + path + " is NOT");
        // Reading copes with the missing file, but a set must report failure, as its value is
        // stored nowhere.
        QVERIFY(!wait(SharedPreUtils::setAppLanguage("de")));
        QCOMPARE(allSettings(), defaults());
    }

    void fullDiskKeepsTheOldFileWhole() {
        if (!storage_test::canMount()) {
            QSKIP("needs root and a private mount namespace for a small file system");
        }
        const QString app = m_world + "/small-app";
        QCOMPARE(storage_test::mountTmpfs(app, 64), QString());
        dirs().setExecutableDirectory(app);
        // Written while there is still room, so there is a good file to lose.
        QVERIFY(wait(SharedPreUtils::setScanLanguage("{\"langId\":\"de-DE\",\"langName\":\"Deutsch\"}")));
        const QByteArray before = readFile(app + "/cache.txt");
        QVERIFY(storage_test::fillDisk(app));
        clearLog();
        // 2000 characters need far more room than the old value, and the disk has just been
        // filled.
        QVERIFY(!wait(SharedPreUtils::setScanLanguage(QString(2000, QLatin1Char('x')))));
        // Opening cache.txt itself for writing would have emptied it before the lack of space was
        // noticed.
        QCOMPARE(readFile(app + "/cache.txt"), before);
        // Only the old file and the one that fills the disk remain; a half-written temporary file
        // would be a third name.
        QCOMPARE(QDir(app).entryList(QDir::Files), (QStringList{"cache.txt", "filler"}));
        QVERIFY(log().filter(QRegularExpression("^write to path failed: .+")).size() == 1);
        QCOMPARE(wait(SharedPreUtils::getScanLanguage()),
                 QStringLiteral("{\"langId\":\"de-DE\",\"langName\":\"Deutsch\"}"));
    }

    void anUnreadableFileThatCannotBeKeptIsNeverReplaced() {
        QVERIFY(writeBytes(cacheFile(), "garbage"));
        // The inner folder keeps the .bad folder from being empty, so it cannot simply be removed
        // or replaced to make way for the backup.
        QVERIFY(QDir().mkpath(cacheFile() + ".bad/blocked")); // a folder where the backup would go
        clearLog();
        // Without a backup the set gives up: losing the new value is preferred to losing the old
        // bytes.
        QVERIFY(!wait(SharedPreUtils::setAppLanguage("de")));
        QVERIFY(log().filter(QRegularExpression("^keep unreadable cache failed: .+")).size() == 1);
        QVERIFY(log().contains("set cache refused: the unreadable cache.txt could not be kept"));
        QCOMPARE(readFile(cacheFile()), QByteArray("garbage"));
    }

    void aFileOutOfReachIsNeverReplaced() {
        // Settings that cannot be read (here: a folder where the file should be) may be fine:
        // a set must not put defaults in their place.
        QFile::remove(cacheFile());
        QVERIFY(QDir().mkpath(cacheFile()));
        // A witness inside the folder: it would vanish if the set removed or replaced what stands
        // at the path.
        QVERIFY(writeBytes(cacheFile() + "/inside", "kept"));
        clearLog();
        QVERIFY(!wait(SharedPreUtils::setAppLanguage("de")));
        // Differs from the unreadable case above: there the content was read and found invalid,
        // here it was never seen, so the set stops without trying a backup.
        QCOMPARE(
            log().filter(QRegularExpression("^set cache refused: cache.txt could not be read: .+")).size(),
            1);
        QCOMPARE(readFile(cacheFile() + "/inside"), QByteArray("kept"));
        QCOMPARE(wait(SharedPreUtils::getAppLanguage()), QStringLiteral("en")); // the defaults, for reading
        QVERIFY(QDir(cacheFile()).removeRecursively());
    }
};

QUILLHUB_STORAGE_TEST_MAIN(TestSettingsStore)
#include "tst_settings_store.moc"
