// Reading aloud from the home page against a synthesizer the test controls:
// the voice set-up at start, the reading's state machine, the speed dialog,
// and the plain rules behind them (voice matching, the slider's mapping).

#include "tests/support/app_fixture.h"
#include "tests/support/fake_text_to_speech.h"
#include "tests/support/widget_checks.h"
#include "ui/l10n/control_names.h"
#include "ui/languages/language_selection.h"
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
#include "ui/speech/line_speaker.h"
#include "ui/speech/sentence_bounds.h"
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
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QTextBoundaryFinder>
#include <QToolButton>

namespace {

// Three sentences: [0, 15) [15, 32) [32, 46).
constexpr char kReadingText[] = "One sits here. Two waits there. Three ends it.";

// The order is deliberately not that of the locales: a page that holds these as ar-SA, de-DE,
// en-US, fr-FR must have sorted them. It is the list a test gets unless it sets another one before
// the home page starts, and its size, four, is repeated in an expected log line, "[4]", further
// down.
const QList<VoiceRecord> kVoices{
    {"fr-FR", "Amélie"}, {"en-US", "Samantha"}, {"de-DE", "Anna"}, {"ar-SA", "Maged"}};

// Gives the exact string the preferences hold for a chosen language. Tests use it both to store a
// choice beforehand and to compare what was stored afterwards, so the comparison is of whole JSON
// strings and not of single members.
QString selection(const QString& id, const QString& name) {
    return LanguageSelection{id, name}.toJson();
}

// What a row showed when it was painted for the first time: the page's first frame.
class FirstPaint : public QObject {
public:
    // The filter is a child of the row it watches, so it is deleted together with it. Whoever
    // keeps a pointer to `value` may read it just as long as the row's page exists.
    explicit FirstPaint(HomeLanguageRow* row)
        : QObject(row)
        , m_row(row) {
        // An event filter sees the paint event before the row handles it, so the value is read as
        // the row is about to draw it.
        row->installEventFilter(this);
    }
    // Empty until the first paint and then left as it is: later repaints, after the voices have
    // arrived, must not replace what the first frame showed.
    std::optional<QString> value;

protected:
    // Returning false passes the event on, so the row still paints and handles everything else as
    // usual.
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

// Every test works with its own application and its own fake synthesizer. The page is driven
// through its buttons, keys and the text controller. The test then plays the synthesizer's part:
// it looks in `m_tts->requests` for what the page asked for, and calls a fire function to report
// what happened. Nothing reports a start or an end unless the test does, which is why the states
// in between can be examined.
class TestSpeech : public QObject {
    Q_OBJECT
private:
    // An optional, so that init() can build a new application for each test and cleanup() can take
    // it down again. It is empty outside a test.
    std::optional<AppFixture> m_world;
    // Shared with the engine. The test's handle lets it change the voice list, hold it back and
    // fire events while the application uses the same object.
    std::shared_ptr<FakeTextToSpeech> m_tts;

    // Null whenever another page is on top, even though the home page still exists below it. Tests
    // that open a list or the settings therefore keep the page's pointer in a variable first.
    HomePage* home() { return qobject_cast<HomePage*>(m_world->app().navigator().top()); }
    // The text belongs to a provider in the application's scope and not to the page, so this works
    // whichever page is on top.
    TextController& text() { return m_world->app().scope().bleResultProvider().textController(); }
    SimulatedPen& pen() { return m_world->pen(); }
    void settle() { m_world->settle(); }
    // The texts handed to the synthesizer so far, in order.
    QStringList spokenSoFar() const {
        // Derived from the request log: the six characters of "speak:" are cut off, so "speak:One
        // two" gives "One two". Clearing `m_tts->requests`, as startReading() does, also makes
        // this list start again from empty.
        QStringList texts;
        for (const QString& request : m_tts->requestsStartingWith(QStringLiteral("speak:"))) {
            texts << request.mid(6);
        }
        return texts;
    }

    // The home page with its languages worked out.
    void startWithHomePage() {
        // The voice name is what the set-up fills in last for these tests, so a name that is not
        // empty is taken as the sign that the languages are worked out. A synthesizer without
        // voices still ends the wait, with "N/A". With `holdVoices` set and no kept voices the
        // name stays empty, and the loading variant below has to be used.
        m_world->start([] { return new HomePage; }, QSize(800, 600));
        QTRY_VERIFY(home());
        QTRY_VERIFY(!home()->synthesisLanguageName().isEmpty());
        settle();
    }
    // The home page up, its languages still being worked out (the voices held, say).
    void startWithHomePageLoading() {
        m_world->start([] { return new HomePage; }, QSize(800, 600));
        QTRY_VERIFY(home());
        settle();
    }
    // The language list page on top, once its rows are built.
    LandPage* openedList() {
        // Returns null when the page on top is no language list or when its rows do not arrive
        // within 20 seconds, so callers check the result before using it. It does not suit a list
        // whose voices are held back, as that one goes on loading until the test releases them.
        auto* list = qobject_cast<LandPage*>(m_world->app().navigator().top());
        if (!list ||
            !QTest::qWaitFor([&] { return !list->isLoading() && !list->localeCode().isEmpty(); }, 20000)) {
            return nullptr;
        }
        return list;
    }
    // Finds the first row with this language id, or -1. The index counts within languageList(),
    // the same numbering _clickLanguageItem() takes.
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
        // Expects no earlier "speak:" in the request log, as it waits for exactly one. The start
        // event is handled at once, so the state is compared without waiting. The log is emptied
        // at the end, so a test that follows sees just what was asked for after the reading began,
        // and can compare the whole list.
        text().setText(content);
        home()->readButton()->click();
        QTRY_COMPARE(m_tts->requestsStartingWith(QStringLiteral("speak:")).size(), 1);
        m_tts->fireStart();
        QCOMPARE(home()->ttsState(), TtsState::playing);
        m_tts->requests.clear();
    }

private Q_SLOTS:
    // Qt Test runs this before each test function, and again for each data row, so no row sees the
    // voices, the text or the stored choices of another.
    void init() {
        m_world.emplace();
        // With the pen out of range no connection is made on its own. Tests about what the pen is
        // told put it in range before they open the page.
        pen().setInRange(false);
        m_tts = std::make_shared<FakeTextToSpeech>();
        // Set before a page exists, because the home page asks for the voices as it starts. A test
        // that needs other voices replaces this list before it calls a start helper.
        m_tts->voiceList = kVoices;
        m_world->engine().add(QStringLiteral("FakeTextToSpeech"), m_tts);
    }
    void cleanup() {
        m_tts.reset(); // the test's handle: the engine keeps the synthesizer until it goes
        m_world.reset();
    }

    // --- plain rules ---------------------------------------------------------

    void voiceMatching_data() {
        // A voice is picked when its locale agrees with the language id and its name, less a known
        // suffix, occurs in the shown name of the read voice. "Microsoft Zira Desktop" loses "
        // Desktop", and what remains is found in "English(US) Microsoft Zira". The voice is
        // returned with its full name, since that is the one the synthesizer knows.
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
        // The script decides here and not the region: zh-Hant-TW passes for zh-HK although TW and
        // HK differ.
        QTest::newRow("zh-Hant is zh-HK") << QList<VoiceRecord>{{"zh-Hant-TW", "Meijia"}} << "zh-HK"
                                          << "Chinese Meijia"
                                          << "zh-Hant-TW/Meijia";
        QTest::newRow("bare zh is zh-CN") << QList<VoiceRecord>{{"zh", "Li"}} << "zh-CN"
                                          << "Li"
                                          << "zh/Li";
        QTest::newRow("bare en is en-US") << QList<VoiceRecord>{{"en", "Alex"}} << "en-US"
                                          << "English Alex"
                                          << "en/Alex";
        // The plain default name "English(US)" holds no voice's name, so no voice is picked even
        // though the locale agrees. The set-up test below relies on this: with that name the
        // synthesizer gets a language and no voice.
        QTest::newRow("name not in the read voice") << QList<VoiceRecord>{{"en-US", "Samantha"}} << "en-US"
                                                    << "English(US)"
                                                    << "";
        // "Daniel" does occur in the shown name, but en-GB is not en-US. A matching name alone is
        // not enough.
        QTest::newRow("locale differs") << QList<VoiceRecord>{{"en-GB", "Daniel"}} << "en-US"
                                        << "English Daniel"
                                        << "";
        // Both names occur in "German Anna", as "Ann" is the beginning of "Anna". The order of the
        // list settles it.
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
        // No voice becomes a null string, which Qt compares as equal to the empty string in the
        // `picked` column.
        QCOMPARE(voice ? voice->locale + QLatin1Char('/') + voice->name : QString(), picked);
    }

    // The rows lie on the line rate = 0.25 + position / 2, so the slider from 0 to 1 covers the
    // rates from 0.25 to 0.75. Position 0.8 gives 0.25 + 0.4 = 0.65, and back again (0.65 - 0.25)
    // * 2 = 0.8.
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
        // The way there and back must end at the same position, or the dialog would open with its
        // slider somewhere else than where the user left it. QCOMPARE allows for the tiny rounding
        // differences of doubles.
        QCOMPARE(SpeechSpeed::rateToPosition(SpeechSpeed::positionToRate(position)), reopensAt);
    }
    void storedRatesOutsideTheBandOpenAtTheEnds() {
        // The line alone would give (0.9 - 0.25) * 2 = 1.3 for the first and -0.3 for the second.
        // Both lie off the slider, so the result is held to its ends.
        QCOMPARE(SpeechSpeed::rateToPosition(0.9), 1.0);
        QCOMPARE(SpeechSpeed::rateToPosition(0.1), 0.0);
    }

    void voiceListInTheLogIsBounded() {
        // The excerpt tells the full count and shows just the beginning. The expected start is 48
        // characters long and another entry takes about 40, so fewer than 100 characters leave
        // room for two whole entries out of 13362. Without voices the count remains, with nothing
        // after it.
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
        // Four units inserted at 0 push the word from 10 to 14. Offsets count UTF-16 units, as
        // QString does.
        QTest::newRow("typed before the word")
            << QList<QList<int>>{{0, 0, 4}} << QList<int>{10, 15} << QList<int>{14, 19};
        // Removing six units from 4 takes "quick " away, and "brown" moves from 10 to 4.
        QTest::newRow("deleted before the word")
            << QList<QList<int>>{{4, 6, 0}} << QList<int>{10, 15} << QList<int>{4, 9};
        // An insertion exactly at the word's start counts as being before it: the word moves on by
        // one and does not grow to take in the new character. The next row is the other edge,
        // where an insertion exactly at the end leaves the word where it is.
        QTest::newRow("typed right before the word")
            << QList<QList<int>>{{10, 0, 1}} << QList<int>{10, 15} << QList<int>{11, 16};
        QTest::newRow("typed right after the word")
            << QList<QList<int>>{{15, 0, 3}} << QList<int>{10, 15} << QList<int>{10, 15};
        // One unit replaced by one leaves the length the same, yet the word is no longer what is
        // being spoken, so there is no place to give. Comparing lengths would not notice this.
        QTest::newRow("the word edited")
            << QList<QList<int>>{{12, 1, 1}} << QList<int>{10, 15} << QList<int>{};
        QTest::newRow("the word deleted with its neighbours")
            << QList<QList<int>>{{4, 12, 0}} << QList<int>{10, 15} << QList<int>{};
        // Each change is given in the positions of the text as the changes before it left it. The
        // 40 units appended at 19 start where "fox" ends and do not move it. The two typed at 0
        // then take it from 16 to 18.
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
        // The map starts from the length of the text handed to the synthesizer. The recorded
        // changes are then applied to that, in the order in which they happened.
        map.reset(19);
        for (const QList<int>& change : changes) {
            map.record(change.at(0), change.at(1), change.at(2));
        }
        const auto mapped = map.map(word.at(0), word.at(1));
        // A word that is gone comes back as an empty optional and is turned into an empty list, to
        // match the empty `now` of the rows.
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
            // Before this insertion the word spoken at word * 10 already stands at word * 11, as
            // each earlier round put one unit before it. This one moves it by one more. For word
            // 3: spoken at 30, moved to 33 by three insertions, and to 34 = 3 * 11 + 1 by the
            // fourth.
            map.record(word * 10, 0, 1);
            const auto mapped = map.map(word * 10, word * 10 + 5);
            QVERIFY(mapped);
            QCOMPARE(mapped->first, qsizetype(word * 11 + 1));
        }
        // Mapping a word works the recorded changes in, so they do not pile up over a long
        // reading. The price is that the map can no longer answer for words before the last one
        // asked for, which the next check shows.
        QCOMPARE(map.pendingChanges(), 0);
        // Words arrive in reading order; one from before is not guessed at.
        QVERIFY(!map.map(0, 5));
    }

    // --- the languages worked out at start -----------------------------------

    void languageSetup_data() {
        // The rows go through what the set-up falls back on. A stored voice that is supported is
        // taken as it is. Otherwise, when nothing is stored, en-US is used if some voice has it.
        // Failing that, the first voice by locale is taken. Just the last of these is written back
        // to the preferences, so a default that was merely assumed leaves `stored` empty.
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
        // The synthesizer lists French first, but the voices are sorted by locale before the first
        // is taken, so German wins. This choice is stored, and the next start finds it as a stored
        // voice.
        QTest::newRow("nothing stored, no en-US voice: first by locale")
            << QList<VoiceRecord>{{"fr-FR", "Amélie"}, {"de-DE", "Anna"}} << ""
            << "de-DE"
            << "German Anna" << selection("de-DE", "German Anna")
            << "synthesis language get default support:de-DE, German Anna";
        // A stored voice that is not among the voices is replaced, in the preferences too: ko-KR
        // is gone afterwards and it-IT stands in its place.
        QTest::newRow("stored voice nobody speaks")
            << QList<VoiceRecord>{{"it-IT", "Alice"}} << selection("ko-KR", "Korean Yuna") << "it-IT"
            << "Italian Alice" << selection("it-IT", "Italian Alice")
            << "synthesis language is not support:ko-KR";
        // No name can be made for a locale the language list does not have. The id changes to
        // xx-YY while the shown name stays at the default, and such a half-known choice is not
        // stored.
        QTest::newRow("first locale not in the language list: name kept, nothing stored")
            << QList<VoiceRecord>{{"xx-YY", "Nobody"}} << ""
            << "xx-YY"
            << "English(US)"
            << ""
            << "synthesis language get default support:xx-YY, English(US)";
        QTest::newRow("stored voice supported") << kVoices << selection("fr-FR", "French Amélie") << "fr-FR"
                                                << "French Amélie" << selection("fr-FR", "French Amélie")
                                                << "init synthesis language: fr-FR, French Amélie";
        // Text that cannot be parsed counts as no choice. It is left in the preferences unchanged,
        // since the en-US default writes nothing.
        QTest::newRow("stored voice damaged reads as nothing stored")
            << kVoices << "{not json"
            << "en-US"
            << "English(US)"
            << "{not json"
            << "init synthesis language: en-US, English(US)";
        // Even with an empty list the name is set, to "N/A", and the language en-US still goes to
        // the synthesizer.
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
        // Stored before the page is created, because the set-up reads the preferences as the page
        // starts. wait() holds the test until the write has finished.
        QVERIFY(wait(SharedPreUtils::setSynthesisLanguage(storedVoice)));
        startWithHomePage();
        HomePage* page = home();
        QCOMPARE(page->synthesisLanguageId(), voiceId);
        QCOMPARE(page->synthesisLanguageName(), voiceName);
        QCOMPARE(page->readVoiceRow()->value(), voiceName);
        QCOMPARE(page->scanLanguageName(), QStringLiteral("English(US)"));
        // Polled, because starting the page does not wait for the set-up's own write to the
        // preferences.
        QTRY_COMPARE(wait(SharedPreUtils::getSynthesisLanguage()), stored);
        QVERIFY2(m_world->log().contains(line), qPrintable(line));
        // The language always reaches the synthesizer; a voice only when one matches the read voice.
        QCOMPARE(m_tts->requestsStartingWith(QStringLiteral("setLanguage:")),
                 QStringList{QStringLiteral("setLanguage:") + voiceId});
        // The expectation comes from the same matching function, whose rules are checked by
        // voiceMatching(). For "German Anna" it gives "setVoice:de-DE/Anna". For "English(US)" it
        // gives nothing, and then no setVoice request may appear at all.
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
        // The fake hands the voices over as fr-FR, en-US, de-DE, ar-SA, so this order can only
        // come from sorting.
        QCOMPARE(locales, (QStringList{"ar-SA", "de-DE", "en-US", "fr-FR"}));
    }

    // A synthesizer's list can hold ten thousand voices: one that comes sorted is
    // shared with the plug-in that keeps it, not copied by the page.
    void aSortedVoiceListIsNotCopied() {
        QList<VoiceRecord> sorted = kVoices;
        // Sorted with the page's own rule beforehand, so that the page finds nothing to move. A
        // sort run on the list regardless would detach it and so copy every voice.
        VoiceChoice::sortByLocale(sorted);
        m_tts->voiceList = sorted;
        startWithHomePage();
        QCOMPARE(home()->voices(), sorted);
        // Equal content is not enough here. QList shares its storage until someone writes to it,
        // so equal addresses show that the page and the fake still hold one and the same block.
        QCOMPARE(home()->voices().constData(), sorted.constData());
    }

    void pageClosedWhileTheVoiceListLoads() {
        // Has to be set before the page exists, as the page asks for the voices at its start.
        m_tts->holdVoices = true;
        m_world->create([] { return new HomePage; }).show();
        QTRY_VERIFY(home());
        QTRY_VERIFY(m_tts->isVoiceListPending());
        // The page is destroyed while the request for the voices is still open. The fake survives
        // it, since the test holds a handle, and can then answer a request whose page is gone.
        m_world->closeApp();
        m_tts->releaseVoices();
        settle();
        // The set-up finishes on its own and finds no page to give its result to.
        QCOMPARE(m_world->logged(QStringLiteral("init synthesis language:")).size(), 1);
    }

    void aPenConnectingWhileTheVoicesLoadIsToldTheStoredScanLanguage() {
        QVERIFY(wait(SharedPreUtils::setScanLanguage(selection("fr-FR", "French(France)"))));
        m_tts->holdVoices = true;
        // In range before the page is shown, so the pen connects while the voices are still held
        // back and the page has to say something to it before its set-up is complete.
        pen().setInRange(true);
        m_world->create([] { return new HomePage; }).show();
        QTRY_VERIFY(home());
        QTRY_VERIFY(m_tts->isVoiceListPending());
        QTRY_COMPARE(m_world->app().scope().bleStateProvider().state(), LinkState::Connected);
        settle();
        // The scan language does not depend on the voices. It is shown from the preferences while
        // the read voice is still unknown.
        QCOMPARE(home()->scanLanguageName(), QStringLiteral("French(France)"));
        QVERIFY(home()->synthesisLanguageName().isEmpty()); // the voices are still loading
        // The writes are joined, so a message split over several of them is still found. The
        // default en-US must not appear even briefly: the pen has to hear the stored language and
        // nothing before it.
        const QByteArray told = pen().writtenValues().join();
        QVERIFY2(told.contains("langId:fr-FR") && !told.contains("langId:en-US"), told.constData());
        m_tts->releaseVoices();
        // The end of the set-up must leave the scan language as it was.
        QTRY_VERIFY(!home()->synthesisLanguageName().isEmpty());
        QCOMPARE(home()->scanLanguageName(), QStringLiteral("French(France)"));
    }

    // Picked while the synthesizer lists its voices: the list's arrival must not bring the stored one back.
    void aScanLanguagePickedWhileTheVoicesLoadStays() {
        QVERIFY(wait(SharedPreUtils::setScanLanguage(selection("fr-FR", "French(France)"))));
        m_tts->holdVoices = true;
        pen().setInRange(true);
        startWithHomePageLoading();
        QTRY_COMPARE(m_world->app().scope().bleStateProvider().state(), LinkState::Connected);
        QTRY_VERIFY(m_tts->isVoiceListPending());
        QCOMPARE(home()->scanLanguageName(), QStringLiteral("French(France)"));
        // Kept because home() gives null as long as the language list is on top.
        HomePage* page = home();
        page->scanLanguageRow()->click();
        LandPage* list = openedList();
        QVERIFY(list);
        QVERIFY(!list->isVoiceMode());
        const int german = rowOf(list, QStringLiteral("de-DE"));
        QVERIFY(german >= 0);
        // Read from the list now, as the list page is closed by the click that follows.
        const QString germanName = list->languageList().at(german).name;
        list->_clickLanguageItem(german);
        QTRY_COMPARE(m_world->app().navigator().top(), page);
        QCOMPARE(page->scanLanguageId(), QStringLiteral("de-DE"));
        // Forgets what the pen heard before and during the choice. From here on it must still be
        // told de-DE, and fr-FR, which the set-up read from the preferences at the start, must not
        // come up again.
        pen().clearWrites();

        m_tts->releaseVoices();
        QTRY_VERIFY(!page->synthesisLanguageName().isEmpty());
        settle();
        // The page's field, the row on the screen, the pen and the preferences are checked one
        // after the other, because the late set-up could overwrite each of them separately.
        QCOMPARE(page->scanLanguageId(), QStringLiteral("de-DE"));
        QCOMPARE(page->scanLanguageName(), germanName);
        QCOMPARE(page->scanLanguageRow()->value(), germanName);
        const QByteArray told = pen().writtenValues().join();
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
        // A list that is still on its way does not keep the row from opening its page. That
        // differs from a list that has arrived empty, where the row opens nothing.
        page->readVoiceRow()->click();
        QTRY_VERIFY(qobject_cast<LandPage*>(m_world->app().navigator().top()));
        // Looked up directly and not through openedList(), which would wait for the loading to
        // end, and this page must still be loading.
        auto* list = qobject_cast<LandPage*>(m_world->app().navigator().top());
        QVERIFY(list->isVoiceMode());
        settle();
        QCOMPARE(list->stateText(), controlName(ControlName::Loading, list->locale()));
        QVERIFY(list->languageList().isEmpty());

        m_tts->releaseVoices();
        // The page already open fills itself when the voices arrive, without being opened again.
        QTRY_VERIFY(!list->languageList().isEmpty());
        QCOMPARE(list->stateText(), QString());
        QCOMPARE(list->selectedName(), QStringLiteral("German Anna"));
        QVERIFY(list->model()->markedRow() >= 0); // the read voice of now is marked
        const int french = rowOf(list, QStringLiteral("fr-FR"));
        QVERIFY(french >= 0);
        // The set-up has by now sent a voice of its own for "German Anna". It is cleared away so
        // that the comparison below sees just the voice picked from the list.
        m_tts->requests.clear();
        list->_clickLanguageItem(french);
        QTRY_COMPARE(m_world->app().navigator().top(), page);
        QCOMPARE(page->synthesisLanguageId(), QStringLiteral("fr-FR"));
        QCOMPARE(m_tts->requestsStartingWith(QStringLiteral("setVoice:")),
                 QStringList{"setVoice:fr-FR/Amélie"});
    }

    void aReadVoiceListClosedBeforeTheVoicesCameIsLeftAlone() {
        m_tts->holdVoices = true;
        startWithHomePageLoading();
        QTRY_VERIFY(m_tts->isVoiceListPending());
        home()->readVoiceRow()->click();
        QTRY_VERIFY(qobject_cast<LandPage*>(m_world->app().navigator().top()));
        // The list page closes while the voices it waits for are still held. Their arrival must
        // neither reach into the closed page nor bring it back.
        QVERIFY(m_world->app().navigator().maybePop());
        settle();
        QTRY_VERIFY(home());
        m_tts->releaseVoices();
        QTRY_VERIFY(!home()->synthesisLanguageName().isEmpty());
        settle();
        // One page left means the home page alone: nothing was pushed by the late voices, and the
        // list did not stay behind underneath.
        QCOMPARE(m_world->app().navigator().depth(), 1);
    }

    // The voices an earlier start listed show at the page's first frame; the list of now follows.
    void keptVoicesShowTheReadVoiceAtTheFirstFrame_data() {
        // `languagesSet` tells how often the synthesizer is given a language. The kept voices lead
        // to the first, fr-FR. A second one follows only if the voices listed now change the
        // choice.
        QTest::addColumn<QList<VoiceRecord>>("listedNow");
        QTest::addColumn<QString>("voiceId");   // afterwards
        QTest::addColumn<QString>("voiceName"); // afterwards
        QTest::addColumn<QStringList>("languagesSet");
        QTest::newRow("the same voices") << kVoices << "fr-FR"
                                         << "French Amélie" << QStringList{"setLanguage:fr-FR"};
        // French was right for the kept voices and is shown first. The new list lacks it, so the
        // choice falls to the first by locale, de-DE, and the synthesizer is given a language a
        // second time.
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
        // The kept list is available at once, while `holdVoices` keeps the real listing open.
        // Whatever the first frame shows must therefore come from the kept voices.
        m_tts->keptVoiceList = kVoices;
        m_tts->holdVoices = true;
        // As at a start: the window is up with the launch screen, which the home page replaces.
        m_world->start([] { return new Page; }, QSize(800, 600));
        QVERIFY(QTest::qWaitForWindowExposed(&m_world->app()));
        QTRY_VERIFY(m_world->app().navigator().top());
        settle();
        auto* page = new HomePage;
        // The filter is installed before the page is pushed, so no paint can slip past it. The
        // pointer leads into an object owned by the row, and stays usable because the page remains
        // open to the end of the test.
        const std::optional<QString>* firstFrame = &(new FirstPaint(page->readVoiceRow()))->value;
        // Both steps run without returning to the event loop in between, as when the launch screen
        // gives way to the home page.
        m_world->app().navigator().pop();
        m_world->app().navigator().push(page);
        QTRY_VERIFY(home());
        QTRY_VERIFY(firstFrame->has_value());
        QCOMPARE(**firstFrame, QStringLiteral("French Amélie"));
        QVERIFY(m_tts->isVoiceListPending()); // shown before the synthesizer listed anything
        QCOMPARE(home()->voices().size(), kVoices.size());
        QCOMPARE(m_tts->requestsStartingWith(QStringLiteral("setVoice:")),
                 QStringList{"setVoice:fr-FR/Amélie"});
        QCOMPARE(m_world->logged(QStringLiteral("get cached synthesis languages: [4] ")).size(), 1);

        // Changed just before the release, so the answer to the open request can differ from the
        // voices the page already shows.
        m_tts->voiceList = listedNow;
        m_tts->releaseVoices();
        // The log line is what can be waited for here. The voice name is no sign of progress, as
        // it has been there since the first frame and in two of the rows does not change.
        QTRY_VERIFY(!m_world->logged(QStringLiteral("get support synthesis languages:")).isEmpty());
        settle();
        QCOMPARE(home()->synthesisLanguageId(), voiceId);
        QCOMPARE(home()->synthesisLanguageName(), voiceName);
        QCOMPARE(home()->readVoiceRow()->value(), voiceName);
        QCOMPARE(m_tts->requestsStartingWith(QStringLiteral("setLanguage:")), languagesSet);
        // An empty answer leaves the kept voices in use, so their number is expected and not zero.
        QCOMPARE(home()->voices().size(), listedNow.isEmpty() ? kVoices.size() : listedNow.size());
        // With identical voices the set-up notes that nothing changed, once. An empty list is not
        // the same as the kept one, so that row expects no such line.
        QCOMPARE(m_world->logged(QStringLiteral("synthesis languages same as cached")).size(),
                 listedNow == kVoices ? 1 : 0);
    }

    // Between the press and the synthesizer's start event the reading is asked for, not under way:
    // what stops a reading must drop it too, or the start event reads a text that is gone.
    void whatStopsAReadingDropsOneAskedFor_data() {
        // Four different ways in which a reading ends, tried in the short time between the request
        // and the start event. In each of them the synthesizer must be told to stop although the
        // state is still `stopped`.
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
        // The state follows the synthesizer's events and has not moved yet. That a reading is
        // wanted is known from isAsked() alone, so code that ends a reading cannot go by the
        // state.
        QCOMPARE(page->ttsState(), TtsState::stopped);
        QVERIFY(page->speechReader()->isAsked());
        QCOMPARE(page->readButton()->accessibleName(),
                 controlName(ControlName::GettingReady, page->locale()));
        // Emptied so that the stop requests counted below belong to the action alone.
        m_tts->requests.clear();
        if (action == QLatin1String("clear")) {
            page->clearButton()->click();
        } else if (action == QLatin1String("delete")) {
            // The key goes to the text area like a user's, so the text is emptied by an edit and
            // not through the clear button.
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
        // One stop and no more, even where an action touches both the page and the text.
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
        // Text set and Read pressed while the voice list is still open, which is where a set-up
        // that blocks reading would show.
        text().setText(QStringLiteral("Words to read"));
        page->readButton()->click();
        // Not held back by the voice list: the text goes to the synthesizer at once.
        QTRY_COMPARE(m_tts->requestsStartingWith(QStringLiteral("speak:")),
                     QStringList{"speak:Words to read"});
        QVERIFY(m_tts->isVoiceListPending());
        QCOMPARE(page->readButton()->accessibleName(),
                 controlName(ControlName::GettingReady, page->locale()));
        // The start event turns the wish into a reading: isAsked() goes back to false in the
        // moment the state becomes `playing`, so the two do not hold together.
        m_tts->fireStart();
        QCOMPARE(page->ttsState(), TtsState::playing);
        QVERIFY(!page->speechReader()->isAsked());
        QCOMPARE(page->readButton()->accessibleName(),
                 controlName(ControlName::PauseReading, page->locale()));
        // After an error the button offers to read again. It must not stay at "pause" for a
        // reading that is over.
        m_tts->fireError(QStringLiteral("gone"));
        QCOMPARE(page->readButton()->accessibleName(), controlName(ControlName::ReadAloud, page->locale()));
        // Lets the set-up finish after a reading has come and gone, to show that the two do not
        // disturb each other.
        m_tts->releaseVoices();
        QTRY_VERIFY(!page->synthesisLanguageName().isEmpty());
    }

    // --- reading ---------------------------------------------------------------

    void readingFollowsTheSynthesizersEvents() {
        startWithHomePage();
        HomePage* page = home();
        QCOMPARE(page->readButton()->accessibleName(), QStringLiteral("Read aloud"));
        // The characters & and < would be changed by anything that treats the text as markup. They
        // have to reach the synthesizer and the log as they are.
        text().setText(QStringLiteral("Hello & <world>"));
        page->readButton()->click();
        // Just the last four requests are compared, since the set-up has already sent a language.
        // Volume, rate and pitch come before the text, so that they are in force for it.
        QTRY_COMPARE(
            m_tts->requests.mid(m_tts->requests.size() - 4),
            (QStringList{"setVolume:1.0", "setSpeechRate:0.5", "setPitch:1.0", "speak:Hello & <world>"}));
        QCOMPARE(page->ttsState(), TtsState::stopped); // until the synthesizer says it started
        QVERIFY(m_world->log().contains(QStringLiteral("play tts: [15] Hello & <world>, speed:0.5")));
        m_tts->fireStart();
        QCOMPARE(page->ttsState(), TtsState::playing);
        QCOMPARE(page->readButton()->accessibleName(), QStringLiteral("Pause reading"));
        // The numbers are start and end within the spoken text: from 8 to 15 stands "<world>". The
        // log names the end of the word, 15, which is also the length of the text.
        m_tts->fireProgress(QStringLiteral("Hello & <world>"), 8, 15);
        QVERIFY(m_world->log().contains(QStringLiteral("play tts progress:15, <world>")));
        m_tts->fireCompletion();
        QCOMPARE(page->ttsState(), TtsState::stopped);
        QCOMPARE(page->readButton()->accessibleName(), QStringLiteral("Read aloud"));
        // The logged state is the one before the event, `playing`, although the page is already at
        // `stopped`.
        QVERIFY(m_world->log().contains(QStringLiteral("tts play complete:TtsState.playing")));
    }

    void theSpokenWordIsHighlightedWhereItStands() {
        startWithHomePage();
        ScannedTextArea* area = home()->textArea();
        const QString spoken = QStringLiteral("One two three four");
        startReading(spoken);
        // Offsets in an event refer to the text as it was handed over and keep doing so after
        // edits. In "One two three four" the word "two" is at 4 to 7, "three" at 8 to 13 and
        // "four" at 14 to 18.
        m_tts->fireProgress(spoken, 4, 7);
        QCOMPARE(area->spokenWord(), std::make_pair(qsizetype(4), qsizetype(7)));
        // The drawn pixels are checked as well, because spokenWord() could be right while nothing
        // is painted.
        QVERIFY(drawsColor(area->viewport(), Theme::colors().primaryContainer));
        // The user types before the word, the pen appends after it: the word moves with its text.
        text().replace(0, 0, QStringLiteral("Well, "), TextSelection::collapsed(6));
        QCOMPARE(area->spokenWord(), std::make_pair(qsizetype(10), qsizetype(13)));
        pen().sendFrame(QStringLiteral("more from the pen"));
        settle();
        // Still given in the old offsets, 8 to 13. Adding the six typed units gives 14 to 19, and
        // the pen's text, appended behind, changes nothing.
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
        // A known starting point at the top, whatever setting the text did to the view. The
        // pending events are handled before the first word is reported.
        area->verticalScrollBar()->setValue(0);
        QCoreApplication::processEvents();
        const qsizetype far = spoken.indexOf(QStringLiteral("Line 150"));
        m_tts->fireProgress(spoken, int(far), int(far) + 4);
        QVERIFY(area->verticalScrollBar()->value() > 0); // followed the word down
        const int followed = area->verticalScrollBar()->value();
        // The user scrolls back to the top to look at something: the reading does not pull them away.
        area->verticalScrollBar()->setValue(0);
        // The scroll bar moved without the reading having caused it, with the spoken word out of
        // view, and that is what ends the following.
        QTRY_VERIFY(!area->isFollowingSpokenWord());
        const qsizetype next = spoken.indexOf(QStringLiteral("Line 151"));
        m_tts->fireProgress(spoken, int(next), int(next) + 4);
        QCOMPARE(area->verticalScrollBar()->value(), 0);
        // Back at the word, the view follows it again.
        area->verticalScrollBar()->setValue(followed);
        // No button is needed to resume: bringing the spoken word into view again is enough.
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
        // The limits used below are two and three lines from the top, which makes sense only in a
        // view taller than that.
        QVERIFY(linesInView > 4);
        int scrolls = 0;
        int scroll = area->verticalScrollBar()->value();
        // Three screens of lines, so that the view has to turn more than once.
        const int read = 3 * linesInView;
        for (int line = 0; line < read; ++line) {
            const qsizetype word =
                spoken.indexOf(QStringLiteral("Line %1").arg(line, 3, 10, QLatin1Char('0')));
            m_tts->fireProgress(spoken, int(word), int(word) + 4);
            // Checked at every line, not just after a turn: the word being read must not be
            // outside the view at any step.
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
        // A turn leaves the word in the upper lines, so at least about linesInView - 2 lines can
        // be read before the next. With 20 lines in view, 60 are read, and 60 / 18 + 1 = 4 turns
        // are allowed. Scrolling line by line would need about 40.
        QVERIFY2(scrolls <= read / (linesInView - 2) + 1, qPrintable(QString::number(scrolls)));
    }

    void readWithAnEmptyTextSpeaksNothing() {
        startWithHomePage();
        // Nothing has been set as text, so the press must not even reach the synthesizer with an
        // empty string.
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
        // startReading() emptied the log, so the pause is the one thing asked for: no stop and no
        // new text goes with it.
        QCOMPARE(m_tts->requests, QStringList{"pause"});
        home()->readButton()->click();
        QTRY_COMPARE(m_tts->requestsStartingWith(QStringLiteral("speak:")),
                     QStringList{"speak:One two three"});
        // The request alone does not change the state. The second press has sent the text, and the
        // page waits at `paused` until the synthesizer reports how it went on.
        QCOMPARE(home()->ttsState(), TtsState::paused); // the service tells how it went on
        m_tts->fireContinue();
        // `continued` is a state of its own, apart from `playing`, and code that asks whether a
        // reading is under way has to count both. The button shows the same name for either.
        QCOMPARE(home()->ttsState(), TtsState::continued);
        QCOMPARE(home()->readButton()->accessibleName(), QStringLiteral("Pause reading"));
    }

    void pauseOrStopRefusedLeavesTheState() {
        startWithHomePage();
        startReading(QStringLiteral("One two three"));
        // The fake now turns the pause down. As the voice goes on speaking, the page must stay at
        // `playing` and not show a pause that did not happen.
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
            // The pause comes from the synthesizer here and not from the button; the page follows
            // it just the same. A completion must end a reading from this state too.
            m_tts->firePause();
            QCOMPARE(home()->ttsState(), TtsState::paused);
            m_tts->fireCompletion();
        }
        QTRY_COMPARE(home()->ttsState(), TtsState::stopped);
        QVERIFY(m_world->log().contains(line));
        // However a reading ends, the text it was reading remains.
        QCOMPARE(text().text(), QStringLiteral("Some words to read"));
    }

    void editsStopTheReadingAsTheyShould_data() {
        QTest::addColumn<bool>("paused");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<bool>("stops");
        // Three cases, because the rule has two parts: emptying the text ends a reading, and any
        // edit ends one that is paused. An edit during a running reading leaves it going.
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
        // With everything selected, the first key typed replaces the whole text. That must count
        // as an edit and not as an emptying, or the second row would stop the reading.
        area->selectAll();
        area->setFocus();
        if (edit.isEmpty()) {
            QTest::keyClick(area, Qt::Key_Delete);
        } else {
            QTest::keyClicks(area, edit);
        }
        settle();
        // The third row types 16 characters into a paused reading and still expects one stop: the
        // first of them ends the reading, and the others find nothing to end.
        QCOMPARE(m_tts->requestsStartingWith(QStringLiteral("stop")).size(), stops ? 1 : 0);
        QCOMPARE(home()->ttsState(), stops ? TtsState::stopped : TtsState::playing);
    }

    void pagesOpenedWhileReadingStopIt() {
        startWithHomePage();
        startReading(QStringLiteral("Some words"));
        HomePage* page = home();
        page->settingsButton()->click();
        // The settings page is on top now, the home page below it.
        QVERIFY(qobject_cast<setPage*>(m_world->app().navigator().top()));
        QTRY_COMPARE(page->ttsState(), TtsState::stopped);
        // Opening the settings asks for a stop and nothing else, and does so once.
        QCOMPARE(m_tts->requests, QStringList{"stop"});
    }

    void withoutVoicesTheVoiceRowOpensNothing() {
        // An empty list that has arrived means there is nobody to read, so neither the row nor the
        // read button does anything, although there is text. While a list is merely on its way,
        // reading is possible.
        m_tts->voiceList.clear();
        startWithHomePage();
        text().setText(QStringLiteral("Words"));
        home()->readVoiceRow()->click();
        home()->readButton()->click();
        settle();
        QCOMPARE(m_tts->requestsStartingWith(QStringLiteral("speak:")), QStringList());
        QVERIFY(m_world->log().contains(QStringLiteral("open synthesis language not support")));
    }

    // --- speed dialog ----------------------------------------------------------

    void speedDialogStopsStoresAndSetsTheRate() {
        startWithHomePage();
        startReading(QStringLiteral("Some words"));
        home()->speedButton()->click();
        SpeechSpeedDialog* dialog = home()->speedDialog();
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isVisible());
        // The default rate 0.5 lies in the middle of the band from 0.25 to 0.75.
        QCOMPARE(dialog->position(), 0.5);
        // focusWidget() tells which child has the focus within the dialog, even when the window is
        // not the active one. hasFocus() would depend on the desktop.
        QCOMPARE(dialog->focusWidget(), dialog->slider()); // focused whenever the dialog is active
        // One press of the arrow key moves the slider by 0.1, so three go from 0.5 to 0.8.
        for (int step = 0; step < 3; ++step) {
            QTest::keyClick(dialog->slider(), Qt::Key_Right);
        }
        QCOMPARE(dialog->position(), 0.8);
        QVERIFY(m_world->log().contains(QStringLiteral("changed: 0.8")));
        dialog->confirmButton()->click();
        QTRY_VERIFY(!home()->speedDialog());
        // Confirming ends the reading, as the new rate is to apply from the next one on.
        QTRY_COMPARE(home()->ttsState(), TtsState::stopped);
        QCOMPARE(m_tts->requestsStartingWith(QStringLiteral("stop")).size(), 1);
        // 0.25 + 0.8 / 2 = 0.65. The synthesizer, the log and the preferences get the rate, while
        // the dialog itself speaks of positions.
        QCOMPARE(m_tts->requestsStartingWith(QStringLiteral("setSpeechRate:")),
                 QStringList{"setSpeechRate:0.65"});
        QVERIFY(m_world->log().contains(QStringLiteral("tts set play speed:0.65")));
        QTRY_COMPARE(wait(SharedPreUtils::getPlaySpeed()), 0.65);
        // The next opening shows the rate where it was set.
        home()->speedButton()->click();
        QVERIFY(home()->speedDialog());
        // Worked out from the rate: (0.65 - 0.25) * 2 = 0.8.
        QCOMPARE(home()->speedDialog()->position(), 0.8);
        home()->speedDialog()->cancelButton()->click();
        QTRY_VERIFY(!home()->speedDialog());
    }

    void cancelLeavesTheReadingAlone() {
        startWithHomePage();
        startReading(QStringLiteral("Some words"));
        home()->speedButton()->click();
        QVERIFY(home()->speedDialog());
        // The slider is moved first, so the test shows that a changed position is dropped, and not
        // merely that an untouched dialog does nothing.
        QTest::keyClick(home()->speedDialog()->slider(), Qt::Key_Left);
        home()->speedDialog()->cancelButton()->click();
        QTRY_VERIFY(!home()->speedDialog());
        settle();
        // An empty log: neither a stop nor a rate was sent, not even while the slider moved.
        QCOMPARE(m_tts->requests, QStringList());
        QCOMPARE(home()->ttsState(), TtsState::playing);
    }

    // --- sentences, reading from the caret, speaking each line -------------------------------

    void sentencesAreFoundInAWindowAsInTheWholeText_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("short sentences") << QStringLiteral("One. Two? Three! Four... Five \"quoted.\" Six");
        QString longOne;
        // 700 words come to 5490 characters without a full stop, more than the first window around
        // a position holds. The search then has to widen and must still find the true ends.
        for (int i = 0; i < 700; ++i) {
            longOne += QStringLiteral("word%1 ").arg(i);
        }
        QTest::newRow("sentences longer than the first look") << QStringLiteral("Short one. ") + longOne +
                                                                     QStringLiteral("end. Next one. ") +
                                                                     longOne + QStringLiteral("done.");
        // These sentences end without a space after the mark, so a search for a full stop and a
        // space would find nothing.
        QTest::newRow("Japanese") << QStringLiteral("今日は晴れです。明日は雨でしょう！本当ですか？はい。");
        QTest::newRow("no sentence end") << QStringLiteral("just words without an end");
    }
    void sentencesAreFoundInAWindowAsInTheWholeText() {
        QFETCH(QString, text);
        // What the finder gives when it sees all of the text at once.
        QList<qsizetype> bounds;
        QTextBoundaryFinder whole(QTextBoundaryFinder::Sentence, text);
        // The finder stands at 0 to begin with, so 0 is noted without asking, and toNextBoundary()
        // gives -1 after the last. The list thus runs from 0 to the text's length, which the
        // lookups below depend on.
        for (qsizetype at = 0; at >= 0; at = whole.toNextBoundary()) {
            bounds << at;
        }
        for (qsizetype position = 0; position < text.size(); position += 7) {
            // Finds the first boundary beyond the position. With boundaries 0, 15, 32 and 46,
            // position 20 gives 32, so the sentence is [15, 32). Both iterators are valid: 0 is
            // not beyond any position, and the text's length is beyond each one tried.
            const auto it = std::upper_bound(bounds.cbegin(), bounds.cend(), position);
            const std::pair<qsizetype, qsizetype> expected{*(it - 1), *it};
            QCOMPARE(SentenceBounds::around(text, position), expected);
            // -1 says that no sentence follows. The text's length would look like a place to read
            // from.
            QCOMPARE(SentenceBounds::nextStart(text, position),
                     expected.second == text.size() ? -1 : expected.second);
            // The start of the sentence before the one at the position: 0 for position 20 in the
            // example above. In the first sentence there is none before it, and its own start is
            // given.
            const qsizetype previous = it - 1 == bounds.cbegin() ? 0 : *(it - 2);
            QCOMPARE(SentenceBounds::previousStart(text, position), previous);
        }
        // The caret can stand behind the last character, where no sentence begins. It counts as
        // being in the last one.
        QCOMPARE(SentenceBounds::around(text, text.size()), SentenceBounds::around(text, text.size() - 1));
    }

    void aSentenceWithoutAnEndIsCutWhereTheLookEnds() {
        // A megabyte of list items without a full stop: no word looks through all of it.
        QString text;
        while (text.size() < 1000000) {
            text += QStringLiteral("item, ");
        }
        // Bounds the work for one lookup: at most this far is searched to either side, and where
        // no end is found the limit itself is used as one.
        const qsizetype reach = SentenceBounds::kMaxWindow;
        QCOMPARE(SentenceBounds::around(text, 500000), std::make_pair(500000 - reach, 500000 + reach));
        // Towards the front the text begins before the limit is reached, so the start is 0 and
        // just the end is cut.
        QCOMPARE(SentenceBounds::around(text, 10), std::make_pair(qsizetype(0), 10 + reach));
        QCOMPARE(SentenceBounds::nextStart(text, 500000), 500000 + reach);
        // A real end within reach still ends it.
        text[600004] = QLatin1Char('.');
        text[600006] = QLatin1Char('I'); // "item. Item"
        QCOMPARE(SentenceBounds::around(text, 595000).second, 600006);
    }

    // Steps, one per entry: "read" (F5), "start" (the synthesizer starts), "word:X" (it reaches X
    // in what it was given), "pause" (the read button while reading), "next", "previous" (the
    // buttons), "stop" (Shift+F5), "caret:N", "select:A-B".
    void readingRules_data() {
        // Each row lists the steps, the texts that must have gone to the synthesizer by the end,
        // and where the caret must be. In kReadingText "sits" is at 4, "waits" at 19 and "ends" at
        // 38.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("spoken");
        QTest::addColumn<int>("caretAfter"); // -1: not looked at

        // Sentences: [0, 15) [15, 32) [32, 46).
        QTest::newRow("selection only")
            << QStringList{"select:4-13", "read"} << QStringList{"sits here"} << -1;
        // The selection's fixed end lies behind its moving end here. The reading must take the
        // smaller one as the start.
        QTest::newRow("selection made backwards")
            << QStringList{"select:13-4", "read"} << QStringList{"sits here"} << -1;
        // A reading starts with the whole sentence the caret is in: 20 lies in [15, 32), so it
        // begins at 15 and goes on to the end of the text.
        QTest::newRow("caret mid-sentence") << QStringList{"caret:20", "read", "start", "word:there"}
                                            << QStringList{"Two waits there. Three ends it."} << -1;
        QTest::newRow("caret at a sentence's start")
            << QStringList{"caret:32", "read"} << QStringList{"Three ends it."} << -1;
        // Behind the last character nothing is left to read, so the reading begins from the top.
        QTest::newRow("caret at the end reads all")
            << QStringList{"caret:46", "read", "start", "word:waits"} << QStringList{kReadingText} << -1;
        QTest::newRow("next while reading")
            << QStringList{"read", "start", "word:sits", "next", "start", "word:waits"}
            << QStringList{kReadingText, "Two waits there. Three ends it."} << -1;
        // Caret 35 starts the reading at 32. From there "previous" goes to the sentence before, at
        // 15, and reads from there to the end, not that one sentence alone.
        QTest::newRow("previous while reading")
            << QStringList{"caret:35", "read", "start", "word:ends", "previous", "start", "word:Two"}
            << QStringList{"Three ends it.", "Two waits there. Three ends it."} << -1;
        QTest::newRow("previous in the first sentence starts it again")
            << QStringList{"read", "start", "word:here", "previous"}
            << QStringList{kReadingText, kReadingText} << -1;
        // Still a single text in `spoken`: the reading is neither stopped nor begun again.
        QTest::newRow("next in the last sentence does nothing")
            << QStringList{"caret:35", "read", "start", "word:ends", "next"} << QStringList{"Three ends it."}
            << -1;
        // During a pause a jump just moves the place: nothing is spoken, and the caret goes to 15.
        // The next row presses read afterwards and gets the text from 15, not the paused one
        // again.
        QTest::newRow("next while paused moves the caret")
            << QStringList{"read", "start", "word:sits", "pause", "next"} << QStringList{kReadingText} << 15;
        QTest::newRow("read after next while paused")
            << QStringList{"read", "start", "word:sits", "pause", "next", "read"}
            << QStringList{kReadingText, "Two waits there. Three ends it."} << 15;
        QTest::newRow("previous while paused")
            << QStringList{"caret:35", "read", "start", "word:ends", "pause", "previous", "read"}
            << QStringList{"Three ends it.", "Two waits there. Three ends it."} << 15;
        QTest::newRow("stop leaves the caret at the last word")
            << QStringList{"read", "start", "word:sits", "word:waits", "stop"} << QStringList{kReadingText}
            << 19;
        // Stopping puts the caret at "waits", 19, and the next reading starts with that word's
        // sentence, at 15. That reading gets as far as "Three", yet the caret is still at 19, as
        // reading itself does not move it.
        QTest::newRow("stop then read again goes on from its sentence")
            << QStringList{"read", "start", "word:waits", "stop", "read", "start", "word:Three"}
            << QStringList{kReadingText, "Two waits there. Three ends it."} << 19;
        // The offsets reported belong to the selection. "ends" is at 23 in it, and the selection
        // starts at 15, so the caret must land on 38.
        QTest::newRow("stop of a selection's reading")
            << QStringList{"select:15-46", "read", "start", "word:ends", "stop"}
            << QStringList{"Two waits there. Three ends it."} << 38;
    }
    void readingRules() {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, spoken);
        QFETCH(int, caretAfter);
        startWithHomePage();
        HomePage* page = home();
        ScannedTextArea* area = page->textArea();
        const QString whole = QString::fromLatin1(kReadingText);
        // The text's length closes the list, so that the search for the end of the last sentence
        // has something to find.
        const QList<qsizetype> sentenceStarts{0, 15, 32, 46};
        text().setText(whole);
        // The reading keys are the page's: they reach it from the text area of the active window.
        m_world->app().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&m_world->app()));
        area->setFocus();
        for (const QString& step : steps) {
            // Counted before the step, so that "read" can check that it led to a new request and
            // not just that one exists from earlier.
            const qsizetype asked = spokenSoFar().size();
            if (step == QLatin1String("read")) {
                QTest::keyClick(area, Qt::Key_F5);
                settle();
                QVERIFY(spokenSoFar().size() > asked);
            } else if (step == QLatin1String("start")) {
                m_tts->fireStart();
            } else if (step.startsWith(QLatin1String("word:"))) {
                // The word is looked for in the text given last, since a synthesizer reports
                // offsets within what it was handed.
                const QString last = spokenSoFar().constLast();
                const QString word = step.mid(5);
                const qsizetype at = last.indexOf(word);
                QVERIFY(at >= 0);
                m_tts->fireProgress(last, int(at), int(at + word.size()));
                // Where the word and its sentence stand in the whole text.
                const qsizetype inWhole = whole.indexOf(last) + at;
                QCOMPARE(area->spokenWord(), std::make_pair(inWhole, inWhole + word.size()));
                const auto end = std::upper_bound(sentenceStarts.cbegin(), sentenceStarts.cend(), inWhole);
                QCOMPARE(area->spokenSentence(), std::make_pair(*(end - 1), *end));
            } else if (step == QLatin1String("pause")) {
                page->readButton()->click();
                QTRY_COMPARE(page->ttsState(), TtsState::paused);
            } else if (step == QLatin1String("next") || step == QLatin1String("previous")) {
                const bool paused = page->ttsState() == TtsState::paused;
                // Noted so that a jump during a pause can be shown to send no further stop.
                const qsizetype stops = m_tts->requestsStartingWith(QStringLiteral("stop")).size();
                (step == QLatin1String("next") ? page->nextSentenceButton() : page->previousSentenceButton())
                    ->click();
                settle();
                if (paused) {
                    // The reading stays paused, at the sentence jumped to, shown shaded.
                    QCOMPARE(page->ttsState(), TtsState::paused);
                    QCOMPARE(m_tts->requestsStartingWith(QStringLiteral("stop")).size(), stops);
                    // The shaded sentence and the caret must agree, since the next press of read
                    // goes by that place.
                    QCOMPARE(area->spokenSentence().first, text().selection().extent);
                }
            } else if (step == QLatin1String("stop")) {
                QTest::keyClick(area, Qt::Key_F5, Qt::ShiftModifier);
                settle();
                QCOMPARE(page->ttsState(), TtsState::stopped);
                QCOMPARE(area->spokenWord(), std::make_pair(qsizetype(-1), qsizetype(-1)));
                QCOMPARE(area->spokenSentence(), std::make_pair(qsizetype(-1), qsizetype(-1)));
            } else if (step.startsWith(QLatin1String("caret:"))) {
                text().setSelection(TextSelection::collapsed(step.mid(6).toInt()));
            } else if (step.startsWith(QLatin1String("select:"))) {
                const QStringList ends = step.mid(7).split(QLatin1Char('-'));
                // The first number is the selection's base and the second its moving end, so
                // "13-4" really makes a backward selection.
                text().setSelection({ends.at(0).toInt(), ends.at(1).toInt()});
            } else {
                // A misspelt step fails the row. Passing over it would let the row succeed without
                // having tested what it names.
                QFAIL(qPrintable(step));
            }
        }
        QCOMPARE(spokenSoFar(), spoken);
        if (caretAfter >= 0) {
            QCOMPARE(text().selection(), TextSelection::collapsed(caretAfter));
        }
        QCOMPARE(text().text(), whole); // reading never edits
    }

    void aSentenceLongerThanOnePieceIsShadedWordByWord() {
        startWithHomePage();
        ScannedTextArea* area = home()->textArea();
        // Longer than the 2000 characters the speech-dispatcher backend hands over at once.
        QString sentence;
        // 500 words of eight characters each, with "end. " behind them, make one sentence of 4005.
        for (int i = 0; i < 500; ++i) {
            sentence += QStringLiteral("word%1 ").arg(i, 3, 10, QLatin1Char('0'));
        }
        sentence += QStringLiteral("end. ");
        const QString content = sentence + QStringLiteral("After it.");
        QVERIFY(sentence.size() > 3000);
        startReading(content);
        // The words begin at 0, 8, 2000 and 3992, so two of them lie at or beyond the 2000th
        // character. The sentence reported must be the full [0, 4005) for all four, however the
        // text is cut up for speaking.
        for (const int i : {0, 1, 250, 499}) {
            const QString word = QStringLiteral("word%1").arg(i, 3, 10, QLatin1Char('0'));
            const int at = int(content.indexOf(word));
            m_tts->fireProgress(content, at, at + int(word.size()));
            QCOMPARE(area->spokenWord(), std::make_pair(qsizetype(at), qsizetype(at + word.size())));
            QCOMPARE(area->spokenSentence(), std::make_pair(qsizetype(0), sentence.size()));
        }
        const int after = int(content.indexOf(QStringLiteral("After")));
        m_tts->fireProgress(content, after, after + 5);
        // The second sentence begins right where the first ends, at 4005, and closes with the
        // text.
        QCOMPARE(area->spokenSentence(), std::make_pair(sentence.size(), content.size()));
        // The shade is drawn, lighter than the word.
        QVERIFY(drawsColor(area->viewport(), Theme::colors().primaryContainer));
        m_tts->fireCompletion();
        QCOMPARE(area->spokenSentence(), std::make_pair(qsizetype(-1), qsizetype(-1)));
    }

    // Steps: "on" (the switch), "line:X" (the pen sends X), "start", "complete", "continue",
    // "read" (the read button), "next" (the next-sentence button), "text:X" (the user's own text before
    // anything), "clear" (the clear button), "deleteAll" (select all, Delete).
    void speakEachLine_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("spoken");

        // The lines appear in `spoken` with a space at the end, because the "line:" step appends
        // one as it adds the line to the text.
        QTest::newRow("each line read as it comes")
            << QStringList{"on",    "line:First line.", "start", "complete", "line:Second line.",
                           "start", "complete"}
            << QStringList{"First line. ", "Second line. "};
        // The second and third line arrive while the first is being read. They are handed over one
        // at a time, each after the completion of the one before, and not joined into one text.
        QTest::newRow("lines coming while one is read wait in order")
            << QStringList{"on",
                           "line:First line.",
                           "start",
                           "line:Second line.",
                           "line:Third line.",
                           "complete",
                           "start",
                           "complete",
                           "start",
                           "complete"}
            << QStringList{"First line. ", "Second line. ", "Third line. "};
        QTest::newRow("switched off: nothing is read")
            << QStringList{"line:First line.", "line:Second line."} << QStringList{};
        // The reading was given the text as it stood when the button was pressed, so the new line
        // is not part of it. It gets its turn once the user's reading is complete.
        QTest::newRow("a line coming while the user reads waits for the reading")
            << QStringList{"text:Own words. ", "on", "read", "start", "line:New line.", "complete"}
            << QStringList{"Own words. ", "New line. "};
        // A pause by the user holds the waiting lines back too. The second "read" sends the paused
        // line again, hence "One line. " twice, and after its completion the two that waited
        // follow in order.
        QTest::newRow("the user pauses a line, the next waits, read goes on")
            << QStringList{"on",       "line:One line.",
                           "start",    "line:Two line.",
                           "read",     "line:Three line.",
                           "read",     "continue",
                           "complete", "start",
                           "complete", "start",
                           "complete"}
            << QStringList{"One line. ", "One line. ", "Two line. ", "Three line. "};
        // The jump moves the paused reading to "Two line. ", which is also the line waiting. The
        // user's reading speaks it, and the completion must not bring it a second time.
        QTest::newRow("a jump while a line is paused: the user's reading reads the waiting line once")
            << QStringList{"on",   "line:One line.", "start", "line:Two line.", "read",
                           "next", "read",           "start", "complete"}
            << QStringList{"One line. ", "Two line. "};
        // Clearing ends the line being read and drops the one waiting. The line that comes
        // afterwards is read at once and does not wait for the completion of a reading that was
        // stopped.
        QTest::newRow("a line cleared before its turn is not read")
            << QStringList{"on",    "line:Keep me.",     "start", "line:Drop me.",
                           "clear", "line:After clear.", "start", "complete"}
            << QStringList{"Keep me. ", "After clear. "};
        // The same through the keyboard: the text is emptied by an edit, and the waiting line must
        // go with it.
        QTest::newRow("a line deleted with everything before its turn is not read")
            << QStringList{"on", "line:Keep me.", "start", "line:Drop me.", "deleteAll", "line:After it."}
            << QStringList{"Keep me. ", "After it. "};
    }
    void speakEachLine() {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, spoken);
        startWithHomePage();
        HomePage* page = home();
        BLEResultProvider& lines = m_world->app().scope().bleResultProvider();
        for (const QString& step : steps) {
            if (step == QLatin1String("on")) {
                page->speakLinesSwitch()->click();
                QVERIFY(page->lineSpeaker()->switchedOn());
            } else if (step.startsWith(QLatin1String("line:"))) {
                // The space keeps a line apart from the next, as they are appended to one text.
                lines.appendScannedLine(step.mid(5) + QLatin1Char(' '), false);
            } else if (step == QLatin1String("start")) {
                m_tts->fireStart();
            } else if (step == QLatin1String("complete")) {
                m_tts->fireCompletion();
            } else if (step == QLatin1String("continue")) {
                m_tts->fireContinue();
            } else if (step == QLatin1String("read")) {
                page->readButton()->click();
            } else if (step == QLatin1String("next")) {
                page->nextSentenceButton()->click();
            } else if (step.startsWith(QLatin1String("text:"))) {
                text().setText(step.mid(5));
            } else if (step == QLatin1String("clear")) {
                page->clearButton()->click();
            } else if (step == QLatin1String("deleteAll")) {
                page->textArea()->selectAll();
                page->textArea()->setFocus();
                QTest::keyClick(page->textArea(), Qt::Key_Delete);
            } else {
                QFAIL(qPrintable(step));
            }
            // Lets the page act on a step before the next one follows. Without it a completion
            // could be fired before the reading it is meant for was asked for.
            settle();
        }
        QCOMPARE(spokenSoFar(), spoken);
    }

    void aWordBrokenAtTheLineEndIsReadWhole() {
        startWithHomePage();
        HomePage* page = home();
        BLEResultProvider& lines = m_world->app().scope().bleResultProvider();
        page->speakLinesSwitch()->click();
        lines.appendScannedLine(QStringLiteral("It is Zusam- "), false);
        settle();
        QCOMPARE(m_tts->requestsStartingWith(QStringLiteral("speak:")), QStringList{"speak:It is "});
        // The range covers "Zusam- " with its hyphen and the space behind it, from 6 to 13. The
        // "It is " before it is spoken without waiting for the other half.
        QCOMPARE(page->lineSpeaker()->heldBack(), std::make_pair(qsizetype(6), qsizetype(13)));
        m_tts->fireStart();
        // The second half arrives while "It is " is still being read, so it is joined to the held
        // part and waits for the completion.
        lines.appendScannedLine(QStringLiteral("menarbeit here. "), false);
        m_tts->fireCompletion();
        settle();
        // However the text area joined the halves, the next reading starts with the whole word.
        const QString joined = text().text().mid(6);
        QVERIFY(joined.startsWith(QStringLiteral("Zusam")));
        QVERIFY(!joined.contains(QLatin1Char(' ') + QStringLiteral("menarbeit")));
        QCOMPARE(m_tts->requestsStartingWith(QStringLiteral("speak:")),
                 (QStringList{"speak:It is ", QStringLiteral("speak:") + joined}));
        // A broken word with no line after it is read on its own in the end.
        lines.appendScannedLine(QStringLiteral("Last bro- "), false);
        // Held back at once, even though the joined reading before it has not even started.
        QVERIFY(page->lineSpeaker()->heldBack());
        m_tts->fireStart();
        m_tts->fireCompletion();
        QTRY_COMPARE(m_tts->requestsStartingWith(QStringLiteral("speak:")).size(), 3);
        m_tts->fireStart();
        m_tts->fireCompletion();
        // Nothing follows the broken word, so just the passing of time releases it. The wait has
        // to be longer than the holding time, with five seconds to spare.
        QTRY_COMPARE_WITH_TIMEOUT(m_tts->requestsStartingWith(QStringLiteral("speak:")).size(), 4,
                                  int(LineSpeaker::kHoldBack.count()) + 5000);
        QCOMPARE(m_tts->requestsStartingWith(QStringLiteral("speak:")).mid(2),
                 (QStringList{"speak:Last ", "speak:bro- "}));
    }

    void theSpeakEachLineSwitchIsRemembered() {
        const QString cache =
            m_world->engine().directories().executableDirectory() + QStringLiteral("/cache.txt");
        startWithHomePage();
        QVERIFY(!home()->speakLinesSwitch()->isChecked());
        // Makes sure that the preferences file exists and has something in it before its bytes are
        // noted.
        QVERIFY(wait(SharedPreUtils::setPlaySpeed(0.5))); // a file as any start writes it
        QFile file(cache);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray untouched = file.readAll();
        file.close();
        // While the switch is at its default the key is not in the file at all, and that is what
        // the last comparison comes back to.
        QVERIFY(!untouched.contains("keySpeakEachLine"));
        home()->speakLinesSwitch()->click();
        QTRY_VERIFY(wait(SharedPreUtils::getSpeakEachLine()));
        // A second start on the same engine, and so with the same directories: the switch can only
        // be on again because the file says so.
        m_world->closeApp();
        startWithHomePage();
        QTRY_VERIFY(home()->speakLinesSwitch()->isChecked());
        QVERIFY(home()->lineSpeaker()->switchedOn());
        // Off again: the file reads as before, member for member.
        home()->speakLinesSwitch()->click();
        QTRY_VERIFY(!wait(SharedPreUtils::getSpeakEachLine()));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Compared byte for byte. Switching off has to take the key out again: a stored "false"
        // would also read as off, but would leave the file different.
        QCOMPARE(file.readAll(), untouched);
    }

    void speedConfirmedManyTimesQuickly() {
        startWithHomePage();
        for (int i = 0; i < 20; ++i) {
            home()->speedButton()->click();
            // No settling between the rounds: the next click comes right after the confirmation,
            // and a dialog must be there each time.
            SpeechSpeedDialog* dialog = home()->speedDialog();
            QVERIFY(dialog);
            // The positions alternate between the two ends, and the last round, 19, is odd:
            // position 1.0, which is the rate 0.75. A write from an earlier round that finished
            // late would leave 0.25 in the preferences.
            dialog->setPosition(i % 2 ? 1.0 : 0.0);
            dialog->confirmButton()->click();
        }
        QTRY_COMPARE(wait(SharedPreUtils::getPlaySpeed()), 0.75);
        QCOMPARE(home()->speechReader()->playSpeed(), 0.75);
        // One rate per confirmation: none is merged with the next or left out, even though they
        // come faster than they can be stored.
        QCOMPARE(m_tts->requestsStartingWith(QStringLiteral("setSpeechRate:")).size(), 20);
    }
};

// Supplies main() with the QApplication that widgets need, and runs the private slots as tests.
// The moc output is included below because the class with Q_OBJECT is declared in a source file
// and not in a header.
QTEST_MAIN(TestSpeech)
#include "tst_speech.moc"
