// Text-to-speech on speech-dispatcher: the SSML, offsets and scales as pure
// functions, then the backend end to end against the real server and
// espeak-ng, whose audio goes into a file (tests/speech_world.h).

#include "plugins/speechd/speechd_mapping.h"
#include "plugins/speechd/speechd_ssml.h"
#include "plugins/speechd/speechd_text_to_speech_plugin.h"
#include "plugins/speechd/speechd_voice_cache.h"
#include "tests/speech_world.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>
#include <optional>

namespace {

// Starts a task and keeps its outcome for QTRY_* to look at.
template <typename T>
std::shared_ptr<std::optional<T>> started(QCoro::Task<T>&& task) {
    // The caller and the continuation both own the outcome, so a task that ends after the caller
    // has let go still writes into live memory. It stays empty until the task has finished.
    auto outcome = std::make_shared<std::optional<T>>();
    task.then([outcome](T value) { *outcome = std::move(value); });
    return outcome;
}

// The words of `text` as the script has them.
QStringList wordTexts(const QString& text, const SpeechdScript& script) {
    // Offsets count UTF-16 units of the whole text, with the end exclusive: a word from 4 to 7 is
    // three units long.
    QStringList words;
    for (const SpeechdWord& word : script.words) {
        words << text.mid(word.start, word.end - word.start);
    }
    return words;
}

// About `words` words of plain sentences.
QString sentences(int words) {
    // Thirteen words against sentences of twelve: each sentence starts one word earlier in the
    // cycle, "the", then "sing", then "birds", so neighbouring sentences differ.
    static const QStringList vocabulary = {u"the"_qs,   u"quick"_qs, u"brown"_qs, u"fox"_qs, u"jumps"_qs,
                                           u"over"_qs,  u"a"_qs,     u"lazy"_qs,  u"dog"_qs, u"again"_qs,
                                           u"while"_qs, u"birds"_qs, u"sing"_qs};
    QString text;
    for (int i = 0; i < words; ++i) {
        const QString& word = vocabulary[i % vocabulary.size()];
        text += i % 12 == 0 ? word.left(1).toUpper() + word.mid(1) : word;
        // Word 11, 23 and so on close a sentence with a stop and a blank, the pair
        // piecesCoverTheText() looks for at a cut. A count that is no multiple of twelve ends in
        // an open sentence: 40 words make three sentences and four words more.
        text += (i % 12 == 11) ? QStringLiteral(". ") : QStringLiteral(" ");
    }
    return text;
}

// A short write counts as failure, like a file that does not open. The default mode replaces the
// content; Append adds to it. The file is closed on return, so the next reader finds all of it.
bool writeFile(const QString& path, const QByteArray& content,
               QIODevice::OpenMode mode = QIODevice::WriteOnly) {
    QFile file(path);
    return file.open(mode) && file.write(content) == content.size();
}

// Both halves use the same tags: the first holds the voices as listed, the second ties each tag to
// a shorter language name, such as de-DE to de.
const SpeechdVoiceCache::Voices kSomeVoices{
    {{u"de-DE"_qs, u"German"_qs}, {u"en-GB"_qs, u"English (Great Britain)"_qs}},
    {{u"de-DE"_qs, "de"}, {u"en-GB"_qs, "en-gb"}}};

const QString kSentence =
    QStringLiteral("The scanning pen reads printed lines and sends them to the computer.");
// Markup, an index mark of its own, emoji, Hebrew and Arabic: all of it to be read, none obeyed.
const QString kTricky = QStringLiteral("If a < b & c > d, say \"yes\" <mark name=\"x\"/> 👍🏽 then "
                                       "\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD and "
                                       "\u0645\u0631\u062D\u0628\u0627 \u0628\u0643\u0645 done.");

} // namespace

// Checks the text mapping by itself, then drives a live plug-in and compares its events with the
// audio in the sink. Every test gets a fresh plug-in and an empty event record from init(), while
// the server and its sink file carry over from test to test. A test that swaps the plug-in has to
// attach the events again, and one that ends the server leaves the next request to start it.
class TestSpeechdTts : public QObject {
    Q_OBJECT
private:
    // Set up once for the whole run. The sink file may already hold audio from earlier tests, so
    // sizes are compared with one taken just before.
    SpeechWorld m_world;
    std::unique_ptr<SpeechdTextToSpeechPlugin> m_tts;
    SpeechEvents m_events;

    // Speaks `text` to its end; the audio bytes it made, or -1.
    qint64 audioOf(const QString& text) {
        m_events.clear();
        const qint64 before = m_world.sinkSize();
        auto spoken = started(m_tts->speak(text));
        // On failure QTRY_* leaves the function with a bare return, which does not compile where a
        // value is due. The lambda returns nothing, so the macro fits there, and the failure is
        // picked up from currentTestFailed() afterwards.
        [&] { QTRY_COMPARE_WITH_TIMEOUT(m_events.changes(), (QStringList{"start", "completion"}), 20000); }();
        // An outcome still empty compares unequal to Done, so a task that never finished counts as
        // a failed reading too.
        if (QTest::currentTestFailed() || *spoken != SpeechStatus::Done) {
            qWarning() << "reading failed:" << m_events.changes() << m_events.errors;
            return -1;
        }
        // A new server opens the sink anew, which empties the file.
        const qint64 after = m_world.sinkSize();
        // From 50000 to 90000 bytes gives 40000. From 50000 down to 30000 means the file was begun
        // again, and all 30000 belong to this reading.
        return after >= before ? after - before : after;
    }

private Q_SLOTS:
    // When this fails, Qt Test skips the test functions instead of letting each one run into its
    // timeouts.
    void initTestCase() { QVERIFY2(m_world.setUp(), qPrintable(m_world.error())); }

    void init() {
        m_tts = std::make_unique<SpeechdTextToSpeechPlugin>();
        // Emptied before attaching, so nothing recorded in an earlier test counts in this one.
        m_events = SpeechEvents{};
        m_events.attach(*m_tts);
    }

    void cleanup() {
        // A rare failure is only worth its log if it says which error came and whether the
        // server was still the same one.
        if (QTest::currentTestFailed()) {
            qWarning().noquote() << "errors reported:" << m_events.errors.join(u" | "_qs)
                                 << "server pid:" << m_world.serverPid();
        }
        // The plug-in goes first, so that an event reported from the wrong thread while it is
        // being destroyed still shows in the check below.
        m_tts.reset();
        QVERIFY(!m_events.offUiThread);
    }

    void cleanupTestCase() {
        // The client lets go of the server before the server is ended. A pid of 0 stands for no
        // server running, here and in the tests below.
        m_tts.reset();
        m_world.endServer();
        QCOMPARE(m_world.serverPid(), 0);
    }

    // ---- pure functions ----

    void ssmlOfOnePiece_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("ssml");
        // A mark stands right before the first letter of its word and carries the word's number,
        // counted from 0. Punctuation stays outside the count.
        QTest::newRow("words") << u"Hello, world."_qs
                               << u"<speak><mark name=\"0\"/>Hello, <mark name=\"1\"/>world.</speak>"_qs;
        // All five XML characters are escaped, and an opening quote comes before the mark: the
        // mark for c follows its &apos;.
        QTest::newRow("markup characters") << u"a<b & 'c' > \"d\""_qs
                                           << u"<speak><mark name=\"0\"/>a&lt;<mark name=\"1\"/>b &amp; "
                                              u"&apos;<mark name=\"2\"/>c&apos; &gt; "
                                              u"&quot;<mark name=\"3\"/>d&quot;</speak>"_qs;
        // The tag in the text is escaped and becomes three ordinary words, mark, name and x. Its
        // own name cannot be mistaken for a word number.
        QTest::newRow("a mark in the text") << u"<mark name=\"x\"/>"_qs
                                            << u"<speak>&lt;<mark name=\"0\"/>mark <mark "
                                               u"name=\"1\"/>name=&quot;<mark name=\"2\"/>x&quot;/&gt;"
                                               u"</speak>"_qs;
        QTest::newRow("emoji, no mark")
            << u"ok 👍🏽"_qs << u"<speak><mark name=\"0\"/>ok 👍🏽</speak>"_qs;
        // XML 1.0 allows neither U+0001 nor a lone surrogate. The first turns into a blank, the
        // second into U+FFFD, one unit for one unit, while the tab is legal and stays. The
        // surrogate is added as a QChar because a string literal cannot hold it.
        QTest::newRow("control characters and a lone surrogate")
            << QString::fromUtf16(u"a\u0001b\tc") + QChar(0xD800)
            << u"<speak><mark name=\"0\"/>a <mark name=\"1\"/>b\t<mark name=\"2\"/>c\uFFFD</speak>"_qs;
        QTest::newRow("nothing but blanks") << u"  "_qs << u"<speak>  </speak>"_qs;
    }

    void ssmlOfOnePiece() {
        QFETCH(QString, text);
        QFETCH(QString, ssml);
        const SpeechdScript script = speechdScript(text);
        // Even a text of blanks makes one piece, so piece 0 can be asked for in every row.
        QCOMPARE(script.pieces.size(), 1);
        QCOMPARE(speechdSsml(text, script, 0, 0), ssml);
    }

    void wordsLandOnTheText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("words");
        // An apostrophe inside a word belongs to it, but the stop after Mr does not.
        QTest::newRow("sentence") << u"It's 10 o'clock, Mr. Smith!"_qs
                                  << QStringList{"It's", "10", "o'clock", "Mr", "Smith"};
        // Emoji are no words and get no number, so no progress is expected for them.
        QTest::newRow("emoji between words") << u"I 😀 you 👍🏽!"_qs << QStringList{"I", "you"};
        QTest::newRow("Hebrew") << u"\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD."_qs
                                << QStringList{u"\u05E9\u05DC\u05D5\u05DD"_qs,
                                               u"\u05E2\u05D5\u05DC\u05DD"_qs};
        QTest::newRow("Arabic") << u"\u0645\u0631\u062D\u0628\u0627 \u0628\u0643\u0645"_qs
                                << QStringList{u"\u0645\u0631\u062D\u0628\u0627"_qs,
                                               u"\u0628\u0643\u0645"_qs};
        // These letters take two UTF-16 units each: the first word runs from 0 to 4, and counting
        // characters instead would shift cd.
        QTest::newRow("letters beyond the BMP") << u"𝐀𝐁 cd"_qs << QStringList{u"𝐀𝐁"_qs, u"cd"_qs};
        QTest::newRow("no words") << u" ... !? "_qs << QStringList{};
    }

    void wordsLandOnTheText() {
        QFETCH(QString, text);
        QFETCH(QStringList, words);
        QCOMPARE(wordTexts(text, speechdScript(text)), words);
    }

    void piecesCoverTheText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("maxLength");
        QTest::addColumn<bool>("cutAtSentences");
        QTest::newRow("sentences") << sentences(3000) << 2000 << true;
        QTest::newRow("no sentence end") << QString(u"word "_qs).repeated(1000) << 300 << false;
        // The run is longer than a piece, and the test wants every word to lie inside its piece,
        // so it cannot stay one word of 5000 letters.
        QTest::newRow("one long word") << QString(u"a"_qs).repeated(5000) << 2000 << false;
        // Each letter is a surrogate pair, so a limit of 7 falls inside the fourth one. The piece
        // has to end at 6.
        QTest::newRow("surrogate pairs at the cut") << QString(u"𝐀"_qs).repeated(50) << 7 << false;
        QTest::newRow("short") << kSentence << 2000 << true;
    }

    void piecesCoverTheText() {
        QFETCH(QString, text);
        QFETCH(int, maxLength);
        QFETCH(bool, cutAtSentences);
        const SpeechdScript script = speechdScript(text, maxLength);
        QVERIFY(!script.pieces.isEmpty());
        // The first and last bounds, with the neighbour checks in the loop, prove that the pieces
        // cover the whole text and all its words without gap or overlap.
        QCOMPARE(script.pieces.first().start, 0);
        QCOMPARE(script.pieces.last().end, text.size());
        QCOMPARE(script.pieces.first().firstWord, 0);
        QCOMPARE(script.pieces.last().endWord, script.words.size());
        for (qsizetype p = 0; p < script.pieces.size(); ++p) {
            const SpeechdPiece& piece = script.pieces[p];
            // An empty piece would also make the look at piece.end - 1 below read outside the
            // piece.
            QVERIFY(piece.end > piece.start);
            QVERIFY(piece.end - piece.start <= maxLength);
            QVERIFY2(!text[piece.end - 1].isHighSurrogate(), "a surrogate pair was cut");
            if (p > 0) {
                QCOMPARE(piece.start, script.pieces[p - 1].end);
                QCOMPARE(piece.firstWord, script.pieces[p - 1].endWord);
            }
            // The last piece is left out, as it ends where the text does, stop or no stop. The
            // blank after a stop goes with the sentence before it.
            if (cutAtSentences && p + 1 < script.pieces.size()) {
                QCOMPARE(text.mid(piece.end - 2, 2), u". "_qs);
            }
            for (int w = piece.firstWord; w < piece.endWord; ++w) {
                QVERIFY(script.words[w].start >= piece.start && script.words[w].end <= piece.end);
            }
            // The end is exclusive: the last unit still belongs to this piece, and the offset
            // after it to the next.
            QCOMPARE(script.pieceAt(piece.start), int(p));
            QCOMPARE(script.pieceAt(piece.end - 1), int(p));
        }
        // The marks of every piece name the words' global numbers.
        const int last = int(script.pieces.size()) - 1;
        // A piece without words has firstWord equal to endWord, and then there is no mark to look
        // for.
        if (script.pieces[last].endWord > script.pieces[last].firstWord) {
            QVERIFY(speechdSsml(text, script, last, script.pieces[last].start)
                        .contains(QStringLiteral("<mark name=\"%1\"/>").arg(script.pieces[last].firstWord)));
        }
    }

    void resumedPieceStartsAtItsWord() {
        const QString text = u"One two three."_qs;
        const SpeechdScript script = speechdScript(text);
        // The last argument is an offset into the whole text, here 4. "One " is left out, yet the
        // marks keep the numbers 1 and 2, so progress after a pause still finds the right words in
        // the script.
        QCOMPARE(speechdSsml(text, script, 0, script.words[1].start),
                 u"<speak><mark name=\"1\"/>two <mark name=\"2\"/>three.</speak>"_qs);
    }

    void localeTags_data() {
        QTest::addColumn<QString>("reported");
        QTest::addColumn<QString>("tag");
        // A bare language gets a region, since the voice tests below expect full tags such as
        // de-DE and no plain de.
        QTest::newRow("de") << u"de"_qs << u"de-DE"_qs;
        QTest::newRow("ja") << u"ja"_qs << u"ja-JP"_qs;
        QTest::newRow("en") << u"en"_qs << u"en-US"_qs;
        QTest::newRow("zh") << u"zh"_qs << u"zh-CN"_qs;
        QTest::newRow("pt") << u"pt"_qs << u"pt-BR"_qs;
        QTest::newRow("region kept") << u"en-GB"_qs << u"en-GB"_qs;
        QTest::newRow("region cased") << u"pt-br"_qs << u"pt-BR"_qs;
        QTest::newRow("underscore") << u"de_AT"_qs << u"de-AT"_qs;
        QTest::newRow("variant kept") << u"en-GB-SCOTLAND"_qs << u"en-GB-SCOTLAND"_qs;
        QTest::newRow("numeric region") << u"en-029"_qs << u"en-029"_qs;
        // The script is written with one capital, and the region is added after it.
        QTest::newRow("script") << u"sr-latn"_qs << u"sr-Latn-RS"_qs;
        // A language Qt cannot place comes back unchanged, without an invented region.
        QTest::newRow("unknown to Qt") << u"cmn"_qs << u"cmn"_qs;
    }

    void localeTags() {
        QFETCH(QString, reported);
        QFETCH(QString, tag);
        QCOMPARE(speechdLocaleTag(reported), tag);
    }

    void scales_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("speechd");
        QTest::newRow("rate normal") << u"rate"_qs << 0.5 << 0;
        // 0.5 is normal speed, and a quarter up or down doubles or halves it. The two sides are
        // not mirror images: half speed needs -92 but double speed only 64.
        QTest::newRow("rate half speed") << u"rate"_qs << 0.25 << -92;
        QTest::newRow("rate double speed") << u"rate"_qs << 0.75 << 64;
        QTest::newRow("rate slowest") << u"rate"_qs << 0.0 << -100;
        QTest::newRow("rate fastest") << u"rate"_qs << 1.0 << 100;
        // Values past either end are held at the limit rather than passed on.
        QTest::newRow("rate beyond") << u"rate"_qs << 7.0 << 100;
        // The rows for 0.5, 1 and 2 fit 100 * log2(value), giving -100, 0 and 100. Zero has no
        // logarithm and must still come out as the lowest pitch.
        QTest::newRow("pitch normal") << u"pitch"_qs << 1.0 << 0;
        QTest::newRow("pitch octave up") << u"pitch"_qs << 2.0 << 100;
        QTest::newRow("pitch octave down") << u"pitch"_qs << 0.5 << -100;
        QTest::newRow("pitch zero") << u"pitch"_qs << 0.0 << -100;
        // Volume runs in a straight line, 200 * value - 100, so half volume is 0 and only silence
        // is -100.
        QTest::newRow("volume full") << u"volume"_qs << 1.0 << 100;
        QTest::newRow("volume half") << u"volume"_qs << 0.5 << 0;
        QTest::newRow("volume silent") << u"volume"_qs << 0.0 << -100;
    }

    void scales() {
        QFETCH(QString, kind);
        QFETCH(double, value);
        QFETCH(int, speechd);
        const int mapped = kind == u"rate"_qs    ? speechdRate(value)
                           : kind == u"pitch"_qs ? speechdPitch(value)
                                                 : speechdVolume(value);
        QCOMPARE(mapped, speechd);
    }

    // ---- against speech-dispatcher ----

    void listsVoicesWithoutBlockingTheEventLoop() {
        // Counts the timer ticks that get through while the voices load. A call that blocked this
        // thread would leave the count near zero.
        int turns = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, this, [&] { ++turns; });
        ticker.start(1);
        auto voices = started(m_tts->voices());
        // Right after the call there must be no answer yet, otherwise the list was fetched before
        // control came back.
        QVERIFY(!voices->has_value());
        // Spawning the server and listing 13,000 voices takes seconds, more under sanitizers.
        QTRY_VERIFY_WITH_TIMEOUT(voices->has_value(), 90000);
        QVERIFY2(turns > 10, "the event loop did not run while the voices loaded");
        const QList<VoiceRecord> list = **voices;
        QVERIFY(list.size() > 100);
        QStringList locales;
        for (const VoiceRecord& voice : list) {
            locales << voice.locale;
        }
        QVERIFY(locales.contains(u"de-DE"_qs));
        QVERIFY(locales.contains(u"ja-JP"_qs));
        QVERIFY(locales.contains(u"en-US"_qs));
        QVERIFY(locales.contains(u"en-GB"_qs));
        // Tags without a region would mean that the names reported by the server went past
        // speechdLocaleTag().
        QVERIFY(!locales.contains(u"de"_qs) && !locales.contains(u"ja"_qs));
        QVERIFY(list.contains(VoiceRecord{u"de-DE"_qs, u"German"_qs}));
    }

    // ---- the voice list kept between starts ----

    void keptListIsUsedOnlyForTheSameSynthesizer_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("kept");
        QTest::newRow("nothing changed") << "" << true;
        QTest::newRow("configuration edited") << "edit conf" << false;
        QTest::newRow("user configuration made") << "add user conf" << false;
        QTest::newRow("module installed") << "add module" << false;
        QTest::newRow("module updated") << "grow module" << false;
        QTest::newRow("module removed") << "remove module" << false;
        QTest::newRow("kept file cut short") << "cut cache" << false;
        QTest::newRow("kept file of another program") << "garble cache" << false;
    }
    void keptListIsUsedOnlyForTheSameSynthesizer() {
        QFETCH(QString, change);
        QFETCH(bool, kept);
        // The cache file and all it depends on live in a directory of their own, so the rows share
        // nothing with each other.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString conf = dir.filePath(u"speechd.conf"_qs);
        const QString userConf = dir.filePath(u"user/speechd.conf"_qs);
        const QString modules = dir.filePath(u"modules"_qs);
        QVERIFY(QDir().mkpath(modules) && QDir().mkpath(dir.filePath(u"user"_qs)));
        QVERIFY(writeFile(conf, "AudioOutputMethod \"alsa\"\n"));
        QVERIFY(writeFile(modules + u"/sd_one"_qs, "one"));
        QVERIFY(writeFile(modules + u"/sd_two"_qs, "two"));
        // The watched paths are a file, a file that does not exist yet and a directory. An absent
        // file has to count as a state of its own, or the row that creates it would go unnoticed.
        const SpeechdVoiceCache cache(dir.filePath(u"cache/speechd-voices"_qs), {conf, userConf, modules});
        QVERIFY(!cache.read()); // nothing kept yet
        QVERIFY(cache.write(kSomeVoices));
        // The untouched list has to come back whole first; otherwise the rows that expect nothing
        // afterwards would pass with a cache that never works.
        QCOMPARE(cache.read(), std::optional(kSomeVoices));

        // Each change to a watched path alters a size or the set of files, not merely a time
        // stamp, so quick successive writes do not blur the result.
        if (change == u"edit conf"_qs) {
            QVERIFY(writeFile(conf, "DefaultModule espeak-ng\n", QIODevice::Append));
        } else if (change == u"add user conf"_qs) {
            QVERIFY(writeFile(userConf, "\n"));
        } else if (change == u"add module"_qs) {
            QVERIFY(writeFile(modules + u"/sd_three"_qs, "three"));
        } else if (change == u"grow module"_qs) {
            QVERIFY(writeFile(modules + u"/sd_two"_qs, "two, new", QIODevice::Append));
        } else if (change == u"remove module"_qs) {
            QVERIFY(QFile::remove(modules + u"/sd_one"_qs));
        } else if (change == u"cut cache"_qs) {
            // Five bytes off the end leave a file that begins properly, so the damage shows only
            // to a reader that checks for the end.
            QVERIFY(QFile::resize(cache.file(), QFileInfo(cache.file()).size() - 5));
        } else if (change == u"garble cache"_qs) {
            QVERIFY(writeFile(cache.file(), QByteArray(400, 'x')));
        }
        QCOMPARE(cache.read().has_value(), kept);
    }

    void listedVoicesAreKeptForTheNextStart() {
        auto listed = started(m_tts->voices());
        QTRY_VERIFY_WITH_TIMEOUT(listed->has_value(), 90000);
        QVERIFY((*listed)->size() > 100);
        // Written on the plug-in's worker once listed.
        QTRY_VERIFY(SpeechdVoiceCache::forThisUser().read().has_value());
        // The plug-in goes before the server and a new one comes last, so the answer below can
        // come neither from memory nor from a server still running.
        m_tts.reset();
        m_world.endServer();
        init();
        // The next start has them without asking the server, which is not even running.
        auto kept = started(m_tts->keptVoices());
        QTRY_VERIFY(kept->has_value());
        // Two layers: the outer value says that the task has finished, the inner one that a kept
        // list was found.
        QVERIFY(kept->value().has_value());
        QCOMPARE(*kept->value(), **listed);
        // Asking for the kept voices must not have started a server either.
        QCOMPARE(m_world.serverPid(), 0);
    }

    void aListThatChangedReplacesTheKeptOne() {
        // A voice that does not exist, written through the cache itself, so the file counts as
        // current though its content is out of date.
        const SpeechdVoiceCache::Voices old{{{u"xx-XX"_qs, u"Nobody"_qs}}, {{u"xx-XX"_qs, "xx"}}};
        QVERIFY(SpeechdVoiceCache::forThisUser().write(old));
        m_tts.reset();
        init();
        auto kept = started(m_tts->keptVoices());
        QTRY_VERIFY(kept->has_value());
        // The old list is handed out as it stands; only a full listing replaces it.
        QCOMPARE(kept->value(), std::optional(old.voices));
        auto listed = started(m_tts->voices());
        QTRY_VERIFY_WITH_TIMEOUT(listed->has_value(), 90000);
        QVERIFY((*listed)->size() > 100);
        // The file may be written a little after the list arrives, hence the retry. With no
        // readable file, value_or() gives the old list, which differs, so the wait goes on.
        QTRY_COMPARE(SpeechdVoiceCache::forThisUser().read().value_or(old).voices, **listed);
    }

    // Listing ten thousand voices takes seconds: a reading asked for meanwhile must not wait for it.
    void aReadingStartsWhileTheVoicesAreListed() {
        m_world.endServer(); // a cold start: the server is started by the first request
        auto listed = started(m_tts->voices());
        auto spoken = started(m_tts->speak(kSentence));
        // Waits for whichever comes first, and the next check tells which it was. Waiting for the
        // start alone would also pass if the listing had held it up.
        QTRY_VERIFY_WITH_TIMEOUT(m_events.count(u"start"_qs) > 0 || listed->has_value(), 90000);
        QVERIFY2(!listed->has_value(), "the reading started only once the voices were listed");
        QTRY_VERIFY_WITH_TIMEOUT(m_events.changes() == (QStringList{u"start"_qs, u"completion"_qs}), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(listed->has_value(), 90000);
        QVERIFY((*listed)->size() > 100);
        // A task that has not finished reads as Refused and fails the comparison.
        QCOMPARE(spoken->value_or(SpeechStatus::Refused), SpeechStatus::Done);
    }

    void speaksIntoTheSink() {
        const qint64 before = m_world.sinkSize();
        const qint64 bytes = audioOf(kSentence);
        QVERIFY(bytes > 20000); // 22050 samples a second, 2 bytes each: a sentence is more than half a second
        // The size alone proves little, as silence takes up just as many bytes.
        QVERIFY2(SpeechWorld::loudness(m_world.sinkSince(before)) > 300, "the audio is silence");
    }

    void progressMarksLandOnTheWords_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("sentence") << kSentence;
        QTest::newRow("markup, emoji, Hebrew, Arabic") << kTricky;
    }

    void progressMarksLandOnTheWords() {
        QFETCH(QString, text);
        QVERIFY(audioOf(text) > 0);
        QVERIFY(m_events.errors.isEmpty());
        QStringList words;
        int previous = -1;
        // Each event carries the whole text and offsets into it, never those of a piece. Starting
        // from -1 lets a word at offset 0 pass, and the strict comparison refuses a word reported
        // twice.
        for (const SpeechEvents::Progress& p : m_events.progress) {
            QCOMPARE(p.text, text);
            QCOMPARE(text.mid(p.start, p.end - p.start), p.word);
            QVERIFY(p.start > previous);
            previous = p.start;
            words << p.word;
        }
        // Nothing may be missing either: every word of the script is reported once and in order,
        // also past the markup and the emoji.
        QCOMPARE(words, wordTexts(text, speechdScript(text)));
    }

    void fasterRateGivesLessAudio() {
        const QString text = sentences(60);
        qint64 bytes[3] = {};
        const double rates[3] = {0.25, 0.5, 0.75};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(QCoro::waitFor(m_tts->setSpeechRate(rates[i])), SpeechStatus::Done);
            bytes[i] = audioOf(text);
            QVERIFY(bytes[i] > 0);
        }
        qInfo("audio bytes at rate 0.25 / 0.5 / 0.75: %lld / %lld / %lld", bytes[0], bytes[1], bytes[2]);
        // The limits leave room for pauses that do not scale with the rate. If normal speed gave
        // 1000000 bytes, the slow reading must pass 1500000 and the fast one stay under 750000.
        QVERIFY(bytes[0] > bytes[1] * 3 / 2); // about half as fast: close to twice the audio
        QVERIFY(bytes[2] < bytes[1] * 3 / 4); // about twice as fast: close to half
    }

    void pauseThenSpeakAgainGoesOn_data() {
        QTest::addColumn<bool>("sameText");
        QTest::addColumn<QString>("event");
        QTest::newRow("same text continues") << true << u"continue"_qs;
        QTest::newRow("another text starts") << false << u"start"_qs;
    }

    void pauseThenSpeakAgainGoesOn() {
        QFETCH(bool, sameText);
        QFETCH(QString, event);
        const QString text = sentences(3000);
        auto spoken = started(m_tts->speak(text));
        // More than twenty words in, so that going on from the pause cannot be confused with
        // starting at offset 0.
        QTRY_VERIFY_WITH_TIMEOUT(m_events.progress.size() > 20, 10000);
        // The task of speak() is already done while the reading goes on. The end of a reading
        // shows only in the events.
        QCOMPARE(*spoken, SpeechStatus::Done);
        QCOMPARE(QCoro::waitFor(m_tts->pause()), SpeechStatus::Done);
        QTRY_COMPARE(m_events.changes(), (QStringList{"start", "pause"}));
        const int pausedAt = m_events.progress.last().start;
        QCOMPARE(QCoro::waitFor(m_tts->pause()), SpeechStatus::Done); // already paused
        m_events.clear();

        // The other text is exactly the first 40 words of the paused one, so a shared beginning is
        // not enough to continue; the whole text has to match.
        const QString next = sameText ? text : sentences(40);
        QCOMPARE(QCoro::waitFor(m_tts->speak(next)), SpeechStatus::Done);
        QTRY_VERIFY_WITH_TIMEOUT(!m_events.progress.isEmpty(), 10000);
        QCOMPARE(m_events.changes().value(0), event);
        if (sameText) {
            // From the word being read when it paused, not from the top. A mark reached just before the
            // pause may reach us after it, so the word can be the next one or two.
            const int resumedAt = m_events.progress.first().start;
            QVERIFY2(resumedAt >= pausedAt && resumedAt <= pausedAt + 40,
                     qPrintable(QStringLiteral("paused at %1, went on at %2").arg(pausedAt).arg(resumedAt)));
        } else {
            QCOMPARE(m_events.progress.first().start, 0);
        }
        QCOMPARE(QCoro::waitFor(m_tts->stop()), SpeechStatus::Done);
        // The short text may have been read to its end before the stop arrived, so either ending
        // will do.
        QTRY_VERIFY(m_events.changes().contains(u"cancel"_qs) ||
                    m_events.changes().contains(u"completion"_qs));
    }

    void stopMidwayGivesCancel_data() {
        QTest::addColumn<int>("words");
        QTest::newRow("20 kB") << 3000;
        QTest::newRow("1 MB") << 160000;
    }

    void stopMidwayGivesCancel() {
        QFETCH(int, words);
        // Short pieces read fast, to be past the first pieces in a second or two.
        m_tts = std::make_unique<SpeechdTextToSpeechPlugin>(200);
        m_events.attach(*m_tts);
        QCOMPARE(QCoro::waitFor(m_tts->setSpeechRate(1.0)), SpeechStatus::Done);
        const QString text = sentences(words);
        auto spoken = started(m_tts->speak(text));
        // Offsets stay those of the whole text, not of a piece.
        QTRY_VERIFY_WITH_TIMEOUT(!m_events.progress.isEmpty() && m_events.progress.last().start > 700, 15000);
        QCOMPARE(*spoken, SpeechStatus::Done);
        for (const SpeechEvents::Progress& p : m_events.progress) {
            QCOMPARE(text.mid(p.start, p.end - p.start), p.word);
        }
        QCOMPARE(QCoro::waitFor(m_tts->stop()), SpeechStatus::Done);
        QTRY_COMPARE(m_events.changes(), (QStringList{"start", "cancel"}));
        const qsizetype marks = m_events.progress.size();
        // Gives marks still on their way time to arrive, so that a reading that went on behind the
        // cancel would show.
        QTest::qWait(300);
        QCOMPARE(m_events.progress.size(), marks);                       // nothing more is read
        QCOMPARE(QCoro::waitFor(m_tts->stop()), SpeechStatus::Done);     // nothing to stop is no failure
        QCOMPARE(QCoro::waitFor(m_tts->pause()), SpeechStatus::Refused); // nothing to pause is
    }

    void stopWhilePausedGivesCancel() {
        auto spoken = started(m_tts->speak(sentences(3000)));
        QTRY_VERIFY_WITH_TIMEOUT(!m_events.progress.isEmpty(), 10000);
        QCOMPARE(QCoro::waitFor(m_tts->pause()), SpeechStatus::Done);
        QTRY_COMPARE(m_events.changes(), (QStringList{"start", "pause"}));
        QCOMPARE(QCoro::waitFor(m_tts->stop()), SpeechStatus::Done);
        // The cancel is owed even though nothing was sounding; without it a listener would go on
        // believing in a paused reading.
        QTRY_COMPARE(m_events.changes(), (QStringList{"start", "pause", "cancel"}));
    }

    void serverKilledMidReadingGivesErrorThenRecovers() {
        auto spoken = started(m_tts->speak(sentences(3000)));
        QTRY_VERIFY_WITH_TIMEOUT(!m_events.progress.isEmpty(), 10000);
        // Kept to tell a newly started server from the one killed below.
        const qint64 first = m_world.serverPid();
        QVERIFY(first != 0);
        QVERIFY(m_world.killServer());
        // The loss is reported once and ends the reading: no cancel or completion may follow the
        // error.
        QTRY_COMPARE_WITH_TIMEOUT(m_events.changes(), (QStringList{"start", "error"}), 10000);
        QVERIFY(!m_events.errors.first().isEmpty());

        m_events.clear();
        // The same plug-in has to recover by itself, with no new object and no call in between.
        QVERIFY(audioOf(kSentence) > 0);
        QVERIFY(m_world.serverPid() != 0 && m_world.serverPid() != first);
    }

    void noServerMeansNoVoicesAndFailedSpeech() {
        // The old plug-in is gone before the environment changes, and init() makes the new one
        // only after it, so nothing connected earlier is reused.
        m_tts.reset();
        // A socket nobody listens on, and a server that cannot start.
        const QString socket = qEnvironmentVariable("XDG_RUNTIME_DIR") + u"/nowhere.sock"_qs;
        qputenv("SPEECHD_ADDRESS", "unix_socket:" + socket.toUtf8());
        qputenv("SPEECHD_CMD", "/bin/false");
        // Static because a message handler is a plain function pointer: the lambda may capture
        // nothing but can still reach this counter. It is set to 0 again in case the test runs
        // twice in one process.
        static int warnings = 0;
        warnings = 0;
        const QtMessageHandler previous =
            qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
                if (type == QtWarningMsg && message.startsWith(u"speech-dispatcher:"_qs)) {
                    ++warnings;
                }
            });
        init();
        auto voices = started(m_tts->voices());
        QTRY_VERIFY_WITH_TIMEOUT(voices->has_value(), 20000);
        auto first = started(m_tts->speak(kSentence));
        QTRY_VERIFY_WITH_TIMEOUT(first->has_value(), 20000);
        // Asked only once the first has failed, so that these are two separate attempts, each
        // owing its own error event.
        auto second = started(m_tts->speak(kSentence));
        QTRY_VERIFY_WITH_TIMEOUT(second->has_value(), 20000);
        // Handler and environment are put back before the final checks, since a failing check
        // leaves the function at once.
        qInstallMessageHandler(previous);
        qunsetenv("SPEECHD_ADDRESS");
        qunsetenv("SPEECHD_CMD");

        QVERIFY((*voices)->isEmpty());
        QVERIFY(**first != SpeechStatus::Done);
        QVERIFY(**second != SpeechStatus::Done);
        QCOMPARE(m_events.changes(), (QStringList{"error", "error"}));
        // Three requests failed, yet the log gets one line, while the events above report each
        // failed reading.
        QCOMPARE(warnings, 1);
        QCOMPARE(QCoro::waitFor(m_tts->stop()), SpeechStatus::Done);
    }
};

// Runs with an event loop but no display, which is all that the timers and coroutines here need.
QTEST_GUILESS_MAIN(TestSpeechdTts)
#include "tst_speechd_tts.moc"
