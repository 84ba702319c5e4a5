// Spelling in the scan language and the words the pen's lines broke at their ends: the
// checker against the system's Hunspell dictionaries, the user's word list on disk, the
// line joins (as plain functions and as the pen's lines reach the shared text), and the
// text area's marks, menu, F7 and what assistive technologies are told.

#include "tests/support/test_engine.h"
#include "ui/link/ble_common.h"
#include "ui/my_app.h"
#include "ui/page/set_page.h"
#include "ui/provider/app_scope.h"
#include "ui/provider/ble_result_provider.h"
#include "ui/provider/text_controller.h"
#include "ui/settings/shared_pre_utils.h"
#include "ui/spelling/line_join.h"
#include "ui/spelling/personal_word_list.h"
#include "ui/spelling/spell_checker.h"
#include "ui/spelling/spell_words.h"
#include "ui/theme/theme.h"
#include "ui/widgets/page.h"
#include "ui/widgets/text_area/scanned_text_area.h"

#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QApplication>
#include <QCheckBox>
#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using Span = SpellWords::Span;
// The macro specialises a Qt template, so it has to stand at global scope, outside the unnamed
// namespace below. It lets a list of spans be held in a QVariant.
Q_DECLARE_METATYPE(QList<Span>)

namespace {

// The payload of one scanned line as penLines feeds it between the [START] and [END] messages:
// plain UTF-8, so umlauts take more than one byte.
QByteArray frameBytes(const QString& text) {
    return text.toUtf8();
}

// Waits until the checker uses the dictionary of `langId`.
bool loadLanguage(SpellChecker& checker, const QString& langId) {
    // Both halves of the condition are needed. A dictionary alone does not rule out a load still
    // under way, and "not loading" also holds where no dictionary was found, as
    // languagesWithoutDictionary shows. The wait runs the event loop and gives false after 20
    // seconds, so callers must check the result.
    checker.setLanguage(langId);
    return QTest::qWaitFor([&] { return checker.hasDictionary() && !checker.isLoading(); }, 20000);
}

} // namespace

// Tests that need no widget build their own SpellChecker on a word list inside m_dir. Those with a
// text area or the whole application go through the process-wide checker, whose language, on/off
// state and list outlive a test, so they begin with sharedChecker() to get a known state. A slot
// ending in _data supplies the rows for the slot of the same name, which runs once per row.
class TestSpelling : public QObject {
    Q_OBJECT
private:
    // Holds the word lists for the whole run and is deleted with the test object, so the user's
    // own list is not touched.
    QTemporaryDir m_dir;
    // The "words" folder does not exist at first: whoever saves the list has to create it, which
    // addToDictionarySurvivesARestart relies on.
    QString wordListPath() const { return m_dir.filePath(QStringLiteral("words/personal_words.txt")); }

    // The process-wide checker the text area and the pen's lines use, in English with a fresh word list.
    // Each call starts a new word list, so that one test's words are not the next one's.
    SpellChecker& sharedChecker(const QString& langId = QStringLiteral("en-US")) {
        SpellChecker& checker = SpellChecker::instance();
        // A test that switched the checker off may have failed before switching it on again, so
        // the state is set here and not assumed.
        checker.setEnabled(true);
        checker.setPersonalListPath(m_dir.filePath(QStringLiteral("shared_words_%1.txt").arg(++m_lists)));
        // A language whose script comes back as unknown is set without waiting: if no dictionary
        // came, loadLanguage would use up its full 20 seconds.
        if (SpellWords::scriptOfLanguage(langId) == QChar::Script_Unknown) {
            checker.setLanguage(langId);
        } else if (!loadLanguage(checker, langId)) {
            // This is only a warning because QVERIFY leaves with a plain return, which a function
            // returning a reference cannot do. The caller's own checks then fail, and this line in
            // the log tells why.
            qWarning("no dictionary for %s", qPrintable(langId));
        }
        return checker;
    }
    int m_lists = 0;

    // The unknown words as the area's marks give them.
    static QStringList markedWords(const ScannedTextArea& area) {
        // The spans are offsets into the controller's text, so text and marks are read together
        // with no event loop in between. Words come in the order of the marks, and a word marked
        // twice appears twice.
        QStringList words;
        const QString text = area.controller()->text();
        for (const Span& span : area.spellMarks()->marksIn(0, text.size())) {
            words.append(text.mid(span.start, span.length));
        }
        return words;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        // Makes the type known at run time, which queued signals and QSignalSpy need to carry a
        // value of it.
        qRegisterMetaType<TextChange>();
        // Zero stops the text cursor from blinking, so a grabbed image does not depend on the
        // moment it was taken.
        QApplication::setCursorFlashTime(0);
    }

    // Runs after every test and every data row, failed ones included. Tests share this one path,
    // and ignoreLastsForTheRun even checks that no file is there, so a leftover list would spoil
    // the next test.
    void cleanup() { QFile::remove(wordListPath()); }

    // --- Words ----------------------------------------------------------------------------------

    void wordsIn_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("words");
        QTest::newRow("spaces and punctuation") << "Hello, world!" << QStringList{"Hello", "world"};
        // Both the typewriter apostrophe and the typographic one (U+2019) hold a word together,
        // and the word keeps the character it was written with.
        QTest::newRow("apostrophe inside") << "don't l’homme" << QStringList{"don't", "l’homme"};
        // The same character at the edge of a word is a quotation mark and is left out of the
        // span.
        QTest::newRow("apostrophe at the ends") << "'quoted'" << QStringList{"quoted"};
        QTest::newRow("hyphen splits") << "well-known" << QStringList{"well", "known"};
        // Letters that touch a digit are no word: neither the A of A4 nor the rd of 3rd is
        // reported, which leaves "page".
        QTest::newRow("glued to digits") << "A4 3rd page" << QStringList{"page"};
        QTest::newRow("accents and umlauts") << "Grüße, café" << QStringList{"Grüße", "café"};
        // Here the accent is a separate combining character after the e. It must stay inside the
        // span, which is then five units long, or the word would be cut to "cafe".
        QTest::newRow("decomposed accent")
            << QString("cafe\u0301 ok") << QStringList{QString("cafe\u0301"), "ok"};
        QTest::newRow("Japanese left out") << "これは日本語です and English" << QStringList{"and", "English"};
        // Greek letters are letters too, so being a letter is not enough: the word is left out
        // because of its script.
        QTest::newRow("Greek left out") << "λόγος logos" << QStringList{"logos"};
    }
    void wordsIn() {
        QFETCH(QString, text);
        QFETCH(QStringList, words);
        QStringList found;
        for (const Span& span : SpellWords::wordsIn(text, 0, text.size())) {
            found.append(text.mid(span.start, span.length));
        }
        QCOMPARE(found, words);
    }

    void wordsInPartOfText() {
        // A range that cuts words takes them whole.
        const QString text = QStringLiteral("alpha beta gamma");
        // "beta" covers positions 6 to 9 and "gamma" 11 to 15, so 8 and 12 both fall inside a
        // word. "alpha" ends before the range and is left out.
        const QList<Span> spans = SpellWords::wordsIn(text, 8, 12);
        // A span is a start and a length, not a start and an end. The extra parentheses keep the
        // preprocessor from splitting the braced list at its commas.
        QCOMPARE(spans, (QList<Span>{{6, 4}, {11, 5}}));
    }

    // --- The checker against the system's dictionaries --------------------------------------------

    void knownAndUnknown_data() {
        // Each of the five languages has a right word and a near miss such as "hosue" or
        // "maisonn", so that neither a checker that accepts everything nor one that rejects
        // everything passes. The rows need the Hunspell dictionaries installed; without one, the
        // row fails when the wait in loadLanguage runs out.
        QTest::addColumn<QString>("langId");
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("known");
        QTest::newRow("en known") << "en-US"
                                  << "house" << true;
        // The typographic apostrophe must be matched with a dictionary that may spell the word
        // with the plain one.
        QTest::newRow("en known, apostrophe") << "en-US"
                                              << "doesn’t" << true;
        QTest::newRow("en unknown") << "en-US"
                                    << "hosue" << false;
        QTest::newRow("en-GB uses an English dictionary") << "en-GB"
                                                          << "house" << true;
        QTest::newRow("de known") << "de-DE"
                                  << "Zusammenarbeit" << true;
        QTest::newRow("de known, umlaut") << "de-DE"
                                          << "Grüße" << true;
        QTest::newRow("de unknown") << "de-DE"
                                    << "Zusamenarbeit" << false;
        QTest::newRow("fr known") << "fr-FR"
                                  << "maison" << true;
        QTest::newRow("fr known, elision") << "fr-FR"
                                           << "l'homme" << true;
        QTest::newRow("fr unknown") << "fr-FR"
                                    << "maisonn" << false;
        QTest::newRow("es known") << "es-ES"
                                  << "ventana" << true;
        QTest::newRow("es unknown") << "es-ES"
                                    << "ventanna" << false;
        QTest::newRow("it known") << "it-IT"
                                  << "finestra" << true;
        QTest::newRow("it unknown") << "it-IT"
                                    << "finnestra" << false;
        // A word in a script the dictionary does not cover counts as known. Were it unknown,
        // foreign passages in a scan would be underlined throughout.
        QTest::newRow("Japanese in an English line") << "en-US"
                                                     << "日本語" << true;
    }
    void knownAndUnknown() {
        QFETCH(QString, langId);
        QFETCH(QString, word);
        QFETCH(bool, known);
        // A checker of its own for the row, so words added or ignored elsewhere cannot change the
        // answer.
        SpellChecker checker;
        checker.setPersonalListPath(wordListPath());
        QVERIFY(loadLanguage(checker, langId));
        QCOMPARE(checker.isKnown(word), known);
    }

    void suggestions_data() {
        QTest::addColumn<QString>("langId");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("expected");
        QTest::newRow("en") << "en-US"
                            << "hosue"
                            << "house";
        QTest::newRow("de") << "de-DE"
                            << "Zusamenarbeit"
                            << "Zusammenarbeit";
        QTest::newRow("fr") << "fr-FR"
                            << "maisonn"
                            << "maison";
        QTest::newRow("es") << "es-ES"
                            << "ventanna"
                            << "ventana";
        QTest::newRow("it") << "it-IT"
                            << "finnestra"
                            << "finestra";
    }
    void suggestions() {
        QFETCH(QString, langId);
        QFETCH(QString, word);
        QFETCH(QString, expected);
        SpellChecker checker;
        checker.setPersonalListPath(wordListPath());
        QVERIFY(loadLanguage(checker, langId));
        // The second argument is the upper limit on suggestions. The expected word may stand
        // anywhere among them, since their order depends on the installed dictionary.
        const QStringList found = checker.suggestions(word, 5);
        // On failure the message lists what was offered instead, separated by commas.
        QVERIFY2(found.contains(expected), qPrintable(found.join(QLatin1Char(','))));
        QVERIFY(found.size() <= 5);
    }

    void addToDictionarySurvivesARestart() {
        {
            // The inner block destroys this checker before the file is read, so what the second
            // checker knows can only have come from the disk.
            SpellChecker checker;
            checker.setPersonalListPath(wordListPath());
            QVERIFY(loadLanguage(checker, QStringLiteral("en-US")));
            QVERIFY(!checker.isKnown(QStringLiteral("Quillhubber")));
            // The spy is set up after the language has loaded, so the count of 1 belongs to
            // addToDictionary alone and not to signals from loading.
            QSignalSpy changed(&checker, &SpellChecker::changed);
            checker.addToDictionary(QStringLiteral("Quillhubber"));
            QCOMPARE(changed.count(), 1);
            QVERIFY(checker.isKnown(QStringLiteral("Quillhubber")));
        }
        QFile file(wordListPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The list is plain UTF-8 text with one word per line, and the last line ends with a
        // newline too. The comparison is exact, so a header or any other change of format shows up
        // here.
        QCOMPARE(file.readAll(), QByteArray("Quillhubber\n"));
        file.close();
        // A new run, in another language: the user's words count in every one.
        SpellChecker again;
        again.setPersonalListPath(wordListPath());
        QVERIFY(loadLanguage(again, QStringLiteral("de-DE")));
        QVERIFY(again.isKnown(QStringLiteral("Quillhubber")));
        // dictionaryKnows is the question the line joins ask, so a word the user added can also
        // mend a word broken at a line end.
        QVERIFY(again.dictionaryKnows(QStringLiteral("Quillhubber")));
    }

    void damagedWordListKeptAside() {
        // QFile does not create missing folders, so the folder has to be there before the damaged
        // file is written.
        QDir().mkpath(QFileInfo(wordListPath()).absolutePath());
        // The bytes 0xff and 0xfe cannot occur in UTF-8. The zero byte is added as an array of its
        // own because, inside the literal, it would end the string and drop "broken".
        const QByteArray damaged = QByteArray("Quillhubber\n\xff\xfe") + QByteArray(1, '\0') + "broken";
        {
            // The block closes the file, and so writes out its buffer, before the list below reads
            // it.
            QFile file(wordListPath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(damaged);
        }
        PersonalWordList list(wordListPath());
        // Damage anywhere rejects the whole file: not even the readable first line, "Quillhubber",
        // is taken over.
        QVERIFY(!list.load());
        QVERIFY(list.words().isEmpty());
        QCOMPARE(list.setAsidePath(), wordListPath() + QStringLiteral(".bad"));
        QFile aside(list.setAsidePath());
        QVERIFY(aside.open(QIODevice::ReadOnly));
        // The file set aside must be the same byte for byte, so the user can still recover words
        // from it.
        QCOMPARE(aside.readAll(), damaged);
        // Afresh: the next word is written to a new list, the old one stays aside.
        QVERIFY(list.add(QStringLiteral("Neuwort")));
        PersonalWordList reread(wordListPath());
        QVERIFY(reread.load());
        QCOMPARE(reread.words(), QStringList{QStringLiteral("Neuwort")});
        QVERIFY(QFile::exists(wordListPath() + QStringLiteral(".bad")));
        // cleanup() removes the list itself but not its .bad copy, so that goes here.
        QFile::remove(wordListPath() + QStringLiteral(".bad"));
    }

    void ignoreLastsForTheRun() {
        {
            SpellChecker checker;
            checker.setPersonalListPath(wordListPath());
            QVERIFY(loadLanguage(checker, QStringLiteral("en-US")));
            checker.ignore(QStringLiteral("hosue"));
            QVERIFY(checker.isKnown(QStringLiteral("hosue")));
            // Ignoring one misspelling must not let a similar one through.
            QVERIFY(!checker.isKnown(QStringLiteral("huose")));
        }
        SpellChecker again;
        again.setPersonalListPath(wordListPath());
        QVERIFY(loadLanguage(again, QStringLiteral("en-US")));
        QVERIFY(!again.isKnown(QStringLiteral("hosue")));
        // Ignored words stay in memory. The check also means that neither loading a language nor
        // reading a missing list leaves an empty file behind.
        QVERIFY(!QFile::exists(wordListPath()));
    }

    void scanLanguageSwitchesDictionaries() {
        SpellChecker checker;
        checker.setPersonalListPath(wordListPath());
        QVERIFY(loadLanguage(checker, QStringLiteral("en-US")));
        QVERIFY(!checker.isKnown(QStringLiteral("Zusammenarbeit")));
        QVERIFY(loadLanguage(checker, QStringLiteral("de-DE")));
        QVERIFY(checker.isKnown(QStringLiteral("Zusammenarbeit")));
        // A checker without a dictionary accepts any word, so the line above could pass for the
        // wrong reason. A word that is still rejected proves that the German dictionary is really
        // in use.
        QVERIFY(!checker.isKnown(QStringLiteral("hosue")));
    }

    void languagesWithoutDictionary_data() {
        QTest::addColumn<QString>("langId");
        // The package the user is told to install. An empty one marks a language for which no
        // message is expected at all.
        QTest::addColumn<QString>("package");
        QTest::newRow("Japanese: none exists") << "ja-JP"
                                               << "";
        QTest::newRow("Chinese: none exists") << "zh-CN"
                                              << "";
        QTest::newRow("German not installed") << "de-DE"
                                              << "hunspell-de-de";
        QTest::newRow("Brazilian Portuguese not installed") << "pt-BR"
                                                            << "hunspell-pt-br";
        QTest::newRow("Swedish not installed") << "sv-SE"
                                               << "hunspell-sv-se";
    }
    void languagesWithoutDictionary() {
        QFETCH(QString, langId);
        QFETCH(QString, package);
        QTemporaryDir empty;
        SpellChecker checker;
        checker.setPersonalListPath(wordListPath());
        // An empty folder takes the place of the system's, so the rows give the same result on a
        // machine that has these dictionaries.
        checker.setDictionaryFolders({empty.path()});
        // The spy must exist before setLanguage, because the signal is expected during that call:
        // the count is read below without running the event loop.
        QSignalSpy missing(&checker, &SpellChecker::dictionaryMissing);
        checker.setLanguage(langId);
        QVERIFY(!checker.isLoading());
        QVERIFY(!checker.isActive());
        // With no dictionary nothing can be judged, so even a misspelling counts as known and the
        // text stays free of marks.
        QVERIFY(checker.isKnown(QStringLiteral("hosue")));
        QCOMPARE(missing.count(), package.isEmpty() ? 0 : 1);
        if (!package.isEmpty()) {
            // The package name is the second argument of the signal.
            QCOMPARE(missing.at(0).at(1).toString(), package);
        }
        // Told once per run: switching away and back says nothing more.
        checker.setLanguage(QStringLiteral("ja-JP"));
        // For German the sequence is de-DE, ja-JP, de-DE, and the count stays at 1. For the
        // Japanese and Chinese rows it stays at 0.
        checker.setLanguage(langId);
        QCOMPARE(missing.count(), package.isEmpty() ? 0 : 1);
    }

    // --- Words broken at line ends ---------------------------------------------------------------

    void lineJoins_data() {
        QTest::addColumn<QString>("langId");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("unspaced");
        QTest::addColumn<QString>("expected");
        // Hyphen and space both go, because "Zusam" and "menarbeit" together make a word the
        // dictionary knows.
        QTest::newRow("dictionary word") << "de-DE"
                                         << "Die Zusam- "
                                         << "menarbeit klappt. " << false << "Die Zusammenarbeit klappt. ";
        // "wellknown" is not a word, so the hyphen belongs to the compound and only the space
        // after it goes.
        QTest::newRow("compound keeps its hyphen") << "en-US"
                                                   << "a well- "
                                                   << "known fact " << false << "a well-known fact ";
        // The line break inside the word goes, while the one that ends the second line stays, so
        // the next scan still begins on a new line.
        QTest::newRow("own line each") << "de-DE"
                                       << "Die Zusam-\n"
                                       << "menarbeit\n"
                                       << false << "Die Zusammenarbeit\n";
        // A hyphen with a space before it has no first half of a word to join and is left as a
        // dash.
        QTest::newRow("dash as punctuation") << "en-US"
                                             << "and so - "
                                             << "then more " << false << "and so - then more ";
        // Digits before the hyphen make it part of a number, so the text is simply appended.
        QTest::newRow("number range") << "en-US"
                                      << "from 1990- "
                                      << "1995 on " << false << "from 1990- 1995 on ";
        // A word broken at a line end goes on in lower case. A capital starts a word of its own,
        // so hyphen and space both stay.
        QTest::newRow("upper-case start") << "de-DE"
                                          << "Nord- "
                                          << "Amerika " << false << "Nord- Amerika ";
        QTest::newRow("two hyphens") << "en-US"
                                     << "wait-- "
                                     << "then " << false << "wait-- then ";
        QTest::newRow("no hyphen") << "en-US"
                                   << "one "
                                   << "two " << false << "one two ";
        // With unspaced set, the line is appended as it is and no join is tried, whatever the
        // dictionary says.
        QTest::newRow("language without spaces") << "en-US"
                                                 << "abc-"
                                                 << "def" << true << "abc-def";
    }
    void lineJoins() {
        QFETCH(QString, langId);
        QFETCH(QString, before);
        QFETCH(QString, line);
        QFETCH(bool, unspaced);
        QFETCH(QString, expected);
        SpellChecker checker;
        checker.setPersonalListPath(wordListPath());
        QVERIFY(loadLanguage(checker, langId));
        // The join gets its dictionary as a function and so needs no checker of its own. isKnown
        // would be the wrong question here, since it also says yes when there is no dictionary.
        // The captured reference is valid because the checker outlives the call.
        const auto known = [&checker](const QString& word) { return checker.dictionaryKnows(word); };
        QCOMPARE(LineJoin::joined(before, line, known, unspaced), expected);
    }

    // --- The pen's lines reaching the shared text -----------------------------------------------

    void penLines_data() {
        // The setting decides what follows a scanned line: a space when off, a newline when on. A
        // broken word is mended in both cases, which is why the last row ends up as one line.
        QTest::addColumn<bool>("linePerScan");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("expected");
        QTest::newRow("joined with spaces")
            << false << QStringList{"Die Zusam-", "menarbeit klappt."} << "Die Zusammenarbeit klappt. ";
        QTest::newRow("each line kept")
            << true << QStringList{"Rosen sind rot,", "Veilchen blau"} << "Rosen sind rot,\nVeilchen blau\n";
        QTest::newRow("each line kept, broken word joined")
            << true << QStringList{"Die Zusam-", "menarbeit"} << "Die Zusammenarbeit\n";
    }
    void penLines() {
        QFETCH(bool, linePerScan);
        QFETCH(QStringList, lines);
        QFETCH(QString, expected);
        // The lines below arrive without a pause, and whether two of them join depends on the
        // dictionary, so German has to be loaded beforehand.
        sharedChecker(QStringLiteral("de-DE"));
        TestEngine engine;
        QDir(engine.directories().documentsDirectory()).removeRecursively(); // no text of the row before
        // The choice as the settings page stores it; the application reads it at start.
        QVERIFY(QCoro::waitFor(SharedPreUtils::setLinePerScan(linePerScan)));
        // The application calls the factory when it builds its first page, which may be after
        // show(), hence the wait for the pointer. The page gives access to the providers through
        // AppScope.
        Page* home = nullptr;
        MyApp app([&home] { return home = new Page; });
        app.show();
        QTRY_VERIFY(home);
        CommonBle ble(home);
        QCoro::waitFor(ble.sendData(QStringLiteral("langId:de-DE")));
        BLEResultProvider& result = AppScope::of(home)->bleResultProvider();
        // The stored setting reaches the provider some time after the start. A line sent earlier
        // would be ended in the default way.
        QTRY_COMPARE(result.linePerScan(), linePerScan);
        for (const QString& line : lines) {
            // One scan is three messages: the start mark, the text and the end mark. The text is
            // compared right after the loop, so [END] must have added the line by the time the
            // call returns.
            ble._handleReceiverData("[START]");
            ble._handleReceiverData(frameBytes(line));
            ble._handleReceiverData("[END]");
        }
        QCOMPARE(result.textController().text(), expected);
    }

    void settingsPageSwitchesAreRemembered() {
        sharedChecker();
        TestEngine engine;
        // Settings outlast a test, so both get a known value first. The clicks below then turn
        // line-per-scan from off to on and the spelling check from on to off.
        QVERIFY(QCoro::waitFor(SharedPreUtils::setLinePerScan(false)));
        QVERIFY(QCoro::waitFor(SharedPreUtils::setSpellCheck(true)));
        setPage* page = nullptr;
        MyApp app([&page] { return page = new setPage; });
        app.show();
        QTRY_VERIFY(page);
        QTRY_VERIFY(page->isVisible());
        QVERIFY(!page->linePerScanSwitch()->isChecked());
        QVERIFY(page->spellCheckSwitch()->isChecked());
        page->linePerScanSwitch()->click();
        page->spellCheckSwitch()->click();
        // Read directly after the clicks, without waiting: a switch acts on the running
        // application and not just after a restart. The two reads from the store that follow cover
        // the restart.
        QVERIFY(AppScope::of(page)->bleResultProvider().linePerScan());
        QVERIFY(!SpellChecker::instance().isEnabled());
        QCOMPARE(QCoro::waitFor(SharedPreUtils::getLinePerScan()), true);
        QCOMPARE(QCoro::waitFor(SharedPreUtils::getSpellCheck()), false);
        // The checker is shared by the whole process and would stay off for the tests that follow.
        SpellChecker::instance().setEnabled(true);
    }

    void undoOfAJoinBringsTheLineBreakBack() {
        sharedChecker(QStringLiteral("de-DE"));
        BLEResultProvider result;
        // Provider and area work on the same controller, so a line appended through the provider
        // shows up in the area, whose undo history is under test.
        ScannedTextArea area(&result.textController());
        area.resize(400, 200);
        result.appendScannedLine(QStringLiteral("Die Zusam- "), false);
        QVERIFY(!area.isUndoAvailable()); // the pen's plain lines are no edit of the user's
        result.appendScannedLine(QStringLiteral("menarbeit mit Kol- "), false);
        QCOMPARE(result.textController().text(), QStringLiteral("Die Zusammenarbeit mit Kol- "));
        // The next join lands in the line the first one brought: one step takes both back.
        result.appendScannedLine(QStringLiteral("legen klappt. "), false);
        QCOMPARE(result.textController().text(), QStringLiteral("Die Zusammenarbeit mit Kollegen klappt. "));
        QVERIFY(area.isUndoAvailable());
        area.undo();
        // The text returns to what it would be had no join been made: both hyphens and the spaces
        // after them are back, and no scanned words are lost.
        QCOMPARE(result.textController().text(),
                 QStringLiteral("Die Zusam- menarbeit mit Kol- legen klappt. "));
        // Nothing is left to undo, which proves that the two joins were merged into a single step.
        QVERIFY(!area.isUndoAvailable());
        area.redo();
        QCOMPARE(result.textController().text(), QStringLiteral("Die Zusammenarbeit mit Kollegen klappt. "));
        // A line that arrives after the join leaves the join undoable.
        result.appendScannedLine(QStringLiteral("Gut. "), false);
        area.undo();
        // Undo reverses the joins at their place and does not restore an older copy of the whole
        // text; otherwise "Gut. " would vanish with them.
        QCOMPARE(result.textController().text(),
                 QStringLiteral("Die Zusam- menarbeit mit Kol- legen klappt. Gut. "));
    }

    // --- The text area ----------------------------------------------------------------------------

    void areaMarksUnknownWords() {
        sharedChecker();
        TextController text;
        text.setText(QStringLiteral("The hosue is big. これは日本語です"));
        ScannedTextArea area(&text);
        area.resize(400, 200);
        area.show();
        // The first check of a text goes on after the area is shown, so the marks are read once it
        // reports that it has finished.
        QTRY_VERIFY(area.spellMarks()->isComplete());
        QCOMPARE(markedWords(area), QStringList{QStringLiteral("hosue")});
        // An edit is judged as it is made.
        area.setCursorPosition(text.length());
        // The leading space parts the new word from the Japanese before it.
        QTest::keyClicks(&area, QStringLiteral(" teh"));
        QCOMPARE(markedWords(area), (QStringList{QStringLiteral("hosue"), QStringLiteral("teh")}));
        QTest::keyClick(&area, Qt::Key_Backspace);
        QTest::keyClick(&area, Qt::Key_Backspace);
        // Two backspaces leave " t", and typing "he" makes it "the". The mark must go with the
        // correction, again without a wait.
        QTest::keyClicks(&area, QStringLiteral("he"));
        QCOMPARE(markedWords(area), QStringList{QStringLiteral("hosue")});
    }

    void japaneseLineNeverMarked() {
        sharedChecker(QStringLiteral("ja-JP"));
        TextController text;
        // The Latin "hosue" at the end is there on purpose: it is not marked while the scan
        // language has no dictionary, and the switch to English below brings its mark.
        text.setText(QStringLiteral("これは日本語のテキストです。hosue"));
        ScannedTextArea area(&text);
        area.resize(400, 200);
        area.show();
        QTRY_VERIFY(area.spellMarks()->isComplete());
        QCOMPARE(area.spellMarks()->count(), 0);
        SpellChecker::instance().setLanguage(QStringLiteral("en-US"));
        QTRY_COMPARE(markedWords(area), QStringList{QStringLiteral("hosue")});
    }

    void switchingTheScanLanguageRechecks() {
        sharedChecker();
        TextController text;
        text.setText(QStringLiteral("Zusammenarbeit house"));
        ScannedTextArea area(&text);
        area.resize(400, 200);
        area.show();
        QTRY_COMPARE(markedWords(area), QStringList{QStringLiteral("Zusammenarbeit")});
        // The text is not touched. The change of language alone must trigger a new check, after
        // which the two words swap roles: "house" is now the unknown one.
        SpellChecker::instance().setLanguage(QStringLiteral("de-DE"));
        QTRY_COMPARE(markedWords(area), QStringList{QStringLiteral("house")});
        SpellChecker::instance().setEnabled(false);
        QTRY_COMPARE(area.spellMarks()->count(), 0);
        // Switched on again because the tests that follow use the same checker.
        SpellChecker::instance().setEnabled(true);
    }

    void underlineDrawnWhereTheWordIs() {
        sharedChecker();
        TextController text;
        text.setText(QStringLiteral("good hosue good"));
        ScannedTextArea area(&text);
        area.resize(400, 120);
        area.show();
        QTRY_COMPARE(markedWords(area), QStringList{QStringLiteral("hosue")});
        const QColor wave = Theme::colors().error;
        // One fixed pixel format, so that the colours can be compared in the same way on any
        // platform.
        const QImage image = area.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // characterRect counts in logical pixels and the image in physical ones. At a ratio of 2,
        // a box starting at 10 is searched from pixel 20 on.
        const qreal ratio = image.devicePixelRatio();
        // "hosue" covers characters 5 to 9, so the box runs from the left of its first letter to
        // the right of its last.
        const QRect first = area.characterRect(5);
        const QRect last = area.characterRect(9);
        const QRect word(QPoint(first.left(), first.top()), QPoint(last.right(), last.bottom()));
        // Pixels of the wave: red well above green and blue. The text is grey and the background
        // nearly white, so neither counts; the wave is thin and smoothed, so its colour is not exact.
        QVERIFY(wave.red() > wave.green() + 60);
        auto reddish = [&](const QRect& box) {
            int count = 0;
            for (int y = int(box.top() * ratio); y <= int(box.bottom() * ratio); ++y) {
                for (int x = int(box.left() * ratio); x <= int(box.right() * ratio); ++x) {
                    // Rounding or a box at the edge may point outside the image, where reading a
                    // pixel is not valid.
                    if (x < 0 || y < 0 || x >= image.width() || y >= image.height()) {
                        continue;
                    }
                    const QColor pixel(image.pixel(x, y));
                    if (pixel.red() - pixel.green() > 30 && pixel.red() - pixel.blue() > 15) {
                        ++count;
                    }
                }
            }
            return count;
        };
        // The threshold follows the font size: a word 40 wide needs more than 10 reddish pixels.
        // It is kept low because a thin, smoothed line has few pixels of a clear colour.
        QVERIFY2(reddish(word) > word.width() / 4, "the wavy line runs under the unknown word");
        // The boxes cover the two "good", characters 0 to 3 and 11 to 14, at the height of the
        // marked word. The spaces at 4 and 10 are left out, so the soft ends of the wave do not
        // count against them.
        const QRect before(QPoint(area.characterRect(0).left(), first.top()),
                           QPoint(area.characterRect(3).right(), first.bottom()));
        const QRect after(QPoint(area.characterRect(11).left(), first.top()),
                          QPoint(area.characterRect(14).right(), first.bottom()));
        QCOMPARE(reddish(before), 0);
        QCOMPARE(reddish(after), 0);
    }

    void menuOffersSuggestionsAndReplacesInOneStep() {
        sharedChecker();
        TextController text;
        text.setText(QStringLiteral("The hosue is big."));
        ScannedTextArea area(&text);
        area.resize(400, 200);
        area.show();
        QTRY_COMPARE(markedWords(area), QStringList{QStringLiteral("hosue")});
        // Position 6 is the s of "hosue", which covers 4 to 8. The menu belongs to the caller,
        // hence the unique_ptr.
        std::unique_ptr<QMenu> menu(area.createContextMenu(6));
        const QList<QAction*> actions = menu->actions();
        QList<QAction*> suggestions;
        for (QAction* action : actions) {
            // The entries are found by object name, because their text is the suggested word
            // itself.
            if (action->objectName() == QLatin1String("spelling-suggestion")) {
                suggestions.append(action);
            }
        }
        QVERIFY(!suggestions.isEmpty());
        QVERIFY(suggestions.size() <= 5);
        QCOMPARE(actions.first(), suggestions.first()); // at the top
        QAction* house = nullptr;
        for (QAction* action : suggestions) {
            if (action->text() == QLatin1String("house")) {
                house = action;
            }
        }
        QVERIFY(house);
        house->trigger();
        QCOMPARE(text.text(), QStringLiteral("The house is big."));
        // The replaced word is judged during the edit, so its mark is gone without a wait.
        QCOMPARE(area.spellMarks()->count(), 0);
        // One undo brings the whole old word back. Had the menu deleted and inserted in two steps,
        // the text would now lack the word.
        area.undo();
        QCOMPARE(text.text(), QStringLiteral("The hosue is big."));
        // No unknown word under the click: the standard menu alone, with the step to the next one.
        std::unique_ptr<QMenu> plain(area.createContextMenu(1));
        // Position 1 lies in "The", which is spelled correctly, so there is nothing to add or
        // ignore.
        QVERIFY(plain->findChild<QAction*>(QStringLiteral("spelling-add")) == nullptr);
        QVERIFY(plain->findChild<QAction*>(QStringLiteral("spelling-next")) != nullptr);
    }

    void menuAddsAndIgnores_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("inWordList");
        // The rows use different invented words, so what one row adds or ignores in the shared
        // checker cannot hide the marks of the other.
        QTest::newRow("add to dictionary") << "spelling-add"
                                           << "Zwiblock" << true;
        QTest::newRow("ignore") << "spelling-ignore"
                                << "Zwoblick" << false;
    }
    void menuAddsAndIgnores() {
        QFETCH(QString, action);
        QFETCH(QString, word);
        QFETCH(bool, inWordList);
        SpellChecker& checker = sharedChecker();
        TextController text;
        // The word stands twice, giving two marks. The action is chosen on the first one and must
        // clear both.
        text.setText(word + QStringLiteral(" and ") + word);
        ScannedTextArea area(&text);
        area.resize(400, 200);
        area.show();
        QTRY_COMPARE(area.spellMarks()->count(), 2);
        std::unique_ptr<QMenu> menu(area.createContextMenu(2));
        QAction* chosen = menu->findChild<QAction*>(action);
        QVERIFY(chosen);
        chosen->trigger();
        QTRY_COMPARE(area.spellMarks()->count(), 0);
        // A second checker on the same list file stands for the next start of the application: the
        // added word is still known, the ignored one is unknown again.
        SpellChecker restarted;
        restarted.setPersonalListPath(checker.personalListPath());
        QVERIFY(loadLanguage(restarted, QStringLiteral("en-US")));
        QCOMPARE(restarted.isKnown(word), inWordList);
    }

    void f7GoesToTheNextUnknownWord() {
        sharedChecker();
        TextController text;
        text.setText(QStringLiteral("teh house and teh garden wiht trees"));
        ScannedTextArea area(&text);
        area.resize(400, 200);
        area.show();
        QTRY_COMPARE(area.spellMarks()->count(), 3);
        // Position 5 lies in "house", past the first "teh". The search starts at the cursor, so
        // the first hit is the "teh" at 14 and not the one at 0.
        area.setCursorPosition(5);
        QTest::keyClick(&area, Qt::Key_F7);
        QCOMPARE(area.selectedText(), QStringLiteral("teh"));
        QCOMPARE(area.anchorPosition(), 14);
        // The search goes on after the word just selected; otherwise F7 would find the same "teh"
        // again.
        QTest::keyClick(&area, Qt::Key_F7);
        QCOMPARE(area.selectedText(), QStringLiteral("wiht"));
        QTest::keyClick(&area, Qt::Key_F7); // from the start again
        QCOMPARE(area.anchorPosition(), 0);
        QCOMPARE(area.selectedText(), QStringLiteral("teh"));
    }

    void accessibleTextTellsUnknownWords() {
        sharedChecker();
        TextController text;
        text.setText(QStringLiteral("good hosue good"));
        ScannedTextArea area(&text);
        area.resize(400, 200);
        area.show();
        QTRY_COMPARE(area.spellMarks()->count(), 1);
        // Qt keeps and frees the interface together with the widget, so it is not deleted here.
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&area);
        QVERIFY(accessible);
        QAccessibleTextInterface* textInterface = accessible->textInterface();
        QVERIFY(textInterface);
        // Values that no valid answer contains, so the checks below prove that the call really set
        // them.
        int start = -1;
        int end = -1;
        // Offset 7 lies in "hosue". The run comes back as 5 to 10, with the end being the first
        // position after the word.
        QCOMPARE(textInterface->attributes(7, &start, &end), QStringLiteral("invalid:spelling;"));
        QCOMPARE(start, 5);
        QCOMPARE(end, 10);
        // Text without a mark also needs its range, since assistive technologies move from run to
        // run. Here it reaches from the start to the next mark, including the space at 4.
        QCOMPARE(textInterface->attributes(2, &start, &end), QString());
        QCOMPARE(start, 0);
        QCOMPARE(end, 5);
        // Behind the last mark the run ends with the text, which is 15 characters long.
        QCOMPARE(textInterface->attributes(12, &start, &end), QString());
        QCOMPARE(start, 10);
        QCOMPARE(end, 15);
    }
};

// Creates the QApplication the widgets need and runs the slots. Because the Q_OBJECT class is
// defined in a .cpp file, the generated moc code has to be included after it.
QTEST_MAIN(TestSpelling)
#include "tst_spelling.moc"
