// Typing each scanned line into the window the user works in, against a typing plug-in that
// records: the separators, the queue (in order, never two at once, off the UI thread), the switch
// and its setting across starts, the program's own window, and what the user is told when the
// desktop cannot type, refuses, or fails partway, in the interface language. Then the home page's
// switch with the simulated pen behind the link.

#include "tests/support/ble_test_support.h"
#include "tests/support/fake_text_typing.h"
#include "tests/support/test_engine.h"
#include "ui/base/app_runtime.h"
#include "ui/l10n/l10n.h"
#include "ui/link/ble_helper.h"
#include "ui/my_app.h"
#include "ui/page/home_page.h"
#include "ui/provider/app_scope.h"
#include "ui/provider/ble_result_provider.h"
#include "ui/provider/text_controller.h"
#include "ui/settings/shared_pre_utils.h"
#include "ui/spelling/spell_checker.h"
#include "ui/typing/typing_bar.h"
#include "ui/typing/typing_controller.h"
#include "ui/typing/typing_queue.h"
#include "ui/widgets/my_frame_widget.h"
#include "ui/widgets/navigator.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <thread>

using namespace std::chrono_literals;

// Slots ending in _data feed the slot of the same name, one run per row. Controllers and bars live
// inside the test functions, so they are gone before cleanup() resets the lines they are attached
// to.
class TestTyping : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TestEngine> m_engine;
    // Shared with the engine, so a test can hold, slow or fail the same object that the code under
    // test is calling, and then read what it recorded.
    std::shared_ptr<FakeTextTyping> m_typer;
    std::unique_ptr<BLEResultProvider> m_lines;

    // Toasts are read back from the engine's log, so expected texts carry the "show toast:" prefix
    // and a second toast shows up as an extra entry.
    QStringList toasts() {
        return bletest::linesStartingWith(bletest::logLines(*m_engine), QStringLiteral("show toast:"));
    }
    // The raw bytes of the settings file, so a test can check which keys are absent and in what
    // order they were written. Call settleStore() first, or a write may still be on its way.
    QByteArray cache() {
        return readFile(m_engine->directories().executableDirectory() + QStringLiteral("/cache.txt"));
    }
    // A controller on the test's lines, switched on and ready, with another window in front.
    std::unique_ptr<TypingController> readyController() {
        // Switching on only starts the question to the desktop; the controller passes through
        // Preparing before it is On. A timeout merely warns and still returns the controller, so
        // the failure then shows in the test's own checks.
        auto controller = std::make_unique<TypingController>();
        controller->attach(m_lines.get());
        controller->setOwnWindowFocused(false);
        controller->setSwitchedOn(true);
        if (!QTest::qWaitFor([&] { return controller->state() == TypingController::State::On; })) {
            qWarning("the controller did not come on");
        }
        return controller;
    }
    // Waits until every line handed to the queue has ended.
    static bool drained(TypingController& controller) {
        // pending() counts the line being typed as well as those waiting. It does not count an
        // ending the controller is still holding back, so an empty queue need not mean that all
        // text has been typed.
        return QTest::qWaitFor([&] { return controller.queue()->pending() == 0; }, 10000);
    }
    // Lets the settings store finish what it was asked (its writes are not awaited by the controller).
    static void settleStore() { QCoro::waitFor(SharedPreUtils::getTypeAfterLine()); }

private Q_SLOTS:
    // Runs before each test function and before each data row, so no row sees the lines, settings
    // or recorded typing of another.
    void init() {
        m_engine = std::make_unique<TestEngine>();
        // Each test starts with no log and no settings.
        QDir(m_engine->directories().documentsDirectory()).removeRecursively();
        // A switch left on in this file would turn typing on in the next bar that reads it,
        // without a click.
        QFile::remove(m_engine->directories().executableDirectory() + QStringLiteral("/cache.txt"));
        m_typer = std::make_shared<FakeTextTyping>();
        m_engine->add(QStringLiteral("FakeTextTyping"), m_typer);
        m_lines = std::make_unique<BLEResultProvider>();
        // Toasts, notes and labels are compared word for word, so the language must not depend on
        // the machine.
        S::load(QLocale(QStringLiteral("en")));
    }
    // The order matters: outstanding settings writes finish while the engine still exists, and the
    // engine goes last because the others work through it. A late write could otherwise land in
    // the next test's file.
    void cleanup() {
        settleStore();
        m_lines.reset();
        m_typer.reset();
        m_engine.reset();
    }

    // --- what is typed ---------------------------------------------------------------------

    void separators_data() {
        QTest::addColumn<QString>("appended"); // what the text area received
        QTest::addColumn<int>("after");
        QTest::addColumn<QString>("typed");
        // The choices travel through the data table as int and are cast back in separators().
        const auto space = int(AfterTypedLine::Space);
        const auto newLine = int(AfterTypedLine::NewLine);
        const auto nothing = int(AfterTypedLine::Nothing);
        // The trailing space comes with the appended text. Space keeps it, NewLine puts a line
        // break in its place, and Nothing drops it.
        QTest::newRow("space, as the text area") << "Hello world. " << space << "Hello world. ";
        QTest::newRow("new line") << "Hello world. " << newLine << "Hello world.\n";
        QTest::newRow("nothing") << "Hello world. " << nothing << "Hello world.";
        // Japanese lines reach the text area without a space: the default types them as they are.
        QTest::newRow("Japanese, space") << "日本語の文章。" << space << "日本語の文章。";
        QTest::newRow("Japanese, new line") << "日本語の文章。" << newLine << "日本語の文章。\n";
        QTest::newRow("emoji, nothing") << "Grüße 😀 " << nothing << "Grüße 😀";
        // With its space removed the line is empty, and then not even a line break is typed.
        QTest::newRow("blank, new line") << " " << newLine << "";
    }
    void separators() {
        QFETCH(QString, appended);
        QFETCH(int, after);
        QFETCH(QString, typed);
        QCOMPARE(TypingController::typedText(appended, static_cast<AfterTypedLine>(after)), typed);
    }

    // The name ends at six words or forty UTF-16 units, whichever comes first. The ellipsis marks
    // a cut only, and a trailing space is dropped.
    void firstWordsNameALine_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("words");
        QTest::newRow("short") << "Hello world. "
                               << "Hello world.";
        QTest::newRow("six words") << "one two three four five six seven eight"
                                   << "one two three four five six…";
        QTest::newRow("forty units") << QString(50, QLatin1Char('x')) << QString(40, QLatin1Char('x')) + "…";
        // Never half a character: the emoji's pair would be cut at unit 40.
        QTest::newRow("surrogate pair")
            << QString(39, QLatin1Char('a')) + "😀😀" << QString(39, QLatin1Char('a')) + "…";
    }
    void firstWordsNameALine() {
        QFETCH(QString, text);
        QFETCH(QString, words);
        QCOMPARE(TypingController::firstWords(text), words);
    }

    // --- the queue -----------------------------------------------------------------------------

    void linesAreTypedInOrderOneAtATimeOffTheUiThread() {
        auto controller = readyController();
        m_typer->hold(); // the first line waits: the others queue up behind it
        QStringList expected;
        for (int i = 0; i < 20; ++i) {
            const QString line = QStringLiteral("line %1 ").arg(i);
            m_lines->updateState(line);
            expected << line;
        }
        // Wait until the first line is inside the plug-in before counting. It still counts as
        // pending there, which is why the next check expects 20 and not 19.
        QTRY_COMPARE(m_typer->asked().size(), 1);
        QCOMPARE(controller->queue()->pending(), 20);
        // Each line now takes some time, so that two lines typed at once would overlap and show in
        // mostAtOnce().
        m_typer->setPace(2ms);
        m_typer->letGo();
        QVERIFY(drained(*controller));
        QCOMPARE(m_typer->typed(), expected);
        QCOMPARE(m_typer->mostAtOnce(), 1);
        QVERIFY(!m_typer->typedOn(std::this_thread::get_id()));
        // Every line stays in the text area as well.
        QCOMPARE(m_lines->textController().text(), expected.join(QString()));
        QVERIFY(toasts().isEmpty());
    }

    void theUiThreadStaysFreeWhileALongLineIsTyped() {
        auto controller = readyController();
        // The typing thread is held inside the long line: the UI thread goes on regardless.
        m_typer->hold();
        const QString line = QString(2000, QLatin1Char('a')) + QLatin1Char(' ');
        m_lines->updateState(line);
        // Asked but not typed means the call has begun and is still held. The text area must
        // already have the line at that moment.
        QTRY_COMPARE(m_typer->asked(), QStringList{line});
        QVERIFY(m_typer->typed().isEmpty());
        QCOMPARE(m_lines->textController().text(), line);
        m_typer->letGo();
        QVERIFY(drained(*controller));
        QCOMPARE(m_typer->typed(), QStringList{line});
    }

    // The separator is fixed when a line arrives, not when its turn to be typed comes. The setting
    // changes here without waiting for the queue, so reading it late could give "first " the
    // ending meant for "third ".
    void theSettingFollowsEachLine() {
        auto controller = readyController();
        controller->setAfterLine(AfterTypedLine::NewLine);
        m_lines->updateState(QStringLiteral("first "));
        controller->setAfterLine(AfterTypedLine::Nothing);
        m_lines->updateState(QStringLiteral("second "));
        controller->setAfterLine(AfterTypedLine::Space);
        m_lines->updateState(QStringLiteral("third "));
        QVERIFY(drained(*controller));
        QCOMPARE(m_typer->typed(), (QStringList{"first\n", "second", "third "}));
    }

    // Text typed into another window cannot be corrected the way the text area can, so a hyphen
    // that may belong to a broken word is held until the next line decides. Both places must end
    // up with the same text.
    void aBrokenWordIsTypedAsTheTextAreaJoinsIt_data() {
        QTest::addColumn<QString>("language"); // the dictionary the joins ask
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("typed"); // what reached the other window, all lines together
        // "Zusam- " and "menarbeit" form a known word, so both the hyphen and the space go.
        QTest::newRow("the dictionary knows the word: no hyphen")
            << "de-DE" << QStringList{"Die Zusam- ", "menarbeit klappt. "} << "Die Zusammenarbeit klappt. ";
        // "wellknown" is not a word, so only the space goes and the hyphen stays.
        QTest::newRow("an unknown word keeps its hyphen")
            << "en-US" << QStringList{"a well- ", "known fact. "} << "a well-known fact. ";
        // "Menarbeit" begins with a capital, so nothing is joined: hyphen and space are both
        // typed.
        QTest::newRow("a capital starts a new word")
            << "de-DE" << QStringList{"Die Zusam- ", "Menarbeit. "} << "Die Zusam- Menarbeit. ";
        QTest::newRow("a number range is never held")
            << "en-US" << QStringList{"from 1990- ", "1995 on. "} << "from 1990- 1995 on. ";
        QTest::newRow("a dash is never held")
            << "en-US" << QStringList{"and so - ", "on. "} << "and so - on. ";
    }
    void aBrokenWordIsTypedAsTheTextAreaJoinsIt() {
        QFETCH(QString, language);
        QFETCH(QStringList, lines);
        QFETCH(QString, typed);
        // The checker is one instance shared by all rows, and it loads dictionaries in the
        // background. Without the wait below, a join could be decided before this row's language
        // is ready.
        SpellChecker& checker = SpellChecker::instance();
        checker.setEnabled(true);
        checker.setLanguage(language);
        QVERIFY(QTest::qWaitFor([&] { return checker.hasDictionary() && !checker.isLoading(); }, 20000));
        auto controller = readyController();
        for (const QString& line : lines) {
            m_lines->appendScannedLine(line, false);
        }
        QVERIFY(drained(*controller));
        // Compared as one string, because a held ending may reach the plug-in as a separate piece.
        QCOMPARE(m_typer->typed().join(QString()), typed);
        QCOMPARE(m_lines->textController().text(), typed);
    }

    void aHeldBackHyphenIsTypedWhenNoLineContinuesIt() {
        auto controller = readyController();
        m_lines->appendScannedLine(QStringLiteral("the last word is broken- "), false);
        QVERIFY(drained(*controller));
        // The queue is empty, yet "- " is missing: the word went out at once and only its ending
        // is held by the controller.
        QCOMPARE(m_typer->typed().join(QString()), QStringLiteral("the last word is broken"));
        // No further line comes, so the hold runs out and the ending is typed after all. The limit
        // is the hold time itself plus five seconds for a slow machine.
        QTRY_COMPARE_WITH_TIMEOUT(m_typer->typed().join(QString()),
                                  QStringLiteral("the last word is broken- "),
                                  int(TypingController::kHoldBack.count()) + 5000);
    }

    void switchedOffNothingIsTyped() {
        TypingController controller;
        controller.attach(m_lines.get());
        controller.setOwnWindowFocused(false);
        m_lines->updateState(QStringLiteral("never typed "));
        // That nothing happens cannot be waited for, so this gives a wrongly typed line time to
        // appear.
        QTest::qWait(50);
        QVERIFY(m_typer->asked().isEmpty());
        // Attaching alone does not ask the desktop, so someone who leaves the switch off sees no
        // consent dialog.
        QCOMPARE(m_typer->prepareCount(), 0);
        QCOMPARE(m_lines->textController().text(), QStringLiteral("never typed "));
    }

    // One line is inside the plug-in and one waits behind it. Switching off must end the first and
    // discard the second.
    void switchingOffStopsTheLineAndDropsTheRest() {
        auto controller = readyController();
        m_typer->hold();
        m_lines->updateState(QStringLiteral("being typed "));
        m_lines->updateState(QStringLiteral("waiting "));
        QTRY_COMPARE(m_typer->asked().size(), 1);
        controller->setSwitchedOn(false);
        // Off takes effect at once, without waiting for the typing thread, which is still held
        // here.
        QCOMPARE(controller->state(), TypingController::State::Off);
        QTest::qWait(50);
        QCOMPARE(m_typer->asked(), QStringList{"being typed "});
        QVERIFY(m_typer->typed().isEmpty());
        // The plug-in is released while its call is still held, before letGo().
        QCOMPARE(m_typer->releaseCount(), 1);
        m_typer->letGo();
        // Neither the discarded line nor a new one may start once the plug-in is free again.
        m_lines->updateState(QStringLiteral("after "));
        QTest::qWait(50);
        QCOMPARE(m_typer->asked().size(), 1);
    }

    void theProgramsOwnWindowGetsNothing() {
        auto controller = readyController();
        controller->setOwnWindowFocused(true);
        m_lines->updateState(QStringLiteral("only in the text area "));
        QTest::qWait(50);
        QVERIFY(m_typer->asked().isEmpty());
        // A line queued while another window had the focus is not typed once ours has it.
        controller->setOwnWindowFocused(false);
        // Focus is checked again when a line's turn comes, not only when it arrives. "typed " is
        // already in the plug-in and is finished; "held back " was queued in time but is dropped
        // when its turn comes.
        m_typer->hold();
        m_lines->updateState(QStringLiteral("typed "));
        m_lines->updateState(QStringLiteral("held back "));
        QTRY_COMPARE(m_typer->asked().size(), 1);
        controller->setOwnWindowFocused(true);
        m_typer->letGo();
        // A dropped line leaves the queue like a typed one; otherwise this wait would time out.
        QVERIFY(drained(*controller));
        QCOMPARE(m_typer->typed(), QStringList{"typed "});
        QCOMPARE(m_lines->textController().text(), QStringLiteral("only in the text area typed held back "));
        QVERIFY(toasts().isEmpty());
    }

    // Builds its own controller, because readyController() returns only after the state under test
    // has passed. The delay keeps the desktop's answer open while both lines arrive.
    void linesArrivingWhileTheDesktopIsAskedWaitForItsAnswer() {
        m_typer->setPrepareDelay(50ms); // the user reads the desktop's consent dialog
        TypingController controller;
        controller.attach(m_lines.get());
        controller.setOwnWindowFocused(false);
        controller.setSwitchedOn(true);
        // The state changes within setSwitchedOn() itself, so no waiting is needed here.
        QCOMPARE(controller.state(), TypingController::State::Preparing);
        m_lines->updateState(QStringLiteral("early "));
        m_lines->updateState(QStringLiteral("later "));
        QVERIFY(m_typer->asked().isEmpty());
        QTRY_COMPARE(controller.state(), TypingController::State::On);
        QVERIFY(drained(controller));
        QCOMPARE(m_typer->typed(), (QStringList{"early ", "later "}));
    }

    // --- what the user is told -----------------------------------------------------------------

    void aLineCutOffPartwayIsNamed() {
        auto controller = readyController();
        // The line containing "second" breaks off after three characters, which leaves "sec" in
        // the other window.
        m_typer->failOn(QStringLiteral("second"), 3);
        m_lines->updateState(QStringLiteral("first line "));
        m_lines->updateState(QStringLiteral("second line with many more words than six "));
        m_lines->updateState(QStringLiteral("third line "));
        QVERIFY(drained(*controller));
        // A failed line is not repeated and does not stop the queue: the third line follows it.
        QCOMPARE(m_typer->typed(), (QStringList{"first line ", "sec", "third line "}));
        // The toast names the line by its first six words, as firstWords() gives them, and the two
        // lines that went well cause no toast.
        QCOMPARE(toasts(), QStringList{QStringLiteral(
                               "show toast:Not fully typed: “second line with many more words…” stays in "
                               "the text area.")});
        QVERIFY(m_lines->textController().text().contains(QStringLiteral("second line with many")));
        QCOMPARE(controller->state(), TypingController::State::On);
    }

    void aLineWithCharactersTheDesktopCannotTypeIsNamed() {
        auto controller = readyController();
        // Failing at character 0 with Unsupported means nothing was typed, so the message says
        // "Not typed" and gives the reason, unlike the one for a line cut off partway.
        m_typer->failOn(QStringLiteral("日本"), 0, TypingStatus::Unsupported);
        m_lines->updateState(QStringLiteral("日本語の文章。"));
        QVERIFY(drained(*controller));
        QVERIFY(m_typer->typed().isEmpty());
        QCOMPARE(toasts(), QStringList{QStringLiteral(
                               "show toast:Not typed: this desktop cannot type some characters of "
                               "“日本語の文章。”. The line stays in the text area.")});
    }

    // One row for each answer that leaves typing unavailable, with the sentence shown for it in
    // both languages.
    void whyTypingIsNotPossible_data() {
        QTest::addColumn<int>("availability");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("german");
        QTest::newRow("no method") << int(TypingAvailability::NoMethod)
                                   << "This desktop offers no way to type into other windows. Scanned lines "
                                      "stay in the text area."
                                   << "Dieser Desktop bietet keine Möglichkeit, in andere Fenster zu tippen. "
                                      "Gescannte Zeilen bleiben im Textfeld.";
        QTest::newRow("refused") << int(TypingAvailability::Refused)
                                 << "Permission to type into other windows was refused. Scanned lines stay "
                                    "in the text area; switch it on again to be asked again."
                                 << "Die Erlaubnis, in andere Fenster zu tippen, wurde verweigert. Gescannte "
                                    "Zeilen bleiben im Textfeld; schalten Sie es erneut ein, um wieder "
                                    "gefragt zu werden.";
        QTest::newRow("permission")
            << int(TypingAvailability::NeedsPermission)
            << "Allow quillhub under Privacy & Security > Accessibility in the system "
               "settings, then switch typing on again. Scanned lines stay in the "
               "text area."
            << "Erlauben Sie quillhub in den Systemeinstellungen unter Datenschutz & "
               "Sicherheit > Bedienungshilfen und schalten Sie das Tippen dann wieder "
               "ein. Gescannte Zeilen bleiben im Textfeld.";
    }
    void whyTypingIsNotPossible() {
        QFETCH(int, availability);
        QFETCH(QString, english);
        QFETCH(QString, german);
        // The second value is a detail from the plug-in. None of the expected sentences contains
        // it, so it must not reach the user.
        m_typer->setReadiness({static_cast<TypingAvailability>(availability), QStringLiteral("test")});
        TypingBar bar;
        bar.attach(m_lines.get());
        bar.controller()->setOwnWindowFocused(false);
        bar.switchButton()->click();
        QTRY_COMPARE(bar.controller()->state(), TypingController::State::Unavailable);
        // The switch goes back off and says why; the toast says it once.
        QVERIFY(!bar.switchButton()->isChecked());
        QCOMPARE(bar.note()->text(), english);
        QVERIFY(!bar.note()->isHidden());
        // The reason is also the switch's accessible description, so a screen reader can give it
        // along with the switch that went back off.
        QCOMPARE(bar.switchButton()->accessibleDescription(), english);
        QCOMPARE(toasts(), QStringList{QStringLiteral("show toast:") + english});
        QVERIFY(bar.statusLabel()->isHidden());
        // Nothing is lost and nothing is typed.
        m_lines->updateState(QStringLiteral("kept "));
        QTest::qWait(20);
        QVERIFY(m_typer->asked().isEmpty());
        QCOMPARE(m_lines->textController().text(), QStringLiteral("kept "));
        // In the interface language.
        S::load(QLocale(QStringLiteral("de")));
        // The test sends the event itself. The note already on display has to change language, not
        // just messages that come later.
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(&bar, &change);
        QCOMPARE(bar.note()->text(), german);
        QCOMPARE(bar.switchButton()->text(), QStringLiteral("In andere Fenster tippen"));
        S::load(QLocale(QStringLiteral("en")));
        // A refusal is remembered as off; switching on again asks again.
        settleStore();
        // Only a refusal is stored as off. With no method or a missing permission the stored
        // setting stays on although the switch shows off, so a later start can try again.
        const bool storedOn = cache().contains("\"keyTypeIntoWindows\":true");
        QCOMPARE(storedOn, availability != int(TypingAvailability::Refused));
        m_typer->setReadiness({TypingAvailability::Ready, QStringLiteral("test")});
        bar.switchButton()->click();
        QTRY_COMPARE(bar.controller()->state(), TypingController::State::On);
        QVERIFY(bar.note()->isHidden());
        // Each switching on asks the desktop anew; the earlier failure is not kept as the answer.
        QCOMPARE(m_typer->prepareCount(), 2);
    }

    void withoutAPluginTheSwitchSaysSo() {
        {
            // This engine serves the program only within the block. The fixture's engine has to be
            // attached again afterwards, because cleanup() still reads the settings through it.
            TestEngine bare; // no typing plug-in registered
            TypingBar bar;
            bar.switchButton()->click();
            // Checked without waiting: with no plug-in there is nobody to ask, so the state is
            // known as soon as the click returns.
            QCOMPARE(bar.controller()->state(), TypingController::State::Unavailable);
            QCOMPARE(bar.note()->text(), S::current().hint_typing_no_method());
            // The click's settings writes must end before this engine is destroyed.
            settleStore();
        }
        AppRuntime::attach(&m_engine->engine());
    }

    // --- the switch and the setting across starts -----------------------------------------------

    void theSwitchIsOffAtFirstAndRememberedAcrossStarts() {
        {
            // The block stands for the first run of the program. The bar is destroyed at its end,
            // so the second bar can know the choices only from the settings.
            TypingBar bar;
            bar.attach(m_lines.get());
            // Lets the bar's first reading of the settings finish, so the defaults are checked
            // after loading and not before it.
            settleStore();
            QCOMPARE(bar.switchButton()->accessibleName(), QStringLiteral("Type into other windows"));
            QCOMPARE(bar.switchButton()->toolTip(), QStringLiteral("Type into other windows"));
            QVERIFY(!bar.switchButton()->isChecked());
            QCOMPARE(bar.controller()->state(), TypingController::State::Off);
            QCOMPARE(bar.afterLineChoice()->currentText(), QStringLiteral("A space"));
            QCOMPARE(bar.afterLineChoice()->accessibleName(), QStringLiteral("After each typed line"));
            // A user who never turns it on keeps the file of earlier releases.
            QVERIFY(!cache().contains("keyType"));
            bar.switchButton()->click();
            QTRY_COMPARE(bar.controller()->state(), TypingController::State::On);
            QVERIFY(!bar.statusLabel()->isHidden());
            QCOMPARE(bar.statusLabel()->text(), QStringLiteral("Typing into the active window"));
            bar.afterLineChoice()->setCurrentIndex(int(AfterTypedLine::NewLine));
            // Qt emits activated() for a user's choice only, not for setCurrentIndex(), so the
            // test sends it to have the choice take effect.
            Q_EMIT bar.afterLineChoice()->activated(int(AfterTypedLine::NewLine));
            settleStore();
        }
        // Both keys stand at the end of the file in this order, and the choice is stored as a
        // word, not as its index.
        QVERIFY(cache().endsWith(",\"keyTypeIntoWindows\":true,\"keyTypeAfterLine\":\"newline\"}"));
        TypingBar again;
        again.attach(m_lines.get());
        // No click here: the stored switch alone brings typing back on.
        QTRY_COMPARE(again.controller()->state(), TypingController::State::On);
        QVERIFY(again.switchButton()->isChecked());
        QCOMPARE(again.controller()->afterLine(), AfterTypedLine::NewLine);
        QCOMPARE(again.afterLineChoice()->currentText(), QStringLiteral("A new line"));
        again.switchButton()->click();
        settleStore();
        // Switching off removes the key instead of writing false.
        QVERIFY(!cache().contains("keyTypeIntoWindows"));
    }

    // --- the home page -----------------------------------------------------------------------

    void theHomePageTypesWhatThePenSends() {
        auto pen = std::make_shared<SimulatedPen>();
        // The pen is registered before the app is built, so the link finds it when the page
        // starts.
        m_engine->add(QStringLiteral("SimulatedPen"), pen);
        auto app = std::make_unique<MyApp>([] { return new HomePage; });
        app->resize(800, 600);
        app->show();
        // The page reaches the navigator some time after show(), so the cast below is safe to use
        // only after this wait.
        QTRY_VERIFY(qobject_cast<HomePage*>(app->navigator().top()));
        auto* home = qobject_cast<HomePage*>(app->navigator().top());
        bletest::settle(*pen);
        TypingBar* bar = home->typingBar();
        QVERIFY(bar);
        QVERIFY(!bar->switchButton()->isChecked());
        QVERIFY(bar->statusLabel()->isHidden());
        // The mark sits in the status band, beside the link's state.
        QCOMPARE(bar->statusLabel()->parentWidget(), home->statusLabel()->parentWidget());
        bar->switchButton()->click();
        QTRY_VERIFY(bar->statusLabel()->isVisible());
        // The app's window is on screen and may hold the focus, which would keep lines from being
        // typed. The test therefore sets the focus state by hand.
        bar->controller()->setOwnWindowFocused(false);
        // The frames carry no trailing space. It is added on the way, and the same text then goes
        // to the text area and to the other window.
        QVERIFY(pen->sendFrame(QStringLiteral("The quick brown fox.")));
        QVERIFY(pen->sendFrame(QStringLiteral("Grüße aus Köln.")));
        bletest::settle(*pen);
        QVERIFY(drained(*bar->controller()));
        QCOMPARE(m_typer->typed(), (QStringList{"The quick brown fox. ", "Grüße aus Köln. "}));
        // The app has its own line provider in its scope; the fixture's m_lines plays no part in
        // this test.
        QCOMPARE(app->scope().bleResultProvider().textController().text(),
                 QStringLiteral("The quick brown fox. Grüße aus Köln. "));
        // The program in front: the line goes to the text area only.
        bar->controller()->setOwnWindowFocused(true);
        QVERIFY(pen->sendFrame(QStringLiteral("Only here.")));
        bletest::settle(*pen);
        QTest::qWait(20);
        QCOMPARE(m_typer->typed().size(), 2);
        // The page's picture preloading ends before the page does.
        QTRY_COMPARE(home->preloadedFrames(), MyFrameWidget::kFrames);
        // The page goes first, then the link helper, a global that outlives the app. The last
        // settle lets the pen finish what the disposal set off before cleanup() takes the engine
        // away.
        app.reset();
        BLEHelper::INSTANCE.dispose();
        bletest::settle(*pen);
    }
};

// Creates the application object that the widgets in these tests need. The moc include below is
// required because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestTyping)
#include "tst_typing.moc"
