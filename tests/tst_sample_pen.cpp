// The simulated pen of "Try without a pen": its sample text, the language it follows and its pace.

#include "plugins/sim/sample_pen.h"
#include "plugins/sim/sample_text.h"

#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

// Drives a SamplePen as a program would, by scan, connection, subscription and written commands,
// and compares what it sends with sampleTextLines(). listen() chains the callbacks so that one
// startScan() ends in a subscription, and the frames then arrive while the event loop runs. The
// sending tests write langId commands or break the connection and watch which lines follow. The
// choice of sample, the parsing of commands and the status note are checked by table, without a
// running pen.
class TestSamplePen : public QObject {
    Q_OBJECT
private:
    // Plays the program's side: scan, connect, subscribe; the pen's frames land in `frames`.
    static void listen(SamplePen& pen, QList<QByteArray>& frames) {
        QByteArray collecting;
        // Each callback triggers the next step, from device found to connect to subscribe, so all
        // of them have to be set before startScan().
        pen.setScanResultCallback([&pen](const BleDevice& device) { pen.connect(device.id); });
        pen.setConnectionChangeCallback([&pen](const QString& id, bool connected, const QString&) {
            if (connected) {
                pen.setNotificationMode(id, SimulatedPen::kServiceId, SimulatedPen::kCharacteristicId,
                                        BleNotificationMode::Notify);
            }
        });
        // collecting is captured by value in a mutable lambda, so the buffer lives on in the
        // callback after listen() returns, while frames refers to the caller's list.
        pen.setValueChangeCallback(
            [&frames, collecting](const QString&, const QString&, const QByteArray& value) mutable {
                if (value == "[START]") {
                    // A line may come in several chunks: [START], "A pen ", "that reads", [END]
                    // gives the one entry "A pen that reads". Clearing here drops whatever an
                    // interrupted frame left behind.
                    collecting.clear();
                } else if (value == "[END]") {
                    frames << collecting;
                } else {
                    collecting += value;
                }
            });
        pen.startScan(BleScanFilter{{SimulatedPen::kServiceId}, {}, {}});
        QTRY_VERIFY(pen.isSubscribed());
    }

private Q_SLOTS:
    void sampleFollowsTheScanLanguage_data() {
        QTest::addColumn<QString>("scanLanguage");
        QTest::addColumn<QString>("firstWords");
        QTest::newRow("English (US)") << "en-US"
                                      << "A pen that reads";
        QTest::newRow("German") << "de-DE"
                                << "Ein Stift";
        QTest::newRow("French") << "fr-FR"
                                << "Un stylo";
        QTest::newRow("Spanish") << "es-ES"
                                 << "Un bolígrafo";
        QTest::newRow("Italian") << "it-IT"
                                 << "Una penna";
        QTest::newRow("Japanese") << "ja-JP"
                                  << "印刷された行";
        // A language without a sample falls back to the English text.
        QTest::newRow("no sample: Korean") << "ko-KR"
                                           << "A pen that reads";
        QTest::newRow("none set yet") << ""
                                      << "A pen that reads";
    }
    void sampleFollowsTheScanLanguage() {
        QFETCH(QString, scanLanguage);
        QFETCH(QString, firstWords);
        const QStringList lines = sampleTextLines(scanLanguage);
        QVERIFY(lines.size() >= 3);
        QVERIFY2(lines.first().startsWith(firstWords), qPrintable(lines.first()));
    }

    void scanLanguageIsTheLastCompleteCommand_data() {
        QTest::addColumn<QByteArray>("commands");
        QTest::addColumn<QString>("language");
        QTest::newRow("one") << QByteArray("langId:de-DE") << "de-DE";
        // Commands may run together without a separator; the second langId: ends the first id, and
        // the last one counts.
        QTest::newRow("several in a row") << QByteArray("langId:de-DElangId:fr-FR") << "fr-FR";
        QTest::newRow("none") << QByteArray("hello") << "it-IT";
        // An id must follow the prefix; otherwise the fallback passed in, it-IT, is returned
        // unchanged.
        QTest::newRow("a command without its id") << QByteArray("langId:") << "it-IT";
    }
    void scanLanguageIsTheLastCompleteCommand() {
        QFETCH(QByteArray, commands);
        QFETCH(QString, language);
        QCOMPARE(scanLanguageFromCommands(commands, QStringLiteral("it-IT")), language);
    }

    void sendsTheSampleLineByLineInTheLanguageItWasTold() {
        SamplePen pen;
        // A pace of a few milliseconds lets a whole sample go out within the time QTRY waits, and
        // makes 100 ms of silence further down meaningful.
        pen.setPace(5ms, 10ms);
        QList<QByteArray> frames;
        listen(pen, frames);
        auto written = pen.writeWithResponse(pen.deviceId(), SimulatedPen::kServiceId,
                                             SimulatedPen::kCharacteristicId, "langId:fr-FR");
        QTRY_VERIFY(written.isReady());
        const QStringList french = sampleTextLines(QStringLiteral("fr-FR"));
        // The last French line marks the end of the sample. isEmpty() is asked first because
        // last() must not be called on an empty list.
        QTRY_VERIFY(!frames.isEmpty() && QString::fromUtf8(frames.last()) == french.last());
        QCOMPARE(pen.scanLanguage(), QStringLiteral("fr-FR"));
        // The whole French sample, in order, at the end (an English line may have gone out before the
        // command).
        QVERIFY(frames.size() >= french.size());
        for (qsizetype i = 0; i < french.size(); ++i) {
            // Counted from the back: with 6 frames and 5 French lines, i = 0 looks at frame 1 and
            // so skips one English line.
            QCOMPARE(QString::fromUtf8(frames.at(frames.size() - french.size() + i)), french.at(i));
        }
        // Once through, the pen stays quiet on this connection.
        const qsizetype sent = frames.size();
        QTest::qWait(100);
        QCOMPARE(frames.size(), sent);

        // Told another language, it starts over in that one; told the same again, it stays quiet.
        auto german = pen.writeWithResponse(pen.deviceId(), SimulatedPen::kServiceId,
                                            SimulatedPen::kCharacteristicId, "langId:de-DE");
        const QStringList germanLines = sampleTextLines(QStringLiteral("de-DE"));
        QTRY_VERIFY(german.isReady());
        // The exact total shows that the German text goes out in full and that no French line is
        // repeated.
        QTRY_COMPARE(frames.size(), sent + germanLines.size());
        QCOMPARE(QString::fromUtf8(frames.at(sent)), germanLines.first());
        // The code differs from de-DE but the language is the same, so a pen that compared only
        // the whole codes would start over here.
        auto again = pen.writeWithResponse(pen.deviceId(), SimulatedPen::kServiceId,
                                           SimulatedPen::kCharacteristicId, "langId:de-AT");
        QTRY_VERIFY(again.isReady());
        QTest::qWait(100);
        QCOMPARE(frames.size(), sent + germanLines.size());
    }

    void aNewConnectionHearsTheTextFromItsStart() {
        SamplePen pen;
        pen.setPace(5ms, 10ms);
        QList<QByteArray> frames;
        listen(pen, frames);
        // Two frames put the pen past its first line, so a position that survived the disconnect
        // would show as a wrong first frame or as silence.
        QTRY_VERIFY(frames.size() >= 2);
        pen.disconnect(pen.deviceId());
        QTRY_VERIFY(!pen.isSubscribed());
        // Waits for the position to be reset before the list is cleared, so that the first frame
        // kept comes from the new connection.
        QTRY_COMPARE(pen.linesSent(), 0);
        frames.clear();
        // The callbacks set by listen() are still in place, so a new scan is enough to connect and
        // subscribe again.
        pen.startScan(BleScanFilter{{SimulatedPen::kServiceId}, {}, {}});
        QTRY_VERIFY(!frames.isEmpty());
        // No language was written on either connection, so the text expected is the one for no
        // language.
        QCOMPARE(QString::fromUtf8(frames.first()), sampleTextLines(QString()).first());
    }

    void statusSaysThePenIsSimulated_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("note");
        QTest::newRow("en") << "en"
                            << "Simulated pen";
        QTest::newRow("de") << "de"
                            << "Simulierter Stift";
        QTest::newRow("fr") << "fr"
                            << "Stylo simulé";
        QTest::newRow("es") << "es"
                            << "Bolígrafo simulado";
        QTest::newRow("it") << "it"
                            << "Penna simulata";
        QTest::newRow("ja") << "ja"
                            << "シミュレーションのペン";
    }
    void statusSaysThePenIsSimulated() {
        QFETCH(QString, language);
        QFETCH(QString, note);
        QCOMPARE(SamplePen().statusNote(language), note);
        QCOMPARE(SimulatedPen().statusNote(language), QString()); // the pen of the tests says nothing
    }
};

// Runs without a display; the application object still provides the event loop that the QTRY waits
// spin.
QTEST_GUILESS_MAIN(TestSamplePen)
#include "tst_sample_pen.moc"
