// Text-to-speech on Qt TextToSpeech, end to end with its speechd engine
// against real speech-dispatcher and espeak-ng (tests/speech_world.h).
// Qt 6.4 reports no words, so there are no progress events to check.

#include "plugins/qt/qt_text_to_speech_plugin.h"
#include "tests/speech_world.h"

#include <QCoroTask>
#include <QTest>
#include <QTimer>

#include <memory>
#include <optional>

namespace {

// Attaches a continuation to a task that is already running and returns at once. The lambda keeps
// its own reference to the shared optional, so a late result still has somewhere to land. The
// caller polls has_value() while the event loop turns.
template <typename T>
std::shared_ptr<std::optional<T>> started(QCoro::Task<T>&& task) {
    auto outcome = std::make_shared<std::optional<T>>();
    task.then([outcome](T value) { *outcome = std::move(value); });
    return outcome;
}

const QString kSentence =
    QStringLiteral("The scanning pen reads printed lines and sends them to the computer.");

} // namespace

// The speech world, the plugin and the event recorder serve all tests, so settings made in one
// carry into the next; only the recorded events are cleared between them.
class TestQtTts : public QObject {
    Q_OBJECT
private:
    SpeechWorld m_world;
    std::unique_ptr<QtTextToSpeechPlugin> m_tts;
    SpeechEvents m_events;

private Q_SLOTS:
    void initTestCase() {
        QVERIFY2(m_world.setUp(), qPrintable(m_world.error()));
        // One engine for every test: Qt's takes seconds to start.
        m_tts = std::make_unique<QtTextToSpeechPlugin>();
        m_events.attach(*m_tts);
    }

    void init() { m_events.clear(); }

    void cleanupTestCase() {
        QVERIFY(!m_events.offUiThread);
        m_tts.reset();
        m_world.endServer();
        QCOMPARE(m_world.serverPid(), 0);
    }

    void scales_data() {
        QTest::addColumn<double>("rate");
        QTest::addColumn<double>("qtRate");
        QTest::newRow("normal") << 0.5 << 0.0;
        // The scale is not linear: a straight line through 0.5 would give -0.5 here and 0.5 for
        // 0.75.
        QTest::newRow("half speed") << 0.25 << -0.92;
        QTest::newRow("double speed") << 0.75 << 0.64;
        QTest::newRow("slowest") << 0.0 << -1.0;
        QTest::newRow("fastest") << 1.0 << 1.0;
    }

    void scales() {
        QFETCH(double, rate);
        QFETCH(double, qtRate);
        // QCOMPARE on doubles allows only a tiny relative error, so an expected 0.0 has to be met
        // exactly.
        QCOMPARE(QtTextToSpeechPlugin::qtRate(rate), qtRate);
        QCOMPARE(QtTextToSpeechPlugin::qtPitch(1.0), 0.0);
        QCOMPARE(QtTextToSpeechPlugin::qtPitch(2.0), 1.0);
        QCOMPARE(QtTextToSpeechPlugin::qtPitch(0.5), -1.0);
    }

    void listsVoicesWithoutBlockingTheEventLoop() {
        // Declared before the timer, so the counter outlives the lambda that refers to it.
        int turns = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, this, [&] { ++turns; });
        ticker.start(1);
        auto voices = started(m_tts->voices());
        QTRY_VERIFY_WITH_TIMEOUT(voices->has_value(), 30000);
        // A blocking start would hold back the 1 ms timer and leave the count near zero.
        QVERIFY2(turns > 10, "the event loop did not run while the engine started");
        QStringList locales;
        for (const VoiceRecord& voice : **voices) {
            locales << voice.locale;
        }
        QVERIFY(locales.contains(u"de-DE"_qs));
        QVERIFY(locales.contains(u"ja-JP"_qs));
        QVERIFY(locales.contains(u"en-US"_qs));
        QCOMPARE(QCoro::waitFor(m_tts->setLanguage(u"en-US"_qs)), SpeechStatus::Done);
    }

    void speaksIntoTheSink() {
        // The sink already holds earlier output, so only growth from this mark counts.
        const qint64 before = m_world.sinkSize();
        QCOMPARE(QCoro::waitFor(m_tts->setVolume(1.0)), SpeechStatus::Done);
        QCOMPARE(QCoro::waitFor(m_tts->setSpeechRate(0.5)), SpeechStatus::Done);
        QCOMPARE(QCoro::waitFor(m_tts->setPitch(1.0)), SpeechStatus::Done);
        // Done means the text was accepted, not spoken to the end; the events tell that.
        QCOMPARE(QCoro::waitFor(m_tts->speak(kSentence)), SpeechStatus::Done);
        QTRY_COMPARE_WITH_TIMEOUT(m_events.changes(), (QStringList{"start", "completion"}), 20000);
        QVERIFY(m_world.sinkSize() - before > 20000);
        // Silent samples would also make the sink grow, hence the loudness check.
        QVERIFY2(SpeechWorld::loudness(m_world.sinkSince(before)) > 300, "the audio is silence");
        QVERIFY(m_events.progress.isEmpty());
    }

    void stopMidwayGivesCancel() {
        QString text;
        // 300 copies of 69 characters make 20,700, enough to be still speaking when stop()
        // arrives.
        for (int i = 0; i < 300; ++i) {
            text += kSentence + u' ';
        }
        QCOMPARE(QCoro::waitFor(m_tts->speak(text)), SpeechStatus::Done);
        QTRY_COMPARE_WITH_TIMEOUT(m_events.changes(), (QStringList{"start"}), 20000);
        QCOMPARE(QCoro::waitFor(m_tts->stop()), SpeechStatus::Done);
        // The exact list also rules out a completion before the cancel.
        QTRY_COMPARE(m_events.changes(), (QStringList{"start", "cancel"}));
    }

    void emptyTextIsRefused() { QCOMPARE(QCoro::waitFor(m_tts->speak(QString())), SpeechStatus::Refused); }
};

QTEST_GUILESS_MAIN(TestQtTts)
#include "tst_qt_tts.moc"
