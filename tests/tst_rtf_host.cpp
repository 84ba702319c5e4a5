// The host's utility channel and its RTF writer, read back by unrtf and LibreOffice.

#include "host/app_delegate.h"
#include "host/main_host_window.h"
#include "host/rtf_writer.h"
#include "runtime/engine.h"
#include "runtime/method_channel.h"
#include "tests/support/captured_stdout.h"
#include "tests/support/storage_support.h"
#include "tests/support/test_engine.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Text full of RTF syntax that must come back as plain letters. Its braces do not balance, with
// four opening and five closing, so one left unescaped would upset the group structure. \bin5
// would make a reader take the next five bytes as raw data.
QString hostile() {
    QString text = QString::fromUtf8(
        "{\\rtf1 \\par \\b bold} \\u12345? {\\*\\generator x}}}}{{ \\\\ \\'e9 \\bin5 abcde");
    return text;
}

} // namespace

// Each test gets a fresh engine and delegate, but the temporary folder is shared, so tests use
// their own file names. Some go through the method channel, others call the delegate or the writer
// directly.
class TestRtfHost : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    std::unique_ptr<runtime::Engine> m_engine;
    std::unique_ptr<AppDelegate> m_delegate;

    // Sends the call by channel name through the engine's messenger, as a client would, and runs
    // the event loop until the reply comes. The channel is local and stays alive until then.
    runtime::MethodReply call(const QString& method, const QVariant& arguments) {
        runtime::MethodChannel channel(QString::fromLatin1(AppDelegate::kUtilsChannel),
                                       &m_engine->messenger());
        return QCoro::waitFor(channel.invoke(method, arguments));
    }

private Q_SLOTS:
    void init() {
        m_engine = std::make_unique<runtime::Engine>();
        m_delegate = std::make_unique<AppDelegate>();
        m_delegate->registerUtilsChannel(m_engine->messenger());
    }
    void cleanup() {
        // The delegate registered itself with the engine's messenger, so it goes first, while that
        // messenger still exists.
        m_delegate.reset();
        m_engine.reset();
    }

    void writerKeepsStructureAndText_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("Hello") << "Hello";
        QTest::newRow("empty") << "";
        QTest::newRow("control words, braces, backslashes") << hostile();
        QTest::newRow("lines and Japanese")
            << QString::fromUtf8("一行目\n二行目：日本語のテキスト。\n\nthird");
        QTest::newRow("emoji beyond the BMP") << QString::fromUtf8("😀 𝄞 👩‍👩‍👧 🇯🇵");
        // The bytes cc 81 are U+0301, a separate combining accent. The comparison goes by code
        // unit, so composing e and the accent into one é would fail.
        QTest::newRow("right-to-left and combining")
            << QString::fromUtf8("שלום עולם مرحبا e\xcc\x81 a\xcc\x8a\xcc\x81");
        QTest::newRow("Latin-1 and specials") << QString::fromUtf8("é ß ¿ © ÿ ~ \x7f end");
    }
    void writerKeepsStructureAndText() {
        QFETCH(QString, text);
        const QByteArray rtf = rtf::textToRtf(text);
        QVERIFY(rtf.startsWith("{\\rtf1"));
        QVERIFY(rtf.endsWith('}'));
        int depth = 0;
        for (qsizetype i = 0; i < rtf.size(); ++i) {
            const char c = rtf[i];
            QVERIFY2(uchar(c) < 0x80, "only ASCII in the document");
            if (c == '\\') {
                // Skipping one character is enough: in \{ it passes over the escaped brace, and in
                // \par or \'fc the characters left over are no braces or backslashes.
                ++i; // an escaped character or the first letter of a control word
            } else if (c == '{') {
                ++depth;
            } else if (c == '}') {
                --depth;
                // The outer group may close only at the last byte. A text brace left unescaped
                // could end the document early even if the total still came out even.
                QVERIFY(depth > 0 || i == rtf.size() - 1);
            }
        }
        QCOMPARE(depth, 0);
        const QString path = m_dir.filePath(QStringLiteral("w.rtf"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(rtf);
        file.close();
        QCOMPARE(storage_test::rtfTextByUnrtf(path), text);
    }

    void writerLineEndsAndTabs_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("body");
        // The expected body includes the brace that closes the document. The newline after \par
        // ends the control word and is not text to an RTF reader.
        QTest::newRow("LF") << "a\nb" << QByteArray("a\\par\nb}");
        QTest::newRow("CRLF is one break") << "a\r\nb" << QByteArray("a\\par\nb}");
        QTest::newRow("CR") << "a\rb" << QByteArray("a\\par\nb}");
        // The space ends the control word; without it, \tabb would be read as one different word.
        QTest::newRow("tab") << "a\tb" << QByteArray("a\\tab b}");
        QTest::newRow("NUL and lone surrogates stay escapes")
            << QString(QChar(0)) + QChar(0xD800) + "x" + QChar(0xDFFF)
            << QByteArray("\\u0?\\u-10240?x\\u-8193?}");
        // U+1F600 is the pair D83D DE00, and each half gets its own escape: 55357 - 65536 = -10179
        // and 56832 - 65536 = -8704.
        QTest::newRow("emoji as a surrogate pair")
            << QString::fromUtf8("😀") << QByteArray("\\u-10179?\\u-8704?}");
        QTest::newRow("ü falls back to its code-page byte")
            << QString::fromUtf8("ü") << QByteArray("\\u252\\'fc}");
        // Here code point and byte differ: U+20AC is 8364 but byte 0x80, U+201E is 8222 but byte
        // 0x84.
        QTest::newRow("€ and „ from the code page's upper half")
            << QString::fromUtf8("€„") << QByteArray("\\u8364\\'80\\u8222\\'84}");
        // U+0085 must not become byte 0x85, which stands for another character in the code page.
        // 26085 stays positive as it is below 32768.
        QTest::newRow("no code-page byte: C1 control, Han")
            << QString::fromUtf8("\u0085日") << QByteArray("\\u133?\\u26085?}");
    }
    void writerLineEndsAndTabs() {
        QFETCH(QString, text);
        QFETCH(QByteArray, body);
        const QByteArray rtf = rtf::textToRtf(text);
        // Anchoring on the end of the header makes this a check of the whole body, so extra output
        // before the first expected character fails too.
        QVERIFY2(rtf.endsWith("\\fs24 " + body), rtf.constData());
    }

    void windows1252FallbackIsTheCodePagesOwn() {
        // Every UTF-16 code unit against ICU's table of the code page.
        QStringDecoder decoder("windows-1252");
        QVERIFY(decoder.isValid());
        QHash<char16_t, uchar> expected;
        // From 0xA0 up, byte and code point are the same number.
        for (int byte = 0xA0; byte <= 0xFF; ++byte) {
            expected.insert(char16_t(byte), uchar(byte));
        }
        for (int byte = 0x80; byte < 0xA0; ++byte) {
            const QString decoded = decoder.decode(QByteArray(1, char(byte)));
            QCOMPARE(decoded.size(), 1);
            if (decoded[0].unicode() >= 0xA0) { // bytes the code page leaves unused decode to C1 controls
                expected.insert(decoded[0].unicode(), uchar(byte));
            }
        }
        // The upper 96 bytes plus 27 of the 32 between 0x80 and 0x9F; the other five are unused.
        QCOMPARE(expected.size(), 96 + 27);
        // The counter is an int because a char16_t would wrap after 0xFFFF and the loop would not
        // end.
        for (int unit = 0x80; unit <= 0xFFFF; ++unit) {
            // Units missing from the table are expected to give 0, meaning no byte exists.
            QCOMPARE(rtf::windows1252Byte(char16_t(unit)), expected.value(char16_t(unit), 0));
        }
    }

    void readerWithoutUnicodeShowsTheLetters() {
        // unrtf's plain-text mode ignores \u and prints the fallback byte (as Latin-1).
        const QString text =
            QString::fromUtf8("Grüße aus Köln: Äpfel, Öl, Übermut; café, naïve, señor, ÿ £ ©");
        const QString path = m_dir.filePath(QStringLiteral("fallback.rtf"));
        QVERIFY(m_delegate->textToRTF(path, text));
        QProcess unrtf;
        unrtf.start(QStringLiteral("unrtf"), {QStringLiteral("--text"), path});
        QVERIFY(unrtf.waitForFinished(60000));
        QCOMPARE(unrtf.exitCode(), 0);
        const QString shown = QString::fromLatin1(unrtf.readAllStandardOutput()).trimmed();
        // unrtf prints header lines first, so only the end is compared, and the newline in front
        // proves that nothing precedes the text on its line. All the letters are in Latin-1; a €
        // would come back as a control character.
        QVERIFY2(shown.endsWith(QLatin1Char('\n') + text), qPrintable(shown));
    }

    void libreOfficeReadsTheSameText() {
        if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty()) {
            QSKIP("LibreOffice is not installed (scripts/setup.sh --extras); unrtf reads the RTF in the "
                  "other tests");
        }
        const QStringList texts{"Hello",
                                hostile(),
                                QString::fromUtf8("一行目\n二行目：日本語。かな、カナ！\n\n最後"),
                                QString::fromUtf8("😀 𝄞 👍🏽 and שלום e\xcc\x81\ttab"),
                                QString::fromUtf8("Zeile ü\r\nnext"),
                                QString::fromUtf8("Grüße, Äpfel, Öl, Übermut, ß; café, naïve, € 5 – „so“ …")};
        QStringList paths;
        for (int i = 0; i < texts.size(); ++i) {
            paths.append(m_dir.filePath(QStringLiteral("lo%1.rtf").arg(i)));
            QVERIFY(m_delegate->textToRTF(paths.last(), texts[i]));
        }
        const QStringList read = storage_test::rtfTextsByLibreOffice(paths);
        // Checked before the loop, which indexes both lists with the same number.
        QCOMPARE(read.size(), texts.size());
        for (int i = 0; i < texts.size(); ++i) {
            QString expected = texts[i];
            // The writer turns CRLF into one paragraph break, which reads back as a single
            // newline.
            expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            QCOMPARE(read[i], expected);
        }
    }

    void textToRtfWritesAndSaysSo() {
        const QString path = m_dir.filePath(QStringLiteral("日本 file.rtf"));
        // The temporary QFile closes at the end of the statement and leaves an empty file, so the
        // call has to write over an existing one.
        QVERIFY(QFile(path).open(QIODevice::WriteOnly)); // the empty file App makes first
        // Capturing starts before the call, and take() comes before the checks, so the message is
        // collected whatever they find.
        CapturedStdout out;
        const runtime::MethodReply reply =
            call("textToRTF", QVariantMap{{"path", path}, {"text", QString::fromUtf8("Hello\n世界")}});
        const QString console = out.take();
        QVERIFY(reply.isSuccess());
        QCOMPARE(reply.value, QVariant(true));
        QCOMPARE(console, "RTF文件写入" + path + "成功！\n");
        QCOMPARE(storage_test::rtfTextByUnrtf(path), QString::fromUtf8("Hello\n世界"));
    }

    void replacesLongerContent() {
        const QString path = m_dir.filePath(QStringLiteral("replace.rtf"));
        QVERIFY(m_delegate->textToRTF(path, QString(10000, QLatin1Char('x'))));
        // Five letters over ten thousand: the old content has to go, not just be overwritten at
        // its start.
        QVERIFY(m_delegate->textToRTF(path, QStringLiteral("short")));
        QCOMPARE(storage_test::rtfTextByUnrtf(path), QStringLiteral("short"));
    }

    void badCallsAreAnsweredFalse_data() {
        QTest::addColumn<QVariant>("arguments");
        const QString path = QDir::tempPath() + "/never-written.rtf";
        QTest::newRow("no arguments") << QVariant();
        QTest::newRow("a list") << QVariant(QVariantList{path, "text"});
        QTest::newRow("a string") << QVariant(path);
        // QVariant could convert 5 to the string "5", but the handler must refuse it rather than
        // write it.
        QTest::newRow("a number value") << QVariant(QVariantMap{{"path", path}, {"text", 5}});
        QTest::newRow("a null value") << QVariant(QVariantMap{{"path", path}, {"text", QVariant()}});
        QTest::newRow("a list value") << QVariant(QVariantMap{{"path", path}, {"text", QVariantList{"a"}}});
        QTest::newRow("text missing") << QVariant(QVariantMap{{"path", path}});
        QTest::newRow("path missing") << QVariant(QVariantMap{{"text", "x"}});
        QTest::newRow("empty path") << QVariant(QVariantMap{{"path", ""}, {"text", "x"}});
    }
    void badCallsAreAnsweredFalse() {
        QFETCH(QVariant, arguments);
        const QString path = QDir::tempPath() + "/never-written.rtf";
        // The path is a fixed name in the system's temporary folder, so a leftover from an earlier
        // run would spoil the check that nothing was written. It must match the path in the data
        // function.
        QFile::remove(path);
        const runtime::MethodReply reply = call("textToRTF", arguments);
        // Bad arguments count as an answered call with the value false, not as an error reply.
        QVERIFY(reply.isSuccess());
        QCOMPARE(reply.value, QVariant(false));
        QVERIFY(!QFileInfo::exists(path));
    }

    void missingFolderIsAFailure() {
        const QString path = m_dir.filePath(QStringLiteral("no/such/folder/x.rtf"));
        CapturedStdout out;
        const runtime::MethodReply reply = call("textToRTF", QVariantMap{{"path", path}, {"text", "x"}});
        QCOMPARE(out.take(), "RTF文件写入" + path + "失败\n");
        QCOMPARE(reply.value, QVariant(false));
        // The missing folders must not be created along the way.
        QVERIFY(!QFileInfo::exists(path));
    }

    void fullDiskIsAFailure() {
        if (!storage_test::canMount()) {
            QSKIP("needs root and a private mount namespace for a small file system");
        }
        const QString folder = m_dir.filePath(QStringLiteral("small"));
        // The helper returns an error text, so an empty string means the mount worked.
        QCOMPARE(storage_test::mountTmpfs(folder, 64), QString());
        const QString path = folder + "/x.rtf";
        // Made before the disk is filled, so the file already exists and what lacks room is its
        // content.
        QVERIFY(QFile(path).open(QIODevice::WriteOnly));
        QVERIFY(storage_test::fillDisk(folder));
        const runtime::MethodReply reply =
            call("textToRTF", QVariantMap{{"path", path}, {"text", QString(100000, QLatin1Char('y'))}});
        QCOMPARE(reply.value, QVariant(false));
    }

    void otherMethodsAreNotImplemented_data() {
        QTest::addColumn<QString>("method");
        QTest::newRow("other") << "shareText";
        QTest::newRow("case differs") << "texttortf";
        QTest::newRow("empty") << "";
    }
    void otherMethodsAreNotImplemented() {
        QFETCH(QString, method);
        // The arguments are valid, so only the method name can cause the refusal. The reply
        // differs from the false given for bad arguments, and names are matched with their case.
        QVERIFY(
            call(method, QVariantMap{{"path", m_dir.filePath("y.rtf")}, {"text", "x"}}).isNotImplemented());
        QVERIFY(!QFileInfo::exists(m_dir.filePath("y.rtf")));
    }

    void fiveMegabytes() {
        const QString path = m_dir.filePath(QStringLiteral("big.rtf"));
        QString text;
        text.reserve(5 * 1024 * 1024);
        // size() counts UTF-16 units, not bytes. Lines of 27 units are added until 5,242,880 is
        // reached, so the text ends on a whole line, slightly over. Each line needs Unicode
        // escapes, escaped braces and a paragraph break.
        while (text.size() < 5 * 1024 * 1024) {
            text += QString::fromUtf8("line with 日本語 and {braces}\n");
        }
        QVERIFY(m_delegate->textToRTF(path, text));
        QCOMPARE(storage_test::rtfTextByUnrtf(path), text);
    }
};

QUILLHUB_STORAGE_TEST_MAIN(TestRtfHost)
#include "tst_rtf_host.moc"
