// Exports (TXT, PDF, RTF through the host channel) and opening files, agreement
// documents and the website. Documents are read back with other programs'
// readers: pdftotext / pdffonts / pdfinfo for PDF, unrtf for RTF.

#include "host/app_delegate.h"
#include "host/main_host_window.h"
#include "runtime/method_channel.h"
#include "tests/support/captured_stdout.h"
#include "tests/support/storage_support.h"
#include "tests/support/test_engine.h"
#include "ui/base/app_settings.h"
#include "ui/base/clock.h"
#include "ui/log/logger_utils.h"
#include "ui/pdf/pdf_export.h"
#include "ui/storage/channel_utils.h"
#include "ui/storage/file_utils.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

namespace {

// Every test sees this instant. Its milliseconds since the epoch are the first 13 digits of each
// export's name, and its day of the month selects the log file.
const QDateTime kToday(QDate(2026, 5, 9), QTime(8, 7, 6, 5));

// Gives the program's standard output. A program that cannot start, fails or takes over two
// minutes gives a "<... failed: ...>" text instead, so the reason appears in the caller's failed
// comparison. The call blocks the thread, and no events are handled meanwhile.
QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitCode() != 0) {
        return QStringLiteral("<%1 failed: %2>")
            .arg(program, QString::fromUtf8(process.readAllStandardError()));
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The layout of a PDF adds line breaks, and pdftotext adds form feeds between pages, so texts are
// compared without any white space. A lost or doubled blank therefore goes unnoticed in such a
// comparison.
QString withoutWhiteSpace(QString text) {
    text.remove(QRegularExpression(QStringLiteral("\\s+")));
    return text;
}

QStringList filesIn(const QString& folder) {
    // Hidden files are listed too, so that a leftover whose name begins with a dot is noticed.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// The names of the fonts in a PDF, as pdffonts lists them.
QStringList fontNames(const QString& pdf) {
    QStringList names;
    // The first two lines of pdffonts are the column titles and a row of dashes; the name is what
    // stands before the first space of each later line.
    for (const QString& line : run("pdffonts", {pdf}).split('\n', Qt::SkipEmptyParts).mid(2)) {
        names.append(line.section(' ', 0, 0));
    }
    return names;
}

} // namespace

// Every test starts with a fixed clock, a new engine and an empty application folder. It runs a
// FileUtils call to its end with wait(), then checks the result, the file as an outside reader
// sees it, and the messages in the day's log. TXT and PDF need only the engine; RTF crosses a
// method channel, so a test that expects a written RTF file must first register an AppDelegate, or
// it gets a failure.
class TestDocuments : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TestEngine> m_engine;
    std::unique_ptr<AppDelegate> m_host;

    // Asked anew on each call, because some tests move the documents folder while they run.
    QString documents() { return m_engine->directories().documentsDirectory(); }
    QString appFolder() { return documents() + QStringLiteral("/ORBIwand"); }
    QStringList exported(const QString& extension) {
        // An export's name is 17 digits: 13 of the clock and 4 drawn ones. The backslash joins the
        // dot of the extension, so ".txt" is matched as "\.txt". The log and the agreement copies
        // do not match and are not counted.
        return filesIn(appFolder()).filter(QRegularExpression("^\\d{17}\\" + extension + "$"));
    }
    QStringList log() {
        // Messages still waiting to be written would be missing from the file without this.
        LoggerUtils::flush();
        return loggedMessages(documents());
    }
    void clearLog() {
        // Flushed before the file goes, or lines still pending would land in the new log and mix
        // with those of the test.
        LoggerUtils::flush();
        QFile::remove(FileUtils::logFilePath(documents(), kToday.date().day()));
    }
    // Replaces the documents folder with a read-only file system.
    bool readOnlyDocuments() {
        // The data tag and function name give each mount a folder of its own, so no row mounts
        // over another's.
        const QString folder =
            QDir::homePath() + "/ro-docs-" + QTest::currentDataTag() + QTest::currentTestFunction();
        // Both helpers answer an empty text on success and the reason otherwise. The mount is made
        // first and becomes read-only in a second step.
        if (!storage_test::mountTmpfs(folder).isEmpty() || !storage_test::remountReadOnly(folder).isEmpty()) {
            return false;
        }
        m_engine->directories().setDocumentsDirectory(folder);
        return true;
    }

private Q_SLOTS:
    void init() {
        // The clock is fixed before the engine starts, so anything logged while it starts already
        // belongs to the day of kToday.
        Clock::setOverride([] { return kToday; });
        m_engine = std::make_unique<TestEngine>();
        // With the clock standing still, exports left by an earlier test would look just like
        // those of this one and upset the counts of exported().
        QDir(appFolder()).removeRecursively();
        QDir().mkpath(appFolder());
    }
    void cleanup() {
        // The log is written into the engine's documents folder, so its pending lines go out while
        // the engine still exists.
        LoggerUtils::flush();
        // The host is registered on the engine's messenger, so it goes before the engine does.
        m_host.reset();
        m_engine.reset();
        Clock::setOverride({});
    }

    // The first PDF export of the process reads and registers its fonts (some 12 MB; 338 ms
    // of the UI thread in the sanitizer build when it ran there): it does so on its worker, and
    // the UI thread goes on with its events meanwhile. Each font registered tells the
    // application (fontDatabaseChanged) on the thread that registers it. The first test of
    // the program, so that no export has registered the fonts before.
    void firstPdfExportSetsUpItsFontsOffTheUiThread() {
        QList<QThread*> registeredOn;
        // The direct connection makes the lambda run on the thread that sends the signal. With
        // qGuiApp as the context, an automatic connection would queue it to the UI thread, and
        // every registration would seem to come from there.
        const QMetaObject::Connection watch = connect(
            qGuiApp, &QGuiApplication::fontDatabaseChanged, qGuiApp,
            [&registeredOn] { registeredOn.append(QThread::currentThread()); }, Qt::DirectConnection);
        const QString path =
            wait(FileUtils::textToPDF("ja-JP",
                                      QString::fromUtf8("最初の書き出し。The first office files a flag.")))
                .value();
        // The lambda refers to a local list, so it must not outlive this function.
        disconnect(watch);
        QVERIFY(!path.isEmpty());
        // An empty list would let the next check pass without proof: it would mean that no font
        // was registered during this export.
        QVERIFY(!registeredOn.isEmpty());
        QVERIFY2(!registeredOn.contains(QThread::currentThread()), "a font was set up on the UI thread");
    }

    // --- plain text ---

    void txtHoldsExactlyTheText_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("Hello") << "Hello";
        QTest::newRow("Japanese, no byte-order mark") << QString::fromUtf8("日本語のテキスト。\n二行目");
        QTest::newRow("controls, NUL, RTL, combining, emoji")
            << QString::fromUtf8("a\0b\r\n\t\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d e\xcc\x81 \xf0\x9f\x98\x80", 27);
        QTest::newRow("emoji and characters beyond the BMP")
            << QString::fromUtf8("😀 👍🏽 𝄞 𠮷野家 🇯🇵");
        QTest::newRow("5 MB") << QString(5 * 1024 * 1024, QLatin1Char('x'));
    }
    void txtHoldsExactlyTheText() {
        QFETCH(QString, text);
        clearLog();
        const QString path = wait(FileUtils::textToTXT(text)).value();
        QCOMPARE(exported(".txt").size(), 1);
        QCOMPARE(path, appFolder() + "/" + exported(".txt").first());
        // Only the first 13 digits can be foretold; the last four are drawn for each export.
        QVERIFY(exported(".txt").first().startsWith(QString::number(kToday.toMSecsSinceEpoch())));
        QCOMPARE(readFile(path), text.toUtf8());
        LoggerUtils::flush();
        const QByteArray logged = readFile(FileUtils::logFilePath(documents(), kToday.date().day()));
        // The log holds a bounded excerpt of the text, never the whole of it.
        QVERIFY(logged.contains(("  '" + LoggerUtils::excerpt(text) + "' write txt:" + path).toUtf8()));
        // A text below 100 characters may stand in the log as a whole, so only longer ones, such
        // as the 5 MB row, are checked for their absence.
        QVERIFY(text.size() < 100 || !logged.contains(text.toUtf8()));
        // The success message is the very end of the file: no line feed follows the last entry.
        QVERIFY(logged.endsWith(("  write txt success:" + path).toUtf8()));
    }

    void txtExportsNeverOverwriteAndRecreateTheFolder() {
        LoggerUtils::flush(); // the log lives in the same folder: no line may be half-written while it goes
        QVERIFY(QDir(appFolder()).removeRecursively());
        // The folder is missing at this point, so the export has to make it before it can write.
        const QString first = wait(FileUtils::textToTXT("one")).value();
        const QString second = wait(FileUtils::textToTXT("two")).value();
        // Both names carry the same clock digits, so they can differ only in the four drawn ones.
        QVERIFY(!first.isEmpty() && !second.isEmpty() && first != second);
        QCOMPARE(readFile(first), QByteArray("one"));
        QCOMPARE(readFile(second), QByteArray("two"));
    }

    void anExportNeverReplacesAnother() {
        // The clock stands still: every export of this test draws from the same 9,000 names.
        const QString stamp = QString::number(kToday.toMSecsSinceEpoch());
        QVERIFY(QDir().mkpath(appFolder()));
        // A ninth of the possible PDF names is taken in advance. If the draws are even, the chance
        // that 20 PDF exports all miss them is (8/9)^20, about 9 in 100, so nearly every run has a
        // draw that hits a taken name.
        for (int draw = 1000; draw < 2000; ++draw) {
            QFile taken(appFolder() + "/" + stamp + QString::number(draw) + ".pdf");
            QVERIFY(taken.open(QIODevice::WriteOnly) && taken.write("taken") == 5);
        }
        QSet<QString> made;
        // No host is registered in this test, so the RTF export has nobody to write its document,
        // and its path is left out of the set.
        for (int i = 0; i < 20; ++i) {
            const QString path = wait(FileUtils::textToRTF(QStringLiteral("export %1").arg(i))).value();
            made.insert(wait(FileUtils::textToTXT(QStringLiteral("export %1").arg(i))).value());
            made.insert(wait(FileUtils::textToPDF("en-US", QStringLiteral("export %1").arg(i))).value());
            Q_UNUSED(path);
        }
        // Twenty TXT and twenty PDF paths. A path given out twice makes the set smaller; a single
        // failed export would still add one entry, the empty text, which the next check rules out.
        QCOMPARE(made.size(), 40);
        QVERIFY(!made.contains(QString()));
        for (int draw = 1000; draw < 2000; ++draw) {
            QCOMPARE(readFile(appFolder() + "/" + stamp + QString::number(draw) + ".pdf"),
                     QByteArray("taken"));
        }
        // With every name of the instant taken, the export fails and replaces nothing.
        for (int draw = 2000; draw < 10000; ++draw) {
            // This loop and the next one together cover 1000 to 9999. Where an export above
            // already holds the name, opening it for writing empties that file; its contents are
            // not read again.
            QFile taken(appFolder() + "/" + stamp + QString::number(draw) + ".txt");
            QVERIFY(taken.open(QIODevice::WriteOnly));
        }
        for (int draw = 1000; draw < 2000; ++draw) {
            QFile taken(appFolder() + "/" + stamp + QString::number(draw) + ".txt");
            QVERIFY(taken.open(QIODevice::WriteOnly));
        }
        // With all 9,000 names taken the search for a free one has to end in a failure instead of
        // drawing for ever.
        QVERIFY(!wait(FileUtils::textToTXT("no room")));
        QVERIFY2(log().last().startsWith("write txt failed: "), qPrintable(log().last()));
    }

    void exportsFailCleanly_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("where");
        // Three kinds in three places make nine rows.
        for (const char* kind : {"txt", "pdf", "rtf"}) {
            QTest::addRow("%s, no documents folder", kind) << kind << "none";
            QTest::addRow("%s, read-only documents folder", kind) << kind << "read-only";
            QTest::addRow("%s, full disk", kind) << kind << "full";
        }
    }
    void exportsFailCleanly() {
        QFETCH(QString, kind);
        QFETCH(QString, where);
        // Needed for RTF alone, which the host writes; registered for all kinds to keep the set-up
        // the same.
        m_host = std::make_unique<AppDelegate>();
        m_host->registerUtilsChannel(m_engine->engine().messenger());
        // Tested ahead of canMount(), so these rows also run where no file system can be mounted.
        if (where == "none") {
            m_engine->directories().setDocumentsDirectory(QString());
        } else if (!storage_test::canMount()) {
            QSKIP("needs root and a private mount namespace for a small file system");
        } else if (where == "read-only") {
            QVERIFY(readOnlyDocuments());
        } else {
            const QString folder = QDir::homePath() + "/full-" + kind;
            QCOMPARE(storage_test::mountTmpfs(folder, 64), QString());
            // The application folder is made before the disk is filled, because afterwards there
            // may be no room for it. What fails is then the writing of the export, not the making
            // of its folder.
            QVERIFY(QDir().mkpath(folder + "/ORBIwand"));
            QVERIFY(storage_test::fillDisk(folder));
            m_engine->directories().setDocumentsDirectory(folder);
        }
        const QString text = QString(20000, QLatin1Char('z'));
        Result<QString> exported = QString();
        if (kind == "txt") {
            exported = wait(FileUtils::textToTXT(text));
        } else if (kind == "pdf") {
            exported = wait(FileUtils::textToPDF("en-US", text));
        } else {
            exported = wait(FileUtils::textToRTF(text));
        }
        QVERIFY(!exported);
        // A failed Result gives an empty text as its value. Other tests rely on this when they
        // call value() at once and then check that the path is not empty.
        QCOMPARE(exported.value(), QString());
        if (where == "none") {
            return; // nothing to log into, nothing written
        }
        // A failed export leaves nothing behind: no half file, and no empty one that held its name.
        QCOMPARE(filesIn(documents() + "/ORBIwand").filter(QRegularExpression("\\d{17}")), QStringList());
    }

    // An export that gets no file in a read-only documents folder says why in its own lines: TXT in
    // its failure line, PDF and RTF in the file's line, and RTF in one more that names the export. The
    // lines reach the console only: the day file of the log lives in that same folder.
    void exportsInAReadOnlyDocumentsFolderLogWhy_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("appFolderThere");
        QTest::addColumn<QString>("first");
        // The lines expected after the first one; only RTF has one.
        QTest::addColumn<QStringList>("after");
        for (const bool there : {false, true}) {
            const char* where = there ? "application folder there" : "no application folder yet";
            QTest::addRow("txt, %s", where) << "txt" << there << "write txt failed: " << QStringList();
            QTest::addRow("pdf, %s", where)
                << "pdf" << there << "create export file failed: " << QStringList();
            QTest::addRow("rtf, %s", where)
                << "rtf" << there
                << "create export file failed: " << QStringList{"write rtf failed: no file"};
        }
    }
    void exportsInAReadOnlyDocumentsFolderLogWhy() {
        QFETCH(QString, kind);
        QFETCH(bool, appFolderThere);
        QFETCH(QString, first);
        QFETCH(QStringList, after);
        if (!storage_test::canMount()) {
            QSKIP("needs root and a private mount namespace for a read-only file system");
        }
        m_host = std::make_unique<AppDelegate>();
        m_host->registerUtilsChannel(m_engine->engine().messenger());
        const QString folder = QDir::homePath() + "/ro-" + kind + "-" + QString::number(appFolderThere);
        QCOMPARE(storage_test::mountTmpfs(folder), QString());
        if (appFolderThere) {
            // Possible only now, while the mount can still be written to.
            QVERIFY(QDir().mkpath(folder + "/ORBIwand"));
        }
        QCOMPARE(storage_test::remountReadOnly(folder), QString());
        m_engine->directories().setDocumentsDirectory(folder);
        // Written out before the capture starts, so that no message of the set-up can appear among
        // the captured lines.
        LoggerUtils::flush();

        CapturedStdout console;
        Result<QString> exported;
        if (kind == "txt") {
            exported = wait(FileUtils::textToTXT("Hello"));
        } else if (kind == "pdf") {
            exported = wait(FileUtils::textToPDF("en-US", "Hello"));
        } else {
            exported = wait(FileUtils::textToRTF("Hello"));
        }
        const QStringList lines = console.take().split('\n', Qt::SkipEmptyParts);
        QVERIFY(!exported);
        // Two different steps fail. With the application folder in place, creating the file gives
        // the system's own message; without it, making the folder fails first, and the reason
        // names that folder.
        const QString why = appFolderThere
                                ? QStringLiteral("Read-only file system")
                                : QStringLiteral("cannot create the folder ") + folder + "/ORBIwand";
        QCOMPARE(exported.error(), why);
        // The whole list is compared, so any further line on the console fails the test as well.
        QCOMPARE(lines, QStringList{first + why} + after);
        // A folder that does not exist lists as empty, so this check serves both kinds of rows.
        QCOMPARE(filesIn(folder + "/ORBIwand"), QStringList());
    }

    // --- PDF ---

    void sentencePieces_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("pieces");
        // A piece ends right after its terminator, and the blank behind the terminator becomes the
        // start of the next piece.
        QTest::newRow("three sentences")
            << "Hello world. How are you? Fine!" << QStringList{"Hello world.", " How are you?", " Fine!"};
        QTest::newRow("rest of two or more") << "First. Second" << QStringList{"First.", " Second"};
        // A remainder of a single blank or line feed is dropped, while a single letter is kept, as
        // the next row shows.
        QTest::newRow("trailing space dropped") << "First. " << QStringList{"First."};
        QTest::newRow("final letter kept") << "First.A" << QStringList{"First.", "A"};
        QTest::newRow("two-letter rest") << "First.AB" << QStringList{"First.", "AB"};
        QTest::newRow("one letter") << "A" << QStringList{"A"};
        QTest::newRow("one space") << " " << QStringList{};
        QTest::newRow("one line feed") << "\n" << QStringList{};
        QTest::newRow("empty") << "" << QStringList{};
        // Each terminator closes a piece of its own, even with nothing before it.
        QTest::newRow("run of terminators") << "..." << QStringList{".", ".", "."};
        // Digits get no special treatment: the decimal point ends a piece like any full stop.
        QTest::newRow("number") << "3.14" << QStringList{"3.", "14"};
        QTest::newRow("full-width") << QString::fromUtf8("こんにちは。元気？はい！")
                                    << QStringList{QString::fromUtf8("こんにちは。"),
                                                   QString::fromUtf8("元気？"), QString::fromUtf8("はい！")};
        // The first line feed opens the second piece; the last one is a remainder of its own and
        // is dropped.
        QTest::newRow("line breaks stay") << "a.\nb!\n" << QStringList{"a.", "\nb!"};
        QTest::newRow("emoji rest") << QString::fromUtf8("x.😀") << QStringList{"x.", QString::fromUtf8("😀")};
    }
    void sentencePieces() {
        QFETCH(QString, text);
        QFETCH(QStringList, pieces);
        QCOMPARE(FileUtils::_splitSentence(text), pieces);
    }

    void fontByLanguage_data() {
        QTest::addColumn<QString>("langId");
        QTest::addColumn<QString>("asset");
        QTest::newRow("ko-KR") << "ko-KR"
                               << "assets/font/NanumGothic.ttf";
        for (const char* id : {"zh-CN", "zh-TW", "zh-HK", "ja-JP"}) {
            QTest::newRow(id) << id << "assets/font/DroidSansFallbackFull.ttf";
        }
        // Language ids are compared whole and with their case: "ko" and "KO-KR" do not count as
        // Korean, nor "ja" as Japanese, and all of these get the Latin font.
        for (const char* id : {"ko", "en-US", "", "KO-KR", "ja"}) {
            QTest::newRow(qPrintable(QStringLiteral("other: '%1'").arg(id)))
                << id << "assets/font/Roboto-Black.ttf";
        }
    }
    void fontByLanguage() {
        QFETCH(QString, langId);
        QFETCH(QString, asset);
        QCOMPARE(PdfExport::fontAssetFor(langId), asset);
        QCOMPARE(PdfExport::fontAssetsInOrder(langId).first(), asset);
        // The other two of the three follow it, then the symbols and emoji.
        const QStringList order = PdfExport::fontAssetsInOrder(langId);
        QCOMPARE(order.size(), 4);
        // Three distinct names among the first three entries show that no font is listed twice.
        QCOMPARE(QSet<QString>(order.begin(), order.begin() + 3).size(), 3);
        QCOMPARE(order.last(), "assets/font/Symbola_hint.ttf");
        for (const QString& each : order) {
            // The ":/" prefix looks in the resources built into the program, so the fonts need no
            // installation.
            QVERIFY(QFile::exists(":/" + each));
        }
    }

    void pdfReadsBackWithItsFontsEmbedded_data() {
        QTest::addColumn<QString>("langId");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("fonts");
        QTest::newRow("English in Roboto Black")
            << "en-US"
            << "Hello world. How are you? Fine!" << QStringList{"Roboto-Black"};
        QTest::newRow("Japanese in Droid Sans Fallback")
            << "ja-JP" << QString::fromUtf8("こんにちは。元気？カタカナ、漢字！")
            << QStringList{"DroidSansFallback"};
        QTest::newRow("Korean in NanumGothic")
            << "ko-KR" << QString::fromUtf8("안녕하세요. 반갑습니다!") << QStringList{"NanumGothic"};
        // The language id only decides which font is tried first; letters it lacks come from the
        // others, so one document can embed several.
        QTest::newRow("four scripts under a Latin id draw from every font")
            << "en-US"
            << QString::fromUtf8("Latin text. 한국어 문장. 日本語の文。 简体中文：这是我们的书！ Ünïcödé.")
            << QStringList{"Roboto-Black", "NanumGothic", "DroidSansFallback"};
        QTest::newRow("Latin and Hangul under a Japanese id")
            << "ja-JP" << QString::fromUtf8("ひらがな。 Latin! 한국어?")
            << QStringList{"DroidSansFallback", "NanumGothic", "Roboto-Black"};
        QTest::newRow("one letter") << ""
                                    << "A" << QStringList{"Roboto-Black"};
    }
    void pdfReadsBackWithItsFontsEmbedded() {
        QFETCH(QString, langId);
        QFETCH(QString, text);
        QFETCH(QStringList, fonts);
        // Removes what was logged earlier, so that the first message read below is the one of this
        // export.
        clearLog();
        const QString path = wait(FileUtils::textToPDF(langId, text)).value();
        QVERIFY(!path.isEmpty());
        QCOMPARE(exported(".pdf"), QStringList{QFileInfo(path).fileName()});
        // mid(0, 1) gives an empty list for an empty log, where first() would be invalid. Only the
        // first and last messages are fixed; others may stand between them.
        QCOMPARE(log().mid(0, 1),
                 QStringList{"'" + LoggerUtils::excerpt(text) + "' write pdf:" + path + ", lang:" + langId});
        QCOMPARE(log().last(), "write pdf success:" + path);

        QCOMPARE(withoutWhiteSpace(run("pdftotext", {"-enc", "UTF-8", path, "-"})), withoutWhiteSpace(text));
        const QString info = run("pdfinfo", {path});
        // The pattern takes A4 either rounded, 595 x 842, or exact, such as 595.28 x 841.89, since
        // pdfinfo prints what the file holds.
        QVERIFY2(
            info.contains(QRegularExpression("Page size:\\s+595(\\.2\\d*)? x 84(2|1\\.8\\d*) pts \\(A4\\)")),
            qPrintable(info));
        QVERIFY2(info.contains(QRegularExpression("Pages:\\s+1\\n")), qPrintable(info));
        const QStringList fontLines = run("pdffonts", {path}).split('\n', Qt::SkipEmptyParts).mid(2);
        QVERIFY(!fontLines.isEmpty());
        for (const QString& line : fontLines) {
            // name, type "CID TrueType", encoding, then emb sub uni: every font embedded.
            QVERIFY2(line.contains(QRegularExpression("CID TrueType\\s+Identity-H\\s+yes")),
                     qPrintable(line));
        }
        for (const QString& font : fonts) {
            QVERIFY2(!fontLines.filter(font).isEmpty(),
                     qPrintable(font + " missing in\n" + fontLines.join('\n')));
        }
        // Only the bundled faces, never a system font of the same family (such as Roboto-Regular).
        QCOMPARE(
            fontLines.filter(QRegularExpression("^(Roboto-Black|NanumGothic|DroidSansFallback) ")).size(),
            fontLines.size());
    }

    // What the eye sees is what search, copy and screen readers get: every
    // character drawn comes back out of the text layer, beyond the BMP and
    // without any font too. Emoji and symbols are drawn from the bundled
    // Symbola, as outlines; only a character no font has becomes a box.
    void pdfTextLayerHoldsEveryCharacterDrawn_data() {
        QTest::addColumn<QString>("langId");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("fonts"); // that must be in the document
        QTest::addColumn<bool>("boxes");        // whether any character is a box
        QTest::newRow("emoji") << "en-US"
                               << QString::fromUtf8(
                                      "Smile 😀 please. Thumbs 👍🏽 up! 😀 again ❤ ☕.")
                               << QStringList{"Roboto-Black", "Symbola"} << false;
        QTest::newRow("beyond the BMP among Japanese")
            << "ja-JP" << QString::fromUtf8("𝄞 の楽譜。𠮷野家で食べた。🇯🇵！")
            << QStringList{"DroidSansFallback", "Symbola", "QuillhubMissingGlyph"} << true;
        QTest::newRow("letters no font has") << "en-US" << QString::fromUtf8("Thai ก and Javanese ꧁ here.")
                                             << QStringList{"Roboto-Black", "QuillhubMissingGlyph"} << true;
        // U+E000 and U+F8FF are the first and last characters of the private use area in the basic
        // plane.
        QTest::newRow("private use no font has")
            << "en-US" << QStringLiteral("x ") + QChar(0xE000) + QStringLiteral(" y ") + QChar(0xF8FF) + "."
            << QStringList{"Roboto-Black", "QuillhubMissingGlyph"} << true;
        // Every "Line. " starts a line of its own. Lines are more than 10 pt apart and the margins
        // leave about 728 pt of the page, so at most 72 fit on one and the last sentence lands on
        // page six or later.
        QTest::newRow("a box and emoji on a later page")
            << "en-US" << QStringLiteral("Line. ").repeated(400) + QString::fromUtf8("Last 😀 𝄞 ꧁.")
            << QStringList{"Roboto-Black", "Symbola", "QuillhubMissingGlyph"} << true;
    }
    void pdfTextLayerHoldsEveryCharacterDrawn() {
        QFETCH(QString, langId);
        QFETCH(QString, text);
        QFETCH(QStringList, fonts);
        QFETCH(bool, boxes);
        const QString path = wait(FileUtils::textToPDF(langId, text)).value();
        QVERIFY(!path.isEmpty());
        const QString read = run("pdftotext", {"-enc", "UTF-8", path, "-"});
        QCOMPARE(withoutWhiteSpace(read), withoutWhiteSpace(text));
        const QStringList fontLines = run("pdffonts", {path}).split('\n', Qt::SkipEmptyParts).mid(2);
        for (const QString& font : fonts) {
            // The names are compared whole here, unlike a search for a part of the line.
            QVERIFY2(fontNames(path).contains(font),
                     qPrintable(font + " missing in\n" + fontLines.join('\n')));
        }
        // Checked in both directions: a box where a font has the character is as wrong as a
        // missing box.
        QCOMPARE(fontNames(path).contains("QuillhubMissingGlyph"), boxes);
        for (const QString& line : fontLines) {
            // The columns after the encoding are emb, sub and uni. The first and third must be
            // yes: the font is embedded, and it has the map to Unicode from which the text is read
            // back. Whether it is a subset is left open.
            QVERIFY2(line.contains(QRegularExpression(
                         "^(Roboto-Black|NanumGothic|DroidSansFallback|Symbola|QuillhubMissingGlyph) +CID "
                         "TrueType +Identity-H +yes +\\S+ +yes")),
                     qPrintable(line));
        }
    }

    // Emoji look like emoji: the page drawn from the PDF shows Symbola's smiling face, not the
    // hollow box that stands for a character no font has.
    void pdfDrawsEmojiAsOutlinesNotBoxes() {
        // A document of one character uses one font, which lets the lists below be compared
        // exactly.
        const QString emoji = wait(FileUtils::textToPDF("en-US", QString::fromUtf8("😀"))).value();
        const QString box = wait(FileUtils::textToPDF("en-US", QString::fromUtf8("꧁"))).value();
        QVERIFY(!emoji.isEmpty() && !box.isEmpty());
        QCOMPARE(fontNames(emoji), QStringList{"Symbola"});
        QCOMPARE(fontNames(box), QStringList{"QuillhubMissingGlyph"});
        QTemporaryDir dir;
        // The page's top left corner, where the one character is drawn, at 150 dpi.
        const auto corner = [&dir](const QString& pdf, const QString& name) {
            // At 150 dpi the 20 mm margin is about 118 pixels, so a cut of 80 x 60 pixels from
            // (100, 100) begins just outside the text area and covers its first character. With
            // -singlefile no page number is added to the name, and -gray makes the ending .pgm.
            run("pdftoppm", {"-r", "150", "-gray", "-singlefile", "-x", "100", "-y", "100", "-W", "80", "-H",
                             "60", pdf, dir.filePath(name)});
            // Both pictures get the same pixel format, so the comparison below is about their
            // contents alone.
            return QImage(dir.filePath(name + ".pgm")).convertToFormat(QImage::Format_Grayscale8);
        };
        const QImage drawn = corner(emoji, "emoji");
        const QImage hollow = corner(box, "box");
        QVERIFY(!drawn.isNull() && !hollow.isNull());
        const auto ink = [](const QImage& image) {
            int dark = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    // The comparison counts as 1 for a dark pixel and as 0 for a light one.
                    dark += qGray(image.pixel(x, y)) < 128;
                }
            }
            return dark;
        };
        // A blank picture would also differ from the box and pass the last check, so both must
        // first show some ink.
        QVERIFY(ink(drawn) > 20 && ink(hollow) > 20);
        QVERIFY2(drawn != hollow, "the emoji is drawn as the box of a character no font has");
    }

    // Every glyph that stands for several characters maps to all of them: a ligature
    // reads back as its letters, a conjunct of a complex script as the letters it joins,
    // an Arabic letter in its joined form as the letter. Searching the PDF for "first"
    // finds it.
    void pdfTextLayerGivesBackTheTextOfEveryGlyph_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("font"); // that draws it
        QTest::newRow("fi, fl, ffi, ffl")
            << "The first office files a flag. Baffling waffles: fluffy, official."
            << "Roboto-Black";
        // This font is not among the four bundled ones, and neither is the DejaVuSans of the next
        // row, so both have to be installed on the machine that runs the test.
        QTest::newRow("Devanagari conjuncts") << QString::fromUtf8("क्षमा नमस्ते।") << "Lohit-Devanagari";
        // Joined forms: the font maps its initial, medial and final forms from the Arabic
        // Presentation Forms. (A line of right-to-left text reads back in logical order.)
        QTest::newRow("Arabic letters in their joined forms")
            << QString::fromUtf8("مرحبا بكم") << "DejaVuSans";
    }
    void pdfTextLayerGivesBackTheTextOfEveryGlyph() {
        QFETCH(QString, text);
        QFETCH(QString, font);
        const QString path = wait(FileUtils::textToPDF("en-US", text)).value();
        QVERIFY(!path.isEmpty());
        // Shows that the expected font drew the text; if another one did, the test would say
        // nothing about the joined glyphs of this one.
        QVERIFY2(fontNames(path).contains(font), qPrintable(fontNames(path).join(' ')));
        QString read = run("pdftotext", {"-enc", "UTF-8", path, "-"});
        // pdftotext marks a right-to-left line with embedding controls.
        read.remove(QRegularExpression(QStringLiteral("[\\x{202A}-\\x{202E}]")));
        QCOMPARE(withoutWhiteSpace(read), withoutWhiteSpace(text));
    }

    // More distinct characters without a font than one font of boxes has slots (6,400): the
    // rest go into a second font of boxes, and every one of them reads back.
    void pdfBoxesBeyondOneFontOfBoxesStillReadBack() {
        QString text;
        // 0xF8FF - 0xE000 + 1 = 6,400 characters, which fill the first font of boxes exactly. The
        // 700 that follow have to go into the second.
        for (char32_t code = 0xE000; code <= 0xF8FF; ++code) {
            text += QChar(char16_t(code));
        }
        for (char32_t code = 0xF0000; code < 0xF0000 + 700; ++code) {
            // These codes lie above 0xFFFF and need two QChars each, so fromUcs4() builds the
            // surrogate pair.
            text += QString::fromUcs4(&code, 1);
        }
        text += QLatin1Char('.');
        const QString path = wait(FileUtils::textToPDF("en-US", text)).value();
        QVERIFY(!path.isEmpty());
        const QString read = run("pdftotext", {"-enc", "UTF-8", path, "-"});
        QCOMPARE(withoutWhiteSpace(read), withoutWhiteSpace(text));
        QVERIFY2(fontNames(path).contains("QuillhubMissingGlyph2"), qPrintable(fontNames(path).join(' ')));
    }

    // A piece starts its own line at the margin: no blank from the sentence
    // before is drawn, a line break that ended it is that line's start, and a
    // blank line of the text stays one.
    void pdfPiecesStartAtTheMargin_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines"); // "" for a blank line
        QTest::newRow("sentences") << "Hello world. How are you?  Fine!"
                                   << QStringList{"Hello world.", "How are you?", "Fine!"};
        // The line feed opens the second piece, but that piece begins on a new line anyway, so no
        // blank line may appear.
        QTest::newRow("a line break after a terminator")
            << "End.\nNext line. And more." << QStringList{"End.", "Next line.", "And more."};
        // Of two line feeds the first is the start of the new line and only the second leaves a
        // blank one.
        QTest::newRow("a blank line")
            << "End.\n\nNew part. More." << QStringList{"End.", "", "New part.", "More."};
        QTest::newRow("a line break inside a piece")
            << "One. Two\nthree." << QStringList{"One.", "Two", "three."};
    }
    void pdfPiecesStartAtTheMargin() {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        const QString path = wait(FileUtils::textToPDF("en-US", text)).value();
        QVERIFY(!path.isEmpty());
        const QString boxes = run("pdftotext", {"-bbox-layout", path, "-"});
        // A line element spreads over several rows of the output, so the dot must match line feeds
        // too. The lazy group stops at the first closing tag and so keeps neighbouring lines
        // apart.
        const QRegularExpression lineBox("<line xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\"[^>]*>(.*?)</line>",
                                         QRegularExpression::DotMatchesEverythingOption);
        const QRegularExpression word("<word[^>]*>([^<]*)</word>");
        QList<double> tops;
        QStringList texts;
        for (auto it = lineBox.globalMatch(boxes); it.hasNext();) {
            const auto m = it.next();
            // 20 mm are 56.69 pt. The extra point leaves room for the space a letter keeps on its
            // left, but not for a blank drawn before it.
            QVERIFY2(m.captured(1).toDouble() >= 56.6 && m.captured(1).toDouble() < 57.6,
                     qPrintable(m.captured(0)));
            tops.append(m.captured(2).toDouble());
            QStringList words;
            for (auto w = word.globalMatch(m.captured(3)); w.hasNext();) {
                words << w.next().captured(1);
            }
            texts << words.join(' ');
        }
        // A blank line leaves no box in the output, so the empty entries are taken out before the
        // texts are compared.
        QCOMPARE(texts, lines.filter(QRegularExpression(".")));
        // Lines one pitch apart, two where the text has a blank line.
        QVERIFY(tops.size() >= 2);
        double pitch = 1e9;
        for (int i = 1; i < tops.size(); ++i) {
            // The smallest gap between neighbours is taken as one line. This needs at least one
            // pair without a blank line between them, which every row has.
            pitch = std::min(pitch, tops[i] - tops[i - 1]);
        }
        QVERIFY2(pitch > 10 && pitch < 20, qPrintable(QString::number(pitch)));
        QStringList placed;
        for (int i = 0; i < tops.size(); ++i) {
            // Turns a height into a row number. For "End.", "", "New part.", "More." the tops lie
            // 0, 2 and 3 pitches below the first, so row 1 has no text and is filled with an empty
            // entry before "New part." is placed.
            const int row = qRound((tops[i] - tops[0]) / pitch);
            while (placed.size() < row) {
                placed << QString();
            }
            placed << texts[i];
        }
        QCOMPARE(placed, lines);
    }

    void pdfKeepsTheMarginsAndFlowsOverPagesWithoutDuplicates() {
        // One paragraph of ~40 pages without any terminator, then numbered sentences.
        QString text;
        for (int i = 0; i < 9000; ++i) {
            // No terminator occurs in these 9,000 words, so they form one piece that has to be
            // broken into lines and carried over the pages by itself.
            text += QStringLiteral("word%1 ").arg(i);
        }
        text += QStringLiteral("x");
        for (int i = 0; i < 3000; ++i) {
            // The first sentence still belongs to the long paragraph, as nothing ended it. The
            // other 2,999 each take a line of their own, which at no more than 72 lines a page is
            // over 40 pages.
            text += QStringLiteral(" Sentence number %1 ends here.").arg(i);
        }
        const QString path = wait(FileUtils::textToPDF("en-US", text)).value();
        QVERIFY(!path.isEmpty());
        const QString read = run("pdftotext", {"-enc", "UTF-8", path, "-"});
        QCOMPARE(withoutWhiteSpace(read), withoutWhiteSpace(text)); // no line twice, none lost
        // Takes what stands between "Pages:" and the end of that line. If pdfinfo fails, the
        // number becomes 0 and the next check reports it.
        const int pages = run("pdfinfo", {path}).section("Pages:", 1).section('\n', 0, 0).trimmed().toInt();
        QVERIFY2(pages > 60, qPrintable(QString::number(pages)));

        // Every word lies inside the 20 mm margins (56.69 pt) of its A4 page.
        const QString boxes = run("pdftotext", {"-bbox", "-f", "1", "-l", "3", path, "-"});
        const QRegularExpression word(
            "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\"");
        // The starting values lie beyond any page, so the first word replaces all four.
        double minX = 1e9, minY = 1e9, maxX = 0, maxY = 0;
        int words = 0;
        for (auto it = word.globalMatch(boxes); it.hasNext(); ++words) {
            const auto m = it.next();
            minX = std::min(minX, m.captured(1).toDouble());
            minY = std::min(minY, m.captured(2).toDouble());
            maxX = std::max(maxX, m.captured(3).toDouble());
            maxY = std::max(maxY, m.captured(4).toDouble());
        }
        // Guards the limits below: if the pattern matched few words or none, the extremes would
        // mean little.
        QVERIFY(words > 500);
        QVERIFY2(minX >= 56.6 && minX < 58, qPrintable(QString::number(minX)));
        QVERIFY2(minY >= 56.6 && minY < 60, qPrintable(QString::number(minY)));
        // The upper limit, 538.68 pt, is the right margin. The lower one, 478.58 pt, shows that
        // lines really come near it; the 60 pt between them allow for a word that did not fit and
        // moved to the next line.
        QVERIFY2(maxX <= 595.28 - 56.6 && maxX > 595.28 - 56.7 - 60, qPrintable(QString::number(maxX)));
        // The same at the bottom: no word goes below 785.29 pt, and the lowest one comes within
        // about one line of it.
        QVERIFY2(maxY <= 841.89 - 56.6 && maxY > 841.89 - 56.7 - 20, qPrintable(QString::number(maxY)));
    }

    void pdfOfNoPiecesIsOneBlankPage_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("one space") << " ";
    }
    void pdfOfNoPiecesIsOneBlankPage() {
        QFETCH(QString, text);
        const QString path = wait(FileUtils::textToPDF("en-US", text)).value();
        QVERIFY(!path.isEmpty());
        QVERIFY2(run("pdfinfo", {path}).contains(QRegularExpression("Pages:\\s+1\\n")), qPrintable(path));
        // Even a blank page gives a form feed in the output, which withoutWhiteSpace() removes.
        QCOMPARE(withoutWhiteSpace(run("pdftotext", {path, "-"})), QString());
    }

    // A letter none of the bundled fonts has but a system font does (Georgian in
    // DejaVu Sans) is drawn by that font, in line with the pieces around it.
    void pdfDrawsWithASystemFontWhereTheBundledOnesEndTogetherWithThem() {
        // The sentence in the middle needs two fonts, since the Latin letters around the Georgian
        // ones come from Roboto. DejaVu Sans has to be installed for this test.
        const QString text = QString::fromUtf8("Before it. Georgian ა and ბ here. After it.");
        const QString path = wait(FileUtils::textToPDF("en-US", text)).value();
        QVERIFY(!path.isEmpty());
        // If the change of font moved the letters off the line, pdftotext would split the
        // sentence. Only three entries are compared, because the form feed at the end of the page
        // would count as a fourth.
        QCOMPARE(run("pdftotext", {"-enc", "UTF-8", path, "-"}).split('\n', Qt::SkipEmptyParts).mid(0, 3),
                 (QStringList{"Before it.", QString::fromUtf8("Georgian ა and ბ here."), "After it."}));
        const QString fonts = run("pdffonts", {path});
        QVERIFY2(fonts.contains("DejaVuSans") && fonts.contains("Roboto-Black"), qPrintable(fonts));
    }

    void pdfTakesAnyText() {
        // NUL, lone surrogates, controls, RTL and combining marks: the document is still made.
        QString text = QString::fromUtf8("a\0b. ", 5);
        // A high surrogate followed by "x", and further on a low one after a blank: neither can
        // form a pair.
        text += QChar(0xD800);
        text += QStringLiteral("x. ");
        text += QChar(0xDC00);
        text += QString::fromUtf8("\x01\x7f \xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d. e\xcc\x81!");
        const QString path = wait(FileUtils::textToPDF("ja-JP", text)).value();
        QVERIFY(!path.isEmpty());
        const QString read = run("pdftotext", {"-enc", "UTF-8", path, "-"});
        // The Hebrew word may come back in logical or in visual order, depending on the reader, so
        // both are accepted. The controls and lone surrogates cannot be expected back and are not
        // looked for.
        QVERIFY2(read.contains(QString::fromUtf8("\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d")) ||
                     read.contains(QString::fromUtf8("\xd7\x9d\xd7\x95\xd7\x9c\xd7\xa9")),
                 qPrintable(read));
    }

    void pdfExportKeepsTheEventLoopRunning() {
        QString text;
        // So many pieces make the layout take long enough for the timer below to fire while it is
        // still going on.
        for (int i = 0; i < 60000; ++i) {
            text += QStringLiteral("Line %1 of a long scan. ").arg(i);
        }
        QCoro::Task<Result<QString>> export_ = FileUtils::textToPDF("en-US", text);
        QVERIFY(!export_.isReady()); // the layout is not done inside the call
        bool tickedDuringExport = false;
        // The timer can fire only once wait() runs the event loop. If the layout held the UI
        // thread, the timer would get its turn after the export had ended, and the flag would stay
        // false.
        QTimer::singleShot(0, [&] { tickedDuringExport = !export_.isReady(); });
        const QString path = wait(std::move(export_)).value();
        QVERIFY(tickedDuringExport);
        QVERIFY(!path.isEmpty());
    }

    // --- RTF: App's side with the host's real handler behind the channel ---

    void rtfExportGoesThroughTheHost_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("Hello") << "Hello";
        // Braces and backslashes have a meaning in RTF. Unless they are escaped, \par and \b0
        // would act as commands and vanish from the text that is read back.
        QTest::newRow("lines, Japanese, braces, backslashes, control words")
            << QString::fromUtf8("第一行 {braces}\nsecond \\par \\b0 line\n\n日本語！");
        QTest::newRow("emoji, RTL, combining") << QString::fromUtf8("😀 👍🏽 שלום e\xcc\x81");
    }
    void rtfExportGoesThroughTheHost() {
        QFETCH(QString, text);
        m_host = std::make_unique<AppDelegate>();
        m_host->registerUtilsChannel(m_engine->engine().messenger());
        clearLog();
        const QString path = wait(FileUtils::textToRTF(text)).value();
        QVERIFY(!path.isEmpty());
        QCOMPARE(exported(".rtf"), QStringList{QFileInfo(path).fileName()});
        // The whole log is compared: a successful RTF export writes this one line, with no success
        // message as TXT and PDF have.
        QCOMPARE(log(), QStringList{"'" + LoggerUtils::excerpt(text) + "' write rtf:" + path});
        QCOMPARE(storage_test::rtfTextByUnrtf(path), text);
    }

    void rtfHostAnswersAndFailures_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("loggedError");
        // An answer other than true counts as a failure, even the number 1 in the next row.
        // Neither adds a line to the log, unlike an error.
        QTest::newRow("host answers false") << "false"
                                            << "";
        QTest::newRow("host answers a number") << "number"
                                               << "";
        QTest::newRow("host answers an error") << "error"
                                               << "text to RTF error:disk: it is gone";
        // The caller cannot tell a channel without a handler from a handler that does not know the
        // method: both rows expect the same message.
        QTest::newRow("host has no handler")
            << "none"
            << "text to RTF error:method textToRTF is not implemented on app.channel.utils";
        QTest::newRow("handler knows no such method")
            << "not-implemented"
            << "text to RTF error:method textToRTF is not implemented on app.channel.utils";
    }
    void rtfHostAnswersAndFailures() {
        QFETCH(QString, answer);
        QFETCH(QString, loggedError);
        QVariant received;
        if (answer != "none") {
            // The channel object is a temporary; its handler stays registered with the engine's
            // messenger after it is gone. The handler refers to this function's locals, so no call
            // may reach it once the test has returned.
            runtime::MethodChannel(ChannelUtils::kChannel, &m_engine->engine().messenger())
                .setMethodCallHandler([&](const runtime::MethodCall& call, runtime::MethodResult result) {
                    received = call.arguments;
                    if (answer == "false") {
                        result.success(false);
                    } else if (answer == "number") {
                        result.success(1);
                    } else if (answer == "error") {
                        result.error("disk", "it is gone");
                    } else {
                        result.notImplemented();
                    }
                });
        }
        const QString text = QString::fromUtf8("line 1\nzeile 2 ü 日本");
        clearLog();
        QVERIFY(!wait(FileUtils::textToRTF(text)));
        // Nothing is left of a document the host did not write, not even the empty file made for it.
        QCOMPARE(exported(".rtf"), QStringList());
        const QStringList logged = log();
        QVERIFY(!logged.isEmpty());
        const QString prefix = "'" + LoggerUtils::excerpt(text) + "' write rtf:";
        QVERIFY(logged.first().startsWith(prefix));
        // A failed export does not give its path back, so the path is taken from the log line and
        // then checked for its shape.
        const QString path = logged.first().mid(prefix.size());
        QVERIFY(QRegularExpression("^" + QRegularExpression::escape(appFolder()) + "/\\d{17}\\.rtf$")
                    .match(path)
                    .hasMatch());
        const QStringList expectedLog =
            loggedError.isEmpty() ? QStringList{prefix + path} : QStringList{prefix + path, loggedError};
        QCOMPARE(logged, expectedLog);
        // Without a handler nothing was received, so there is nothing to compare.
        if (answer != "none") {
            // Passed on unchanged, "path" and "text" as texts.
            QCOMPARE(received, QVariant(QVariantMap{{"path", path}, {"text", text}}));
        }
    }

    void channelWithoutEngineIsLoggedFalse() {
        // From here on documents(), appFolder() and log() must not be called, as they go through
        // the engine. The reset in cleanup() then finds nothing left to do.
        m_engine.reset(); // no messenger attached any more
        QVERIFY(!wait(ChannelUtils::textToRTF("/tmp/x.rtf", "x")));
    }

    // --- opening ---

    void openFileHandsTheFileUrlToTheDesktop_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "plain.txt";
        // Read as the text of a URL, "#" would begin a fragment and "%20" would turn into a blank.
        // The name survives only if the path is converted as a local file.
        QTest::newRow("spaces and non-ASCII") << QString::fromUtf8("with space ü 日本 #1 %20.pdf");
    }
    void openFileHandsTheFileUrlToTheDesktop() {
        QFETCH(QString, name);
        const QString path = appFolder() + "/" + name;
        clearLog();
        QVERIFY(!wait(FileUtils::openFile(path)));
        // A missing file is refused before the desktop is asked.
        QVERIFY(m_engine->urlOpener().opened.isEmpty());
        // Creates the empty file; the temporary QFile closes it again at the end of the statement.
        QVERIFY(QFile(path).open(QIODevice::WriteOnly));
        QVERIFY(wait(FileUtils::openFile(path)));
        QCOMPARE(m_engine->urlOpener().opened.size(), 1);
        QCOMPARE(m_engine->urlOpener().opened.first().toLocalFile(), path);
        QVERIFY(m_engine->urlOpener().opened.first().isLocalFile());
        // The file exists now, so the failure that follows is the desktop's refusal. It adds no
        // line of its own to the log.
        m_engine->urlOpener().answerOpen = false;
        QVERIFY(!wait(FileUtils::openFile(path)));
        QCOMPARE(log(), (QStringList{"open file path: " + path + " exist: false",
                                     "open file path: " + path + " exist: true",
                                     "open file path: " + path + " exist: true"}));
    }

    void agreementIsCopiedOnceThenReused_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("privacy") << "privacy_agreement";
        QTest::newRow("user") << "user_agreement";
    }
    void agreementIsCopiedOnceThenReused() {
        QFETCH(QString, name);
        const QString asset = "assets/agreement/" + name + ".pdf";
        const QString local = appFolder() + "/" + name + ".pdf";
        clearLog();
        wait(FileUtils::openAssetsPDF(name, asset));
        // The local copy is tried first. As it is not there, the asset is written out and the copy
        // is tried a second time, hence the two "open file path" lines.
        QCOMPARE(log(), (QStringList{"open local pdf:" + local, "open file path: " + local + " exist: false",
                                     "write local pdf:" + asset, "open file path: " + local + " exist: true",
                                     "open local pdf success"}));
        QCOMPARE(readFile(local), readFile(":/" + asset));
        QCOMPARE(m_engine->urlOpener().opened, QList<QUrl>{QUrl::fromLocalFile(local)});

        // Later openings use the copy as it is, even when it was replaced meanwhile.
        QFile replaced(local);
        QVERIFY(replaced.open(QIODevice::WriteOnly));
        // Different contents reveal whether the second opening writes the asset again.
        replaced.write("another file");
        replaced.close();
        clearLog();
        wait(FileUtils::openAssetsPDF(name, asset));
        QCOMPARE(log(), (QStringList{"open local pdf:" + local, "open file path: " + local + " exist: true",
                                     "open local pdf success"}));
        QCOMPARE(readFile(local), QByteArray("another file"));
    }

    void agreementsAreRealDocumentsAboutThisProgram() {
        for (const QString name : {"privacy_agreement", "user_agreement"}) {
            const QString local = appFolder() + "/" + name + ".pdf";
            wait(FileUtils::openAssetsPDF(name, "assets/agreement/" + name + ".pdf"));
            // simplified() turns line breaks into single blanks, so phrases that the layout breaks
            // across two lines are found as well.
            const QString text = run("pdftotext", {"-enc", "UTF-8", local, "-"}).simplified();
            QVERIFY2(text.contains("quillhub") && text.contains("offline"), qPrintable(text.left(300)));
        }
        // The loop above has already made this copy by opening the agreement.
        const QString privacy = run("pdftotext", {appFolder() + "/privacy_agreement.pdf", "-"}).simplified();
        QVERIFY(privacy.contains("sends nothing anywhere"));
        QVERIFY(privacy.contains("makes no network requests"));
    }

    void agreementFailuresAreLogged_data() {
        QTest::addColumn<QString>("failure");
        QTest::newRow("missing asset") << "asset";
        QTest::newRow("desktop refuses") << "refuse";
        QTest::newRow("no application folder") << "folder";
    }
    void agreementFailuresAreLogged() {
        QFETCH(QString, failure);
        QString asset = "assets/agreement/user_agreement.pdf";
        const QString local = appFolder() + "/user_agreement.pdf";
        if (failure == "asset") {
            // Only the asset is wrong; the name of the local copy stays the same, so the check
            // that no such file was made still applies.
            asset = "assets/agreement/missing.pdf";
        } else if (failure == "refuse") {
            m_engine->urlOpener().answerOpen = false;
        } else {
            // The log lives in the folder that is about to be removed, so its pending lines are
            // written first.
            LoggerUtils::flush();
            QVERIFY(QDir(appFolder()).removeRecursively());
        }
        clearLog();
        wait(FileUtils::openAssetsPDF("user_agreement", asset));
        const QStringList messages = log();
        // This row ends in success: a missing folder is made again and the agreement opens.
        if (failure == "folder") {
            // The copy makes its folder: the log's own writer may not have made it yet.
            QCOMPARE(messages.last(), QStringLiteral("open local pdf success"));
            QCOMPARE(readFile(local), readFile(":/" + asset));
            return;
        }
        QCOMPARE(messages.last(), "open assets pdf failed:" + asset);
        if (failure == "asset") {
            // The reason in the middle of the line is left open; what counts is that one such line
            // names the asset.
            QCOMPARE(messages
                         .filter(QRegularExpression(
                             "^open assets pdf error:.+, url:" + QRegularExpression::escape(asset) + "$"))
                         .size(),
                     1);
            QVERIFY(!QFileInfo::exists(local));
        } else if (failure == "refuse") {
            // The same first four messages as in a successful first opening, with the failure in
            // place of the success. The fourth shows that the copy was made, and that only the
            // desktop refused it.
            QCOMPARE(messages.size(), 5);
            QCOMPARE(messages[3], "open file path: " + local + " exist: true");
        }
    }

    void websiteOpensInTheBrowser() {
        const QString address = AppSettings::websiteAddress();
        QVERIFY(QUrl(address).isValid() && QUrl(address).scheme() == "https");
        QCOMPARE(AppSettings::value("websiteAddress"), QVariant(address));
        // An unknown key gives an invalid QVariant, not an empty text.
        QVERIFY(!AppSettings::value("noSuchKey").isValid());
        QVERIFY(wait(FileUtils::openURL()));
        QCOMPARE(m_engine->urlOpener().opened, QList<QUrl>{QUrl(address)});

        m_engine->urlOpener().answerCanOpen = false;
        clearLog();
        QVERIFY(!wait(FileUtils::openURL()));
        QCOMPARE(log(), QStringList{"open url failed:" + address});
        // Still the one address opened above: when the desktop says it cannot open the address, it
        // is not asked to.
        QCOMPARE(m_engine->urlOpener().opened.size(), 1);
    }
};

QUILLHUB_STORAGE_TEST_MAIN(TestDocuments)
#include "tst_documents.moc"
