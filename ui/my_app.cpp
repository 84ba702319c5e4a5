#include "ui/my_app.h"

#include "ui/base/app_runtime.h"
#include "ui/journal/text_journal.h"
#include "ui/l10n/interface_languages.h"
#include "ui/l10n/l10n.h"
#include "ui/l10n/qt_localization_delegate.h"
#include "ui/languages/ui_utils.h"
#include "ui/log/logger_utils.h"
#include "ui/page/home_page.h"
#include "ui/page/keyboard_shortcuts_dialog.h"
#include "ui/provider/app_scope.h"
#include "ui/provider/ble_result_provider.h"
#include "ui/provider/language_provider.h"
#include "ui/provider/reading_display_provider.h"
#include "ui/settings/shared_pre_utils.h"
#include "ui/spelling/spell_checker.h"
#include "ui/theme/fallback_fonts.h"
#include "ui/theme/theme.h"
#include "ui/widgets/navigator.h"
#include "ui/widgets/page.h"
#include "ui/widgets/toast_overlay.h"

#include <QApplication>
#include <QCoroTask>
#include <QEvent>
#include <QKeySequence>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Asked in this order whenever the interface locale settles.
std::vector<std::unique_ptr<LocalizationDelegate>> makeLocalizationDelegates() {
    std::vector<std::unique_ptr<LocalizationDelegate>> delegates;
    delegates.push_back(S::delegate());
    delegates.push_back(std::make_unique<QtLocalizationDelegate>());
    return delegates;
}

// The stored choices about scanned text: lines kept or joined, spelling checked or not, how it is shown.
QCoro::Task<void> applyTextSettings(QPointer<AppScope> scope) {
    const bool linePerScan = co_await SharedPreUtils::getLinePerScan();
    const bool spellCheck = co_await SharedPreUtils::getSpellCheck();
    const ReadingDisplay reading = co_await SharedPreUtils::getReadingDisplay();
    if (scope) {
        scope->bleResultProvider().setLinePerScan(linePerScan);
        scope->readingDisplayProvider().setDisplay(reading);
    }
    SpellChecker::instance().setEnabled(spellCheck);
}

} // namespace

MyApp::MyApp(PageFactory firstPage, QWidget* parent)
    // The fallback fonts are the application's before the root exists: every widget of App
    // then starts with them (widgets below a style sheet never take a later change from their
    // parent). They are only named here, and read once the first frame is out.
    : QWidget((FallbackFonts::install(), parent))
    , m_scope(new AppScope(this))
    , m_navigator(new Navigator(this))
    , m_toasts(nullptr)
    , m_journal(new TextJournal(&m_scope->bleResultProvider().textController(), this))
    , m_delegates(makeLocalizationDelegates())
    , m_locale(QLocale::English) {
    setObjectName(QStringLiteral("MyApp"));
    setWindowTitle(title());
    QApplication::setPalette(Theme::palette());
    setStyleSheet(Theme::styleSheet());
    setAutoFillBackground(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_navigator);
    m_toasts = new ToastOverlay(this);

    // The first frame is in English (the stored language is read after it), which the system's
    // font draws: the bundled fonts are read right after that frame, or after a moment should
    // the window not be painted, long before the home page can show a scanned text. The root
    // itself is covered by its pages and gets no paint of its own: the first paint of any of
    // its widgets tells.
    qApp->installEventFilter(this);
    QTimer::singleShot(kFallbackFontsAtLatestMs, Qt::PreciseTimer, this, [this] {
        qApp->removeEventFilter(this);
        FallbackFonts::registerFonts();
    });

    connect(&m_scope->languageProvider(), &LanguageProvider::changed, this, &MyApp::rebuild);
    // A scan language without its dictionary is told once, as a toast naming the package; never a dialog.
    connect(&SpellChecker::instance(), &SpellChecker::dictionaryMissing, this,
            [this](const QString&, const QString& package) {
                UIUtils::showToast(S::of(this).hint_spelling_dictionary_missing(package));
            });
    // Help > Keyboard shortcuts in the host's menu: the list is App's, as are most of the keys.
    if (runtime::Messenger* messenger = AppRuntime::messenger()) {
        const QPointer<MyApp> self(this);
        messenger->setHandler(QString::fromLatin1(KeyboardShortcutsDialog::kChannel),
                              [self](const runtime::MethodCall& call, runtime::MethodResult result) {
                                  if (call.method != QLatin1String(KeyboardShortcutsDialog::kShowMethod)) {
                                      result.notImplemented();
                                      return;
                                  }
                                  if (!self) {
                                      result.error(QStringLiteral("gone"));
                                      return;
                                  }
                                  self->showKeyboardShortcuts(call.arguments.toList());
                                  result.success();
                              });
    }
    // The first build waits for the event loop, as a first frame would: the
    // host registers its plug-ins right after App's entry point returns.
    QMetaObject::invokeMethod(
        this, [this, firstPage = std::move(firstPage)] { build(firstPage); }, Qt::QueuedConnection);
}

MyApp::~MyApp() {
    // Pages first: while closing they may still reach the holders in the scope.
    delete m_navigator;
    // Whatever the last page changed is on disk before the text goes.
    delete m_journal;
}

KeyboardShortcutsDialog* MyApp::keyboardShortcuts() const {
    return m_shortcuts.data();
}

void MyApp::showKeyboardShortcuts(const QVariantList& hostEntries) {
    if (m_shortcuts) {
        m_shortcuts->raise();
        m_shortcuts->activateWindow();
        return;
    }
    QList<KeyboardShortcutsDialog::Entry> entries;
    for (const QVariant& entry : hostEntries) {
        const QVariantMap map = entry.toMap();
        entries.append(
            {map.value(QStringLiteral("what")).toString(),
             QKeySequence(map.value(QStringLiteral("keys")).toString(), QKeySequence::PortableText)});
    }
    m_shortcuts = new KeyboardShortcutsDialog(entries, this);
    m_shortcuts->setAttribute(Qt::WA_DeleteOnClose);
    m_shortcuts->open();
}

QString MyApp::title() {
    return QStringLiteral("ORBIwand");
}

QList<QLocale> MyApp::supportedLocales() {
    return InterfaceLanguages::locales();
}

QLocale MyApp::localeResolutionCallback(const QLocale& locale, const QList<QLocale>&) {
    LoggerUtils::d(QStringLiteral("locale resolution callback:") +
                   QLocale::languageToCode(locale.language()));
    return locale;
}

void MyApp::build(PageFactory firstPage) {
    rebuild();
    m_built = true;
    applyTextSettings(QPointer<AppScope>(m_scope));
    // The last session's text is back before any page can show or change it.
    const QString folder = TextJournal::defaultFolder();
    const Result<qsizetype> started = m_journal->start(folder);
    if (started.value() > 0 || !started) {
        connect(m_navigator, &Navigator::pagesChanged, this,
                [this, restored = started.value(), unwritable = started ? QString() : folder] {
                    announceJournal(restored, unwritable);
                });
    }
    // Without its folder the text lives in memory only, and the user must know before closing the window.
    connect(m_journal, &TextJournal::writeFailed, this,
            [this](const QString& folder) { UIUtils::showToast(S::of(this).hint_text_not_saved(folder)); });
    m_navigator->push(firstPage ? firstPage() : new Page);
}

void MyApp::announceJournal(qsizetype restored, const QString& unwritable) {
    if (!qobject_cast<HomePage*>(m_navigator->top())) {
        return;
    }
    disconnect(m_navigator, &Navigator::pagesChanged, this, nullptr);
    UIUtils::showToast(unwritable.isEmpty() ? S::of(this).hint_text_restored(locale().toString(restored))
                                            : S::of(this).hint_text_not_saved(unwritable));
}

bool MyApp::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint && watched->isWidgetType() &&
        (watched == this || isAncestorOf(static_cast<QWidget*>(watched)))) {
        qApp->removeEventFilter(this);
        // Queued: the frame this paint belongs to is finished and shown first.
        QMetaObject::invokeMethod(this, &FallbackFonts::registerFonts, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

void MyApp::rebuild() {
    const QLocale resolved =
        localeResolutionCallback(m_scope->languageProvider().locale(), supportedLocales());
    if (resolved.script() != QLocale::LatinScript) {
        FallbackFonts::registerFonts(); // before any text of the language is laid out
    }
    const bool changed = !m_built || resolved.language() != m_locale.language();
    m_locale = resolved;
    if (changed) {
        QLocale::setDefault(resolved);
        setLocale(resolved);
    }
    for (const auto& delegate : m_delegates) {
        if (delegate->isSupported(resolved) && (changed || delegate->shouldReload())) {
            delegate->load(resolved);
        }
    }
    Q_EMIT rebuilt(resolved);
}
