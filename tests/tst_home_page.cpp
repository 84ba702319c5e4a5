// The launch screen, the home page and its export bar, with the simulated pen
// behind the link and the fake desktop behind file opening.

#include "host/app_delegate.h"
#include "tests/support/app_fixture.h"
#include "tests/support/storage_support.h"
#include "tests/support/widget_checks.h"
#include "ui/l10n/l10n.h"
#include "ui/link/ble_helper.h"
#include "ui/log/logger_utils.h"
#include "ui/my_app.h"
#include "ui/page/ble_scan_page.h"
#include "ui/page/home_bottom_nav_widget.h"
#include "ui/page/home_page.h"
#include "ui/page/land_page.h"
#include "ui/page/my_home_page.h"
#include "ui/page/set_page.h"
#include "ui/provider/app_scope.h"
#include "ui/provider/ble_result_provider.h"
#include "ui/provider/ble_state_provider.h"
#include "ui/provider/language_provider.h"
#include "ui/provider/text_controller.h"
#include "ui/storage/file_utils.h"
#include "ui/theme/theme.h"
#include "ui/typing/typing_bar.h"
#include "ui/widgets/home_language_row.h"
#include "ui/widgets/navigator.h"
#include "ui/widgets/text_area/scanned_text_area.h"
#include "ui/widgets/toast_overlay.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <QCoroTask>

namespace {

// Types `text` into the focused widget one key press per character, as a user would.
void typeInto(QWidget* widget, const QString& text) {
    // Only Latin-1 text can be typed this way: toLatin1() gives 0 for any other character.
    for (const QChar c : text) {
        QTest::keyClick(widget, c.toLatin1());
    }
}

} // namespace

// Runs the whole application per test. Input comes from the simulated pen or from clicks and keys,
// and results are read from widgets, the shared text, the log and the files written. A test sets
// up the pen, cache.txt and directories first and starts the app afterwards, since start-up
// already uses them.
class TestHomePage : public QObject {
    Q_OBJECT
private:
    // Optional so that init() can build a fresh world for each test and cleanup() can end it at a
    // chosen moment.
    std::optional<AppFixture> m_world;
    // Declared after m_world, so plain member destruction would end it first. cleanup() therefore
    // resets both by hand in the other order.
    std::unique_ptr<AppDelegate> m_host;

    Navigator& navigator() { return m_world->app().navigator(); }
    // Null whenever another page is on top, which makes it the check for "the home page has come".
    // Tests that open a page keep their own pointer to the home page or its widgets beforehand.
    HomePage* home() { return qobject_cast<HomePage*>(navigator().top()); }
    TextController& text() { return m_world->app().scope().bleResultProvider().textController(); }
    SimulatedPen& pen() { return m_world->pen(); }
    void settle() { m_world->settle(); }
    // Holds every toast logged since the start, so tests remember the size first and look only at
    // what came later.
    QStringList toasts() { return m_world->logged(QStringLiteral("show toast:")); }
    QString appFolder() { return FileUtils::appFolder(m_world->engine().directories().documentsDirectory()); }
    // The log lies in the same folder as the exports. The pattern takes only names that begin with
    // a digit and end in the suffix, sorted by name.
    QStringList exported(const QString& suffix) {
        return QDir(appFolder()).entryList({QStringLiteral("[0-9]*") + suffix}, QDir::Files, QDir::Name);
    }
    QString cacheFile() {
        return m_world->engine().directories().executableDirectory() + QStringLiteral("/cache.txt");
    }

    // The application as the host starts it, up to the home page.
    void startWithHomePage() {
        m_world->start([] { return new HomePage; }, QSize(800, 600));
        QTRY_VERIFY(home());
        settle();
    }
    // Runs one export from the bar to its end.
    QString exportWith(int index) {
        HomeBottomNavWidget* bar = home()->exportBar();
        QSignalSpy finished(bar, &HomeBottomNavWidget::exportFinished);
        bar->item(index)->click();
        // The signal may already have come during click(). Waiting then would look for a second
        // one and run into the timeout, so the spy is checked first.
        if (finished.isEmpty() && !finished.wait(20000)) {
            return QStringLiteral("<no end>");
        }
        return finished.first().at(1).toString();
    }
    // Each string goes out as a complete frame. A failing QVERIFY here leaves only this helper,
    // not the calling test, though the test is still marked as failed.
    void sendFrames(const QStringList& frames) {
        for (const QString& frame : frames) {
            QVERIFY(pen().sendFrame(frame));
        }
        settle();
    }

private Q_SLOTS:
    void init() {
        m_world.emplace();
        m_host = std::make_unique<AppDelegate>();
        // The exports call the host over this channel, so it has to be registered before a test
        // starts the app.
        m_host->registerUtilsChannel(m_world->engine().engine().messenger());
        // A known value lets copyAndClear() prove that copying an empty text leaves the clipboard
        // alone.
        QGuiApplication::clipboard()->setText(QStringLiteral("clipboard before"));
    }
    void cleanup() {
        m_world.reset();
        // After the application: its exports call the host's channel until it has gone.
        m_host.reset();
    }

    // --- launch screen -------------------------------------------------------

    void launchScreenAppliesSettingsAndGivesWayToTheHomePage_data() {
        QTest::addColumn<QByteArray>("cache");       // cache.txt before start, "" for none
        QTest::addColumn<QString>("language");       // interface language afterwards
        QTest::addColumn<QString>("selectLanguage"); // keySelectLanguage afterwards
        QTest::addColumn<QString>("defaultLine");    // "set default select language:" line, "" for none
        // Without a cache file the interface is English, and the select language is derived from
        // it.
        QTest::newRow("first run") << QByteArray() << "en"
                                   << "en-US"
                                   << "set default select language:en-US";
        // An empty keySelectLanguage counts as nothing chosen: the stored interface language "de"
        // leads to "de-DE", which is logged and written back to the cache.
        QTest::newRow("German stored, nothing selected")
            << QByteArray(
                   R"({"keyLocal":"de","keySelectLanguage":"","keySetInit":false,"keyScanLanguage":"",)"
                   R"("keySynthesisLanguage":"","keyPlaySpeed":0.5})")
            << "de"
            << "de-DE"
            << "set default select language:de-DE";
        // The stored choice wins over the interface language. No default is set, so the log line
        // must be missing as well.
        QTest::newRow("a stored selection is kept")
            << QByteArray(R"({"keyLocal":"ja","keySelectLanguage":"fr-FR","keySetInit":false,)"
                          R"("keyScanLanguage":"","keySynthesisLanguage":"","keyPlaySpeed":0.5})")
            << "ja"
            << "fr-FR"
            << "";
    }
    void launchScreenAppliesSettingsAndGivesWayToTheHomePage() {
        QFETCH(QByteArray, cache);
        QFETCH(QString, language);
        QFETCH(QString, selectLanguage);
        QFETCH(QString, defaultLine);
        // The file has to be there before start(), because the settings are applied during the
        // launch screen. With an empty column no file is written, which is the first run.
        if (!cache.isEmpty()) {
            QFile file(cacheFile());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(cache);
        }
        pen().setInRange(false); // the home page comes up not connected
        m_world->start([] { return new MyHomePage; }, QSize(1024, 720));
        QTRY_VERIFY(qobject_cast<MyHomePage*>(navigator().top()));
        auto* launch = qobject_cast<MyHomePage*>(navigator().top());
        // The picture fills the window as far as its shape allows, centred.
        QTRY_COMPARE(launch->size(), navigator().size());
        QTRY_VERIFY(!launch->imageRect().isEmpty()); // decoded beside the start-up
        const QRect image = launch->imageRect();
        // Scaling with a fixed aspect ratio makes at least one side meet the window; the other may
        // leave a margin.
        QVERIFY(image.width() == launch->width() || image.height() == launch->height());
        QCOMPARE(image.center(), launch->rect().center());

        // Settings are applied while the picture shows.
        QTRY_COMPARE(m_world->app().scope().languageProvider().languageCode(), language);
        // Matches the text of the file, so it relies on compact JSON without a space after the
        // colon.
        QTRY_VERIFY(QString::fromUtf8(readFile(cacheFile()))
                        .contains(QStringLiteral(R"("keySelectLanguage":"%1")").arg(selectLanguage)));
        QCOMPARE(m_world->logged(QStringLiteral("set default select language:")),
                 defaultLine.isEmpty() ? QStringList() : QStringList{defaultLine});
        // The settings are already on disk while the launch screen is still up: they do not wait
        // for the change of page.
        QVERIFY(!home());

        // Three seconds after it came, the home page replaces it: no way back.
        QTRY_VERIFY_WITH_TIMEOUT(home(), MyHomePage::kLaunchDelayMs + 2000);
        // A depth of 1 shows that the home page took the place of the launch page. Had it been
        // pushed on top, the depth would be 2 and Back would return to the picture.
        QCOMPARE(navigator().depth(), 1);
        QVERIFY(!navigator().maybePop());
        const QStringList opened = m_world->logged(QStringLiteral("==launch webview page "));
        QCOMPARE(opened.size(), 1);
        // The line ends in a timestamp with six fractional digits; the anchors make sure that
        // nothing else is in it.
        QVERIFY2(QRegularExpression(
                     QStringLiteral(R"(^==launch webview page \d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{6}$)"))
                     .match(opened.first())
                     .hasMatch(),
                 qPrintable(opened.first()));
        QCOMPARE(home()->statusLabel()->text(), S::current().text_disconnect());
    }

    // Dense screens get the 2x picture, drawn at the 1x one's logical size: both must be there and match.
    void launchPictureComesInBothDensities() {
        const QImage single(MyHomePage::launchImagePath(1.0));
        const QImage doubled(MyHomePage::launchImagePath(2.0));
        // Without this check two missing pictures would pass the next comparison, because the size
        // of a null image is 0 x 0 and doubles to itself.
        QVERIFY(!single.isNull());
        QCOMPARE(doubled.size(), single.size() * 2);
    }

    // --- status band and link ------------------------------------------------

    void linkStartsAfterTheFirstFrameAndTellsThePenItsLanguage() {
        startWithHomePage();
        HomePage* page = home();
        // The controller was created by the page, the pen found and connected by the adapter check.
        QVERIFY(BLEHelper::INSTANCE.controller());
        QCOMPARE(m_world->app().scope().bleStateProvider().state(), LinkState::Connected);
        QCOMPARE(page->statusLabel()->text(), QStringLiteral("Connected"));
        QVERIFY2(drawsColor(page->statusLabel(), Theme::colors().primary),
                 "the status is not drawn in the accent colour");
        QVERIFY(page->connectButton()->isHidden());
        QTRY_COMPARE(page->preloadedFrames(), 25);
        // Each build of the status row while connected sends the scan-language command.
        QVERIFY(pen().writtenValues().join().contains("langId:en-US"));
        // Drops the commands sent while connecting, so that the comparison below sees only what
        // one rebuild writes.
        pen().clearWrites();
        // Reports the state that already holds. The status row is built again all the same, and
        // that build sends the command.
        m_world->app().scope().bleStateProvider().updateState(LinkState::Connected);
        settle();
        // Compared for equality, not with contains(): the command must have gone out exactly once.
        QCOMPARE(pen().writtenValues().join(), QByteArray("langId:en-US"));

        // The pen drops: Connect comes back, the text stays.
        sendFrames({QStringLiteral("kept line")});
        pen().setPoweredOn(false);
        settle();
        QCOMPARE(page->statusLabel()->text(), QStringLiteral("Not connected"));
        QVERIFY(page->connectButton()->isVisibleTo(page));
        // A prefix check, because in the default language a space is appended after each received
        // line.
        QVERIFY(text().text().startsWith(QStringLiteral("kept line")));

        // Leaving ends the link controller with the page.
        m_world->closeApp();
        QVERIFY(!BLEHelper::INSTANCE.controller());
    }

    void connectButton_data() {
        QTest::addColumn<bool>("adapterOn");
        QTest::newRow("Bluetooth off") << false;
        QTest::newRow("Bluetooth on, pen out of reach") << true;
    }
    void connectButton() {
        QFETCH(bool, adapterOn);
        // An unreachable pen keeps the link down, and Connect is on screen only while nothing is
        // connected.
        pen().setInRange(false);
        if (!adapterOn) {
            pen().setAdapterState(BleAvailability::PoweredOff);
        }
        startWithHomePage();
        // Kept in a local because home() becomes null as soon as the first click opens the
        // connection page.
        QPushButton* button = home()->connectButton();
        QVERIFY(button->isVisible());
        // Ten quick presses: one connection page at most, never a crash.
        for (int i = 0; i < 10; ++i) {
            // click() runs its handlers at once and no events are processed between the presses,
            // so the guard against a second page has to work synchronously.
            button->click();
        }
        settle();
        if (adapterOn) {
            QVERIFY(qobject_cast<BleScanPage*>(navigator().top()));
            // The home page and one scan page. Each further page from the remaining nine clicks
            // would raise the depth.
            QCOMPARE(navigator().depth(), 2);
            QCOMPARE(m_world->logged(QStringLiteral("click connect device")).size(), 1);
        } else {
            QCOMPARE(navigator().depth(), 1);
            // With the adapter off the click ends at the toast: no page opens, and the connect
            // line is not logged.
            QVERIFY(toasts().contains(QStringLiteral("show toast:Please turn on Bluetooth")));
            QVERIFY(m_world->logged(QStringLiteral("click connect device")).isEmpty());
        }
    }

    // --- text area -----------------------------------------------------------

    void scannedLinesFillTheAreaAndSurviveFaults() {
        startWithHomePage();
        ScannedTextArea* area = home()->textArea();
        QVERIFY(area);
        // Compared by address: the area edits the provider's own controller, so received frames
        // and typed keys change the same text.
        QCOMPARE(area->controller(), &text());
        QCOMPARE(area->placeholderText(), QStringLiteral("Scanned content is shown here"));
        QCOMPARE(area->accessibleName(), QStringLiteral("Scanned text"));

        sendFrames({QStringLiteral("The quick brown fox."), QString::fromUtf8("Grüße aus Köln."),
                    QString::fromUtf8("日本語の文章。")});
        const QString three = text().text();
        QVERIFY(three.contains(QStringLiteral("The quick brown fox.")));
        QVERIFY(three.contains(QString::fromUtf8("Grüße aus Köln.")));
        QVERIFY(three.contains(QString::fromUtf8("日本語の文章。")));
        QVERIFY(area->isFollowingEnd());
        // Each received text builds the area once; the line carries length and start, not the text.
        const QStringList updates = m_world->logged(QStringLiteral("update text:"));
        QVERIFY(!updates.isEmpty());
        // After the prefix the line carries the excerpt, which gives the full length and at most
        // 80 code units of the text.
        QVERIFY(updates.last().startsWith(QStringLiteral("update text:") + LoggerUtils::excerpt(three) +
                                          QStringLiteral(", true, [")));
        for (const QString& line : updates) {
            QVERIFY2(line.size() < 250, qPrintable(line));
        }
        QCOMPARE(home()->lastTextExcerpt(), LoggerUtils::excerpt(three));
        QVERIFY(home()->textChanged());

        // The pen drops in the middle of a frame: everything complete stays, nothing doubles.
        const QList<QByteArray> chunks = pen().frameChunks(QByteArray("never finished"));
        // The first two chunks are sent below. There must be at least a third, so that the frame
        // is really left without its end.
        QVERIFY(chunks.size() >= 3);
        QVERIFY(pen().notify(chunks.at(0)));
        QVERIFY(pen().notify(chunks.at(1)));
        pen().setInRange(false);
        settle();
        // Collected bytes reach the text only when a frame ends, so the part of the unfinished
        // frame must not show up.
        QCOMPARE(text().text(), three);
        // The adapter goes off while connected again: still every character.
        pen().setInRange(true);
        settle();
        QCOMPARE(m_world->app().scope().bleStateProvider().state(), LinkState::Connected);
        sendFrames({QStringLiteral("after reconnect")});
        pen().setAdapterState(BleAvailability::PoweredOff);
        settle();
        QCOMPARE(home()->statusLabel()->text(), QStringLiteral("Not connected"));
        // The earlier text has to stay unchanged at the front, with the new line somewhere behind
        // it.
        QVERIFY(text().text().startsWith(three));
        QVERIFY(text().text().contains(QStringLiteral("after reconnect")));
    }

    void typingLogsAnExcerptPerKeystroke() {
        startWithHomePage();
        ScannedTextArea* area = home()->textArea();
        // 1048576 characters, large enough that writing the full text to the log on each key would
        // show at once in the size of the file.
        const QString big(1024 * 1024, QLatin1Char('x'));
        text().setText(big);
        settle();
        area->setFocus();
        // At the end, so that the typed letters land behind the text and the endsWith() check
        // below holds.
        area->setCursorPosition(big.size());
        const qint64 before =
            QFileInfo(FileUtils::logFilePath(m_world->engine().directories().documentsDirectory(),
                                             QDate::currentDate().day()))
                .size();
        typeInto(area, QStringLiteral("ab"));
        QCOMPARE(text().length(), big.size() + 2);
        QVERIFY(text().text().endsWith(QStringLiteral("ab")));
        const QStringList changes = m_world->logged(QStringLiteral("handle text change "));
        // Two keys, two lines. The setText() above changed the text as well but adds no line of
        // this kind.
        QCOMPARE(changes.size(), 2);
        // The length is 1048576 + 2 after the second key. The excerpt shows the first 80
        // characters and an ellipsis, so the typed letters themselves do not appear.
        QCOMPARE(changes.last(), QStringLiteral("handle text change [1048578] ") +
                                     QString(80, QLatin1Char('x')) + QChar(0x2026) +
                                     QStringLiteral(", false, true"));
        // Brings buffered lines to the file before its size is read.
        LoggerUtils::flush();
        const qint64 after =
            QFileInfo(FileUtils::logFilePath(m_world->engine().directories().documentsDirectory(),
                                             QDate::currentDate().day()))
                .size();
        // Allows 200 bytes per key. A line needs 80 bytes for the x's, 3 for the ellipsis in UTF-8
        // and a short frame around them, while the full text would add more than two million.
        QVERIFY2(after - before < 2 * 200, qPrintable(QString::number(after - before)));

        // Then a whole-megabyte export still writes every character.
        const QString path = exportWith(0);
        QCOMPARE(readFile(path), text().text().toUtf8());
    }

    // The format is the length in brackets, a space, then at most 80 UTF-16 code units, with an
    // ellipsis only if something was cut. The length is that of the whole text, not of the
    // excerpt.
    void excerpt_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << QString() << "[0] ";
        QTest::newRow("short") << "Hello"
                               << "[5] Hello";
        QTest::newRow("exactly 80") << QString(80, 'a') << "[80] " + QString(80, 'a');
        QTest::newRow("81 is cut") << QString(81, 'a') << "[81] " + QString(80, 'a') + QChar(0x2026);
        // An emoji whose first half is the 80th code unit is left out whole.
        QTest::newRow("no half surrogate")
            << QString(79, 'a') + QString::fromUtf8("😀b") << "[82] " + QString(79, 'a') + QChar(0x2026);
    }
    void excerpt() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(LoggerUtils::excerpt(text), expected);
    }

    // --- actions -------------------------------------------------------------

    void copyAndClear() {
        startWithHomePage();
        HomePage* page = home();
        // Start-up may already have logged toasts; mid(before) then leaves only those caused by
        // the two clicks.
        const int before = toasts().size();
        page->copyButton()->click();
        page->clearButton()->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("clipboard before"));
        QCOMPARE(toasts().mid(before),
                 (QStringList{"show toast:Cannot be empty!", "show toast:Cannot be empty!"}));

        sendFrames({QString::fromUtf8("Grüße 日本")});
        page->copyButton()->click();
        // Copied exactly as the area holds it, including the space appended after the frame.
        QCOMPARE(QGuiApplication::clipboard()->text(), text().text());
        QCOMPARE(toasts().last(), QStringLiteral("show toast:Copy Successfully!"));
        QCOMPARE(m_world->logged(QString::fromUtf8("Image was tapped!：")).last(),
                 QString::fromUtf8("Image was tapped!：") + LoggerUtils::excerpt(text().text()));

        page->clearButton()->click();
        QCOMPARE(text().text(), QString());
        QCOMPARE(toasts().last(), QStringLiteral("show toast:Successfully cleared!"));
        // An empty excerpt is "[0] " with nothing after it, hence the space in front of the comma.
        // Clearing logs the same kind of line as typing does.
        QCOMPARE(m_world->logged(QStringLiteral("handle text change ")).last(),
                 QStringLiteral("handle text change [0] , false, true"));
    }

    void withoutVoicesReadingDoesNothing() {
        // No speech plug-in registered: a computer without voices.
        startWithHomePage();
        HomePage* page = home();
        // The voice lookup ends some time after the page has come, so the placeholder is waited
        // for.
        QTRY_COMPARE(page->synthesisLanguageName(), QStringLiteral("N/A"));
        QCOMPARE(page->readVoiceRow()->value(), QStringLiteral("N/A"));
        const int depth = navigator().depth();
        text().setText(QStringLiteral("Some text"));
        page->readButton()->click();
        page->readVoiceRow()->click();
        settle();
        // Neither reading nor a voice list: there is nothing to read with.
        QCOMPARE(navigator().depth(), depth);
        QCOMPARE(page->ttsState(), TtsState::stopped);
        // The press itself is logged once with the stopped state and the missing voice, while the
        // check that follows makes sure no playback was begun.
        QCOMPARE(m_world->log()
                     .filter(QStringLiteral("=======click play tts:false, isPaused:false, isContinued:false, "
                                            "isStopped:true, N/A, "))
                     .size(),
                 1);
        QCOMPARE(m_world->log().filter(QStringLiteral("play tts: ")).size(), 0);
        QCOMPARE(m_world->logged(QStringLiteral("open synthesis language")),
                 QStringList{"open synthesis language not support"});
        // The scan language and the settings do not need voices: their pages open, and back returns.
        page->scanLanguageRow()->click();
        QVERIFY(qobject_cast<LandPage*>(navigator().top()));
        // The same page class serves scan languages and voices; this flag tells which of the two
        // lists was opened.
        QVERIFY(!qobject_cast<LandPage*>(navigator().top())->isVoiceMode());
        QCOMPARE(m_world->logged(QStringLiteral("open scan language")), QStringList{"open scan language"});
        QVERIFY(navigator().maybePop());
        settle();
        page->settingsButton()->click();
        QVERIFY(qobject_cast<setPage*>(navigator().top()));
        QVERIFY(navigator().maybePop());
        settle();
        // The very same page object is back on top: the visits to the other pages did not rebuild
        // it.
        QCOMPARE(home(), page);
        QCOMPARE(page->ttsState(), TtsState::stopped);
    }

    // --- export bar ----------------------------------------------------------

    void exportBar_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<bool>("desktopOpens");
        // The index is the position in the bar: 0 writes text, 1 an RTF file under the Word item,
        // 2 a PDF. The last column is the answer the fake desktop gives when asked to open the
        // file.
        QTest::newRow("txt, opened") << 0 << ".txt" << true;
        QTest::newRow("Word, opened") << 1 << ".rtf" << true;
        QTest::newRow("PDF, opened") << 2 << ".pdf" << true;
        QTest::newRow("txt, not opened") << 0 << ".txt" << false;
        QTest::newRow("PDF, not opened") << 2 << ".pdf" << false;
    }
    void exportBar() {
        QFETCH(int, index);
        QFETCH(QString, suffix);
        QFETCH(bool, desktopOpens);
        m_world->engine().urlOpener().answerOpen = desktopOpens;
        startWithHomePage();
        HomeBottomNavWidget* bar = home()->exportBar();
        QCOMPARE(bar->currentIndex(), 0);

        // Nothing to export: a toast, no file, the highlight stays.
        const int before = toasts().size();
        // exportFinished comes even when there is nothing to export, with an empty path, so
        // callers can rely on it to end their waiting.
        QCOMPARE(exportWith(index), QString());
        QCOMPARE(bar->currentIndex(), 0);
        QVERIFY(bar->isHighlighted(0));
        QCOMPARE(toasts().mid(before), QStringList{"show toast:Cannot be empty!"});
        QVERIFY2(exported(suffix).isEmpty(), qPrintable(exported(suffix).join(" ")));

        sendFrames({QString::fromUtf8("Grüße aus Köln. 日本語。")});
        const QString first = exportWith(index);
        const QString second = exportWith(index);
        // Two exports of the same text must get different names; otherwise the second would
        // overwrite the first, and only one file would be counted below.
        QVERIFY(!first.isEmpty() && !second.isEmpty() && first != second);
        QCOMPARE(exported(suffix).size(), 2);
        QCOMPARE(bar->currentIndex(), index);
        for (int i = 0; i < HomeBottomNavWidget::kItems; ++i) {
            // The highlight moves only with an export that produced a file, and exactly one item
            // carries it.
            QCOMPARE(bar->isHighlighted(i), i == index);
        }
        QCOMPARE(m_world->engine().urlOpener().opened.size(), 2);
        QCOMPARE(m_world->engine().urlOpener().opened.last(), QUrl::fromLocalFile(second));
        QCOMPARE(m_world->logged(QStringLiteral("isAndroid:")).size(), 2);
        QCOMPARE(m_world->logged(QStringLiteral("isAndroid:")).first(), HomeBottomNavWidget::platformLine());
        // Skips the "Cannot be empty!" toast from the first attempt; what is left belongs to the
        // two real exports.
        const QStringList written = toasts().mid(before + 1);
        if (desktopOpens) {
            // An opened file speaks for itself, so no toast is shown. If the desktop refuses, the
            // toast names the path so that the user can find the file.
            QCOMPARE(written, QStringList());
        } else {
            QCOMPARE(written.last(), QStringLiteral("show toast:Download successful to ") + second);
        }
        if (index == 0) {
            // Only the text export can be compared byte for byte; the other two wrap the text in a
            // document format.
            QCOMPARE(readFile(second), text().text().toUtf8());
        }
        if (index == 2) {
            // No scan language stored: the PDF is set for US English.
            QVERIFY(m_world->logged(QStringLiteral("'")).last().endsWith(QStringLiteral(", lang:en-US")));
        }
    }

    void pdfFollowsTheStoredScanLanguage_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("langId");
        // The setting is itself a JSON object stored as a string, so it is parsed a second time
        // when it is read.
        QTest::newRow("Japanese chosen")
            << QString::fromUtf8(R"({"langId":"ja-JP","langName":"日本語"})") << "ja-JP";
        // A value that cannot be parsed does not stop the export; the PDF falls back to US
        // English, as if nothing were stored.
        QTest::newRow("damaged setting") << "{not json"
                                         << "en-US";
    }
    void pdfFollowsTheStoredScanLanguage() {
        QFETCH(QString, stored);
        QFETCH(QString, langId);
        // Built as an object, not as a raw string, so that the quotes inside the nested setting
        // are escaped correctly.
        const QJsonObject cache{{"keyLocal", "en"},           {"keySelectLanguage", ""},
                                {"keySetInit", false},        {"keyScanLanguage", stored},
                                {"keySynthesisLanguage", ""}, {"keyPlaySpeed", 0.5}};
        QFile file(cacheFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(cache).toJson(QJsonDocument::Compact));
        // Closing flushes the file; the app must find all of it when it starts.
        file.close();
        startWithHomePage();
        sendFrames({QString::fromUtf8("日本語の文章。")});
        QVERIFY(!exportWith(2).isEmpty());
        QVERIFY(m_world->logged(QStringLiteral("'")).last().endsWith(QStringLiteral(", lang:") + langId));
    }

    void exportFailsClearlyWhenTheFolderCannotBeWritten() {
        if (!storage_test::canMount()) {
            QSKIP("needs a private mount namespace to make a read-only folder");
        }
        // Documents elsewhere for this test only, with a read-only application folder inside.
        const QString documents = QDir::homePath() + QStringLiteral("/read-only-app-folder");
        // Has to come before the mounts: appFolder() is worked out from this directory on each
        // call, and the mounts must cover the folder the app will use.
        m_world->engine().directories().setDocumentsDirectory(documents);
        // Both helpers return an error text, so an empty string means success. The folder gets its
        // own file system first, and only that one is then made read-only.
        QCOMPARE(storage_test::mountTmpfs(appFolder()), QString());
        QCOMPARE(storage_test::remountReadOnly(appFolder()), QString());
        startWithHomePage();
        sendFrames({QStringLiteral("nothing may be lost")});
        for (int index = 0; index < HomeBottomNavWidget::kItems; ++index) {
            // The failure is reported through the same signal, with an empty path, for each of the
            // three formats.
            QCOMPARE(exportWith(index), QString());
            // The log lives in that folder too: the toast is read off the screen.
            QCOMPARE(m_world->app().toastOverlay().visibleText(),
                     QStringLiteral("Write failed, please try again later!"));
        }
        // A failed export must neither change the scanned text nor ask the desktop to open a file
        // that does not exist.
        QVERIFY(text().text().startsWith(QStringLiteral("nothing may be lost")));
        QVERIFY(m_world->engine().urlOpener().opened.isEmpty());
    }

    void longPdfShowsTheBusyBarWithoutBlocking() {
        startWithHomePage();
        QString longText;
        for (int i = 0; i < 6000; ++i) {
            longText += QStringLiteral("Line %1 of a long scanned text. ").arg(i);
        }
        text().setText(longText);
        HomeBottomNavWidget* bar = home()->exportBar();
        QSignalSpy finished(bar, &HomeBottomNavWidget::exportFinished);
        bar->item(2)->click();
        // Still running right after the click returns, which shows that the PDF is not made inside
        // the click handler.
        QCOMPARE(bar->exportsRunning(), 1);
        // The window keeps running its event loop while the PDF is made, and says it is busy.
        QTRY_VERIFY(bar->busyBar()->isVisible() || !finished.isEmpty());
        QVERIFY(finished.wait(60000) || !finished.isEmpty());
        QCOMPARE(bar->exportsRunning(), 0);
        QVERIFY(!bar->busyBar()->isVisible());
        // A path that is not empty tells a finished PDF from one that failed.
        QVERIFY(!finished.first().at(1).toString().isEmpty());
    }

    // --- language and keyboard -----------------------------------------------

    void interfaceLanguageSwitchRetranslatesTheHomePage() {
        startWithHomePage();
        // With the pen off, both Connect and the "not connected" text are on screen, so their
        // translation can be checked.
        pen().setPoweredOn(false);
        settle();
        m_world->app().scope().languageProvider().changeLanguage(QLocale(QLocale::German));
        settle();
        HomePage* page = home();
        QCOMPARE(page->connectButton()->text(), S::current().text_connect());
        QCOMPARE(page->statusLabel()->text(), S::current().text_disconnect());
        QCOMPARE(page->scanLanguageRow()->label(), S::current().text_scan_language());
        // The literal German words here and for the text area are the real proof. S::current()
        // follows the active language, so those comparisons alone would also hold if everything
        // had stayed English.
        QCOMPARE(page->copyButton()->accessibleName(), QStringLiteral("Kopieren"));
        QCOMPARE(page->exportBar()->item(1)->text(), S::current().text_word());
        QCOMPARE(page->textArea()->accessibleName(), QStringLiteral("Gescannter Text"));
        m_world->app().scope().languageProvider().changeLanguage(QLocale(QLocale::English));
        settle();
    }

    void everyControlIsReachedByTabInScreenOrder() {
        pen().setInRange(false); // keeps Connect on screen
        startWithHomePage();
        HomePage* page = home();
        // QApplication::focusWidget() is null while no window of the application has the focus.
        m_world->app().activateWindow();
        page->connectButton()->setFocus();
        const QList<QWidget*> expected{page->settingsButton(),
                                       page->scanLanguageRow(),
                                       page->readVoiceRow(),
                                       page->typingBar()->switchButton(),
                                       page->typingBar()->afterLineChoice(),
                                       page->speakLinesSwitch(),
                                       page->textArea(),
                                       page->previousSentenceButton(),
                                       page->readButton(),
                                       page->nextSentenceButton(),
                                       page->copyButton(),
                                       page->speedButton(),
                                       page->clearButton(),
                                       page->exportBar()->item(0),
                                       page->exportBar()->item(1),
                                       page->exportBar()->item(2)};
        // The key goes to whatever has the focus at that moment, so the first control out of order
        // stops the test. This includes the text area, where Tab has to move on and not insert a
        // tab character.
        for (QWidget* next : expected) {
            QWidget* from = QApplication::focusWidget();
            QVERIFY(from);
            QTest::keyClick(from, Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), next);
        }
        // Space and Enter activate what has focus.
        page->scanLanguageRow()->setFocus();
        QTest::keyClick(page->scanLanguageRow(), Qt::Key_Return);
        QVERIFY(m_world->log().contains(QStringLiteral("open scan language")));
    }

    void returningToTheForegroundIsLogged() {
        startWithHomePage();
        m_world->app().activateWindow();
        // Waits for the activation that belongs to the start; arriving later, it could be mixed up
        // with the changes reported below.
        QTRY_COMPARE(QGuiApplication::applicationState(), Qt::ApplicationActive); // the start: not logged
        QVERIFY(m_world->logged(QStringLiteral("App is in foreground")).isEmpty());
        // What the platform reports when the user switches away and back.
        Q_EMIT qApp->applicationStateChanged(Qt::ApplicationInactive);
        Q_EMIT qApp->applicationStateChanged(Qt::ApplicationActive);
        Q_EMIT qApp->applicationStateChanged(Qt::ApplicationActive); // no change: nothing new
        // Inactive followed by active gives one line, and the repeated active gives none.
        QCOMPARE(m_world->logged(QStringLiteral("App is in foreground")).size(), 1);
        // The link and the text are untouched by it.
        QCOMPARE(m_world->app().scope().bleStateProvider().state(), LinkState::Connected);
    }

    void voiceRowCutsALongNameWithAnEllipsis() {
        // The row stands alone without the app, since cutting a name depends only on its font and
        // width.
        HomeLanguageRow row;
        row.setLabel(QStringLiteral("Read voice:"));
        row.setValueWidth(220);
        // 200 wide letters cannot fit into 220 pixels in any readable font, so the cut has to
        // happen.
        row.setValue(QString(200, QLatin1Char('W')));
        row.resize(600, 44);
        QVERIFY(row.shownValue().endsWith(QChar(0x2026)));
        QVERIFY(row.fontMetrics().horizontalAdvance(row.shownValue()) <= 220);
        // Only the painted value is shortened; assistive technology still gets the full name.
        QCOMPARE(row.accessibleName(), QStringLiteral("Read voice: ") + QString(200, QLatin1Char('W')));
        row.setValue(QStringLiteral("English (US)"));
        // The cut is worked out again for each value, so a short name that follows a long one is
        // shown whole.
        QCOMPARE(row.shownValue(), QStringLiteral("English (US)"));
    }

    void scanRowShowsAShortNameWhole_data() {
        QTest::addColumn<QString>("value");
        QTest::newRow("English(US)") << "English(US)";
        QTest::newRow("Französisch") << QString::fromUtf8("Französisch");
        QTest::newRow("Japanese name") << QString::fromUtf8("中国語(簡体字)");
        QTest::newRow("a voice") << "English(US) Microsoft Zira";
    }
    void scanRowShowsAShortNameWhole() {
        // The row at the size it asks for, as a layout with room gives it: nothing is cut.
        QFETCH(QString, value);
        HomeLanguageRow row;
        row.setLabel(QStringLiteral("Scan language:"));
        row.setValue(value);
        // sizeHint() has to leave room for the label and the full value. No value width is set
        // here, unlike in the test above, so nothing but the row's own size could cut the name.
        row.resize(row.sizeHint());
        QCOMPARE(row.shownValue(), value);
    }
};

QUILLHUB_STORAGE_TEST_MAIN(TestHomePage)
#include "tst_home_page.moc"
