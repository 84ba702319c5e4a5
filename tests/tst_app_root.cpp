// The application root: holders reachable from every page, the interface
// locale and its resolution, the page stack and toasts over any page.

#include "tests/support/test_engine.h"
#include "ui/languages/ui_utils.h"
#include "ui/log/logger_utils.h"
#include "ui/my_app.h"
#include "ui/provider/app_scope.h"
#include "ui/provider/ble_result_provider.h"
#include "ui/provider/ble_state_provider.h"
#include "ui/provider/language_provider.h"
#include "ui/theme/theme.h"
#include "ui/widgets/navigator.h"
#include "ui/widgets/page.h"
#include "ui/widgets/toast_overlay.h"

#include <QCoroTask>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

namespace {

// A page that counts its initState() calls and, through allowPop, lets a test forbid leaving it.
class ProbePage : public Page {
public:
    int initCount = 0;
    bool allowPop = true;
    bool willPop() override { return allowPop; }

protected:
    void initState() override { ++initCount; }
};

} // namespace

// Drives a whole MyApp on top of a TestEngine. init() builds both anew for each test and waits
// until the first page is initialized, so a test body starts with a usable m_home; cleanup() takes
// them down in reverse order.
class TestAppRoot : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TestEngine> m_engine;
    std::unique_ptr<MyApp> m_app;
    // Filled in by the factory given to MyApp, so it is usable only after init() has seen the app
    // built. Not owned here.
    ProbePage* m_home = nullptr;

    int logged(const QString& prefix) {
        return loggedCount(m_engine->directories().documentsDirectory(), prefix);
    }

private Q_SLOTS:
    void init() {
        m_engine = std::make_unique<TestEngine>();
        // Log files left by an earlier test would otherwise be counted by logged(), and checks for
        // an exact number would fail.
        QDir(m_engine->directories().documentsDirectory()).removeRecursively();
        // The assignment is also the return value: the app receives the page and the test keeps a
        // pointer to it.
        m_app = std::make_unique<MyApp>([this] { return m_home = new ProbePage; });
        m_app->resize(800, 600);
        m_app->show();
        // Has to pass before m_home is read, since the factory may not have run yet. QTRY_VERIFY
        // keeps the event loop turning while it waits.
        QTRY_VERIFY(m_app->isBuilt());
        QTRY_COMPARE(m_home->initCount, 1);
    }
    void cleanup() {
        // The app goes first, while the engine is still attached to AppRuntime. Resetting an empty
        // pointer does nothing, so a test may already have destroyed the app itself.
        m_app.reset();
        m_engine.reset();
    }

    void firstFrameIsEnglishAndResolvedOnce() {
        QCOMPARE(m_app->windowTitle(), QStringLiteral("ORBIwand"));
        QCOMPARE(AppScope::of(m_home)->languageProvider().languageCode(), QStringLiteral("en"));
        QCOMPARE(m_app->locale().language(), QLocale::English);
        QCOMPARE(logged("locale resolution callback:en"), 1);
        QCOMPARE(MyApp::supportedLocales().size(), 6);
    }

    void changeLanguageNotifiesAndResolvesEveryTime() {
        LanguageProvider& language = AppScope::of(m_home)->languageProvider();
        // The spies are attached after init() has built the app, so they count only the two
        // changes below.
        QSignalSpy notified(&language, &LanguageProvider::changed);
        QSignalSpy rebuilt(m_app.get(), &MyApp::rebuilt);

        language.changeLanguage(QLocale(QLocale::German, QLocale::Switzerland));
        QCOMPARE(language.languageCode(), QStringLiteral("de")); // the region is not kept
        QCOMPARE(m_app->locale().language(), QLocale::German);
        // German is already the language here; the repeated call must still notify, rebuild and
        // log, which is why the counts below are 2.
        language.changeLanguage(QLocale(QLocale::German));

        QCOMPARE(notified.size(), 2);
        QCOMPARE(rebuilt.size(), 2);
        QCOMPARE(logged("locale resolution callback:de"), 2);
        // The callback keeps what it is given, even outside the supported list.
        QCOMPARE(
            MyApp::localeResolutionCallback(QLocale(QLocale::Chinese), MyApp::supportedLocales()).language(),
            QLocale::Chinese);
    }

    void holdersAreTheSameFromEveryPageAndStartEmpty() {
        auto* pushed = new ProbePage;
        // A label inside the page shows that the scope is found from a nested widget, not just
        // from the page itself.
        auto* deep = new QLabel(pushed);
        m_app->navigator().push(pushed);
        AppScope* scope = AppScope::of(m_home);
        QVERIFY(scope);
        QCOMPARE(AppScope::of(deep), scope);
        // Compares addresses: both pages must reach the very same holder, not one with equal
        // content.
        QCOMPARE(&AppScope::of(deep)->bleResultProvider(), &scope->bleResultProvider());
        QCOMPARE(scope->bleStateProvider().state(), LinkState::NotPublished);
        QVERIFY(scope->bleResultProvider().textController().isEmpty());
        // A widget outside the app's tree gets a null scope, so callers of AppScope::of() must
        // allow for that.
        QWidget outside;
        QVERIFY(!AppScope::of(&outside));
    }

    void stateUpdateAlwaysNotifies() {
        BLEStateProvider& state = AppScope::of(m_home)->bleStateProvider();
        QSignalSpy notified(&state, &BLEStateProvider::changed);
        state.updateState(LinkState::Connected);
        // The same state again: nothing changes, yet a second notification is expected.
        state.updateState(LinkState::Connected);
        QCOMPARE(notified.size(), 2);
        QCOMPARE(state.state(), LinkState::Connected);
    }

    void appendLandsAtTheEndAndClearsTheSelection() {
        BLEResultProvider& result = AppScope::of(m_home)->bleResultProvider();
        TextController& text = result.textController();
        QStringList order;
        // Both signals write into one list, so the last check can tell which arrived first.
        connect(&text, &TextController::changed, this, [&] { order << "controller"; });
        connect(&result, &BLEResultProvider::changed, this, [&] { order << "holder"; });

        result.updateState(QStringLiteral("Hello "));
        // A valid range is set and confirmed first, so the later isValid() check shows that the
        // append dropped it.
        text.setSelection({1, 3});
        QCOMPARE(text.selection(), (TextSelection{1, 3}));
        result.updateState(QStringLiteral("wörld\n日本"));
        QCOMPARE(text.text(), QStringLiteral("Hello wörld\n日本"));
        QVERIFY(!text.selection().isValid());

        // A caret in the middle does not draw the text to it.
        text.setSelection(TextSelection::collapsed(2));
        result.updateState(QStringLiteral("!"));
        QCOMPARE(text.text(), QStringLiteral("Hello wörld\n日本!"));

        text.setSelection(TextSelection::collapsed(2));
        // Drops the entries of the earlier appends and selections, leaving just those of the empty
        // update.
        order.clear();
        result.updateState(QString()); // nothing added, still a publication
        QCOMPARE(text.text(), QStringLiteral("Hello wörld\n日本!"));
        QVERIFY(!text.selection().isValid());
        // The controller signals before the holder, so a listener on the holder can already rely
        // on the controller having announced its change.
        QCOMPARE(order, (QStringList{"controller", "holder"}));
    }

    // Each row edits "Hello" by replacing the characters from start up to, but not including, end.
    // Equal bounds insert without removing anything.
    void editsFromAViewKeepTheTextWhole_data() {
        QTest::addColumn<qsizetype>("start");
        QTest::addColumn<qsizetype>("end");
        QTest::addColumn<QString>("inserted");
        QTest::addColumn<QString>("expected");
        QTest::newRow("type at the end") << qsizetype(5) << qsizetype(5) << "!"
                                         << "Hello!";
        // Positions 1 to 3 hold "ell", so "H" + "ipp" + "o" gives "Hippo".
        QTest::newRow("replace a selection") << qsizetype(1) << qsizetype(4) << "ipp"
                                             << "Hippo";
        QTest::newRow("delete backwards") << qsizetype(4) << qsizetype(5) << ""
                                          << "Hell";
        // 99 is cut to the length 5, so "lo" goes and "Hel" + "p" remains.
        QTest::newRow("range past the end is clamped") << qsizetype(3) << qsizetype(99) << "p"
                                                       << "Help";
    }
    void editsFromAViewKeepTheTextWhole() {
        QFETCH(qsizetype, start);
        QFETCH(qsizetype, end);
        QFETCH(QString, inserted);
        QFETCH(QString, expected);
        TextController text;
        text.setText(QStringLiteral("Hello"));
        text.replace(start, end, inserted, TextSelection::collapsed(start + inserted.size()));
        QCOMPARE(text.text(), expected);
        // The caret lands just behind the inserted text, at 1 + 3 = 4 for "Hippo", and may never
        // lie past the end of the result.
        QCOMPARE(text.selection().extent, qMin(start + inserted.size(), expected.size()));
    }

    void pageStackAnswersPushersAndGuardsItsRoot() {
        Navigator& navigator = m_app->navigator();
        QCOMPARE(navigator.depth(), 1);
        QVERIFY(!navigator.maybePop()); // the first page stays

        // The optional tells "not answered yet" from an answer that is an invalid QVariant.
        std::optional<QVariant> answer;
        auto* second = new ProbePage;
        // The lambda is kept in a named local because its coroutine reaches the captures through
        // it after resuming; a temporary lambda would be gone by then.
        auto open = [&]() -> QCoro::Task<> { answer = co_await navigator.push(second); };
        // Runs as far as the co_await, so the page is already on top when the call returns.
        open();
        QCOMPARE(navigator.top(), second);
        QTRY_COMPARE(second->initCount, 1);

        second->allowPop = false;
        // The page's veto makes maybePop() give false; the offered value is discarded and the
        // pusher goes on waiting.
        QVERIFY(!navigator.maybePop(QStringLiteral("no")));
        QVERIFY(!answer);
        second->allowPop = true;
        QVERIFY(navigator.maybePop(QStringLiteral("chosen")));
        // Checked without turning the event loop, so the waiting coroutine must have resumed
        // inside maybePop().
        QCOMPARE(answer, QVariant(QStringLiteral("chosen")));
        QCOMPARE(navigator.top(), m_home);

        // Escape is the back key; a page that goes away unpopped answers with nothing.
        std::optional<QVariant> escaped;
        auto* third = new ProbePage;
        auto openThird = [&]() -> QCoro::Task<> { escaped = co_await navigator.push(third); };
        openThird();
        QTest::keyClick(third, Qt::Key_Escape);
        QVERIFY(escaped.has_value());
        // The pusher did resume, but with an invalid QVariant: nothing was chosen.
        QVERIFY(!escaped->isValid());

        std::optional<QVariant> dropped;
        auto* fourth = new ProbePage;
        auto openFourth = [&]() -> QCoro::Task<> { dropped = co_await navigator.push(fourth); };
        openFourth();
        // Destroying the app with a page still open must resume its pusher too, or that coroutine
        // would wait forever. `dropped` and the lambda are still in scope to receive the answer.
        m_app.reset();
        QVERIFY(dropped.has_value());
    }

    void toastShowsOverAPushedPage() {
        auto* pushed = new ProbePage;
        m_app->navigator().push(pushed);
        UIUtils::showToast(QStringLiteral("Copied"));

        ToastOverlay& overlay = m_app->toastOverlay();
        QCOMPARE(ToastOverlay::current(), &overlay);
        QCOMPARE(overlay.visibleText(), QStringLiteral("Copied"));
        // Both rectangles are mapped to window coordinates, as label and page positions are
        // relative to different parents.
        const QRect toast(overlay.label()->mapTo(m_app.get(), QPoint(0, 0)), overlay.label()->size());
        const QRect page(pushed->mapTo(m_app.get(), QPoint(0, 0)), pushed->size());
        QVERIFY(page.contains(toast));
        // One pixel of slack covers the rounding of centers when sizes are odd or even.
        QVERIFY(qAbs(toast.center().x() - page.center().x()) <= 1);
        QVERIFY(qAbs(toast.center().y() - page.center().y()) <= 1);
        // Drawn above the page, not under it: the toast's dark box shows in the rendered window.
        const QImage frame = m_app->grab().toImage();
        // Samples four pixels inside the left edge at mid-height. qGray() runs from 0 to 255, so a
        // value below 80 means dark.
        QVERIFY(qGray(frame.pixel(toast.left() + 4, toast.center().y())) < 80);
        QCOMPARE(logged("show toast:Copied"), 1);
        // The toast must disappear by itself within four seconds.
        QTRY_COMPARE_WITH_TIMEOUT(overlay.visibleText(), QString(), 4000);
    }

    void themeComesFromTheSeed() {
        const ColorScheme& colors = Theme::colors();
        QCOMPARE(qRound(toneOf(colors.primary)), 40);
        QCOMPARE(qRound(toneOf(colors.onPrimary)), 100);
        // Hues are in degrees; the primary color may drift a little from the seed but must stay
        // within 12 of it.
        QVERIFY(qAbs(colors.primary.hslHue() - Theme::seedColor().hslHue()) < 12);
        // Shows that the scheme reaches the app's palette, from which standard widgets take their
        // colors.
        QCOMPARE(m_app->palette().color(QPalette::Highlight), colors.primary);
    }
};

// The test class is declared in a .cpp, so the moc output has to be included below for its
// Q_OBJECT code to be built.
QTEST_MAIN(TestAppRoot)
#include "tst_app_root.moc"
