// The language list page in both modes, the interface-language page, the
// settings page and the about page, on their own and as the home page opens
// them: with the simulated pen behind the link and a synthesizer the test
// controls behind reading aloud.

#include "host/main_host_window.h"
#include "tests/support/app_fixture.h"
#include "tests/support/fake_text_to_speech.h"
#include "ui/base/app_settings.h"
#include "ui/l10n/control_names.h"
#include "ui/l10n/l10n.h"
#include "ui/languages/language_selection.h"
#include "ui/link/ble_helper.h"
#include "ui/my_app.h"
#include "ui/page/about_page.h"
#include "ui/page/home_page.h"
#include "ui/page/land_page.h"
#include "ui/page/language_rows.h"
#include "ui/page/my_home_page.h"
#include "ui/page/reading_section.h"
#include "ui/page/set_page.h"
#include "ui/page/setland_page.h"
#include "ui/provider/app_scope.h"
#include "ui/provider/ble_result_provider.h"
#include "ui/provider/ble_state_provider.h"
#include "ui/provider/language_provider.h"
#include "ui/provider/reading_display_provider.h"
#include "ui/provider/text_controller.h"
#include "ui/settings/shared_pre_utils.h"
#include "ui/storage/file_utils.h"
#include "ui/theme/reading_look.h"
#include "ui/theme/theme.h"
#include "ui/widgets/home_language_row.h"
#include "ui/widgets/navigator.h"
#include "ui/widgets/page_top_bar.h"
#include "ui/widgets/selection_list.h"
#include "ui/widgets/selection_list_model.h"
#include "ui/widgets/settings_row.h"
#include "ui/widgets/text_area/scanned_text_area.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <QCoroTask>
#include <nlohmann/json.hpp>

#include <memory>

namespace {

// QFile::open does not create missing folders, so the parent folder is made first. The result is
// true only when the file opened and took every byte; a short write counts as a failure. The file
// closes as the function returns.
bool writeBytes(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// What a pushed page answered its pusher with, once it went.
struct Answer {
    // A separate flag is needed because a page left without a pick answers with an invalid
    // QVariant, which is also what `value` holds before any answer. Only `done` tells the two
    // apart.
    bool done = false;
    QVariant value;
};

// The coroutine keeps its own shared_ptr, so the Answer outlives a test that ends while the page
// is still open. Callers drop the returned task: QCoro starts it at once and lets it run on
// without its Task object.
QCoro::Task<void> pushAndKeep(Navigator* navigator, Page* page, std::shared_ptr<Answer> answer) {
    // The value is stored before `done` is set, so a test that has seen `done` can read the
    // answer.
    answer->value = co_await navigator->push(page);
    answer->done = true;
}

QString voicesJson(const QList<VoiceRecord>& voices) {
    // Goes through the page's own encoder, so the tests hand the list its voices in the form the
    // page itself defines.
    return LandPage::encodeVoices(voices);
}

// Types `text` into `widget` one key press per character, as a keyboard with those letters would.
void typeInto(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        // The letter travels as the event's text with no key code, so a character such as the ç of
        // "Français" needs no key of its own. A character outside the basic plane would arrive as
        // two halves, since the loop goes by QChar.
        QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// The rows as "name|langId".
QStringList rowTexts(const QList<LanguageRows::Row>& rows) {
    QStringList texts;
    for (const LanguageRows::Row& row : rows) {
        texts << row.name + QLatin1Char('|') + row.langId;
    }
    return texts;
}

// The texts the list shows, in order.
QStringList visibleTexts(const SelectionListModel* model) {
    QStringList texts;
    // Reads the model, not the page's full row list, so rows hidden by the search are left out.
    // The position of a text in the result equals its model row; clickRow and the checks of
    // markedRow rely on that.
    for (int row = 0; row < model->rowCount(); ++row) {
        texts << model->data(model->index(row, 0)).toString();
    }
    return texts;
}

// speech-dispatcher with espeak-ng: every language times about a hundred variants ("German",
// "German+Adam", ...), 13,362 voices in all. The first `known` languages carry ids of the
// language list, the others locales it does not know.
QList<VoiceRecord> espeakLikeVoices(const QStringList& knownIds) {
    QList<VoiceRecord> voices;
    voices.reserve(13362);
    // Each language adds its plain voice and 100 variants, 101 in all. 132 languages give 13,332
    // voices, and the 133rd is cut short after its plain voice and 29 variants to land on exactly
    // 13,362.
    for (int language = 0; voices.size() < 13362; ++language) {
        // Beyond the known ids the locale is made up from the counter, for example "x38-XX" for
        // the first one after 38 ids, so it matches no entry of the language list.
        const QString locale =
            language < knownIds.size() ? knownIds.at(language) : QStringLiteral("x%1-XX").arg(language);
        const QString base = QStringLiteral("Language%1").arg(language);
        voices.append({locale, base});
        for (int variant = 0; variant < 100 && voices.size() < 13362; ++variant) {
            voices.append({locale, base + QStringLiteral("+Variant%1").arg(variant)});
        }
    }
    return voices;
}

} // namespace

// Drives the pages through a whole application that is built anew for each test and each data row.
// init() prepares the world with the pen out of range and a fake synthesizer; the test then starts
// the application with either an empty page or the home page, works the widgets, and compares what
// the pages show, log, store in the cache file, write to the pen and ask of the synthesizer.
// Language entries are read once and shared by the tests as expected data. Pen range, package
// version or stored settings that matter at start must be set before one of the start helpers is
// called.
class TestLanguagePages : public QObject {
    Q_OBJECT
private:
    // Optional so that init() can build a fresh world in place and cleanup() can destroy it before
    // the next test.
    std::optional<AppFixture> m_world;
    // Shared with the engine. Tests use this handle to read the requests the application made and
    // to fire the start and pause reports a real synthesizer would send.
    std::shared_ptr<FakeTextToSpeech> m_tts;
    // The entries in the order of the asset. entryIndex depends on that order, because the number
    // of comparisons logged by the list follows from it.
    QList<LanguageEntry> m_entries;

    Navigator& navigator() { return m_world->app().navigator(); }
    // Null while another page is on top, so waiting for home() to be non-null is also the way to
    // wait for a return to the home page.
    HomePage* home() { return qobject_cast<HomePage*>(navigator().top()); }
    template <typename P>
    P* top() {
        // The cast gives null when the top page is of another type or there is none, which lets a
        // test ask with `!top<LandPage>()` whether the list has gone.
        return qobject_cast<P*>(navigator().top());
    }
    SimulatedPen& pen() { return m_world->pen(); }
    void settle() { m_world->settle(); }
    // Lets every worker finish and the pages hear of it.
    void settleWorkers() { m_world->settleWorkers(); }
    QString cacheFile() {
        return m_world->engine().directories().executableDirectory() + QStringLiteral("/cache.txt");
    }
    // Reads the file afresh on each call. Content that does not parse, for example when read in
    // the middle of a write, gives an empty object, and a key looked up in it gives an empty
    // string instead of an error.
    QJsonObject cache() { return QJsonDocument::fromJson(readFile(cacheFile())).object(); }
    // Store writes are not awaited by the pages: wait until the file says `value`.
    bool cacheHolds(const QString& key, const QString& value) {
        // Polls the file for up to five seconds and returns false on timeout. Only useful with a
        // non-empty value: a missing key reads as an empty string and would match that at once.
        return QTest::qWaitFor([&] { return cache().value(key).toString() == value; }, 5000);
    }
    void setInterface(QLocale::Language language) {
        // Changes the language at the provider, as opposed to picking it on the interface-language
        // page. The difference shows in the back-arrow case further down, where keyLocal is still
        // "en" after a switch to Italian made here.
        m_world->app().scope().languageProvider().changeLanguage(QLocale(language));
        settle();
    }

    // The application with an empty first page, so a test pushes the page it checks itself.
    void startBare(QLocale::Language language = QLocale::English) {
        m_world->start([] { return new Page; }, QSize(800, 600));
        // Focus and key events need an active window, and several tests type into the search field
        // or check which widget has the focus.
        QVERIFY(QTest::qWaitForWindowActive(&m_world->app()));
        QTRY_VERIFY(navigator().top());
        setInterface(language);
    }
    // The application as the host starts it, up to the home page with its languages worked out.
    void startWithHomePage() {
        m_world->start([] { return new HomePage; }, QSize(800, 600));
        QVERIFY(QTest::qWaitForWindowActive(&m_world->app()));
        QTRY_VERIFY(home());
        // The home page being on top is not enough: its synthesis language name is empty until the
        // page has worked out its languages, and tests compare and click those rows straight away.
        QTRY_VERIFY(!home()->synthesisLanguageName().isEmpty());
        settle();
    }
    // Pushes a language list and waits until its rows are in place.
    LandPage* openList(const QString& selectedName, const QString& voices, std::shared_ptr<Answer> answer,
                       const QString& asset = UIUtils::languageAsset()) {
        // The `voices` text decides the mode: an empty one opens the scan-language list, a JSON
        // text the read-voice list. `selectedName` is the name the mark is looked up by.
        auto* page = new LandPage(selectedName, voices, nullptr, asset);
        pushAndKeep(&navigator(), page, std::move(answer));
        // Both conditions are needed. A page whose loading has not begun also reports that it is
        // not loading, but its locale code is still empty then. On timeout the helper returns
        // null, so the caller's own QVERIFY(page) ends the test.
        if (!QTest::qWaitFor([&] { return !page->isLoading() && !page->localeCode().isEmpty(); }, 20000)) {
            return nullptr;
        }
        settle();
        return page;
    }
    // Clicks the visible row that shows `text`.
    bool clickRow(SelectionList* list, const QString& text) {
        // The cast is unchecked and holds as long as the list is filled by a SelectionListModel.
        // The row is looked up by exact text among the rows the search leaves visible.
        const auto* model = static_cast<const SelectionListModel*>(list->model());
        const int row = static_cast<int>(visibleTexts(model).indexOf(text));
        if (row < 0) {
            return false;
        }
        const QModelIndex index = model->index(row, 0);
        // A row outside the view has a rectangle outside the viewport, and a click at its centre
        // would miss it, so the list is scrolled first.
        list->scrollTo(index);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
        return true;
    }
    // Starts a reading with the synthesizer reporting its start.
    void startReading() {
        // Brings the home page to the playing state: the text is set, the button clicked, and once
        // the speak request has reached the fake synthesizer, its start report is fired. Needs the
        // home page on top.
        m_world->app().scope().bleResultProvider().textController().setText(
            QStringLiteral("Some words to read"));
        home()->readButton()->click();
        QTRY_COMPARE(m_tts->requestsStartingWith(QStringLiteral("speak:")).size(), 1);
        m_tts->fireStart();
        QCOMPARE(home()->ttsState(), TtsState::playing);
        // Emptied so that a test counting requests afterwards sees only what its own steps caused,
        // not the speak request made here.
        m_tts->requests.clear();
    }
    QString entryName(const QString& id, const QString& code) {
        // A linear search that gives an empty string for an unknown id, so a mistyped id shows up
        // as a name that matches no row.
        for (const LanguageEntry& entry : m_entries) {
            if (entry.langId == id) {
                return entry.subname(code);
            }
        }
        return {};
    }
    int entryIndex(const QString& id) {
        // The position counts from 0, so a walk through the entries that stops at this one has
        // made the returned value plus one comparisons.
        for (qsizetype i = 0; i < m_entries.size(); ++i) {
            if (m_entries.at(i).langId == id) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }

private Q_SLOTS:
    void initTestCase() {
        const Result<QList<LanguageEntry>> entries = wait(UIUtils::getConfigLanguages());
        QVERIFY2(entries, qPrintable(entries.error()));
        m_entries = entries.value();
        // The tests below use 38 directly as a row count, as the index just past the last row and
        // in logged lines. An entry added to or removed from the asset means changing those
        // numbers too.
        QCOMPARE(m_entries.size(), 38);
    }
    void init() {
        m_world.emplace();
        // Out of range before the application starts, so by default no link comes up and nothing
        // is written to the pen. Tests that need the pen put it in range themselves.
        pen().setInRange(false);
        m_tts = std::make_shared<FakeTextToSpeech>();
        // "German" is deliberately the start of "German+Adam": aReadVoicePickSetsTheVoiceItNames
        // uses the pair to show that the longer name is not taken for the shorter one.
        m_tts->voiceList = {{"en-US", "Samantha"}, {"de-DE", "German"}, {"de-DE", "German+Adam"}};
        // Registered before the application starts, so that it is in place when the home page
        // first asks for the voices.
        m_world->engine().add(QStringLiteral("FakeTextToSpeech"), m_tts);
    }
    void cleanup() {
        m_tts.reset(); // the test's handle: the engine keeps the synthesizer until it goes
        m_world.reset();
    }

    // --- the Reading section and the text area it sets ------------------------

    void readingSectionAppliesAtOnceAndSurvivesARestart() {
        startWithHomePage();
        HomePage* homePage = home();
        ScannedTextArea* area = homePage->textArea();
        // The size before any change. Text size is a percentage of it, so 150 must give one and a
        // half times this value, also after the restart.
        const qreal normalSize = area->font().pointSizeF();
        // A long text with the caret on a line in the middle of the view.
        QString longText;
        // Long enough to scroll far in both directions, so that losing the scroll position when
        // the font changes would move the caret's line out of the view.
        while (longText.size() < 200000) {
            longText += QStringLiteral("The quick brown fox jumps over the lazy dog. ");
        }
        m_world->app().scope().bleResultProvider().textController().setText(longText);
        // Searches forward from the middle of the text, which puts the caret far from both the
        // first and the last line.
        const qsizetype caret = longText.indexOf(QStringLiteral("quick"), longText.size() / 2);
        area->setCursorPosition(caret);
        area->ensureVisible(caret);
        // Its line low in the view: kept where the text at the top is, larger text would push it out.
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->value() -
                                            area->viewport()->height() * 3 / 4);
        // These two checks are on the setup itself. Were the caret's line not visible and in the
        // lower half, the final check after the font change could pass without showing anything.
        QVERIFY(area->viewport()->rect().contains(area->cursorRect()));
        QVERIFY(area->cursorRect().top() > area->viewport()->height() / 2);
        homePage->settingsButton()->click();
        auto* settings = top<setPage>();
        QVERIFY(settings);
        ReadingSection* section = settings->readingSection();
        QCOMPARE(section->heading()->text(), QStringLiteral("Reading"));
        // Every control is named for a screen reader by what its label says.
        const QList<QWidget*> controls{section->textSizeBox(),      section->lineSpacingBox(),
                                       section->letterSpacingBox(), section->fontBox(),
                                       section->tintBox(),          section->readingLineSwitch()};
        const QStringList names{"Text size",      "Line spacing",
                                "Letter spacing", "Font",
                                "Background",     "Reading line: dim the other lines while reading aloud"};
        for (qsizetype i = 0; i < controls.size(); ++i) {
            QCOMPARE(controls.at(i)->accessibleName(), names.at(i));
        }
        // Pins the entry at index 1, which setCurrentIndex(1) below selects by position.
        QCOMPARE(section->fontBox()->itemText(1), QStringLiteral("Dyslexia-friendly (OpenDyslexic)"));

        section->textSizeBox()->setValue(150);
        // The choices are selected by the value behind them and not by their shown text or
        // position, so the step does not depend on translated labels. A value that is not offered
        // gives index -1 and would show up in checkArea.
        section->lineSpacingBox()->setCurrentIndex(section->lineSpacingBox()->findData(150));
        section->letterSpacingBox()->setCurrentIndex(section->letterSpacingBox()->findData(110));
        section->fontBox()->setCurrentIndex(1);
        section->tintBox()->setCurrentIndex(section->tintBox()->findData(int(ReadingDisplay::Tint::Cream)));
        section->readingLineSwitch()->click();
        // At once on the home page's text area, under the settings page.
        const QColor cream = ReadingLook::background(ReadingDisplay::Tint::Cream, Theme::colors().surface);
        // Used for the area under the settings page and again for the new one after the restart,
        // so both must match in every respect. A failed comparison leaves only this lambda.
        auto checkArea = [&](ScannedTextArea* shown) {
            QCOMPARE(shown->lineSpacing(), 150);
            QVERIFY(shown->isReadingLine());
            // QFontInfo names the font really in use, not the one asked for, so this fails when
            // the OpenDyslexic font could not be loaded and another stands in for it.
            QCOMPARE(QFontInfo(shown->font()).family(), QStringLiteral("OpenDyslexic"));
            QCOMPARE(shown->font().pointSizeF(), normalSize * 150 / 100.0);
            QCOMPARE(shown->font().letterSpacing(), 110.0);
            QCOMPARE(shown->font().letterSpacingType(), QFont::PercentageSpacing);
            QCOMPARE(shown->viewport()->palette().color(QPalette::Base), cream);
        };
        // The settings page is still on top here: the change has to reach the text area through
        // the shared display settings, not through the return to the home page.
        checkArea(area);
        // Back on the home page, the text set anew, the caret's line is still in view.
        settings->topBar()->backButton()->click();
        // Compares the pointers, so it must be the same home page as before and not a newly built
        // one; `area` and the caret position stay meaningful only then.
        QTRY_COMPARE(home(), homePage);
        QTRY_VERIFY(area->isVisible());
        QCOMPARE(area->cursorPosition(), caret);
        QVERIFY(area->viewport()->rect().contains(area->cursorRect()));
        const QJsonObject expected{{"textSize", 150},    {"lineSpacing", 150}, {"letterSpacing", 110},
                                   {"font", "dyslexia"}, {"tint", "cream"},    {"readingLine", true}};
        // The whole object is compared, so a missing key, a surplus one or a value stored under
        // another type would each fail. Polled because the pages do not wait for their writes.
        QVERIFY(QTest::qWaitFor([&] { return cache().value("keyReading").toObject() == expected; }, 5000));

        // A restart builds the text area with them.
        settleWorkers();
        m_world->closeApp();
        startWithHomePage();
        QTRY_COMPARE(home()->textArea()->lineSpacing(), 150);
        // A different ScannedTextArea from the one checked before, built by the second start; the
        // values can only have come from the store.
        checkArea(home()->textArea());
        home()->settingsButton()->click();
        QCOMPARE(top<setPage>()->readingSection()->display(),
                 m_world->app().scope().readingDisplayProvider().display());
        QCOMPARE(top<setPage>()->readingSection()->textSizeBox()->value(), 150);
    }

    void textSizeKeysAndWheelChangeTheTextAndAreRemembered_data() {
        QTest::addColumn<QList<int>>(
            "keys"); // key codes pressed with Ctrl; 1 / -1 for a wheel notch up / down
        QTest::addColumn<int>("size");
        // One step is ten percent points, starting from 100: one up gives 110, two down give 80.
        // The marks 1 and -1 cannot be mistaken for keys, as Qt's key codes begin at 0x20.
        QTest::newRow("Ctrl+plus") << QList<int>{Qt::Key_Plus} << 110;
        QTest::newRow("Ctrl+equals, plus's key") << QList<int>{Qt::Key_Equal} << 110;
        QTest::newRow("Ctrl+minus") << QList<int>{Qt::Key_Minus} << 90;
        QTest::newRow("Ctrl+wheel up") << QList<int>{1} << 110;
        QTest::newRow("Ctrl+wheel down twice") << QList<int>{-1, -1} << 80;
        QTest::newRow("Ctrl+plus twice, Ctrl+0") << QList<int>{Qt::Key_Plus, Qt::Key_Plus, Qt::Key_0} << 100;
    }
    void textSizeKeysAndWheelChangeTheTextAndAreRemembered() {
        QFETCH(QList<int>, keys);
        QFETCH(int, size);
        startWithHomePage();
        ScannedTextArea* area = home()->textArea();
        const qreal normalSize = area->font().pointSizeF();
        const int scroll = area->verticalScrollBar()->value();
        area->setFocus();
        // Writes still under way from the start are finished before they are counted, so that the
        // later difference comes from the keys and wheel turns alone.
        settleWorkers();
        const qsizetype writesBefore = m_world->logged("write to ret: ").size();
        for (int key : keys) {
            if (key == 1 || key == -1) {
                const QPointF at = area->viewport()->rect().center();
                // An angle delta of 120 is one notch of a common mouse wheel, so the sign of `key`
                // gives the direction. The event goes to the viewport, where a scroll area
                // receives its wheel events.
                QWheelEvent wheel(at, area->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120 * key),
                                  Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(area->viewport(), &wheel);
            } else {
                QTest::keyClick(area, Qt::Key(key), Qt::ControlModifier);
            }
        }
        // Read right after the last event with no waiting: the provider and the font have to
        // change within the handling of the event itself.
        QCOMPARE(m_world->app().scope().readingDisplayProvider().display().textSize, size);
        QCOMPARE(area->font().pointSizeF(), normalSize * size / 100.0);
        QCOMPARE(area->verticalScrollBar()->value(), scroll); // Ctrl+wheel sizes, it does not scroll
        // Each step is stored, in order: the file ends with the last, and says nothing at the normal size.
        QVERIFY(QTest::qWaitFor(
            [&] { return m_world->logged("write to ret: ").size() >= writesBefore + keys.size(); }, 5000));
        settleWorkers();
        const QJsonObject stored = cache();
        // At the normal size the whole keyReading entry must be absent, not present with 100.
        // Reading the number alone would not tell a missing entry from a stored 0.
        if (size == 100) {
            QVERIFY(!stored.contains("keyReading"));
        } else {
            QCOMPARE(stored.value("keyReading").toObject().value("textSize").toInt(), size);
        }
    }

    void languageRowsStartTheirValuesAtOneColumn_data() {
        QTest::addColumn<QLocale::Language>("language");
        QTest::newRow("English") << QLocale::English;
        QTest::newRow("German") << QLocale::German;
        QTest::newRow("Japanese") << QLocale::Japanese;
    }
    void languageRowsStartTheirValuesAtOneColumn() {
        QFETCH(QLocale::Language, language);
        startWithHomePage();
        setInterface(language);
        SettingsRow* scan = home()->scanLanguageRow();
        SettingsRow* voice = home()->readVoiceRow();
        // Makes sure the comparison below has something to show: with the same label in both rows
        // the values would line up anyway.
        QVERIFY(scan->label() != voice->label());
        QCOMPARE(scan->valueLeft(), voice->valueLeft());
        // After the longer label, never over it.
        const int longest = qMax(scan->fontMetrics().horizontalAdvance(scan->label()),
                                 voice->fontMetrics().horizontalAdvance(voice->label()));
        QVERIFY(scan->valueLeft() > 16 + longest);
        home()->settingsButton()->click();
        auto* settings = top<setPage>();
        // The same rule on the settings page, whose two rows have labels of their own.
        QCOMPARE(settings->languageRow()->valueLeft(), settings->aboutRow()->valueLeft());
    }

    void readingDisplayScreenshots() {
        // Pictures to look at, left in the build folder: the home page as someone with dyslexia may set
        // it up, and the settings page's Reading section.
        const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots");
        QVERIFY(QDir().mkpath(folder));
        ReadingDisplay display;
        display.textSize = 160;
        display.lineSpacing = 150;
        display.letterSpacing = 110;
        display.font = ReadingDisplay::Font::Dyslexia;
        display.tint = ReadingDisplay::Tint::Cream;
        display.readingLine = true;
        // The settings file is written before the application starts, so the home page comes up
        // with this display from the beginning, by the same path as a restart.
        QVERIFY(writeBytes(cacheFile(),
                           "{\"keyLocal\":\"en\",\"keySelectLanguage\":\"en-US\",\"keySetInit\":true,"
                           "\"keyScanLanguage\":\"\",\"keySynthesisLanguage\":\"\",\"keyPlaySpeed\":0.5,"
                           "\"keyReading\":" +
                               QByteArray::fromStdString(display.toJson().dump()) + "}"));
        startWithHomePage();
        m_world->app().resize(900, 700);
        ScannedTextArea* area = home()->textArea();
        // Waiting for the line spacing shows that the stored display has been applied before the
        // text is set and the picture is taken.
        QTRY_COMPARE(area->lineSpacing(), 150);
        const QString text = QStringLiteral(
            "The quick brown fox jumps over the lazy dog. Reading pens help people who find reading hard. "
            "Each line the pen scans arrives here, and the page is set the way its reader likes it.");
        m_world->app().scope().bleResultProvider().textController().setText(text);
        const qsizetype sentence = text.indexOf(QStringLiteral("Reading pens"));
        // The range runs from the start of the second sentence to the start of the third, so its
        // end is the first character no longer marked.
        area->setSpokenSentence(sentence, text.indexOf(QStringLiteral("Each line")));
        const qsizetype word = text.indexOf(QStringLiteral("people"));
        // "people" has six letters, and the end is again the position after the last one.
        area->setSpokenWord(word, word + 6);
        // Lets the pending layout and paint work run, so that the picture shows the marks just
        // set.
        QCoreApplication::processEvents();
        const QImage homeShot = m_world->app().grab().toImage();
        QVERIFY(homeShot.save(folder + QStringLiteral("/reading_home.png")));
        // The tint is what the text stands on.
        const QPoint corner =
            area->viewport()->mapTo(&m_world->app(), QPoint(2, area->viewport()->height() - 3));
        const QColor cream = ReadingLook::background(ReadingDisplay::Tint::Cream, Theme::colors().surface);
        // The point lies near the lower left corner of the area, clear of the text, so its colour
        // is the background. A grabbed image is counted in device pixels, hence the scaling; with
        // a ratio of 2, a point at 10,20 is read at 20,40.
        QCOMPARE(homeShot.pixelColor(corner * homeShot.devicePixelRatio()), cream);

        home()->settingsButton()->click();
        auto* settings = top<setPage>();
        QVERIFY(settings);
        auto* scroller = settings->findChild<QScrollArea*>(QStringLiteral("setScroller"));
        // The section's switch may lie below the visible part of the page; it is scrolled into
        // view so that the picture shows it.
        scroller->ensureWidgetVisible(settings->readingSection()->readingLineSwitch());
        QCoreApplication::processEvents();
        QVERIFY(m_world->app().grab().toImage().save(folder + QStringLiteral("/reading_settings.png")));
        QCOMPARE(settings->readingSection()->tintBox()->currentText(), QStringLiteral("Cream"));
    }

    // --- language list: scan-language mode -------------------------------------

    void scanModeShowsEveryEntrySortedInTheInterfaceLanguage_data() {
        QTest::addColumn<QLocale::Language>("language");
        QTest::addColumn<QString>("code");
        QTest::newRow("English") << QLocale::English << "en";
        QTest::newRow("German") << QLocale::German << "de";
        QTest::newRow("Japanese") << QLocale::Japanese << "ja";
    }
    void scanModeShowsEveryEntrySortedInTheInterfaceLanguage() {
        QFETCH(QLocale::Language, language);
        QFETCH(QString, code);
        startBare(language);
        // The name in the language being tested, since the mark is found by comparing shown names
        // and an English name would not match a German row.
        const QString french = entryName(QStringLiteral("fr-FR"), code);
        auto answer = std::make_shared<Answer>();
        LandPage* page = openList(french, QString(), answer);
        QVERIFY(page);
        QCOMPARE(page->localeCode(), code);
        QCOMPARE(page->languageList().size(), 38);
        QStringList expected;
        for (const LanguageEntry& entry : m_entries) {
            expected << entry.subname(code) + QLatin1Char('|') + entry.langId;
        }
        // Orders by the name in front of the bar only, with QString's plain comparison. Sorting
        // the joined texts instead would let the bar and the id take part, which changes the order
        // when one name is the beginning of another.
        std::sort(expected.begin(), expected.end(), [](const QString& a, const QString& b) {
            return a.section(QLatin1Char('|'), 0, 0) < b.section(QLatin1Char('|'), 0, 0);
        });
        QCOMPARE(rowTexts(page->languageList()), expected);
        QCOMPARE(visibleTexts(page->model()).size(), 38);
        // The mark is on the row that shows the caller's name, and only there.
        QCOMPARE(page->model()->markedRow(), visibleTexts(page->model()).indexOf(french));
        QCOMPARE(page->topBar()->titleLabel()->text(), S::current().text_select_language());
        QCOMPARE(page->stateText(), QString());
        // The two numbers are the rows present and the length of the locale code when loading
        // begins: none and an empty code here. The second load further down logs 38 and 2, as in
        // "en".
        QCOMPARE(m_world->logged(QStringLiteral("load source:")), QStringList{"load source:0, locale:0"});
        // The second number is the length of the voices text, 0 in scan mode; voiceRows checks the
        // same line with a text that is not empty.
        QCOMPARE(m_world->logged(QStringLiteral("load language:")), QStringList{"load language:38, 0"});
        QCOMPARE(m_world->logged(QStringLiteral("=====load sources:")), QStringList{"=====load sources:38"});
        // Without voices there is nothing to match against the entries, so no line about a pair
        // and no total may appear.
        QCOMPARE(m_world->logged(QStringLiteral("load langId")), QStringList());
        // Loading again only logs: the rows are built once.
        wait(page->_loadAsset());
        QCOMPARE(m_world->logged(QStringLiteral("=====load sources:")).last(),
                 QStringLiteral("=====load sources:38"));
        QCOMPARE(m_world->logged(QStringLiteral("load source:")).last(),
                 QStringLiteral("load source:38, locale:2"));
        QVERIFY(!answer->done);
    }

    void aPickIsStoredAndReturned_data() {
        QTest::addColumn<bool>("voiceMode");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("json");
        // The answer holds the name as the row shows it together with the entry's id. In voice
        // mode the name is the language's name, a space and the voice's name, so "German" and
        // "German+Adam" give "German German+Adam".
        QTest::newRow("scan language") << false << "French"
                                       << R"({"langId":"fr-FR","langName":"French"})";
        QTest::newRow("read voice") << true << "German German+Adam"
                                    << R"({"langId":"de-DE","langName":"German German+Adam"})";
    }
    void aPickIsStoredAndReturned() {
        QFETCH(bool, voiceMode);
        QFETCH(QString, row);
        QFETCH(QString, json);
        startBare();
        auto answer = std::make_shared<Answer>();
        // The same steps serve both lists; only the voices text passed here changes the mode, and
        // with it the key and the log line expected below.
        LandPage* page = openList(QString(), voiceMode ? voicesJson(m_tts->voiceList) : QString(), answer);
        QVERIFY(page);
        QVERIFY(clickRow(page->list(), row));
        QTRY_VERIFY(answer->done);
        const Result<LanguageSelection> chosen = LanguageSelection::fromMap(answer->value.toMap());
        QVERIFY2(chosen, qPrintable(chosen.error()));
        // Compared as text, so the order of the keys counts as well. The same text is expected in
        // the cache file and in the log line.
        QCOMPARE(chosen.value().toJson(), json);
        QVERIFY(!top<LandPage>());
        const QString stored =
            voiceMode ? QStringLiteral("keySynthesisLanguage") : QStringLiteral("keyScanLanguage");
        const QString untouched =
            voiceMode ? QStringLiteral("keyScanLanguage") : QStringLiteral("keySynthesisLanguage");
        // The message is the content of the file, so a timeout shows what was stored instead. The
        // next line checks that the other mode's key was left alone.
        QVERIFY2(cacheHolds(stored, json), readFile(cacheFile()).constData());
        QCOMPARE(cache().value(untouched).toString(), QString());
        const QString line = voiceMode ? QStringLiteral("click synthesis language: ")
                                       : QStringLiteral("click scan language: ");
        QCOMPARE(m_world->logged(line), QStringList{line + json});
    }

    void tapsOutsideTheRowsAreRefused() {
        startBare();
        auto answer = std::make_shared<Answer>();
        // Built by hand and not with openList, which would wait until the rows exist; the first
        // tap has to come before that.
        auto* page = new LandPage(QString(), QString());
        pushAndKeep(&navigator(), page, answer);
        // A tap before the rows exist (the page is still loading): nothing stored, the page stays.
        page->_clickLanguageItem(0);
        QVERIFY(QTest::qWaitFor([&] { return !page->isLoading() && !page->localeCode().isEmpty(); }, 10000));
        // With 38 rows the valid indices are 0 to 37, so 38 is the first one past the end and -1
        // the first one before the beginning.
        page->_clickLanguageItem(38);
        page->_clickLanguageItem(-1);
        settle();
        // The word after the index is the mode: false here for the scan list, true in the
        // voice-mode test with an unreadable asset. One line per refused tap, in the order of the
        // taps.
        QCOMPARE(m_world->logged(QStringLiteral("click language index is illegal:")),
                 (QStringList{"click language index is illegal:0, false",
                              "click language index is illegal:38, false",
                              "click language index is illegal:-1, false"}));
        QCOMPARE(top<LandPage>(), page);
        QVERIFY(!answer->done);
        QCOMPARE(m_world->logged(QStringLiteral("click scan language")), QStringList());
        QCOMPARE(cache().value(QStringLiteral("keyScanLanguage")).toString(), QString());
    }

    void backLeavesWithoutAResult_data() {
        QTest::addColumn<bool>("escape");
        QTest::addColumn<bool>("voiceMode");
        QTest::newRow("back arrow, scan language") << false << false;
        QTest::newRow("Escape in the search field, read voice") << true << true;
    }
    void backLeavesWithoutAResult() {
        QFETCH(bool, escape);
        QFETCH(bool, voiceMode);
        startBare();
        auto answer = std::make_shared<Answer>();
        LandPage* page = openList(QString(), voiceMode ? voicesJson(m_tts->voiceList) : QString(), answer);
        QVERIFY(page);
        if (escape) {
            page->filterField()->setFocus();
            // Text is typed first to show that Escape leaves the page at once, even with a search
            // under way, and does not merely clear the field.
            QTest::keyClicks(page->filterField(), QStringLiteral("ger"));
            QTest::keyClick(page->filterField(), Qt::Key_Escape);
        } else {
            page->topBar()->backButton()->click();
        }
        QTRY_VERIFY(answer->done);
        // An invalid value is what tells the caller that nothing was picked, as opposed to a map
        // with a language in it.
        QVERIFY(!answer->value.isValid());
        QVERIFY(!top<LandPage>());
        settle();
        QCOMPARE(m_world->logged(QStringLiteral("click ")), QStringList());
        // With only an empty first page the store may not have written its file at all, so a
        // missing file is as good as one in which both keys are empty.
        QVERIFY(!QFile::exists(cacheFile()) ||
                (cache().value(QStringLiteral("keyScanLanguage")).toString().isEmpty() &&
                 cache().value(QStringLiteral("keySynthesisLanguage")).toString().isEmpty()));
    }

    void typingFindsRowsByAnyOfTheirNames() {
        startBare();
        auto answer = std::make_shared<Answer>();
        LandPage* page = openList(QString(), QString(), answer);
        QVERIFY(page);
        // Typed on the list, the letters go to the search field.
        page->list()->setFocus();
        // The keys are sent to the list widget itself; it has to pass them on and hand over the
        // focus without losing the first letter.
        QTest::keyClicks(page->list(), QStringLiteral("FRANC"));
        QCOMPARE(page->filterField()->text(), QStringLiteral("FRANC"));
        QVERIFY(page->filterField()->hasFocus());
        // "Français" is the entry's French name: found in an English interface, accents or not.
        QCOMPARE(visibleTexts(page->model()), QStringList{"French"});
        page->filterField()->clear();
        QTest::keyClicks(page->filterField(), QString::fromUtf8("japon"));
        // The English name "Japanese" does not contain "japon", so the row can only have been
        // found by a name in another language, while it still shows its English one.
        QCOMPARE(visibleTexts(page->model()), QStringList{"Japanese"});
        page->filterField()->clear();
        QTest::keyClicks(page->filterField(), QStringLiteral("zzz"));
        QCOMPARE(page->model()->rowCount(), 0);
        // A search without a hit has its own message, different from "No languages available" for
        // a list that has no rows to begin with.
        QCOMPARE(page->stateText(), QStringLiteral("Nothing found"));
        page->filterField()->clear();
        QCOMPARE(page->model()->rowCount(), 38);
        QCOMPARE(page->stateText(), QString());
        // English(UK), English(US): Down moves from the first to the second, Enter picks it.
        QTest::keyClicks(page->filterField(), QStringLiteral("english"));
        QCOMPARE(visibleTexts(page->model()), (QStringList{"English(UK)", "English(US)"}));
        // Sent to the search field, which keeps the focus: Down and Enter act on the list from
        // there. The first match is already current, so a single Down reaches "English(US)".
        QTest::keyClick(page->filterField(), Qt::Key_Down);
        QTest::keyClick(page->filterField(), Qt::Key_Return);
        QTRY_VERIFY(answer->done);
        QCOMPARE(answer->value.toMap().value(QStringLiteral("langId")).toString(), QStringLiteral("en-US"));
    }

    // --- language list: read-voice mode ---------------------------------------

    void voiceRows_data() {
        QTest::addColumn<QString>("voices"); // voicesJson as the page gets it
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("error"); // the "load source error:" line's text, "" for none
        const auto json = [](const QList<VoiceRecord>& voices) { return voicesJson(voices); };
        // The rows come out sorted by their full name, so Alex stands before Samantha although the
        // voices were given the other way round.
        QTest::newRow("two voices of one locale, in order")
            << json({{"en-US", "Samantha"}, {"en-US", "Alex"}})
            << QStringList{"English(US) Alex|en-US", "English(US) Samantha|en-US"} << "";
        // Chinese locales are mapped to entries: one with Hant goes to zh-HK even with TW behind
        // it, plain zh and one with Hans go to zh-CN. Bare en goes to en-US.
        QTest::newRow("Chinese and bare English locales")
            << json({{"zh-Hant-TW", "Meijia"}, {"zh", "Li"}, {"zh-Hans-CN", "Tingting"}, {"en", "Fred"}})
            << QStringList{"Chinese(Hong Kong) Meijia|zh-HK", "Chinese(Simplified) Li|zh-CN",
                           "Chinese(Simplified) Tingting|zh-CN", "English(US) Fred|en-US"}
            << "";
        // en-AU gets no row: a locale with a region is not moved to another English entry.
        QTest::newRow("other locales match exactly or not at all")
            << json({{"en-GB", "Daniel"}, {"en-AU", "Karen"}, {"xx-YY", "Nobody"}})
            << QStringList{"English(UK) Daniel|en-GB"} << "";
        // A trailing "Desktop" is dropped even when it is there twice, and so is the ending
        // "-network". The rest of the name stays as it is.
        QTest::newRow("platform suffixes dropped")
            << json({{"en-US", "Microsoft Zira Desktop Desktop"}, {"de-DE", "de-de-x-deb-network"}})
            << QStringList{"English(US) Microsoft Zira|en-US", "German de-de-x-deb|de-DE"} << "";
        QTest::newRow("no voices") << "[]" << QStringList() << "";
        QTest::newRow("not an array")
            << R"({"locale":"en-US","name":"Alex"})" << QStringList() << "the voices are not a JSON array";
        // The star stands for some error whose text is not pinned, because the wording comes from
        // the JSON parser.
        QTest::newRow("not JSON") << "[{" << QStringList() << "*";
        // Voices are numbered from 0 in the message, so voice 1 is the second. The walk stops
        // there: Alex, read before it, keeps its row, and Petra, after it, gets none.
        QTest::newRow("a voice without locale keeps the rows before it")
            << R"([{"locale":"en-US","name":"Alex"},{"name":"Anna"},{"locale":"de-DE","name":"Petra"}])"
            << QStringList{"English(US) Alex|en-US"} << R"(voice 1 has no text "locale")";
        // The name is only needed once a locale has matched an entry. The first voice has no name
        // but also no match, so the walk goes on to Petra.
        QTest::newRow("a nameless voice nobody matches is passed over")
            << R"([{"locale":"xx-XX"},{"locale":"de-DE","name":"Petra"}])"
            << QStringList{"German Petra|de-DE"} << "";
        // The counterpart: de-DE matches, so the missing name is now an error and ends the walk,
        // though the third voice would be complete.
        QTest::newRow("a nameless voice that matches ends the walk")
            << R"([{"locale":"en-US","name":"Alex"},{"locale":"de-DE"},{"locale":"de-DE","name":"Petra"}])"
            << QStringList{"English(US) Alex|en-US"} << R"(voice 1 has no text "name")";
        QTest::newRow("a voice that is not an object")
            << R"([{"locale":"en-US","name":"Alex"},7])" << QStringList{"English(US) Alex|en-US"}
            << "voice 1 is not an object";
    }
    void voiceRows() {
        QFETCH(QString, voices);
        QFETCH(QStringList, rows);
        QFETCH(QString, error);
        startBare();
        auto answer = std::make_shared<Answer>();
        LandPage* page = openList(QString(), voices, answer);
        QVERIFY(page);
        QCOMPARE(rowTexts(page->languageList()), rows);
        QCOMPARE(page->model()->rowCount(), rows.size());
        // The empty state depends only on there being no rows; it is the same whether the voices
        // were missing, unmatched or malformed.
        QCOMPARE(page->stateText(), rows.isEmpty() ? QStringLiteral("No languages available") : QString());
        const QStringList errors = m_world->logged(QStringLiteral("load source error:"));
        if (error.isEmpty()) {
            QCOMPARE(errors, QStringList());
        } else {
            QCOMPARE(errors.size(), 1);
            if (error != QLatin1String("*")) {
                QCOMPARE(errors.first(), QStringLiteral("load source error:") + error);
            }
        }
        // Logged once even when the voices could not be read; loading then still finishes, with
        // the rows collected up to the error.
        QCOMPARE(m_world->logged(QStringLiteral("=====load sources:")),
                 QStringList{QStringLiteral("=====load sources:%1").arg(rows.size())});
        QCOMPARE(m_world->logged(QStringLiteral("load language:")),
                 QStringList{QStringLiteral("load language:38, %1").arg(voices.size())});
    }

    void onlyMatchingPairsAreLogged() {
        startBare();
        const QList<VoiceRecord> voices{{"fr-FR", "Amélie"}, {"xx-XX", "Nobody"}, {"en-US", "Alex"}};
        auto answer = std::make_shared<Answer>();
        QVERIFY(openList(QString(), voicesJson(voices), answer));
        // In the order in which the voices were given, since matching comes before sorting. The
        // voice with locale xx-XX leaves no line.
        QCOMPARE(m_world->logged(QStringLiteral("load langId:")),
                 (QStringList{"load langId:fr-FR, fr-FR", "load langId:en-US, en-US"}));
        QCOMPARE(m_world->logged(QStringLiteral("newName:")),
                 (QStringList{QString::fromUtf8("newName:French Amélie, voice:Amélie, name:French"),
                              "newName:English(US) Alex, voice:Alex, name:English(US)"}));
        // Each voice is compared with the entries from the first one on and stops at its match: a
        // match at index 4 costs five comparisons. The voice without a match costs all 38.
        const int compared =
            (entryIndex(QStringLiteral("fr-FR")) + 1) + 38 + (entryIndex(QStringLiteral("en-US")) + 1);
        QCOMPARE(m_world->logged(QStringLiteral("load langId pairs compared:")),
                 QStringList{QStringLiteral("load langId pairs compared:%1").arg(compared)});
    }

    void thirteenThousandVoicesOpenAndFilter() {
        startBare();
        QStringList ids;
        for (const LanguageEntry& entry : m_entries) {
            ids << entry.langId;
        }
        // The 38 ids from the asset become the first 38 languages. The remaining 9,524 voices have
        // made-up locales and must be passed over.
        const QList<VoiceRecord> voices = espeakLikeVoices(ids);
        QCOMPARE(voices.size(), 13362);
        auto answer = std::make_shared<Answer>();
        LandPage* page = openList(QString(), voicesJson(voices), answer);
        QVERIFY(page);
        // The 38 known languages with 101 voices each; the others make no rows.
        QCOMPARE(page->languageList().size(), 38 * 101);
        QCOMPARE(page->model()->rowCount(), 38 * 101);
        // One line for each match, 3,838 in all, while the pairs that did not match are only
        // summed up in the single line checked next. Logging them one by one would mean a line for
        // nearly every comparison.
        QCOMPARE(m_world->logged(QStringLiteral("load langId:")).size(), 38 * 101);
        QCOMPARE(m_world->logged(QStringLiteral("load langId pairs compared:")).size(), 1);
        // Looks at neighbours only, which is enough for a sorted list. Equal names are allowed, so
        // the test asks that no name is smaller than the one before it.
        for (qsizetype i = 1; i < page->languageList().size(); ++i) {
            QVERIFY(!(page->languageList().at(i).name < page->languageList().at(i - 1).name));
        }
        // Chosen to hit exactly one row: the plus sign rules out languages such as 33, and no
        // variant number goes beyond 99. Language 3 is the entry at index 3 of the asset, hence
        // the name expected for it.
        QTest::keyClicks(page->filterField(), QStringLiteral("Language3+Variant99"));
        QCOMPARE(visibleTexts(page->model()), QStringList{"Chinese(Taiwan) Language3+Variant99"});
    }

    void backWhileTheVoiceRowsAreBuilt() {
        startBare();
        QStringList ids;
        for (const LanguageEntry& entry : m_entries) {
            ids << entry.langId;
        }
        auto answer = std::make_shared<Answer>();
        auto* page = new LandPage(QString(), voicesJson(espeakLikeVoices(ids)));
        // Becomes null when the page is deleted, so the test can ask about the page after it has
        // gone without touching it.
        QPointer<LandPage> guard(page);
        pushAndKeep(&navigator(), page, answer);
        // The worker starts on the page's first turn of the event loop; back comes right after it.
        while (!page->isLoading()) {
            QCoreApplication::processEvents();
        }
        QCOMPARE(page->languageList().size(), 0);
        page->topBar()->backButton()->click();
        QTRY_VERIFY(answer->done);
        QVERIFY(!answer->value.isValid());
        // The worker is allowed to run to its end after the page was left; its result then has no
        // page to go to, and nothing may be logged or stored.
        settleWorkers();
        QTRY_VERIFY(!guard);
        QCOMPARE(m_world->logged(QStringLiteral("=====load sources:")), QStringList());
        QCOMPARE(m_world->logged(QStringLiteral("click ")), QStringList());
        QCOMPARE(cache().value(QStringLiteral("keySynthesisLanguage")).toString(), QString());
    }

    // Opened before the synthesizer listed its voices: it says it is loading until they come.
    void aListAwaitingVoicesFillsInWhenTheyCome_data() {
        QTest::addColumn<QString>("voices");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("state");
        QTest::newRow("voices came") << voicesJson({{"de-DE", "Anna"}, {"en-US", "Alex"}})
                                     << QStringList{"English(US) Alex|en-US", "German Anna|de-DE"} << "";
        QTest::newRow("the synthesizer has none") << "[]" << QStringList() << "No languages available";
    }
    void aListAwaitingVoicesFillsInWhenTheyCome() {
        QFETCH(QString, voices);
        QFETCH(QStringList, rows);
        QFETCH(QString, state);
        startBare();
        auto answer = std::make_shared<Answer>();
        LandPage* page = LandPage::awaitingVoices();
        pushAndKeep(&navigator(), page, answer);
        // With the workers finished the page must still say it is loading: what it waits for is
        // the voices, not any work of its own.
        settleWorkers();
        QVERIFY(page->isVoiceMode());
        QVERIFY(page->isAwaitingVoices());
        QVERIFY(page->isLoading());
        QCOMPARE(page->stateText(), controlName(ControlName::Loading, page->locale()));
        QVERIFY(!page->filterField()->isEnabled());
        QCOMPARE(m_world->logged(QStringLiteral("=====load sources:")), QStringList());

        // The selected name comes along with the voices, because the page was opened without
        // either. After this call the list is built as if it had been opened with them.
        page->setVoices(QStringLiteral("German Anna"), voices);
        QTRY_VERIFY(!page->isLoading());
        QCOMPARE(rowTexts(page->languageList()), rows);
        QCOMPARE(page->stateText(), state);
        QCOMPARE(page->selectedName(), QStringLiteral("German Anna"));
        // Sorted, the rows are "English(US) Alex" and "German Anna", so the selected name stands
        // at index 1. Without rows there is nothing to mark, which is -1.
        QCOMPARE(page->model()->markedRow(), rows.isEmpty() ? -1 : 1);
        // The voices are handed over once; a list opened with its voices takes none.
        page->setVoices(QString(), voicesJson({{"fr-FR", "Amélie"}}));
        settleWorkers();
        QCOMPARE(rowTexts(page->languageList()), rows);
        QCOMPARE(m_world->logged(QStringLiteral("=====load sources:")).size(), 1);
    }

    void aListAwaitingVoicesCanBeLeft() {
        startBare();
        auto answer = std::make_shared<Answer>();
        // A guarded pointer, since the page deletes itself from the test's view once it is left;
        // the last check waits for it to become null.
        QPointer<LandPage> page = LandPage::awaitingVoices();
        pushAndKeep(&navigator(), page, answer);
        settleWorkers();
        QVERIFY(page->isLoading());
        page->topBar()->backButton()->click();
        QTRY_VERIFY(answer->done);
        QVERIFY(!answer->value.isValid());
        settleWorkers();
        QTRY_VERIFY(!page);
        QCOMPARE(m_world->logged(QStringLiteral("=====load sources:")), QStringList());
    }

    // --- language list: the asset -----------------------------------------------

    void entriesWithoutTheirNameFallBack() {
        QTemporaryDir folder;
        const QString asset = folder.filePath(QStringLiteral("language.json"));
        QFile file(asset);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Three steps of falling back in a German interface: the first entry has a German name,
        // the second only an English one, and the third has none, so its id is shown.
        file.write(R"({"language":[{"langId":"xx-XX","subname_en":"Xish","subname_de":"Xisch"},)"
                   R"({"langId":"yy-YY","subname_en":"Yish"},{"langId":"zz-ZZ"}]})");
        // Closed before the page opens the file, so that the buffered content is really on disk.
        file.close();
        startBare(QLocale::German);
        auto answer = std::make_shared<Answer>();
        LandPage* page = openList(QString(), QString(), answer, asset);
        QVERIFY(page);
        QCOMPARE(rowTexts(page->languageList()), (QStringList{"Xisch|xx-XX", "Yish|yy-YY", "zz-ZZ|zz-ZZ"}));
        QVERIFY(clickRow(page->list(), QStringLiteral("Yish")));
        QTRY_VERIFY(answer->done);
        // The answer carries the name that was shown, here the English one that stood in for the
        // missing German name.
        QCOMPARE(answer->value.toMap().value(QStringLiteral("langName")).toString(), QStringLiteral("Yish"));
    }

    void anUnreadableAssetGivesAnEmptyList_data() {
        QTest::addColumn<QByteArray>("content"); // "" for no file at all
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("not JSON") << QByteArray("{\"language\": [");
        QTest::newRow("language not a list") << QByteArray(R"({"language":{}})");
    }
    void anUnreadableAssetGivesAnEmptyList() {
        QFETCH(QByteArray, content);
        QTemporaryDir folder;
        const QString asset = folder.filePath(QStringLiteral("language.json"));
        // An empty content leaves the file out altogether. Otherwise the file object ends with
        // this block, which writes its content out before the page reads it.
        if (!content.isEmpty()) {
            QFile file(asset);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        startBare();
        auto answer = std::make_shared<Answer>();
        // Voices are given although there are no entries: a voice only becomes a row by matching
        // an entry, so the list must still be empty.
        LandPage* page = openList(QString(), voicesJson(m_tts->voiceList), answer, asset);
        QVERIFY(page);
        QCOMPARE(page->languageList().size(), 0);
        QCOMPARE(page->stateText(), QStringLiteral("No languages available"));
        QVERIFY(!page->filterField()->isEnabled());
        QCOMPARE(m_world->logged(QStringLiteral("get config languages failed: ")).size(), 1);
        QCOMPARE(m_world->logged(QStringLiteral("=====load sources:")), QStringList{"=====load sources:0"});
        QCOMPARE(m_world->logged(QStringLiteral("load langId")), QStringList());
        // Index 0 is refused as well, because the list has no first row. The page stays open, and
        // the logged mode is true for the voice list.
        page->_clickLanguageItem(0);
        QCOMPARE(m_world->logged(QStringLiteral("click language index is illegal:")),
                 QStringList{"click language index is illegal:0, true"});
        QCOMPARE(top<LandPage>(), page);
    }

    void theMarkComparesShownNames() {
        startBare(QLocale::German);
        auto answer = std::make_shared<Answer>();
        // Chosen as "French" while the interface was English: in German no row shows that name.
        LandPage* page = openList(QStringLiteral("French"), QString(), answer);
        QVERIFY(page);
        QCOMPARE(page->model()->markedRow(), -1);
        // The interface switches while the list is open: its words follow, its rows stay as built.
        const QStringList before = visibleTexts(page->model());
        // The title and the hint in the search field follow the new language, but the rows and the
        // locale code stay German: the rows are built once, in the language the page was loaded
        // in.
        setInterface(QLocale::Japanese);
        QCOMPARE(page->topBar()->titleLabel()->text(), QString::fromUtf8("言語を選択する"));
        QCOMPARE(page->filterField()->placeholderText(), QString::fromUtf8("検索"));
        QCOMPARE(visibleTexts(page->model()), before);
        QCOMPARE(page->localeCode(), QStringLiteral("de"));
    }

    // --- interface-language page ---------------------------------------------------

    void interfaceLanguagePageMarksTheLanguageInForce_data() {
        QTest::addColumn<QLocale::Language>("language");
        QTest::addColumn<int>("marked");
        // The number is the position in the page's own list of six languages, which the test below
        // spells out, and not a position in the asset.
        QTest::newRow("English") << QLocale::English << 0;
        QTest::newRow("Japanese") << QLocale::Japanese << 1;
        QTest::newRow("German") << QLocale::German << 2;
        QTest::newRow("Spanish") << QLocale::Spanish << 5;
    }
    void interfaceLanguagePageMarksTheLanguageInForce() {
        QFETCH(QLocale::Language, language);
        QFETCH(int, marked);
        startBare(language);
        auto* page = new setlandPage;
        auto answer = std::make_shared<Answer>();
        pushAndKeep(&navigator(), page, answer);
        settle();
        // Each language is written in its own language, and the list is the same whichever
        // interface language is in force.
        QCOMPARE(page->languageNames(),
                 (QStringList{"English", QString::fromUtf8("日本語"), "Deutsch",
                              QString::fromUtf8("Français"), "Italiano", QString::fromUtf8("Español")}));
        QCOMPARE(page->currentName(), page->languageNames().at(marked));
        const auto* model = static_cast<const SelectionListModel*>(page->list()->model());
        QCOMPARE(model->markedRow(), marked);
        QCOMPARE(page->topBar()->titleLabel()->text(), S::current().text_interface_language());
    }

    void settingsThroughTheInterfaceLanguagePage_data() {
        QTest::addColumn<QString>("pick");     // row name, "" for the back arrow
        QTest::addColumn<QString>("code");     // interface afterwards
        QTest::addColumn<QString>("title");    // settings page's title afterwards
        QTest::addColumn<QString>("rowLabel"); // its first row's label
        QTest::addColumn<QString>("stored");   // keyLocal afterwards
        QTest::newRow("Español") << QString::fromUtf8("Español") << "es" << QString::fromUtf8("Configuración")
                                 << "Idioma de la interfaz"
                                 << "es";
        QTest::newRow("日本語") << QString::fromUtf8("日本語") << "ja" << QString::fromUtf8("設定")
                                << QString::fromUtf8("インターフェース言語") << "ja";
        // Picking the language already in use still stores it: the interface was switched to
        // Italian without storing, and afterwards the file has to say "it".
        QTest::newRow("the one marked already")
            << "Italiano"
            << "it"
            << "Impostazioni" << QString::fromUtf8("Lingua dell'interfaccia") << "it";
        // An empty `stored` means that nothing new was stored; the test then expects the "en" that
        // was there from the start.
        QTest::newRow("back arrow") << ""
                                    << "it"
                                    << "Impostazioni" << QString::fromUtf8("Lingua dell'interfaccia") << "";
    }
    void settingsThroughTheInterfaceLanguagePage() {
        QFETCH(QString, pick);
        QFETCH(QString, code);
        QFETCH(QString, title);
        QFETCH(QString, rowLabel);
        QFETCH(QString, stored);
        startWithHomePage();
        setInterface(QLocale::Italian);
        home()->settingsButton()->click();
        auto* settings = top<setPage>();
        QVERIFY(settings);
        QCOMPARE(settings->topBar()->titleLabel()->text(), QStringLiteral("Impostazioni"));
        QCOMPARE(settings->languageRow()->label(), QString::fromUtf8("Lingua dell'interfaccia"));
        QCOMPARE(settings->languageRow()->value(), QStringLiteral("Italiano"));
        QCOMPARE(settings->aboutRow()->label(), QStringLiteral("Informazioni su"));
        settings->languageRow()->click();
        auto* languages = top<setlandPage>();
        QVERIFY(languages);
        if (pick.isEmpty()) {
            languages->topBar()->backButton()->click();
        } else {
            QVERIFY(clickRow(languages->list(), pick));
        }
        // The same settings page as before, so its texts must have been renewed in place rather
        // than by building the page again.
        QTRY_COMPARE(top<setPage>(), settings);
        settle();
        QCOMPARE(m_world->app().scope().languageProvider().languageCode(), code);
        QCOMPARE(settings->topBar()->titleLabel()->text(), title);
        QCOMPARE(settings->languageRow()->label(), rowLabel);
        QCOMPARE(settings->languageRow()->value(), pick.isEmpty() ? QStringLiteral("Italiano") : pick);
        // The home page below follows as well.
        QCOMPARE(navigator().depth(), 2);
        // The home page is not on top here, so home() would give null; it is looked up among the
        // application's children instead.
        auto* below = m_world->app().findChild<HomePage*>();
        QVERIFY(below);
        QCOMPARE(below->scanLanguageRow()->label(), S::current().text_scan_language());
        if (stored.isEmpty()) {
            QCOMPARE(cache().value(QStringLiteral("keyLocal")).toString(), QStringLiteral("en"));
        } else {
            QVERIFY2(cacheHolds(QStringLiteral("keyLocal"), stored), readFile(cacheFile()).constData());
        }
    }

    void theStoredInterfaceLanguageIsUsedAtTheNextStart() {
        startWithHomePage();
        home()->settingsButton()->click();
        top<setPage>()->languageRow()->click();
        QVERIFY(clickRow(top<setlandPage>()->list(), QStringLiteral("Deutsch")));
        // Waits until the choice is in the file. Closing the application earlier could lose the
        // write the next start depends on.
        QVERIFY(cacheHolds(QStringLiteral("keyLocal"), QStringLiteral("de")));
        QTRY_VERIFY(top<setPage>());
        QCOMPARE(top<setPage>()->languageRow()->value(), QStringLiteral("Deutsch"));
        // A new start reads it back before the home page comes.
        m_world->closeApp();
        // INSTANCE is static and does not belong to one application object, so the test disposes
        // of it itself between the two starts.
        BLEHelper::INSTANCE.dispose();
        settle();
        // Puts the process-wide language back to English. Otherwise German would still be in force
        // from the first run, and the check could pass without the stored value having been read.
        QLocale::setDefault(QLocale(QLocale::English));
        S::load(QLocale(QLocale::English));
        // Started with MyHomePage in place of the HomePage used by startWithHomePage; no test step
        // sets the language after this, so German can only come from the store.
        m_world->create([] { return new MyHomePage; });
        QTRY_COMPARE(m_world->app().scope().languageProvider().languageCode(), QStringLiteral("de"));
        QCOMPARE(S::current().text_settings(), QStringLiteral("Einstellungen"));
    }

    // --- about page -------------------------------------------------------------------

    void aboutPageShowsTheVersionInEachLanguage_data() {
        QTest::addColumn<QLocale::Language>("language");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("title");
        // The expected lines follow each translation's own spacing: the English one has no space
        // before the number, the German one does.
        QTest::newRow("English") << QLocale::English << "Version2.5.1"
                                 << "About";
        QTest::newRow("German") << QLocale::German << "Version 2.5.1"
                                << "Info";
        QTest::newRow("Spanish") << QLocale::Spanish << QString::fromUtf8("Versión 2.5.1") << "Acerca de";
        QTest::newRow("Japanese") << QLocale::Japanese << QString::fromUtf8("バージョン2.5.1")
                                  << QString::fromUtf8("について");
        QTest::newRow("French") << QLocale::French << "Version2.5.1"
                                << "A propos de";
        QTest::newRow("Italian") << QLocale::Italian << "Versione2.5.1"
                                 << "Informazioni su";
    }
    void aboutPageShowsTheVersionInEachLanguage() {
        QFETCH(QLocale::Language, language);
        QFETCH(QString, line);
        QFETCH(QString, title);
        m_world->engine().packageInfo().setVersion(QStringLiteral("2.5.1"));
        startBare(language);
        auto* page = new aboutPage;
        // Before it is pushed the page shows a built-in version; the reported one arrives later,
        // which is why the next check waits.
        QCOMPARE(page->version(), QStringLiteral("1.0.0"));
        navigator().push(page);
        QTRY_COMPARE(page->version(), QStringLiteral("2.5.1"));
        QCOMPARE(page->versionLabel()->text(), line);
        QCOMPARE(page->topBar()->titleLabel()->text(), title);
        QCOMPARE(page->nameLabel()->text(), QStringLiteral("ORBIWand"));
        QCOMPARE(page->websiteLink()->text(), AppSettings::websiteAddress());
        QCOMPARE(page->copyrightLabel()->text(), S::current().text_copyright());
    }

    void aboutPageKeepsItsVersionWhenNoneIsReported() {
        // An empty version stands for a platform that reports none. The page must then keep its
        // built-in 1.0.0 and not show the bare word.
        m_world->engine().packageInfo().setVersion(QString());
        startBare();
        auto* page = new aboutPage;
        navigator().push(page);
        settle();
        QCOMPARE(page->versionLabel()->text(), QStringLiteral("Version1.0.0"));
    }

    void aboutPageOpensTheAgreementsAndTheWebsite() {
        startBare(QLocale::French);
        auto* page = new aboutPage;
        navigator().push(page);
        settle();
        const QString folder = FileUtils::appFolder(m_world->engine().directories().documentsDirectory());
        // The agreements are part of the program's assets. The page first writes the PDF into the
        // application's folder under the documents and then opens that copy as a local file.
        page->privacyPolicyLink()->click();
        QTRY_COMPARE(m_world->engine().urlOpener().opened.size(), 1);
        QCOMPARE(m_world->engine().urlOpener().opened.last(),
                 QUrl::fromLocalFile(folder + QStringLiteral("/privacy_agreement.pdf")));
        QCOMPARE(m_world->logged(QStringLiteral("write local pdf:")),
                 QStringList{"write local pdf:assets/agreement/privacy_agreement.pdf"});
        page->userAgreementLink()->click();
        QTRY_COMPARE(m_world->engine().urlOpener().opened.size(), 2);
        QCOMPARE(m_world->engine().urlOpener().opened.last(),
                 QUrl::fromLocalFile(folder + QStringLiteral("/user_agreement.pdf")));
        // "%PDF-" is how a PDF file begins, so this shows that real content was written and not
        // just an empty file of that name.
        QCOMPARE(readFile(folder + QStringLiteral("/user_agreement.pdf")).left(5), QByteArray("%PDF-"));

        page->websiteLink()->click();
        QTRY_COMPARE(m_world->engine().urlOpener().opened.size(), 3);
        QCOMPARE(m_world->engine().urlOpener().opened.last(), QUrl(AppSettings::websiteAddress()));
        // No browser: the page stays as it is and the log says so.
        m_world->engine().urlOpener().answerCanOpen = false;
        page->websiteLink()->click();
        QTRY_COMPARE(m_world->logged(QString::fromUtf8("无法打开 ")),
                     QStringList{QString::fromUtf8("无法打开 ") + AppSettings::websiteAddress()});
        QCOMPARE(navigator().top(), page);
    }

    // --- the home page opens them ---------------------------------------------------------

    void aScanLanguagePickTellsAConnectedPen() {
        // Set before the start, so the home page finds the pen and is connected by the time the
        // test looks.
        pen().setInRange(true);
        startWithHomePage();
        QCOMPARE(m_world->app().scope().bleStateProvider().state(), LinkState::Connected);
        // Drops what was written while connecting, which may include the language in use until
        // now, so that the checks below see only the writes caused by the pick.
        pen().clearWrites();
        home()->scanLanguageRow()->click();
        // The same double condition as in openList: a page that has not begun to load would also
        // say it is not loading.
        QTRY_VERIFY(top<LandPage>() && !top<LandPage>()->isLoading() &&
                    !top<LandPage>()->localeCode().isEmpty());
        LandPage* list = top<LandPage>();
        QCOMPARE(list->selectedName(), QStringLiteral("English(US)"));
        QVERIFY(!list->isVoiceMode());
        QCOMPARE(list->model()->markedRow(), visibleTexts(list->model()).indexOf("English(US)"));
        // Sent character by character with its text, as the name contains a letter outside plain
        // ASCII. The row shown is "French", found by its French name.
        typeInto(list->filterField(), QString::fromUtf8("Français"));
        QTest::keyClick(list->filterField(), Qt::Key_Return);
        QTRY_VERIFY(home());
        QCOMPARE(home()->scanLanguageId(), QStringLiteral("fr-FR"));
        QCOMPARE(home()->scanLanguageName(), QStringLiteral("French"));
        QCOMPARE(home()->scanLanguageRow()->value(), QStringLiteral("French"));
        settle();
        QVERIFY2(pen().writtenValues().contains("langId:fr-FR"), pen().writtenValues().join(' ').constData());
        // The former language must not be sent again after the new one, or the pen would go on
        // scanning in the wrong language.
        QVERIFY(!pen().writtenValues().join(' ').contains("langId:en-US"));
        QVERIFY(cacheHolds(QStringLiteral("keyScanLanguage"), R"({"langId":"fr-FR","langName":"French"})"));
        QCOMPARE(m_world->logged(QStringLiteral("open scan language")), QStringList{"open scan language"});
    }

    void aScanLanguagePickWhileNotConnectedWaitsForTheLink() {
        startWithHomePage();
        QVERIFY(m_world->app().scope().bleStateProvider().state() != LinkState::Connected);
        home()->scanLanguageRow()->click();
        QTRY_VERIFY(top<LandPage>() && !top<LandPage>()->localeCode().isEmpty());
        QVERIFY(clickRow(top<LandPage>()->list(), QStringLiteral("Japanese")));
        QTRY_VERIFY(home());
        QCOMPARE(home()->scanLanguageId(), QStringLiteral("ja-JP"));
        settle();
        // Without a link the pick is kept by the home page and the pen gets nothing; the write
        // checked at the end can only come from connecting later.
        QCOMPARE(pen().writtenValues(), QList<QByteArray>());
        // The pen comes in reach of the scan: the status row's build on connecting tells it.
        pen().setInRange(true);
        // Allows twenty seconds, since the pen has to be found by a scan and connected before the
        // state changes.
        QTRY_COMPARE_WITH_TIMEOUT(m_world->app().scope().bleStateProvider().state(), LinkState::Connected,
                                  20000);
        settle();
        QVERIFY2(pen().writtenValues().contains("langId:ja-JP"), pen().writtenValues().join(' ').constData());
    }

    void closingAListWithoutAPickChangesNothing_data() {
        QTest::addColumn<bool>("voiceRow");
        QTest::newRow("scan language") << false;
        QTest::newRow("read voice") << true;
    }
    void closingAListWithoutAPickChangesNothing() {
        QFETCH(bool, voiceRow);
        startWithHomePage();
        const QString scanName = home()->scanLanguageName();
        const QString voiceName = home()->synthesisLanguageName();
        // Clears what the start asked of the synthesizer, so an empty list at the end shows that
        // neither opening nor closing the list set a voice.
        m_tts->requests.clear();
        (voiceRow ? home()->readVoiceRow() : home()->scanLanguageRow())->click();
        QTRY_VERIFY(top<LandPage>());
        QCOMPARE(top<LandPage>()->isVoiceMode(), voiceRow);
        top<LandPage>()->filterField()->setFocus();
        QTest::keyClick(top<LandPage>()->filterField(), Qt::Key_Escape);
        QTRY_VERIFY(home());
        settleWorkers();
        QCOMPARE(home()->scanLanguageName(), scanName);
        QCOMPARE(home()->synthesisLanguageName(), voiceName);
        QCOMPARE(m_tts->requests, QStringList());
        QCOMPARE(pen().writtenValues(), QList<QByteArray>());
    }

    void aReadVoicePickSetsTheVoiceItNames() {
        startWithHomePage();
        QCOMPARE(home()->synthesisLanguageName(), QStringLiteral("English(US)"));
        m_tts->requests.clear();
        home()->readVoiceRow()->click();
        QTRY_VERIFY(top<LandPage>() && !top<LandPage>()->isLoading() &&
                    !top<LandPage>()->localeCode().isEmpty());
        LandPage* list = top<LandPage>();
        QVERIFY(list->isVoiceMode());
        // All three voices of the fake synthesizer match an entry, and the rows are sorted by
        // language name and then by voice name.
        QCOMPARE(visibleTexts(list->model()),
                 (QStringList{"English(US) Samantha", "German German", "German German+Adam"}));
        // The number in brackets is the count of voices handed to the list. The last such line is
        // taken, as only the end of the log belongs to this click.
        QVERIFY(m_world->logged(QStringLiteral("open synthesis language: "))
                    .last()
                    .startsWith("open synthesis language: [3] "));
        QVERIFY(clickRow(list->list(), QStringLiteral("German German+Adam")));
        QTRY_VERIFY(home());
        QCOMPARE(home()->synthesisLanguageId(), QStringLiteral("de-DE"));
        QCOMPARE(home()->readVoiceRow()->value(), QStringLiteral("German German+Adam"));
        // "German" is part of the name too, and comes first: the voice picked is the one the row names.
        QTRY_COMPARE(m_tts->requests, (QStringList{"setLanguage:de-DE", "setVoice:de-DE/German+Adam"}));
        QVERIFY(cacheHolds(QStringLiteral("keySynthesisLanguage"),
                           R"({"langId":"de-DE","langName":"German German+Adam"})"));
    }

    void leavingForAnotherPageStopsOnlyAPlayingReading_data() {
        QTest::addColumn<int>("control"); // 0 scan language, 1 read voice, 2 settings
        QTest::addColumn<bool>("paused");
        // Crosses the three ways of leaving the home page with the two states of a reading, which
        // gives six rows named after their control and state.
        for (int control = 0; control < 3; ++control) {
            const char* names[] = {"scan language", "read voice", "settings"};
            QTest::addRow("%s while playing", names[control]) << control << false;
            QTest::addRow("%s while paused", names[control]) << control << true;
        }
    }
    void leavingForAnotherPageStopsOnlyAPlayingReading() {
        QFETCH(int, control);
        QFETCH(bool, paused);
        startWithHomePage();
        startReading();
        if (paused) {
            // The pause is reported by the synthesizer, not asked for by a click, so no request is
            // recorded that could disturb the count of stops.
            m_tts->firePause();
            QCOMPARE(home()->ttsState(), TtsState::paused);
        }
        // Kept because home() gives null as soon as the other page is on top, while the state of
        // the reading has to be read after that.
        HomePage* page = home();
        if (control == 0) {
            page->scanLanguageRow()->click();
        } else if (control == 1) {
            page->readVoiceRow()->click();
        } else {
            page->settingsButton()->click();
        }
        QTRY_VERIFY(navigator().depth() == 2);
        settle();
        // Counts the stop requests since the reading began: one if it was playing. A paused
        // reading is left alone, so it can be taken up again on return.
        QCOMPARE(m_tts->requestsStartingWith(QStringLiteral("stop")).size(), paused ? 0 : 1);
        QCOMPARE(page->ttsState(), paused ? TtsState::paused : TtsState::stopped);
    }

    // --- the interface language outside App's own texts ---------------------------

    // Qt's own catalogues, as the program installs them when the language
    // changes: the text area's context menu in the interface language.
    void textAreaMenuInTheInterfaceLanguage_data() {
        QTest::addColumn<QLocale::Language>("language");
        QTest::addColumn<QString>("copy");
        QTest::addColumn<QString>("selectAll");
        QTest::newRow("German") << QLocale::German << "&Kopieren" << QString::fromUtf8("Alles auswählen");
        QTest::newRow("Japanese") << QLocale::Japanese << QString::fromUtf8("コピー(&C)")
                                  << QString::fromUtf8("すべてを選択");
    }
    void textAreaMenuInTheInterfaceLanguage() {
        QFETCH(QLocale::Language, language);
        QFETCH(QString, copy);
        QFETCH(QString, selectAll);
        startWithHomePage();
        const auto menuTexts = [this] {
            // A new menu for each call, since its texts are fixed when it is made. The caller owns
            // what createStandardContextMenu returns, so the unique_ptr deletes it.
            std::unique_ptr<QMenu> menu(home()->textArea()->createStandardContextMenu());
            QStringList texts;
            for (QAction* action : menu->actions()) {
                // An action's text may carry its shortcut behind a tab, as in "&Copy" followed by
                // Ctrl+C; only the part before the tab is compared.
                texts << action->text().section(u'\t', 0, 0);
            }
            return texts;
        };
        // The English text is checked first, so that the translated one found afterwards is known
        // to come from the switch.
        QVERIFY2(menuTexts().contains(QStringLiteral("&Copy")), qPrintable(menuTexts().join(u'|')));
        setInterface(language);
        QVERIFY2(menuTexts().contains(copy), qPrintable(menuTexts().join(u'|')));
        QVERIFY2(menuTexts().contains(selectAll), qPrintable(menuTexts().join(u'|')));
        // Going back to English must also take the previous catalogue out of use; if it stayed
        // installed, the menu would keep its translated texts.
        setInterface(QLocale::English);
        QVERIFY2(menuTexts().contains(QStringLiteral("Select All")), qPrintable(menuTexts().join(u'|')));
    }

    // The host's window around App: its menu follows the language picked in App.
    void hostWindowFollowsTheLanguagePicked() {
        startWithHomePage();
        MainHostWindow host{QString()}; // App is the one started here
        // Reads the menu titles from the window on each call, ampersands included, as these mark
        // the access key and differ between the languages.
        const auto menus = [&host] {
            QStringList texts;
            for (QAction* menu : host.menuBar()->actions()) {
                texts << menu->text();
            }
            return texts;
        };
        QCOMPARE(menus(), (QStringList{"&File", "&Help"}));
        setInterface(QLocale::Japanese);
        // Waited for, because the host window hears of the change from the application and need
        // not have followed by the time setInterface returns.
        QTRY_COMPARE(menus(),
                     (QStringList{QString::fromUtf8("ファイル(&F)"), QString::fromUtf8("ヘルプ(&H)")}));
        setInterface(QLocale::German);
        QTRY_COMPARE(menus(), (QStringList{"&Datei", "&Hilfe"}));
        setInterface(QLocale::English);
        QTRY_COMPARE(menus(), (QStringList{"&File", "&Help"}));
    }
};

// Creates the QApplication and runs the slots: initTestCase once, then init and cleanup around
// each test and each of its data rows. The generated moc file is included below because the
// Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestLanguagePages)
#include "tst_language_pages.moc"
