// Reading aloud from the home page against a synthesizer the test controls:
// the voice set-up at start, the reading's state machine, the speed dialog,
// and the plain rules behind them (voice matching, the slider's mapping).

#include "tests/support/ble_test_support.h"
#include "tests/support/fake_text_to_speech.h"
#include "tests/support/widget_checks.h"
#include "ui/l10n/control_names.h"
#include "ui/languages/language_selection.h"
#include "ui/link/ble_helper.h"
#include "ui/log/logger_utils.h"
#include "ui/my_app.h"
#include "ui/page/home_page.h"
#include "ui/page/land_page.h"
#include "ui/page/set_page.h"
#include "ui/provider/app_scope.h"
#include "ui/provider/ble_result_provider.h"
#include "ui/provider/ble_state_provider.h"
#include "ui/provider/text_controller.h"
#include "ui/settings/shared_pre_utils.h"
#include "ui/speech/home_language_setup.h"
#include "ui/speech/speech_reader.h"
#include "ui/speech/speech_speed.h"
#include "ui/speech/speech_speed_dialog.h"
#include "ui/speech/spoken_text_map.h"
#include "ui/speech/voice_choice.h"
#include "ui/theme/theme.h"
#include "ui/widgets/home_language_row.h"
#include "ui/widgets/navigator.h"
#include "ui/widgets/page.h"
#include "ui/widgets/selection_list_model.h"
#include "ui/widgets/text_area/scanned_text_area.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QToolButton>

namespace {

const QList<VoiceRecord> kVoices{
    {"fr-FR", "Amélie"}, {"en-US", "Samantha"}, {"de-DE", "Anna"}, {"ar-SA", "Maged"}};

QString selection(const QString& id, const QString& name) {
    return LanguageSelection{id, name}.toJson();
}

// What a row showed when it was painted for the first time: the page's first frame.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(HomeLanguageRow* row)
        : QObject(row)
        , m_row(row) {
        row->installEventFilter(this);
    }
    std::optional<QString> value;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && !value) {
            value = m_row->value();
        }
        return false;
    }

private:
    HomeLanguageRow* m_row;
};

} // namespace

class TestSpeech : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TestEngine> m_engine;
    std::shared_ptr<SimulatedPen> m_pen;
    std::shared_ptr<FakeTextToSpeech> m_tts;
    std::unique_ptr<MyApp> m_app;

    HomePage* home() { return qobject_cast<HomePage*>(m_app->navigator().top()); }
    TextController& text() { return m_app->scope().bleResultProvider().textController(); }
    void settle() { bletest::settle(*m_pen); }
    QStringList log() { return bletest::logLines(*m_engine); }
    QStringList logged(const QString& prefix) { return bletest::linesStartingWith(log(), prefix); }

    // The home page with its languages worked out.
    void startWithHomePage() {
        m_app = std::make_unique<MyApp>([] { return new HomePage; });
        m_app->resize(800, 600);
        m_app->show();
        QTRY_VERIFY(home());
        QTRY_VERIFY(!home()->synthesisLanguageName().isEmpty());
        settle();
    }
    // The home page up, its languages still being worked out (the voices held, say).
    void startWithHomePageLoading() {
        m_app = std::make_unique<MyApp>([] { return new HomePage; });
        m_app->resize(800, 600);
        m_app->show();
        QTRY_VERIFY(home());
        settle();
    }
    // The language list page on top, once its rows are built.
    LandPage* openedList() {
        auto* list = qobject_cast<LandPage*>(m_app->navigator().top());
        if (!list ||
            !QTest::qWaitFor([&] { return !list->isLoading() && !list->localeCode().isEmpty(); }, 20000)) {
            return nullptr;
        }
        return list;
    }
    static int rowOf(const LandPage* list, const QString& langId) {
        for (qsizetype i = 0; i < list->languageList().size(); ++i) {
            if (list->languageList().at(i).langId == langId) {
                return int(i);
            }
        }
        return -1;
    }
    // Read pressed with `content` in the text area, and the synthesizer reporting the start.
    void startReading(const QString& content) {
        text().setText(content);
        home()->readButton()->click();
        QTRY_COMPARE(m_tts->requestsStartingWith(QStringLiteral("speak:")).size(), 1);
        m_tts->fireStart();
        QCOMPARE(home()->ttsState(), TtsState::playing);
        m_tts->requests.clear();
    }

private Q_SLOTS:
    void init() {
        m_engine = std::make_unique<TestEngine>();
        // Each case starts with no settings and an empty log.
        LoggerUtils::flush();
        QDir(m_engine->directories().documentsDirectory()).removeRecursively();
        QFile::remove(m_engine->directories().executableDirectory() + QStringLiteral("/cache.txt"));
        m_pen = std::make_shared<SimulatedPen>();
        m_pen->setInRange(false);
        m_engine->add(QStringLiteral("SimulatedPen"), m_pen);
        m_tts = std::make_shared<FakeTextToSpeech>();
        m_tts->voiceList = kVoices;
        m_engine->add(QStringLiteral("FakeTextToSpeech"), m_tts);
    }
    void cleanup() {
        m_app.reset();
        BLEHelper::INSTANCE.dispose();
        settle();
        m_tts.reset();
        m_pen.reset();
        m_engine.reset();
    }

    // --- plain rules ---------------------------------------------------------

    void voiceMatching_data() {
        QTest::addColumn<QList<VoiceRecord>>("voices");
        QTest::addColumn<QString>("langId");
        QTest::addColumn<QString>("langName");
        QTest::addColumn<QString>("picked"); // "locale/name", "" for none
        QTest::newRow("suffix Desktop dropped")
            << QList<VoiceRecord>{{"en-US", "Microsoft Zira Desktop"}} << "en-US"
            << "English(US) Microsoft Zira"
            << "en-US/Microsoft Zira Desktop";
        QTest::newRow("suffix -network dropped")
            << QList<VoiceRecord>{{"de-DE", "de-de-x-deb-network"}} << "de-DE"
            << "German de-de-x-deb"
            << "de-DE/de-de-x-deb-network";
        QTest::newRow("zh-Hans is zh-CN") << QList<VoiceRecord>{{"zh-Hans-CN", "Tingting"}} << "zh-CN"
                                          << "Chinese Tingting"
                                          << "zh-Hans-CN/Tingting";
        QTest::newRow("zh-Hant is zh-HK") << QList<VoiceRecord>{{"zh-Hant-TW", "Meijia"}} << "zh-HK"
                                          << "Chinese Meijia"
                                          << "zh-Hant-TW/Meijia";
        QTest::newRow("bare zh is zh-CN") << QList<VoiceRecord>{{"zh", "Li"}} << "zh-CN"
                                          << "Li"
                                          << "zh/Li";
        QTest::newRow("bare en is en-US") << QList<VoiceRecord>{{"en", "Alex"}} << "en-US"
                                          << "English Alex"
                                          << "en/Alex";
        QTest::newRow("name not in the read voice") << QList<VoiceRecord>{{"en-US", "Samantha"}} << "en-US"
                                                    << "English(US)"
                                                    << "";
        QTest::newRow("locale differs") << QList<VoiceRecord>{{"en-GB", "Daniel"}} << "en-US"
                                        << "English Daniel"
                                        << "";
        QTest::newRow("first that passes")
            << QList<VoiceRecord>{{"de-DE", "Anna"}, {"de-DE", "Ann"}} << "de-DE"
            << "German Anna"
            << "de-DE/Anna";
    }
    void voiceMatching() {
        QFETCH(QList<VoiceRecord>, voices);
        QFETCH(QString, langId);
        QFETCH(QString, langName);
        QFETCH(QString, picked);
        const std::optional<VoiceRecord> voice = VoiceChoice::pick(voices, langId, langName);
        QCOMPARE(voice ? voice->locale + QLatin1Char('/') + voice->name : QString(), picked);
    }

    void speedMapping_data() {
        QTest::addColumn<double>("position");
        QTest::addColumn<double>("rate");
        QTest::addColumn<double>("reopensAt");
        QTest::newRow("left end") << 0.0 << 0.25 << 0.0;
        QTest::newRow("middle") << 0.5 << 0.5 << 0.5;
        QTest::newRow("right end") << 1.0 << 0.75 << 1.0;
        QTest::newRow("0.8") << 0.8 << 0.65 << 0.8;
        QTest::newRow("0.3") << 0.3 << 0.4 << 0.3;
    }
    void speedMapping() {
        QFETCH(double, position);
        QFETCH(double, rate);
        QFETCH(double, reopensAt);
        QCOMPARE(SpeechSpeed::positionToRate(position), rate);
        QCOMPARE(SpeechSpeed::rateToPosition(SpeechSpeed::positionToRate(position)), reopensAt);
    }
    void storedRatesOutsideTheBandOpenAtTheEnds() {
        QCOMPARE(SpeechSpeed::rateToPosition(0.9), 1.0);
        QCOMPARE(SpeechSpeed::rateToPosition(0.1), 0.0);
    }

    void voiceListInTheLogIsBounded() {
        QList<VoiceRecord> many;
        for (int i = 0; i < 13362; ++i) {
            many.append({QStringLiteral("af"), QStringLiteral("Afrikaans+Variant%1").arg(i)});
        }
        const QString line = VoiceChoice::listExcerpt(many);
        QVERIFY(line.startsWith(QStringLiteral("[13362] {locale: af, name: Afrikaans+Variant0}, ")));
        QVERIFY(line.size() < 100);
        QCOMPARE(VoiceChoice::listExcerpt({}), QStringLiteral("[0] "));
    }

    void spokenWordsFollowEdits_data() {
        // "The quick brown fox" was handed to the synthesizer (19 units); then the text changed.
        QTest::addColumn<QList<QList<int>>>("changes"); // {start, removed, inserted} each, in order
        QTest::addColumn<QList<int>>("word");           // spoken start, end
        QTest::addColumn<QList<int>>("now");            // where it is now; empty when gone
        QTest::newRow("nothing changed") << QList<QList<int>>{} << QList<int>{10, 15} << QList<int>{10, 15};
        QTest::newRow("typed before the word")
            << QList<QList<int>>{{0, 0, 4}} << QList<int>{10, 15} << QList<int>{14, 19};
        QTest::newRow("deleted before the word")
            << QList<QList<int>>{{4, 6, 0}} << QList<int>{10, 15} << QList<int>{4, 9};
        QTest::newRow("typed right before the word")
            << QList<QList<int>>{{10, 0, 1}} << QList<int>{10, 15} << QList<int>{11, 16};
        QTest::newRow("typed right after the word")
            << QList<QList<int>>{{15, 0, 3}} << QList<int>{10, 15} << QList<int>{10, 15};
        QTest::newRow("the word edited")
            << QList<QList<int>>{{12, 1, 1}} << QList<int>{10, 15} << QList<int>{};
        QTest::newRow("the word deleted with its neighbours")
            << QList<QList<int>>{{4, 12, 0}} << QList<int>{10, 15} << QList<int>{};
        QTest::newRow("appended by the pen, then typed before")
            << QList<QList<int>>{{19, 0, 40}, {0, 0, 2}} << QList<int>{16, 19} << QList<int>{18, 21};
        QTest::newRow("everything cleared")
            << QList<QList<int>>{{0, 19, 0}} << QList<int>{16, 19} << QList<int>{};
    }
    void spokenWordsFollowEdits() {
        QFETCH(QList<QList<int>>, changes);
        QFETCH(QList<int>, word);
        QFETCH(QList<int>, now);
        SpokenTextMap map;
        map.reset(19);
        for (const QList<int>& change : changes) {
            map.record(change.at(0), change.at(1), change.at(2));
        }
        const auto mapped = map.map(word.at(0), word.at(1));
        const QList<int> found = mapped ? QList<int>{int(mapped->first), int(mapped->second)} : QList<int>{};
        QCOMPARE(found, now);
    }
    void spokenWordMapStaysSmall() {
        // An hour of pen frames during a reading, and typing before the words as they are read.
        SpokenTextMap map;
        map.reset(100000);
        qsizetype length = 100000;
        for (int word = 0; word < 10000; ++word) {
            map.record(length, 0, 50);
            length += 50;
            map.record(word * 10, 0, 1);
            const auto mapped = map.map(word * 10, word * 10 + 5);
            QVERIFY(mapped);
            QCOMPARE(mapped->first, qsizetype(word * 11 + 1));
        }
        QCOMPARE(map.pendingChanges(), 0);
        // Words arrive in reading order; one from before is not guessed at.
        QVERIFY(!map.map(0, 5));
    }

    // --- the languages worked out at start -----------------------------------

    void languageSetup_data() {
        QTest::addColumn<QList<VoiceRecord>>("voices");
        QTest::addColumn<QString>("storedVoice");
        QTest::addColumn<QString>("voiceId");
        QTest::addColumn<QString>("voiceName");
        QTest::addColumn<QString>("stored"); // keySynthesisLanguage afterwards
        QTest::addColumn<QString>("line");   // a line the set-up logs
        QTest::newRow("nothing stored, en-US voice") << kVoices << ""
                                                     << "en-US"
                                                     << "English(US)"
                                                     << ""
                                                     << "init synthesis language: en-US, English(US)";
        QTest::newRow("nothing stored, no en-US voice: first by locale")
            << QList<VoiceRecord>{{"fr-FR", "Amélie"}, {"de-DE", "Anna"}} << ""
            << "de-DE"
            << "German Anna" << selection("de-DE", "German Anna")
            << "synthesis language get default support:de-DE, German Anna";
        QTest::newRow("stored voice nobody speaks")
            << QList<VoiceRecord>{{"it-IT", "Alice"}} << selection("ko-KR", "Korean Yuna") << "it-IT"
            << "Italian Alice" << selection("it-IT", "Italian Alice")
            << "synthesis language is not support:ko-KR";
        QTest::newRow("first locale not in the language list: name kept, nothing stored")
            << QList<VoiceRecord>{{"xx-YY", "Nobody"}} << ""
            << "xx-YY"
            << "English(US)"
            << ""
            << "synthesis language get default support:xx-YY, English(US)";
        QTest::newRow("stored voice supported") << kVoices << selection("fr-FR", "French Amélie") << "fr-FR"
                                                << "French Amélie" << selection("fr-FR", "French Amélie")
                                                << "init synthesis language: fr-FR, French Amélie";
        QTest::newRow("stored voice damaged reads as nothing stored")
            << kVoices << "{not json"
            << "en-US"
            << "English(US)"
            << "{not json"
            << "init synthesis language: en-US, English(US)";
        QTest::newRow("no voices") << QList<VoiceRecord>{} << ""
                                   << "en-US"
                                   << "N/A"
                                   << ""
                                   << "init synthesis language: en-US, N/A";
    }
    void languageSetup() {
        QFETCH(QList<VoiceRecord>, voices);
        QFETCH(QString, storedVoice);
        QFETCH(QString, voiceId);
        QFETCH(QString, voiceName);
        QFETCH(QString, stored);
        QFETCH(QString, line);
        m_tts->voiceList = voices;
        QVERIFY(wait(SharedPreUtils::setSynthesisLanguage(storedVoice)));
        startWithHomePage();
        HomePage* page = home();
        QCOMPARE(page->synthesisLanguageId(), voiceId);
        QCOMPARE(page->synthesisLanguageName(), voiceName);
        QCOMPARE(page->readVoiceRow()->value(), voiceName);
        QCOMPARE(page->scanLanguageName(), QStringLiteral("English(US)"));
        QTRY_COMPARE(wait(SharedPreUtils::getSynthesisLanguage()), stored);
        QVERIFY2(log().contains(line), qPrintable(line));
        // The language always reaches the synthesizer; a voice only when one matches the read voice.
        QCOMPARE(m_tts->requestsStartingWith(QStringLiteral("setLanguage:")),
                 QStringList{QStringLiteral("setLanguage:") + voiceId});
        const std::optional<VoiceRecord> expected = VoiceChoice::pick(page->voices(), voiceId, voiceName);
        QCOMPARE(m_tts->requestsStartingWith(QStringLiteral("setVoice:")),
                 expected ? QStringList{QStringLiteral("setVoice:") + expected->locale + '/' + expected->name}
                          : QStringList{});
    }

    void voicesAreSortedByLocale() {
        startWithHomePage();
        QStringList locales;
        for (const VoiceRecord& voice : home()->voices()) {
            locales << voice.locale;
        }
        QCOMPARE(locales, (QStringList{"ar-SA", "de-DE", "en-US", "fr-FR"}));
    }

    // A synthesizer's list can hold ten thousand voices: one that comes sorted is
    // shared with the plug-in that keeps it, not copied by the page.
    void aSortedVoiceListIsNotCopied() {
        QList<VoiceRecord> sorted = kVoices;
        VoiceChoice::sortByLocale(sorted);
        m_tts->voiceList = sorted;
        startWithHomePage();
        QCOMPARE(home()->voices(), sorted);
        QCOMPARE(home()->voices().constData(), sorted.constData());
    }

    void pageClosedWhileTheVoiceListLoads() {
        m_tts->holdVoices = true;
        m_app = std::make_unique<MyApp>([] { return new HomePage; });
        m_app->show();
        QTRY_VERIFY(home());
        QTRY_VERIFY(m_tts->isVoiceListPending());
        m_app.reset();
        m_tts->releaseVoices();
        settle();
        // The set-up finishes on its own and finds no page to give its result to.
        QCOMPARE(logged(QStringLiteral("init synthesis language:")).size(), 1);
    }

    void aPenConnectingWhileTheVoicesLoadIsToldTheStoredScanLanguage() {
        QVERIFY(wait(SharedPreUtils::setScanLanguage(selection("fr-FR", "French(France)"))));
        m_tts->holdVoices = true;
        m_pen->setInRange(true);
        m_app = std::make_unique<MyApp>([] { return new HomePage; });
        m_app->show();
        QTRY_VERIFY(home());
        QTRY_VERIFY(m_tts->isVoiceListPending());
        QTRY_COMPARE(m_app->scope().bleStateProvider().state(), 2);
        settle();
        QCOMPARE(home()->scanLanguageName(), QStringLiteral("French(France)"));
        QVERIFY(home()->synthesisLanguageName().isEmpty()); // the voices are still loading
        const QByteArray told = m_pen->writtenValues().join();
        QVERIFY2(told.contains("langId:fr-FR") && !told.contains("langId:en-US"), told.constData());
        m_tts->releaseVoices();
        QTRY_VERIFY(!home()->synthesisLanguageName().isEmpty());
        QCOMPARE(home()->scanLanguageName(), QStringLiteral("French(France)"));
    }

    // Picked while the synthesizer lists its voices: the list's arrival must not bring the stored one back.
    void aScanLanguagePickedWhileTheVoicesLoadStays() {
        QVERIFY(wait(SharedPreUtils::setScanLanguage(selection("fr-FR", "French(France)"))));
        m_tts->holdVoices = true;
        m_pen->setInRange(true);
        startWithHomePageLoading();
        QTRY_COMPARE(m_app->scope().bleStateProvider().state(), 2);
        QTRY_VERIFY(m_tts->isVoiceListPending());
        QCOMPARE(home()->scanLanguageName(), QStringLiteral("French(France)"));
        HomePage* page = home();
        page->scanLanguageRow()->click();
        LandPage* list = openedList();
        QVERIFY(list);
        QVERIFY(!list->isVoiceMode());
        const int german = rowOf(list, QStringLiteral("de-DE"));
        QVERIFY(german >= 0);
        const QString germanName = list->languageList().at(german).name;
        list->_clickLanguageItem(german);
        QTRY_COMPARE(m_app->navigator().top(), page);
        QCOMPARE(page->scanLanguageId(), QStringLiteral("de-DE"));
        m_pen->clearWrites();

        m_tts->releaseVoices();
        QTRY_VERIFY(!page->synthesisLanguageName().isEmpty());
        settle();
        QCOMPARE(page->scanLanguageId(), QStringLiteral("de-DE"));
        QCOMPARE(page->scanLanguageName(), germanName);
        QCOMPARE(page->scanLanguageRow()->value(), germanName);
        const QByteArray told = m_pen->writtenValues().join();
        QVERIFY2(!told.contains("langId:fr-FR"), told.constData());
        QVERIFY2(told.contains("langId:de-DE"), told.constData());
        QTRY_COMPARE(wait(SharedPreUtils::getScanLanguage()), selection("de-DE", germanName));
    }

    void theReadVoiceListOpenedWhileTheVoicesLoadFillsIn() {
        QVERIFY(wait(SharedPreUtils::setSynthesisLanguage(selection("de-DE", "German Anna"))));
        m_tts->holdVoices = true;
        startWithHomePageLoading();
        QTRY_VERIFY(m_tts->isVoiceListPending());
        HomePage* page = home();
        page->readVoiceRow()->click();
        QTRY_VERIFY(qobject_cast<LandPage*>(m_app->navigator().top()));
        auto* list = qobject_cast<LandPage*>(m_app->navigator().top());
        QVERIFY(list->isVoiceMode());
        settle();
        QCOMPARE(list->stateText(), controlName(ControlName::Loading, list->locale()));
        QVERIFY(list->languageList().isEmpty());

        m_tts->releaseVoices();
        QTRY_VERIFY(!list->languageList().isEmpty());
        QCOMPARE(list->stateText(), QString());
        QCOMPARE(list->selectedName(), QStringLiteral("German Anna"));
        QVERIFY(list->model()->markedRow() >= 0); // the read voice of now is marked
        const int french = rowOf(list, QStringLiteral("fr-FR"));
        QVERIFY(french >= 0);
        m_tts->requests.clear();
        list->_clickLanguageItem(french);
        QTRY_COMPARE(m_app->navigator().top(), page);
        QCOMPARE(page->synthesisLanguageId(), QStringLiteral("fr-FR"));
        QCOMPARE(m_tts->requestsStartingWith(QStringLiteral("setVoice:")),
                 QStringList{"setVoice:fr-FR/Amélie"});
    }

    void aReadVoiceListClosedBeforeTheVoicesCameIsLeftAlone() {
        m_tts->holdVoices = true;
        startWithHomePageLoading();
        QTRY_VERIFY(m_tts->isVoiceListPending());
        home()->readVoiceRow()->click();
        QTRY_VERIFY(qobject_cast<LandPage*>(m_app->navigator().top()));
        QVERIFY(m_app->navigator().maybePop());
        settle();
        QTRY_VERIFY(home());
        m_tts->releaseVoices();
        QTRY_VERIFY(!home()->synthesisLanguageName().isEmpty());
        settle();
        QCOMPARE(m_app->navigator().depth(), 1);
    }

    // The voices an earlier start listed show at the page's first frame; the list of now follows.
    void keptVoicesShowTheReadVoiceAtTheFirstFrame_data() {
        QTest::addColumn<QList<VoiceRecord>>("listedNow");
        QTest::addColumn<QString>("voiceId");   // afterwards
        QTest::addColumn<QString>("voiceName"); // afterwards
        QTest::addColumn<QStringList>("languagesSet");
        QTest::newRow("the same voices") << kVoices << "fr-FR"
                                         << "French Amélie" << QStringList{"setLanguage:fr-FR"};
        QTest::newRow("French gone since")
            << QList<VoiceRecord>{{"de-DE", "Anna"}, {"it-IT", "Alice"}} << "de-DE"
            << "German Anna" << QStringList{"setLanguage:fr-FR", "setLanguage:de-DE"};
        // A listing that failed says nothing about the voices: the kept ones stand.
        QTest::newRow("none listed now") << QList<VoiceRecord>{} << "fr-FR"
                                         << "French Amélie" << QStringList{"setLanguage:fr-FR"};
    }
    void keptVoicesShowTheReadVoiceAtTheFirstFrame() {
        QFETCH(QList<VoiceRecord>, listedNow);
        QFETCH(QString, voiceId);
        QFETCH(QString, voiceName);
        QFETCH(QStringList, languagesSet);
        QVERIFY(wait(SharedPreUtils::setSynthesisLanguage(selection("fr-FR", "French Amélie"))));
        m_tts->keptVoiceList = kVoices;
        m_tts->holdVoices = true;
        // As at a start: the window is up with the launch screen, which the home page replaces.
        m_app = std::make_unique<MyApp>([] { return new Page; });
        m_app->resize(800, 600);
        m_app->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_app.get()));
        QTRY_VERIFY(m_app->navigator().top());
        settle();
        auto* page = new HomePage;
        const std::optional<QString>* firstFrame = &(new FirstPaint(page->readVoiceRow()))->value;
        m_app->navigator().pop();
        m_app->navigator().push(page);
        QTRY_VERIFY(home());
        QTRY_VERIFY(firstFrame->has_value());
        QCOMPARE(**firstFrame, QStringLiteral("French Amélie"));
        QVERIFY(m_tts->isVoiceListPending()); // shown before the synthesizer listed anything
        QCOMPARE(home()->voices().size(), kVoices.size());
        QCOMPARE(m_tts->requestsStartingWith(QStringLiteral("setVoice:")),
                 QStringList{"setVoice:fr-FR/Amélie"});
        QCOMPARE(logged(QStringLiteral("get cached synthesis languages: [4] ")).size(), 1);

        m_tts->voiceList = listedNow;
        m_tts->releaseVoices();
        QTRY_VERIFY(!logged(QStringLiteral("get support synthesis languages:")).isEmpty());
        settle();
        QCOMPARE(home()->synthesisLanguageId(), voiceId);
        QCOMPARE(home()->synthesisLanguageName(), voiceName);
        QCOMPARE(home()->readVoiceRow()->value(), voiceName);
        QCOMPARE(m_tts->requestsStartingWith(QStringLiteral("setLanguage:")), languagesSet);
        QCOMPARE(home()->voices().size(), listedNow.isEmpty() ? kVoices.size() : listedNow.size());
        QCOMPARE(logged(QStringLiteral("synthesis languages same as cached")).size(),
                 listedNow == kVoices ? 1 : 0);
    }

    // Between the press and the synthesizer's start event the reading is asked for, not under way:
    // what stops a reading must drop it too, or the start event reads a text that is gone.
    void whatStopsAReadingDropsOneAskedFor_data() {
        QTest::addColumn<QString>("action");
        QTest::newRow("clear button") << "clear";
        QTest::newRow("everything deleted") << "delete";
        QTest::newRow("settings opened") << "settings";
        QTest::newRow("speed confirmed") << "speed";
    }
    void whatStopsAReadingDropsOneAskedFor() {
        QFETCH(QString, action);
        startWithHomePage();
        HomePage* page = home();
        text().setText(QStringLiteral("Words to read"));
        page->readButton()->click();
        QTRY_COMPARE(m_tts->requestsStartingWith(QStringLiteral("speak:")).size(), 1);
        QCOMPARE(page->ttsState(), TtsState::stopped);
        QVERIFY(page->speechReader()->isAsked());
        QCOMPARE(page->readButton()->accessibleName(),
                 controlName(ControlName::GettingReady, page->locale()));
        m_tts->requests.clear();
        if (action == QLatin1String("clear")) {
            page->clearButton()->click();
        } else if (action == QLatin1String("delete")) {
            page->textArea()->setFocus();
            page->textArea()->selectAll();
            QTest::keyClick(page->textArea(), Qt::Key_Delete);
        } else if (action == QLatin1String("settings")) {
            page->settingsButton()->click();
        } else {
            page->speedButton()->click();
            QVERIFY(page->speedDialog());
            page->speedDialog()->confirmButton()->click();
        }
        settle();
        QCOMPARE(m_tts->requestsStartingWith(QStringLiteral("stop")), QStringList{"stop"});
        QVERIFY(!page->speechReader()->isAsked());
        QCOMPARE(page->ttsState(), TtsState::stopped);
        QCOMPARE(page->readButton()->accessibleName(), controlName(ControlName::ReadAloud, page->locale()));
    }

    void theReadButtonShowsAReadingGettingReady() {
        m_tts->holdVoices = true; // a cold start: the synthesizer still lists its voices
        startWithHomePageLoading();
        QTRY_VERIFY(m_tts->isVoiceListPending());
        HomePage* page = home();
        text().setText(QStringLiteral("Words to read"));
        page->readButton()->click();
        // Not held back by the voice list: the text goes to the synthesizer at once.
        QTRY_COMPARE(m_tts->requestsStartingWith(QStringLiteral("speak:")),
                     QStringList{"speak:Words to read"});
        QVERIFY(m_tts->isVoiceListPending());
        QCOMPARE(page->readButton()->accessibleName(),
                 controlName(ControlName::GettingReady, page->locale()));
        m_tts->fireStart();
        QCOMPARE(page->ttsState(), TtsState::playing);
        QVERIFY(!page->speechReader()->isAsked());
        QCOMPARE(page->readButton()->accessibleName(),
                 controlName(ControlName::PauseReading, page->locale()));
        m_tts->fireError(QStringLiteral("gone"));
        QCOMPARE(page->readButton()->accessibleName(), controlName(ControlName::ReadAloud, page->locale()));
        m_tts->releaseVoices();
        QTRY_VERIFY(!page->synthesisLanguageName().isEmpty());
    }

    // --- reading ---------------------------------------------------------------

    void readingFollowsTheSynthesizersEvents() {
        startWithHomePage();
        HomePage* page = home();
        QCOMPARE(page->readButton()->accessibleName(), QStringLiteral("Read aloud"));
        text().setText(QStringLiteral("Hello & <world>"));
        page->readButton()->click();
        QTRY_COMPARE(
            m_tts->requests.mid(m_tts->requests.size() - 4),
            (QStringList{"setVolume:1.0", "setSpeechRate:0.5", "setPitch:1.0", "speak:Hello & <world>"}));
        QCOMPARE(page->ttsState(), TtsState::stopped); // until the synthesizer says it started
        QVERIFY(log().contains(QStringLiteral("play tts: [15] Hello & <world>, speed:0.5")));
        m_tts->fireStart();
        QCOMPARE(page->ttsState(), TtsState::playing);
        QCOMPARE(page->readButton()->accessibleName(), QStringLiteral("Pause reading"));
        m_tts->fireProgress(QStringLiteral("Hello & <world>"), 8, 15);
        QVERIFY(log().contains(QStringLiteral("play tts progress:15, <world>")));
        m_tts->fireCompletion();
        QCOMPARE(page->ttsState(), TtsState::stopped);
        QCOMPARE(page->readButton()->accessibleName(), QStringLiteral("Read aloud"));
        QVERIFY(log().contains(QStringLiteral("tts play complete:TtsState.playing")));
    }

    void theSpokenWordIsHighlightedWhereItStands() {
        startWithHomePage();
        ScannedTextArea* area = home()->textArea();
        const QString spoken = QStringLiteral("One two three four");
        startReading(spoken);
        m_tts->fireProgress(spoken, 4, 7);
        QCOMPARE(area->spokenWord(), std::make_pair(qsizetype(4), qsizetype(7)));
        QVERIFY(drawsColor(area->viewport(), Theme::colors().primaryContainer));
        // The user types before the word, the pen appends after it: the word moves with its text.
        text().replace(0, 0, QStringLiteral("Well, "), TextSelection::collapsed(6));
        QCOMPARE(area->spokenWord(), std::make_pair(qsizetype(10), qsizetype(13)));
        m_pen->sendFrame(QStringLiteral("more from the pen"));
        settle();
        m_tts->fireProgress(spoken, 8, 13);
        QCOMPARE(area->spokenWord(), std::make_pair(qsizetype(14), qsizetype(19)));
        QCOMPARE(text().text().mid(14, 5), QStringLiteral("three"));
        // An edit of the word itself leaves nothing to point at.
        text().replace(15, 16, QStringLiteral("H"), TextSelection::collapsed(16));
        QCOMPARE(area->spokenWord(), std::make_pair(qsizetype(-1), qsizetype(-1)));
        m_tts->fireProgress(spoken, 14, 18);
        QCOMPARE(area->spokenWord(), std::make_pair(qsizetype(20), qsizetype(24)));
        m_tts->fireCompletion();
        QCOMPARE(area->spokenWord(), std::make_pair(qsizetype(-1), qsizetype(-1)));
        QVERIFY(!drawsColor(area->viewport(), Theme::colors().primaryContainer));
    }

    void theViewFollowsTheWordUnlessScrolledAway() {
        startWithHomePage();
        ScannedTextArea* area = home()->textArea();
        QString spoken;
        for (int line = 0; line < 200; ++line) {
            spoken += QStringLiteral("Line %1 of the page.\n").arg(line, 3, 10, QLatin1Char('0'));
        }
        startReading(spoken);
        area->verticalScrollBar()->setValue(0);
        QCoreApplication::processEvents();
        const qsizetype far = spoken.indexOf(QStringLiteral("Line 150"));
        m_tts->fireProgress(spoken, int(far), int(far) + 4);
        QVERIFY(area->verticalScrollBar()->value() > 0); // followed the word down
        const int followed = area->verticalScrollBar()->value();
        // The user scrolls back to the top to look at something: the reading does not pull them away.
        area->verticalScrollBar()->setValue(0);
        QTRY_VERIFY(!area->isFollowingSpokenWord());
        const qsizetype next = spoken.indexOf(QStringLiteral("Line 151"));
        m_tts->fireProgress(spoken, int(next), int(next) + 4);
        QCOMPARE(area->verticalScrollBar()->value(), 0);
        // Back at the word, the view follows it again.
        area->verticalScrollBar()->setValue(followed);
        QTRY_VERIFY(area->isFollowingSpokenWord());
        const qsizetype later = spoken.indexOf(QStringLiteral("Line 190"));
        m_tts->fireProgress(spoken, int(later), int(later) + 4);
        QVERIFY(area->verticalScrollBar()->value() > followed);
    }

    void theViewTurnsAPageWhenTheWordLeavesIt() {
        startWithHomePage();
        ScannedTextArea* area = home()->textArea();
        QString spoken;
        for (int line = 0; line < 200; ++line) {
            spoken += QStringLiteral("Line %1 of the page.\n").arg(line, 3, 10, QLatin1Char('0'));
        }
        startReading(spoken);
        area->verticalScrollBar()->setValue(0);
        QCoreApplication::processEvents();
        const int linesInView = area->viewport()->height() / area->lineHeight();
        QVERIFY(linesInView > 4);
        int scrolls = 0;
        int scroll = area->verticalScrollBar()->value();
        const int read = 3 * linesInView;
        for (int line = 0; line < read; ++line) {
            const qsizetype word =
                spoken.indexOf(QStringLiteral("Line %1").arg(line, 3, 10, QLatin1Char('0')));
            m_tts->fireProgress(spoken, int(word), int(word) + 4);
            const QRect shown = area->characterRect(word);
            QVERIFY2(area->viewport()->rect().contains(shown),
                     qPrintable(QStringLiteral("line %1").arg(line)));
            if (area->verticalScrollBar()->value() != scroll) {
                ++scrolls;
                scroll = area->verticalScrollBar()->value();
                // The word's line near the top, with the line read before it above.
                QVERIFY(shown.top() >= area->lineHeight());
                QVERIFY(shown.top() < 3 * area->lineHeight());
            }
        }
        // Once a screen, not once a line.
        QVERIFY(scrolls >= 2);
        QVERIFY2(scrolls <= read / (linesInView - 2) + 1, qPrintable(QString::number(scrolls)));
    }

    void readWithAnEmptyTextSpeaksNothing() {
        startWithHomePage();
        home()->readButton()->click();
        settle();
        QCOMPARE(m_tts->requestsStartingWith(QStringLiteral("speak:")), QStringList());
        QCOMPARE(home()->ttsState(), TtsState::stopped);
    }

    void pauseThenReadAgainSpeaksTheWholeText() {
        startWithHomePage();
        startReading(QStringLiteral("One two three"));
        home()->readButton()->click();
        QTRY_COMPARE(home()->ttsState(), TtsState::paused);
        QCOMPARE(m_tts->requests, QStringList{"pause"});
        home()->readButton()->click();
        QTRY_COMPARE(m_tts->requestsStartingWith(QStringLiteral("speak:")),
                     QStringList{"speak:One two three"});
        QCOMPARE(home()->ttsState(), TtsState::paused); // the service tells how it went on
        m_tts->fireContinue();
        QCOMPARE(home()->ttsState(), TtsState::continued);
        QCOMPARE(home()->readButton()->accessibleName(), QStringLiteral("Pause reading"));
    }

    void pauseOrStopRefusedLeavesTheState() {
        startWithHomePage();
        startReading(QStringLiteral("One two three"));
        m_tts->pauseAnswer = SpeechStatus::Refused;
        home()->readButton()->click();
        QTRY_COMPARE(m_tts->requests, QStringList{"pause"});
        settle();
        QCOMPARE(home()->ttsState(), TtsState::playing);
    }

    void eventsEndTheReading_data() {
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("line");
        QTest::newRow("cancel") << "cancel"
                                << "tts play cancel";
        QTest::newRow("error") << "error"
                               << "tts play error:the synthesizer went away";
        QTest::newRow("completion while paused") << "completion paused"
                                                 << "tts play complete:TtsState.paused";
    }
    void eventsEndTheReading() {
        QFETCH(QString, event);
        QFETCH(QString, line);
        startWithHomePage();
        startReading(QStringLiteral("Some words to read"));
        if (event == QLatin1String("cancel")) {
            m_tts->fireCancel();
        } else if (event == QLatin1String("error")) {
            m_tts->fireError(QStringLiteral("the synthesizer went away"));
        } else {
            m_tts->firePause();
            QCOMPARE(home()->ttsState(), TtsState::paused);
            m_tts->fireCompletion();
        }
        QTRY_COMPARE(home()->ttsState(), TtsState::stopped);
        QVERIFY(log().contains(line));
        QCOMPARE(text().text(), QStringLiteral("Some words to read"));
    }

    void editsStopTheReadingAsTheyShould_data() {
        QTest::addColumn<bool>("paused");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<bool>("stops");
        QTest::newRow("emptied while reading") << false << "" << true;
        QTest::newRow("edited while reading") << false << "Some other words" << false;
        QTest::newRow("edited while paused") << true << "Some other words" << true;
    }
    void editsStopTheReadingAsTheyShould() {
        QFETCH(bool, paused);
        QFETCH(QString, edit);
        QFETCH(bool, stops);
        startWithHomePage();
        startReading(QStringLiteral("Some words"));
        if (paused) {
            m_tts->firePause();
        }
        ScannedTextArea* area = home()->textArea();
        area->selectAll();
        area->setFocus();
        if (edit.isEmpty()) {
            QTest::keyClick(area, Qt::Key_Delete);
        } else {
            QTest::keyClicks(area, edit);
        }
        settle();
        QCOMPARE(m_tts->requestsStartingWith(QStringLiteral("stop")).size(), stops ? 1 : 0);
        QCOMPARE(home()->ttsState(), stops ? TtsState::stopped : TtsState::playing);
    }

    void pagesOpenedWhileReadingStopIt() {
        startWithHomePage();
        startReading(QStringLiteral("Some words"));
        HomePage* page = home();
        page->settingsButton()->click();
        // The settings page is on top now, the home page below it.
        QVERIFY(qobject_cast<setPage*>(m_app->navigator().top()));
        QTRY_COMPARE(page->ttsState(), TtsState::stopped);
        QCOMPARE(m_tts->requests, QStringList{"stop"});
    }

    void withoutVoicesTheVoiceRowOpensNothing() {
        m_tts->voiceList.clear();
        startWithHomePage();
        text().setText(QStringLiteral("Words"));
        home()->readVoiceRow()->click();
        home()->readButton()->click();
        settle();
        QCOMPARE(m_tts->requestsStartingWith(QStringLiteral("speak:")), QStringList());
        QVERIFY(log().contains(QStringLiteral("open synthesis language not support")));
    }

    // --- speed dialog ----------------------------------------------------------

    void speedDialogStopsStoresAndSetsTheRate() {
        startWithHomePage();
        startReading(QStringLiteral("Some words"));
        home()->speedButton()->click();
        SpeechSpeedDialog* dialog = home()->speedDialog();
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isVisible());
        QCOMPARE(dialog->position(), 0.5);
        QCOMPARE(dialog->focusWidget(), dialog->slider()); // focused whenever the dialog is active
        for (int step = 0; step < 3; ++step) {
            QTest::keyClick(dialog->slider(), Qt::Key_Right);
        }
        QCOMPARE(dialog->position(), 0.8);
        QVERIFY(log().contains(QStringLiteral("changed: 0.8")));
        dialog->confirmButton()->click();
        QTRY_VERIFY(!home()->speedDialog());
        QTRY_COMPARE(home()->ttsState(), TtsState::stopped);
        QCOMPARE(m_tts->requestsStartingWith(QStringLiteral("stop")).size(), 1);
        QCOMPARE(m_tts->requestsStartingWith(QStringLiteral("setSpeechRate:")),
                 QStringList{"setSpeechRate:0.65"});
        QVERIFY(log().contains(QStringLiteral("tts set play speed:0.65")));
        QTRY_COMPARE(wait(SharedPreUtils::getPlaySpeed()), 0.65);
        // The next opening shows the rate where it was set.
        home()->speedButton()->click();
        QVERIFY(home()->speedDialog());
        QCOMPARE(home()->speedDialog()->position(), 0.8);
        home()->speedDialog()->cancelButton()->click();
        QTRY_VERIFY(!home()->speedDialog());
    }

    void cancelLeavesTheReadingAlone() {
        startWithHomePage();
        startReading(QStringLiteral("Some words"));
        home()->speedButton()->click();
        QVERIFY(home()->speedDialog());
        QTest::keyClick(home()->speedDialog()->slider(), Qt::Key_Left);
        home()->speedDialog()->cancelButton()->click();
        QTRY_VERIFY(!home()->speedDialog());
        settle();
        QCOMPARE(m_tts->requests, QStringList());
        QCOMPARE(home()->ttsState(), TtsState::playing);
    }

    void speedConfirmedManyTimesQuickly() {
        startWithHomePage();
        for (int i = 0; i < 20; ++i) {
            home()->speedButton()->click();
            SpeechSpeedDialog* dialog = home()->speedDialog();
            QVERIFY(dialog);
            dialog->setPosition(i % 2 ? 1.0 : 0.0);
            dialog->confirmButton()->click();
        }
        QTRY_COMPARE(wait(SharedPreUtils::getPlaySpeed()), 0.75);
        QCOMPARE(home()->speechReader()->playSpeed(), 0.75);
        QCOMPARE(m_tts->requestsStartingWith(QStringLiteral("setSpeechRate:")).size(), 20);
    }
};

QTEST_MAIN(TestSpeech)
#include "tst_speech.moc"
