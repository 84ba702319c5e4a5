// The pen's text frames: the decimal-text marker test, collecting and decoding
// between the markers, spacing by scan language, and what reaches the shared text.

#include "tests/support/ble_test_support.h"
#include "tests/support/test_engine.h"
#include "ui/link/ble_common.h"
#include "ui/link/ble_frames.h"
#include "ui/my_app.h"
#include "ui/provider/app_scope.h"
#include "ui/provider/ble_result_provider.h"
#include "ui/widgets/page.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QTest>

using ByteList = QList<QByteArray>;

namespace {

// Takes int values so that bytes above 127 and zero can be listed in plain decimal. The cast keeps
// the bit pattern: 191 becomes the byte 0xBF even where char is signed.
QByteArray bytes(std::initializer_list<int> values) {
    QByteArray out;
    for (int value : values) {
        out.append(static_cast<char>(value));
    }
    return out;
}

const QByteArray kStart = QByteArrayLiteral("[START]");
const QByteArray kEnd = QByteArrayLiteral("[END]");

} // namespace

// Each test gets its own engine, app, page and receiver. Chunks go straight into
// _handleReceiverData(), as if the pen had notified them, and the outcome is read back from three
// places: the shared text controller, the receive buffer and the log.
class TestFrames : public QObject {
    Q_OBJECT
private:
    // Declared in the order init() builds them, so destruction without cleanup() would also end
    // the receiver first and the engine last.
    std::unique_ptr<TestEngine> m_engine;
    std::unique_ptr<MyApp> m_app;
    // Not owned here. The factory lambda in init() sets it, and whoever ends the page has to null
    // it, because text() reaches the controller through it.
    Page* m_home = nullptr;
    std::unique_ptr<CommonBle> m_ble;

    // Looked up through the page's scope on each call, so it may be used only while m_home points
    // to a living page.
    TextController& text() { return AppScope::of(m_home)->bleResultProvider().textController(); }
    // Goes through the same "langId:" command the app would send. An empty id sends the bare
    // prefix, which sets the empty language.
    void setLanguage(const QString& langId) {
        // Not connected: only the scan language changes, nothing is written.
        QCoro::waitFor(m_ble->sendData(QStringLiteral("langId:") + langId));
    }

private Q_SLOTS:
    void init() {
        m_engine = std::make_unique<TestEngine>(); // no BLE plug-in: the receiver alone
        // Has to come before the app exists; later it would delete what the running app had
        // already written there.
        QDir(m_engine->directories().documentsDirectory()).removeRecursively();
        // The assignment is also the return value: the app receives the new page and the test
        // keeps a pointer to it.
        m_app = std::make_unique<MyApp>([this] { return m_home = new Page; });
        m_app->show();
        // The page may be created only once the event loop has run, so this spins the loop. Going
        // on earlier would hand a null context to CommonBle below.
        QTRY_VERIFY(m_home);
        m_ble = std::make_unique<CommonBle>(m_home);
    }
    // The reverse of init(): the receiver refers to the page, the page lives in the app, and the
    // app runs on the engine.
    void cleanup() {
        m_ble.reset();
        m_app.reset();
        m_home = nullptr;
        m_engine.reset();
    }

    void decimalText_data() {
        QTest::addColumn<QByteArray>("chunk");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("no bytes") << QByteArray() << QByteArray("[]");
        QTest::newRow("two bytes") << QByteArray("Hi") << QByteArray("[72, 105]");
        // 255 shows that bytes are printed unsigned, since a signed char would give -1. The pairs
        // 9, 10 and 99, 100 sit on both sides of the steps from one digit to two and from two to
        // three.
        QTest::newRow("smallest and largest")
            << bytes({0, 255, 9, 10, 99, 100}) << QByteArray("[0, 255, 9, 10, 99, 100]");
        QTest::newRow("start marker") << kStart << QByteArray("[91, 83, 84, 65, 82, 84, 93]");
    }
    void decimalText() {
        QFETCH(QByteArray, chunk);
        QFETCH(QByteArray, text);
        QCOMPARE(BleFrames::decimalText(chunk), text);
    }

    // The last two columns are independent answers: a chunk may hold both markers, and each test
    // reports only its own.
    void markers_data() {
        QTest::addColumn<QByteArray>("chunk");
        QTest::addColumn<bool>("start");
        QTest::addColumn<bool>("end");
        QTest::newRow("exactly [START]") << kStart << true << false;
        QTest::newRow("exactly [END]") << kEnd << false << true;
        QTest::newRow("text") << QByteArray("Hello") << false << false;
        QTest::newRow("empty") << QByteArray() << false << false;
        QTest::newRow("[START] amid text") << QByteArray("ab[START]cd") << true << false;
        QTest::newRow("both in one chunk") << QByteArray("[START]Hi[END]") << true << true;
        // The search runs over decimal text, not bytes. This chunk reads "[191, 83, 84, 65, 82,
        // 84, 93]", which contains "91, 83, 84, 65, 82, 84, 93" because 191 ends in the digits of
        // 91, the code of the opening bracket. Callers must expect this match.
        QTest::newRow("191 for the bracket of START")
            << bytes({191, 83, 84, 65, 82, 84, 93}) << true << false;
        QTest::newRow("191 for the bracket of END") << bytes({191, 69, 78, 68, 93}) << false << true;
        // 92 does not end in 91, so the digits differ at the first number and nothing matches.
        QTest::newRow("other byte for the bracket") << bytes({92, 83, 84, 65, 82, 84, 93}) << false << false;
        QTest::newRow("lower case") << QByteArray("[start][end]") << false << false;
        // Each chunk is judged alone. Neither half of a split marker counts, and no state is kept
        // to join them.
        QTest::newRow("first half of START") << QByteArray("[STA") << false << false;
        QTest::newRow("second half of START") << QByteArray("RT]") << false << false;
        QTest::newRow("START without closing bracket") << QByteArray("[START") << false << false;
        QTest::newRow("END inside UTF-8 text") << QByteArray("日[END]本") << false << true;
        // Decimal text "[1, 191, 69, 78, 68, 93, 200]": the match may start inside a number in the
        // middle of the list and need not reach the closing bracket.
        QTest::newRow("bytes ending in the digits") << bytes({1, 191, 69, 78, 68, 93, 200}) << false << true;
    }
    void markers() {
        QFETCH(QByteArray, chunk);
        QFETCH(bool, start);
        QFETCH(bool, end);
        QCOMPARE(BleFrames::hasStartMarker(chunk), start);
        QCOMPARE(BleFrames::hasEndMarker(chunk), end);
        // The long path (no stack buffer) answers the same.
        const QByteArray padded = QByteArray(100, 'x') + chunk;
        // An 'x' is 120, so the padding adds 100 times "120, ", or 500 characters, and no digits
        // that could complete a marker. The answers must therefore equal those for the bare chunk.
        QCOMPARE(BleFrames::hasStartMarker(padded), start);
        QCOMPARE(BleFrames::hasEndMarker(padded), end);
    }

    // The rule behind the rows: ja-JP, zh-CN and zh-HK keep the text as it is, while any other id
    // tested here trims both ends and adds one space, so that successive scans do not run
    // together.
    void trimmingAndSpacing_data() {
        QTest::addColumn<QString>("decoded");
        QTest::addColumn<QString>("langId");
        QTest::addColumn<QString>("appended");
        QTest::newRow("trimmed, one space") << " Hello  "
                                            << "en-US"
                                            << "Hello ";
        QTest::newRow("line break trimmed") << "line\n"
                                            << "en-US"
                                            << "line ";
        // Emptiness is judged before trimming. This text is not empty, so it still yields the
        // separating space although trimming leaves nothing of it; a truly empty text yields
        // nothing.
        QTest::newRow("only white space, spaced") << "  \t\n"
                                                  << "en-US"
                                                  << " ";
        QTest::newRow("only white space, ja-JP") << "  \t\n"
                                                 << "ja-JP"
                                                 << "  \t\n";
        QTest::newRow("zh-CN kept") << " 中文 "
                                    << "zh-CN"
                                    << " 中文 ";
        QTest::newRow("zh-HK kept") << " 中文 "
                                    << "zh-HK"
                                    << " 中文 ";
        QTest::newRow("zh-TW spaced") << " 中文 "
                                      << "zh-TW"
                                      << "中文 ";
        // Ids are compared exactly, including case, so a differently written id falls into the
        // spaced group.
        QTest::newRow("ja-jp is not ja-JP") << " a "
                                            << "ja-jp"
                                            << "a ";
        QTest::newRow("empty id spaced") << " a "
                                         << ""
                                         << "a ";
        QTest::newRow("empty stays empty") << ""
                                           << "en-US"
                                           << "";
        // The byte-order mark U+FEFF is not a space to QChar::isSpace(), so QString::trimmed()
        // alone would stop at it and leave the whole front of this text in place.
        QTest::newRow("Unicode spaces and BOM")
            << QStringLiteral("\uFEFF\u3000\u00A0 word\u2029\u0085\u2003") << "de-DE"
            << "word ";
        QTest::newRow("inner spaces kept") << "a  b"
                                           << "en-US"
                                           << "a  b ";
        QTest::newRow("zero-width space is not white space")
            << QStringLiteral("\u200Bx") << "en-US" << QStringLiteral("\u200Bx ");
    }
    void trimmingAndSpacing() {
        QFETCH(QString, decoded);
        QFETCH(QString, langId);
        QFETCH(QString, appended);
        QCOMPARE(BleFrames::spacedText(decoded, langId), appended);
    }

    // Broken input never fails: it decodes to U+FFFD. A cut but so far valid sequence gives one
    // replacement for all its bytes, while bytes that cannot belong together give one each.
    void decoding_data() {
        QTest::addColumn<QByteArray>("utf8");
        QTest::addColumn<QString>("decoded");
        QTest::newRow("ASCII") << QByteArray("Hello") << QStringLiteral("Hello");
        QTest::newRow("two, three and four bytes")
            << QByteArray("\xc3\xa9\xe6\x97\xa5\xf0\x9f\x98\x80") << QStringLiteral("é日😀");
        // Decoding keeps the mark. It disappears only later, when spacedText() trims for a spaced
        // language.
        QTest::newRow("byte-order mark kept") << QByteArray("\xef\xbb\xbfx") << QStringLiteral("\uFEFFx");
        QTest::newRow("unterminated at the end") << QByteArray("ab\xe6\x97") << QStringLiteral("ab\uFFFD");
        // The literal is split because a hex escape takes every hex digit that follows: written in
        // one piece, "\x97b" would be read as a single escape.
        QTest::newRow("unterminated in the middle") << QByteArray("a\xe6\x97"
                                                                  "b")
                                                    << QStringLiteral("a\uFFFDb");
        QTest::newRow("four-byte prefix") << QByteArray("\xf0\x9f\x98") << QStringLiteral("\uFFFD");
        QTest::newRow("lone continuation bytes") << QByteArray("\x80\x80") << QStringLiteral("\uFFFD\uFFFD");
        QTest::newRow("overlong slash") << QByteArray("\xc0\xaf") << QStringLiteral("\uFFFD\uFFFD");
        // After 0xE0 the second byte must be 0xA0 to 0xBF. 0x80 is outside that range, so the lead
        // byte stands alone and the two others count as stray continuation bytes: three
        // replacements, not one.
        QTest::newRow("overlong three bytes")
            << QByteArray("\xe0\x80\xaf") << QStringLiteral("\uFFFD\uFFFD\uFFFD");
        // 0xED allows only 0x80 to 0x9F as its second byte, which shuts out the surrogates; 0xA0
        // is refused, and three bytes give three replacements.
        QTest::newRow("surrogate") << QByteArray("\xed\xa0\x80") << QStringLiteral("\uFFFD\uFFFD\uFFFD");
        QTest::newRow("above U+10FFFF")
            << QByteArray("\xf4\x90\x80\x80") << QStringLiteral("\uFFFD\uFFFD\uFFFD\uFFFD");
        QTest::newRow("invalid lead bytes")
            << QByteArray("\xff\xfe\xf5") << QStringLiteral("\uFFFD\uFFFD\uFFFD");
        // The length is given because construction from a plain char pointer would stop at the NUL
        // and drop the "b".
        QTest::newRow("NUL kept") << QByteArray("a\0b", 3) << QString(QStringLiteral("a")) + QChar(0) + u'b';
        QTest::newRow("largest code point")
            << QByteArray("\xf4\x8f\xbf\xbf") << QString::fromUcs4(U"\U0010FFFF");
    }
    void decoding() {
        QFETCH(QByteArray, utf8);
        QFETCH(QString, decoded);
        QCOMPARE(BleFrames::decodeText(utf8), decoded);
    }

    // Here "publications" counts the changed signals of the result provider, and "bufferAfter" is
    // what remains collected once the last chunk is handled.
    void frames_data() {
        QTest::addColumn<ByteList>("chunks");
        QTest::addColumn<QString>("langId");
        QTest::addColumn<QString>("appended");
        QTest::addColumn<int>("publications");
        QTest::addColumn<QByteArray>("bufferAfter");

        QTest::newRow("Hello over two chunks") << ByteList{kStart, "Hel", "lo  ", kEnd} << "en-US"
                                               << "Hello " << 1 << QByteArray();
        QTest::newRow("Hello in Japanese mode") << ByteList{kStart, "Hel", "lo  ", kEnd} << "ja-JP"
                                                << "Hello  " << 1 << QByteArray();
        QTest::newRow("two frames read as one line")
            << ByteList{kStart, "one\n", kEnd, kStart, " two", kEnd} << "en-US"
            << "one two " << 2 << QByteArray();
        // The start marker wins: the chunk only opens a frame. Its text is dropped and its END is
        // not acted on, so nothing is published.
        QTest::newRow("START, text and END in one chunk")
            << ByteList{QByteArray("[START]Hello[END]")} << "en-US"
            << "" << 0 << QByteArray();
        // A chunk with a marker is never collected itself. At END only "abc" is in the buffer, so
        // both "def" and "xyz" are gone.
        QTest::newRow("text before END in its chunk is lost")
            << ByteList{kStart, "abc", "def[END]xyz"} << "en-US"
            << "abc " << 1 << QByteArray();
        QTest::newRow("text around START in its chunk is lost")
            << ByteList{"ab[START]cd", "ef", kEnd} << "en-US"
            << "ef " << 1 << QByteArray();
        // END publishes even with an empty buffer: one signal, no added text.
        QTest::newRow("END with nothing collected") << ByteList{kEnd} << "en-US"
                                                    << "" << 1 << QByteArray();
        // None of the four pieces is a marker by itself, so they are collected as text and appear
        // in the result. Only the whole END at the close finishes the frame.
        QTest::newRow("marker split over two notifications")
            << ByteList{kStart, "ab", "[ST", "ART]", "cd", "[EN", "D]", kEnd} << "en-US"
            << "ab[START]cd[END] " << 1 << QByteArray();
        QTest::newRow("191 counts as a start marker")
            << ByteList{kStart, "junk", bytes({191, 83, 84, 65, 82, 84, 93}), "ok", kEnd} << "en-US"
            << "ok " << 1 << QByteArray();
        // Works because bytes are joined first and decoded only at END. The buffer then holds E6
        // 97 A5 and E6 9C AC, two whole characters; decoding chunk by chunk would give U+FFFD
        // instead.
        QTest::newRow("character split between chunks")
            << ByteList{kStart, "\xe6\x97", "\xa5\xe6\x9c", "\xac", kEnd} << "ja-JP"
            << "日本" << 1 << QByteArray();
        QTest::newRow("mixed Latin and Japanese, 20-byte chunks")
            << ByteList{kStart, "Scan \xe3\x81\x97\xe3\x81\x9f\xe8\xa1\x8c: line", " 1 \xe6\x97\xa5",
                        "\xe6\x9c\xac", kEnd}
            << "en-US"
            << "Scan した行: line 1 日本 " << 1 << QByteArray();
        QTest::newRow("invalid byte becomes U+FFFD")
            << ByteList{kStart,
                        "a\xff"
                        "b",
                        kEnd}
            << "en-US" << QStringLiteral("a\uFFFDb ") << 1 << QByteArray();
        QTest::newRow("unterminated sequence at the end") << ByteList{kStart, "ab\xe6\x97", kEnd} << "ja-JP"
                                                          << QStringLiteral("ab\uFFFD") << 1 << QByteArray();
        QTest::newRow("bytes without a start come out at END") << ByteList{"orphan", kEnd} << "en-US"
                                                               << "orphan " << 1 << QByteArray();
        // A second START empties the buffer, so "cut" is discarded and never published.
        QTest::newRow("frame cut short, then a new frame")
            << ByteList{kStart, "cut", kStart, "new", kEnd} << "en-US"
            << "new " << 1 << QByteArray();
        QTest::newRow("unfinished frame stays collected") << ByteList{kStart, "waiting", " more"} << "en-US"
                                                          << "" << 0 << QByteArray("waiting more");
        QTest::newRow("empty notification collects nothing")
            << ByteList{kStart, QByteArray(), "x", QByteArray(), kEnd} << "en-US"
            << "x " << 1 << QByteArray();
        QTest::newRow("white space only, spaced") << ByteList{kStart, "  \r\n", kEnd} << "en-US"
                                                  << " " << 1 << QByteArray();
    }
    void frames() {
        QFETCH(ByteList, chunks);
        QFETCH(QString, langId);
        QFETCH(QString, appended);
        QFETCH(int, publications);
        QFETCH(QByteArray, bufferAfter);

        BLEResultProvider& result = AppScope::of(m_home)->bleResultProvider();
        // The text in front shows that frames are appended and do not replace what is there.
        text().setText(QStringLiteral("before|"));
        setLanguage(langId);
        // Created after setText() and setLanguage(), so that only signals caused by the chunks are
        // counted.
        QSignalSpy published(&result, &BLEResultProvider::changed);
        for (const QByteArray& chunk : chunks) {
            m_ble->_handleReceiverData(chunk);
        }
        QCOMPARE(text().text(), QStringLiteral("before|") + appended);
        QCOMPARE(published.size(), publications);
        QCOMPARE(m_ble->receiveBuffer(), bufferAfter);
    }

    void logLinesOfAFrame() {
        for (const QByteArray& chunk : ByteList{kStart, "Hello  ", kEnd}) {
            m_ble->_handleReceiverData(chunk);
        }
        const QStringList lines = bletest::logLines(*m_engine);
        // One line per chunk gives the start and end answers, and each marker adds a line of its
        // own. The end line shows the decoded text before trimming, with both spaces, and en-US as
        // the language in force when none was set.
        QCOMPARE(bletest::linesStartingWith(lines, QStringLiteral("ble handle")),
                 (QStringList{"ble handle: true, false", "ble handle receiver data start",
                              "ble handle: false, false", "ble handle: false, true",
                              "ble handle receiver data end:Hello  , langId:en-US"}));
    }

    void languageInForceAtEndDecides() {
        m_ble->_handleReceiverData(kStart);
        m_ble->_handleReceiverData(" 中文 ");
        // The text was collected under the default language. Only the id at END matters: zh-CN
        // keeps both outer spaces, where en-US would have given "中文 ".
        setLanguage(QStringLiteral("zh-CN"));
        QCOMPARE(m_ble->langId(), QStringLiteral("zh-CN"));
        m_ble->_handleReceiverData(kEnd);
        QCOMPARE(text().text(), QStringLiteral(" 中文 "));

        // "langId:" alone: the empty id, which is spaced.
        setLanguage(QString());
        QCOMPARE(m_ble->langId(), QString());
        for (const QByteArray& chunk : ByteList{kStart, " x ", kEnd}) {
            m_ble->_handleReceiverData(chunk);
        }
        // The kept " 中文 " followed by "x ", the trimmed and spaced second text.
        QCOMPARE(text().text(), QStringLiteral(" 中文 x "));
        // A text that is not a language command leaves the language alone.
        QCoro::waitFor(m_ble->sendData(QStringLiteral("hello langId:ja-JP")));
        // The command counts only at the beginning of the text; here the prefix stands in the
        // middle.
        QCOMPARE(m_ble->langId(), QString());
    }

    void appendClearsTheSelectionEvenWhenEmpty() {
        text().setText(QStringLiteral("abc"));
        text().setSelection(TextSelection{1, 2});
        QVERIFY(text().selection().isValid());
        // END without collected bytes appends an empty text. The characters stay, but the
        // selection of "b" must still be dropped.
        m_ble->_handleReceiverData(kEnd);
        QVERIFY(!text().selection().isValid());
        QCOMPARE(text().text(), QStringLiteral("abc"));
    }

    void noBluetoothPlugInReadsAsUnavailable() {
        QCoro::waitFor(m_ble->checkBLE());
        QCOMPARE(m_ble->availability(), CommonBle::Availability::Off);
        QVERIFY(!m_ble->isOpen());
        const QStringList lines = bletest::logLines(*m_engine);
        QVERIFY(lines.contains(QStringLiteral("ble is not available")));
        QVERIFY(lines.contains(QStringLiteral("show toast:Bluetooth unavailable")));
        // The result tells whether something was written to a pen, so it is false here even for a
        // language command.
        QVERIFY(!QCoro::waitFor(m_ble->sendData(QStringLiteral("langId:de-DE"))));
        m_ble->resetScan();
        m_ble->dispose(); // nothing to let go of
        QVERIFY(!m_ble->isScanning());
    }

    void homePageGoneIsLoggedAndSwallowed() {
        m_ble->_handleReceiverData(kStart);
        m_ble->_handleReceiverData("lost");
        delete m_home; // the context goes; the controller outlives it
        // Keeps the dangling pointer from being used; text() must not be called from here on.
        m_home = nullptr;
        QVERIFY(!m_ble->context());
        m_ble->_handleReceiverData(kEnd);
        // If the bytes stayed after the failure, the next frame without a START would come out
        // with "lost" in front of it.
        QVERIFY(m_ble->receiveBuffer().isEmpty()); // emptied before the failure
        QCOMPARE(bletest::linesStartingWith(bletest::logLines(*m_engine),
                                            QStringLiteral("ble handle receiver error:"))
                     .size(),
                 1);
        // The receiver keeps working for the next frame.
        m_ble->_handleReceiverData("again");
        QCOMPARE(m_ble->receiveBuffer(), QByteArray("again"));
    }
};

QTEST_MAIN(TestFrames)
#include "tst_frames.moc"
