#include "ui/page/home_page.h"

#include "ui/l10n/control_names.h"
#include "ui/l10n/l10n.h"
#include "ui/languages/language_selection.h"
#include "ui/languages/ui_utils.h"
#include "ui/link/ble_helper.h"
#include "ui/log/logger_utils.h"
#include "ui/page/ble_scan_page.h"
#include "ui/page/home_bottom_nav_widget.h"
#include "ui/page/land_page.h"
#include "ui/page/set_page.h"
#include "ui/provider/app_scope.h"
#include "ui/provider/ble_result_provider.h"
#include "ui/provider/ble_state_provider.h"
#include "ui/provider/reading_display_provider.h"
#include "ui/provider/text_controller.h"
#include "ui/settings/shared_pre_utils.h"
#include "ui/speech/home_language_setup.h"
#include "ui/speech/line_speaker.h"
#include "ui/speech/sentence_bounds.h"
#include "ui/speech/speech_reader.h"
#include "ui/speech/speech_speed.h"
#include "ui/speech/speech_speed_dialog.h"
#include "ui/speech/voice_choice.h"
#include "ui/spelling/spell_checker.h"
#include "ui/theme/reading_look.h"
#include "ui/theme/theme.h"
#include "ui/typing/typing_bar.h"
#include "ui/widgets/home_language_row.h"
#include "ui/widgets/my_frame_widget.h"
#include "ui/widgets/navigator.h"
#include "ui/widgets/page_card.h"
#include "ui/widgets/text_area/scanned_text_area.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCoroFuture>
#include <QCoroTimer>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMovie>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <optional>

namespace {

// The read-voice row's value: one line, at most this wide (a voice's name can be long).
constexpr int kVoiceValueWidth = 220;
constexpr int kMaxColumnWidth = 1200;

QToolButton* makeIconButton(QWidget* parent, const QString& icon, int size) {
    auto* button = new QToolButton(parent);
    button->setIcon(QIcon(icon));
    button->setIconSize(QSize(size, size));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

// Opens `list` over `page` and waits for it to close: the language the user picked, or nothing
// when they went back without one or `page` closed meanwhile (then it must not be touched).
QCoro::Task<std::optional<LanguageSelection>> pickLanguage(QPointer<Page> page, Navigator* navigator,
                                                           LandPage* list) {
    const QVariant result = co_await navigator->push(list);
    if (!page) {
        co_return std::nullopt;
    }
    // Going back gives no map at all: not a failure, just nothing picked.
    Result<LanguageSelection> picked = LanguageSelection::fromMap(result.toMap());
    if (!picked) {
        co_return std::nullopt;
    }
    co_return std::move(picked).value();
}

} // namespace

HomePage::HomePage(QWidget* parent)
    : Page(parent)
    , m_status(new QLabel(this))
    , m_connect(new QPushButton(this))
    , m_settings(makeIconButton(this, QStringLiteral(":/assets/images/ic_more_n.png"), 40))
    , m_scanRow(new HomeLanguageRow(this))
    , m_voiceRow(new HomeLanguageRow(this))
    , m_textArea(nullptr)
    , m_read(nullptr)
    , m_previous(nullptr)
    , m_next(nullptr)
    , m_speakLines(new QCheckBox(this))
    , m_copy(nullptr)
    , m_speed(nullptr)
    , m_clear(nullptr)
    , m_exportBar(new HomeBottomNavWidget(this))
    , m_typing(new TypingBar(this))
    , m_readMovie(nullptr)
    , m_reader(new SpeechReader(this))
    , m_lineSpeaker(new LineSpeaker(m_reader, this))
    , m_appState(QGuiApplication::applicationState()) {
    setObjectName(QStringLiteral("HomePage"));
    setFocusPolicy(Qt::NoFocus);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // Everything above the export bar sits in a column that stops growing on wide screens:
    // lines of a few hundred characters are hard to read, and controls far apart are hard to find.
    auto* column = new QWidget(this);
    auto* page = new QVBoxLayout(column);
    m_column = page;
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    outer->addWidget(column, 1);

    // 1. Status band: the link status with Connect on the left, settings on the right edge.
    auto* band = new QWidget(column);
    band->setObjectName(QStringLiteral("homeStatusBand"));
    auto* bandLayout = new QHBoxLayout(band);
    bandLayout->setContentsMargins(16, 6, 8, 6);
    bandLayout->setSpacing(12);
    QFont statusFont = m_status->font();
    statusFont.setPointSizeF(statusFont.pointSizeF() * 1.15);
    statusFont.setWeight(QFont::DemiBold);
    m_status->setFont(statusFont);
    m_connect->setCursor(Qt::PointingHandCursor);
    m_connect->setDefault(false);
    m_connect->setAutoDefault(false);
    bandLayout->addWidget(m_status);
    bandLayout->addWidget(m_connect);
    bandLayout->addWidget(m_typing->statusLabel());
    bandLayout->addStretch(1);
    bandLayout->addWidget(m_settings);
    page->addWidget(band);
    connect(m_connect, &QPushButton::clicked, this, &HomePage::_connectDevice);
    connect(m_settings, &QToolButton::clicked, this, &HomePage::_openSettingsPage);

    // 2, 3. The scan-language and read-voice rows.
    auto* rows = new QVBoxLayout;
    rows->setContentsMargins(4, 0, 4, 4);
    rows->setSpacing(0);
    m_voiceRow->setValueWidth(kVoiceValueWidth);
    rows->addWidget(m_scanRow);
    rows->addWidget(m_voiceRow);
    page->addLayout(rows);
    page->addWidget(m_typing);
    auto* speakRow = new QHBoxLayout;
    speakRow->setContentsMargins(20, 0, 20, 4);
    m_speakLines->setCursor(Qt::PointingHandCursor);
    speakRow->addWidget(m_speakLines);
    speakRow->addStretch(1);
    page->addLayout(speakRow);
    connect(m_speakLines, &QCheckBox::toggled, m_lineSpeaker, &LineSpeaker::setSwitchedOn);
    connect(m_lineSpeaker, &LineSpeaker::switchedOnChanged, m_speakLines, [this](bool on) {
        const QSignalBlocker quiet(m_speakLines);
        m_speakLines->setChecked(on);
    });
    connect(m_scanRow, &HomeLanguageRow::clicked, this, [this] { _openScanLanguagePage(); });
    connect(m_voiceRow, &HomeLanguageRow::clicked, this, [this] { _openSynthesisLanguagePage(); });

    // 4, 5. The text area (added once the page is placed under the application root, which
    // owns the shared text) above the action row, together on one card.
    auto* card = new PageCard(QStringLiteral("homeTextCard"), column);
    QVBoxLayout* cardLayout = card->column();
    cardLayout->setContentsMargins(8, 8, 8, 4);
    cardLayout->setSpacing(0);
    auto* actions = new QHBoxLayout;
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(4);
    m_read = makeIconButton(card, QStringLiteral(":/assets/images/ic_box_played0_0.png"), 24);
    m_previous = makeIconButton(card, QString(), 24);
    m_previous->setIcon(style()->standardIcon(QStyle::SP_MediaSkipBackward));
    m_next = makeIconButton(card, QString(), 24);
    m_next->setIcon(style()->standardIcon(QStyle::SP_MediaSkipForward));
    m_copy = makeIconButton(card, QStringLiteral(":/assets/images/ic_box_copy_n.png"), 24);
    m_speed = makeIconButton(card, QStringLiteral(":/assets/images/audio-set.png"), 24);
    m_clear = makeIconButton(card, QStringLiteral(":/assets/images/ic_box_delete_n.png"), 24);
    actions->addWidget(m_previous);
    actions->addWidget(m_read);
    actions->addWidget(m_next);
    actions->addWidget(m_copy);
    actions->addWidget(m_speed);
    actions->addStretch(1);
    actions->addWidget(m_clear);
    cardLayout->addLayout(actions);
    auto* cardMargin = new QVBoxLayout;
    cardMargin->setContentsMargins(16, 4, 16, 12);
    cardMargin->addWidget(card);
    page->addLayout(cardMargin, 1);
    connect(m_read, &QToolButton::clicked, this, &HomePage::_clickPlayAudio);
    connect(m_previous, &QToolButton::clicked, this, [this] { jumpSentence(false); });
    connect(m_next, &QToolButton::clicked, this, [this] { jumpSentence(true); });
    // The reading keys work wherever the focus is on this page, the text area included: none of
    // them is an editing key there.
    const auto addKey = [this](const QKeySequence& keys, auto slot) {
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, slot);
    };
    addKey(QKeySequence(kReadKey), [this] { _clickPlayAudio(); });
    addKey(QKeySequence(kStopKey), [this] { stopReading(); });
    addKey(QKeySequence(kPreviousSentenceKey), [this] { jumpSentence(false); });
    addKey(QKeySequence(kNextSentenceKey), [this] { jumpSentence(true); });
    connect(m_copy, &QToolButton::clicked, this, &HomePage::_copyContent);
    connect(m_speed, &QToolButton::clicked, this, &HomePage::_showSliderDialog);
    connect(m_clear, &QToolButton::clicked, this, &HomePage::clearText);

    // 6. The export bar, fixed at the bottom.
    outer->addWidget(m_exportBar);

    m_readMovie = new QMovie(this);
    connect(m_readMovie, &QMovie::frameChanged, this,
            [this] { m_read->setIcon(QIcon(m_readMovie->currentPixmap())); });

    // Every change of the reading state is a state update of the page (the read button).
    connect(m_reader, &SpeechReader::stateChanged, this, [this](TtsState state) {
        if (state == TtsState::stopped && m_textArea) {
            m_textArea->clearSpokenWord();
            m_textArea->clearSpokenSentence();
        }
        build();
    });
    connect(m_reader, &SpeechReader::askedChanged, this, [this] { buildReadButton(); });
    // The word being read, highlighted where it stands now: the user may type and the pen append meanwhile.
    connect(m_reader, &SpeechReader::readingRequested, this, [this](const QString& text) {
        m_spokenMap.reset(m_reader->readingRange().first + text.size());
        if (m_textArea) {
            m_textArea->clearSpokenSentence();
        }
    });
    connect(m_reader, &SpeechReader::wordReached, this, &HomePage::showSpokenWord);

    connect(qApp, &QGuiApplication::applicationStateChanged, this, &HomePage::didChangeAppLifecycleState);
    retranslate();
}

TtsState HomePage::ttsState() const {
    return m_reader->state();
}

SpeechSpeedDialog* HomePage::speedDialog() const {
    return m_speedDialog.data();
}

bool HomePage::isReading() const {
    return m_reader->isReading();
}

bool HomePage::isReadingOrAsked() const {
    return m_reader->isReading() || m_reader->isAsked();
}

HomePage::~HomePage() {
    dispose();
}

TextController* HomePage::controller() const {
    return m_bleResult ? &m_bleResult->textController() : nullptr;
}

bool HomePage::event(QEvent* event) {
    // The shared text lives above every page: the text area binds to it as soon as the page is placed.
    if (event->type() == QEvent::ParentChange && !m_textArea) {
        bindToScope();
    }
    return Page::event(event);
}

void HomePage::bindToScope() {
    AppScope* scope = AppScope::of(this);
    if (!scope) {
        return;
    }
    m_bleState = &scope->bleStateProvider();
    m_bleResult = &scope->bleResultProvider();
    m_reader->setTextSource(&m_bleResult->textController());
    connect(&m_bleResult->textController(), &TextController::changed, this, [this](const TextChange& change) {
        m_spokenMap.record(change.start, change.removed, change.inserted);
    });

    auto* card = findChild<QFrame*>(QStringLiteral("homeTextCard"));
    m_textArea = new ScannedTextArea(&m_bleResult->textController(), card);
    m_textArea->setFrameShape(QFrame::NoFrame);
    m_textArea->setMinimumHeight(m_textArea->sizeHint().height());
    static_cast<QVBoxLayout*>(card->layout())->insertWidget(0, m_textArea, 1);
    // Keyboard order follows the screen, top to bottom, left to right.
    const QList<QWidget*> order{
        m_connect, m_settings, m_scanRow, m_voiceRow,           m_textArea,           m_read,
        m_copy,    m_speed,    m_clear,   m_exportBar->item(0), m_exportBar->item(1), m_exportBar->item(2)};
    for (qsizetype i = 1; i < order.size(); ++i) {
        setTabOrder(order.at(i - 1), order.at(i));
    }
    m_typing->placeInTabOrder(m_voiceRow, m_textArea);
    setTabOrder(m_typing->afterLineChoice(), m_speakLines);
    setTabOrder(m_speakLines, m_textArea);
    setTabOrder(m_textArea, m_previous);
    setTabOrder(m_previous, m_read);
    setTabOrder(m_read, m_next);
    setTabOrder(m_next, m_copy);
    m_typing->attach(m_bleResult);
    m_lineSpeaker->attach(m_bleResult);
    m_lineSpeaker->restore();
    connect(m_textArea, &ScannedTextArea::userEdited, this,
            [this] { _handleTextChanged(controller() ? controller()->text() : QString()); });

    // The text is shown as the Reading settings say, from the first frame and at once on a change.
    ReadingDisplayProvider& reading = scope->readingDisplayProvider();
    connect(&reading, &ReadingDisplayProvider::changed, this, &HomePage::applyReadingDisplay);
    connect(m_textArea, &ScannedTextArea::textSizeStepRequested, this, &HomePage::stepTextSize);
    applyReadingDisplay(reading.display());

    connect(m_bleState, &BLEStateProvider::changed, this, &HomePage::buildStatusRow);
    connect(m_bleResult, &BLEResultProvider::changed, this, &HomePage::buildTextArea);
    _lastTextExcerpt = LoggerUtils::excerpt(QString());
    _textEditedSinceUpdate = m_bleResult->textController().length() > 0;
    connect(&m_bleResult->textController(), &TextController::changed, this, [this](const TextChange& change) {
        if (change.removed > 0 || change.inserted > 0) {
            _textEditedSinceUpdate = true;
        }
    });
    retranslate();
    build();
}

void HomePage::initState() {
    // The engine first: the language set-up asks it for its voices.
    _initTTS();
    _initLanguage();
    m_appState = QGuiApplication::applicationState();
    m_wasActive = m_appState == Qt::ApplicationActive;
    // After the first frame: the link controller, the animation frames, then the adapter check.
    QTimer::singleShot(0, this, [this] {
        BLEHelper::INSTANCE.init(this);
        m_linkCreated = true;
        _reloadImg(this);
        _checkBluePermission();
    });
}

void HomePage::dispose() {
    if (m_linkCreated) {
        m_linkCreated = false;
        BLEHelper::INSTANCE.dispose();
    }
    disconnect(qApp, &QGuiApplication::applicationStateChanged, this, nullptr);
}

void HomePage::applyReadingDisplay(const ReadingDisplay& display) {
    if (!m_textArea) {
        return;
    }
    m_textArea->setFont(ReadingLook::font(display, font()));
    m_textArea->setLineSpacing(display.lineSpacing);
    m_textArea->setReadingLine(display.readingLine);
    // On the view as well: the area's own children keep the palette they were polished with.
    const QColor tint = ReadingLook::background(display.tint, Theme::colors().surface);
    for (QWidget* widget : {static_cast<QWidget*>(m_textArea), m_textArea->viewport()}) {
        QPalette palette = widget->palette();
        palette.setColor(QPalette::Base, tint);
        widget->setPalette(palette);
    }
}

void HomePage::stepTextSize(int steps) {
    AppScope* scope = AppScope::of(this);
    if (!scope) {
        return;
    }
    ReadingDisplay display = scope->readingDisplayProvider().display();
    display.textSize = steps == 0 ? ReadingDisplay().textSize : display.steppedTextSize(steps);
    if (display == scope->readingDisplayProvider().display()) {
        return; // at a limit already
    }
    scope->readingDisplayProvider().setDisplay(display);
    SharedPreUtils::setReadingDisplay(display); // not awaited: the store logs its own failures
}

void HomePage::build() {
    buildStatusRow();
    m_scanRow->setValue(_scanLanguageName);
    m_voiceRow->setValue(_synthesisLanguageName);
    buildTextArea();
    buildReadButton();
}

void HomePage::showStatus() {
    const ColorScheme& colors = Theme::colors();
    const bool connected = m_bleState && m_bleState->state() == LinkState::Connected;
    const S s = S::of(this);
    const QString state = connected ? s.text_connected() : s.text_disconnect();
    const QString note = BLEHelper::INSTANCE.statusNote(locale().name().section(QLatin1Char('_'), 0, 0));
    m_status->setText(note.isEmpty() ? state : state + QStringLiteral(" · ") + note);
    // A style sheet, not the palette: the root's style sheet sets every widget's text colour.
    const QString sheet =
        QStringLiteral("color: %1;").arg((connected ? colors.primary : colors.onSurfaceVariant).name());
    if (m_status->styleSheet() != sheet) { // a new sheet polishes the label again: only on a change
        m_status->setStyleSheet(sheet);
    }
    m_connect->setVisible(!connected);
}

void HomePage::buildStatusRow() {
    showStatus();
    if (m_bleState && m_bleState->state() == LinkState::Connected) {
        // Each build while connected tells the pen its scan language again; the outcome is the link's.
        BLEHelper::INSTANCE.sendData(QStringLiteral("langId:") + _scanLanguageId);
    }
}

void HomePage::buildTextArea() {
    const QString excerpt = LoggerUtils::excerpt(controller() ? controller()->text() : QString());
    LoggerUtils::d(QStringLiteral("update text:") + excerpt + QStringLiteral(", ") +
                   LoggerUtils::boolText(ttsState() == TtsState::stopped) + QStringLiteral(", ") +
                   _lastTextExcerpt);
    _textChanged = _textEditedSinceUpdate;
    _textEditedSinceUpdate = false;
    _lastTextExcerpt = excerpt;
}

void HomePage::buildReadButton() {
    const bool reading = isReading();
    // Asked for and not started yet (the synthesizer may be starting up): the still picture, greyed.
    const bool gettingReady = !reading && m_reader->isAsked();
    if (reading) {
        if (m_readMovie->state() != QMovie::Running) {
            // The animation has no density variants of its own: pick the sharper file on dense screens.
            const bool dense = devicePixelRatioF() > 1.5;
            m_readMovie->setFileName(dense ? QStringLiteral(":/assets/images/ic_box_played0_0@2x.gif")
                                           : QStringLiteral(":/assets/images/ic_box_played0_0.gif"));
            m_readMovie->setScaledSize(QSize(24, 24) * (dense ? 2 : 1));
            m_readMovie->start();
        }
    } else if (m_readMovie->state() != QMovie::NotRunning || gettingReady != m_readShowsReady) {
        m_readMovie->stop();
        const QIcon still(QStringLiteral(":/assets/images/ic_box_played0_0.png"));
        m_read->setIcon(gettingReady
                            ? QIcon(still.pixmap(m_read->iconSize(), devicePixelRatioF(), QIcon::Disabled))
                            : still);
    }
    m_readShowsReady = gettingReady;
    m_read->setAccessibleName(controlName(reading        ? ControlName::PauseReading
                                          : gettingReady ? ControlName::GettingReady
                                                         : ControlName::ReadAloud,
                                          locale()));
    m_read->setToolTip(m_read->accessibleName());
}

void HomePage::_handleTextChanged(const QString& text) {
    LoggerUtils::d(QStringLiteral("handle text change ") + LoggerUtils::excerpt(text) + QStringLiteral(", ") +
                   LoggerUtils::boolText(ttsState() == TtsState::paused) + QStringLiteral(", ") +
                   LoggerUtils::boolText(ttsState() == TtsState::stopped));
    if (text.isEmpty()) {
        // A reading asked for and not started yet would read the cleared text: it goes too.
        if (ttsState() != TtsState::stopped || m_reader->isAsked()) {
            _stopAudio();
        }
    } else if (ttsState() == TtsState::paused) {
        _stopAudio();
    }
}

void HomePage::_copyContent() {
    const QString text = controller() ? controller()->text() : QString();
    LoggerUtils::d(QStringLiteral("Image was tapped!\uFF1A") + LoggerUtils::excerpt(text));
    const S s = S::of(this);
    if (text.isEmpty()) {
        UIUtils::showToast(s.hint_copy_empty());
        return;
    }
    QGuiApplication::clipboard()->setText(text);
    UIUtils::showToast(s.hint_copy_success());
}

void HomePage::clearText() {
    const S s = S::of(this);
    TextController* text = controller();
    if (!text || text->isEmpty()) {
        UIUtils::showToast(s.hint_copy_empty());
        return;
    }
    text->setText(QString());
    _handleTextChanged(QString());
    UIUtils::showToast(s.hint_clear_success());
}

void HomePage::_connectDevice() {
    Navigator* navigator = Navigator::of(this);
    // Presses that arrive while the connection page already shows (a quick double click) are
    // the same request: one page, one fresh scan.
    if (navigator && qobject_cast<BleScanPage*>(navigator->top())) {
        return;
    }
    if (BLEHelper::INSTANCE.isOpenBLE()) {
        LoggerUtils::d(QStringLiteral("click connect device"));
        BLEHelper::INSTANCE.resetScan();
        if (navigator) {
            navigator->push(new BleScanPage);
        }
        return;
    }
    UIUtils::showToast(S::of(this).text_ble_turn_off());
}

void HomePage::_checkBluePermission() {
    BLEHelper::INSTANCE.checkBLE();
}

QCoro::Task<void> HomePage::_reloadImg(QWidget* context) {
    QPointer<HomePage> self(this);
    const qreal density = context->devicePixelRatioF();
    for (int frame = 0; frame < MyFrameWidget::kFrames; ++frame) {
        // Decoding a frame puts it in the icon's cache, where the connection page finds it; one
        // frame per turn of the event loop keeps the first frames of this page smooth.
        const QIcon icon = MyFrameWidget::frameIcon(frame);
        icon.pixmap(QSize(240, MyFrameWidget::kHeight), 1.0);
        if (density > 1.0) {
            icon.pixmap(QSize(240, MyFrameWidget::kHeight), density);
        }
        ++m_preloaded;
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        if (!self) {
            co_return;
        }
    }
}

bool HomePage::isOnTop() const {
    Navigator* navigator = Navigator::of(this);
    return navigator && navigator->top() == this && !m_openingList;
}

void HomePage::_openSettingsPage() {
    // A second click queued behind the first would open a second page over it.
    if (!isOnTop()) {
        return;
    }
    if (isReadingOrAsked()) {
        _stopAudio();
    }
    // Its result is not looked at: the settings page returns none.
    Navigator::of(this)->push(new setPage);
}

QCoro::Task<void> HomePage::_openScanLanguagePage() {
    if (!isOnTop()) {
        co_return;
    }
    if (isReadingOrAsked()) {
        _stopAudio();
    }
    LoggerUtils::d(QStringLiteral("open scan language"));
    // Back without a pick: nothing changes, nothing is sent.
    const std::optional<LanguageSelection> chosen =
        co_await pickLanguage(this, Navigator::of(this), new LandPage(_scanLanguageName, QString()));
    if (!chosen) {
        co_return;
    }
    m_scanPicked = true;
    setState([&] {
        _scanLanguageName = chosen->langName;
        _scanLanguageId = chosen->langId;
        // Not awaited: the link sends it only while connected and logs its own outcome. The list
        // page has stored the choice already.
        BLEHelper::INSTANCE.sendData(QStringLiteral("langId:") + _scanLanguageId);
    });
}

QCoro::Task<void> HomePage::_openSynthesisLanguagePage() {
    if (!isOnTop()) {
        co_return;
    }
    if (isReadingOrAsked()) {
        _stopAudio();
    }
    if (_synthesisLanguageName == QLatin1String(HomeLanguageSetup::kNoVoices)) {
        LoggerUtils::d(QStringLiteral("open synthesis language not support"));
        co_return;
    }
    LoggerUtils::d(QStringLiteral("open synthesis language: ") + VoiceChoice::listExcerpt(_voices));
    const QPointer<HomePage> self(this);
    Navigator* navigator = Navigator::of(this);
    LandPage* list = nullptr;
    if (_synthesisLanguageName.isEmpty()) {
        if (!navigator) {
            co_return;
        }
        // The synthesizer is still listing its voices: the list says it is loading and fills in
        // when they come (applyVoices).
        list = LandPage::awaitingVoices();
        m_waitingVoiceList = list;
    } else {
        // Ten thousand voices are half a megabyte of JSON: written on a worker, not in the tap's frame.
        m_openingList = true;
        QFuture<QString> encoding = QtConcurrent::run(&LandPage::encodeVoices, _voices);
        const QString voicesJson = co_await encoding;
        if (!self) {
            co_return;
        }
        m_openingList = false;
        navigator = Navigator::of(this);
        if (!navigator) {
            co_return;
        }
        list = new LandPage(_synthesisLanguageName, voicesJson);
    }
    const std::optional<LanguageSelection> chosen = co_await pickLanguage(this, navigator, list);
    if (!chosen) {
        co_return;
    }
    setState([&] {
        _synthesisLanguageName = chosen->langName;
        _synthesisLanguageId = chosen->langId;
    });
    // Not awaited; then the voice itself, picked from the list by the chosen name.
    m_reader->setLanguage(_synthesisLanguageId);
    _setTTSVoice();
}

void HomePage::_initTTS() {
    m_reader->initTTS();
}

QCoro::Task<void> HomePage::_initLanguage() {
    const QPointer<HomePage> self(this);
    // The scan language as soon as it is read: a pen connecting while the
    // voices load is told it, not the default. A language the user picked
    // in the meantime stays.
    const auto scanKnown = [self](const HomeLanguages& scan) {
        if (self && !self->m_scanPicked) {
            self->setState([&] {
                self->_scanLanguageId = scan.scanId;
                self->_scanLanguageName = scan.scanName;
            });
            SpellChecker::instance().setLanguage(scan.scanId);
        }
    };
    // The read voice from the voices the synthesizer kept from an earlier start: shown at once.
    const auto voicesKnown = [self](const HomeLanguages& known) {
        if (self) {
            HomeLanguages languages = known;
            self->applyVoices(languages);
        }
    };
    HomeLanguages languages = co_await HomeLanguageSetup::run(m_reader->engine(), scanKnown, voicesKnown);
    if (!self || !languages.voicesChanged) {
        co_return;
    }
    // Only the read voice: the scan language was set as soon as it was read, and may have been
    // picked anew since; writing it again would undo that and tell the pen the old one.
    applyVoices(languages);
}

void HomePage::applyVoices(HomeLanguages& languages) {
    setState([&] {
        _synthesisLanguageId = languages.voiceId;
        _synthesisLanguageName = languages.voiceName;
        _voices = std::move(languages.voices);
    });
    m_reader->setLanguage(_synthesisLanguageId);
    _setTTSVoice();
    if (m_waitingVoiceList) {
        fillWaitingVoiceList();
    }
}

QCoro::Task<void> HomePage::fillWaitingVoiceList() {
    const QPointer<HomePage> self(this);
    const QPointer<LandPage> list = std::exchange(m_waitingVoiceList, nullptr);
    QFuture<QString> encoding = QtConcurrent::run(&LandPage::encodeVoices, _voices);
    const QString voicesJson = co_await encoding;
    if (self && list) {
        list->setVoices(_synthesisLanguageName, voicesJson);
    }
}

void HomePage::_setTTSVoice() {
    m_reader->setTTSVoice(_voices, _synthesisLanguageId, _synthesisLanguageName);
}

void HomePage::_clickPlayAudio() {
    m_reader->clickPlayAudio(_synthesisLanguageName, _textChanged);
}

void HomePage::_showSliderDialog() {
    if (m_speedDialog) {
        m_speedDialog->raise();
        return;
    }
    m_speedDialog = new SpeechSpeedDialog(SpeechSpeed::rateToPosition(m_reader->playSpeed()), this);
    m_speedDialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_speedDialog, &SpeechSpeedDialog::confirmed, this, &HomePage::_setTTSSpeed);
    // Returns at once: the page goes on while the dialog is open.
    m_speedDialog->open();
}

void HomePage::_setTTSSpeed(double value) {
    m_reader->setTTSSpeed(value);
    build();
}

void HomePage::_stopAudio() {
    m_reader->stopAudio();
}

void HomePage::showSpokenWord(qsizetype start, qsizetype end) {
    if (!m_textArea) {
        return;
    }
    const auto word = m_spokenMap.map(start, end);
    if (!word) {
        m_textArea->clearSpokenWord();
        return;
    }
    m_textArea->setSpokenWord(word->first, word->second);
    // The sentence is looked for only when the word leaves the one shaded: once a sentence, not
    // once a word, and from the word's place, so a sentence longer than what the synthesizer is
    // handed at once is shaded whole.
    const auto sentence = m_textArea->spokenSentence();
    if (sentence.first < 0 || word->first < sentence.first || word->first >= sentence.second) {
        const auto [from, to] = SentenceBounds::around(controller()->text(), word->first);
        m_textArea->setSpokenSentence(from, to);
    }
}

void HomePage::jumpSentence(bool forward) {
    const bool paused = ttsState() == TtsState::paused;
    TextController* text = controller();
    if (!text || !m_textArea || (!isReading() && !paused)) {
        return;
    }
    const QString current = text->text();
    // From the word being read; without one, from the sentence shaded (a jump made while
    // paused), or the reading's start (no word reported yet).
    qsizetype at = m_textArea->spokenWord().first;
    if (at < 0) {
        at = m_textArea->spokenSentence().first;
    }
    if (at < 0) {
        at = qMin(m_reader->readingRange().first, current.size());
    }
    const qsizetype target =
        forward ? SentenceBounds::nextStart(current, at) : SentenceBounds::previousStart(current, at);
    LoggerUtils::d(QStringLiteral("reading jumps to sentence:") + QString::number(target) +
                   QStringLiteral(", paused:") + LoggerUtils::boolText(paused));
    if (target < 0) {
        return; // the last sentence is being read: nothing after it
    }
    if (paused) {
        // Still paused, now at the sentence jumped to: shown shaded, and Read starts there. The
        // synthesizer keeps its pause, so that lines the pen sends meanwhile still wait.
        text->setSelection(TextSelection::collapsed(target));
        m_reader->forgetPausedReading();
        m_textArea->clearSpokenWord();
        const auto [from, to] = SentenceBounds::around(current, target);
        m_textArea->setSpokenSentence(from, to);
        return;
    }
    // The synthesizer drops what it was reading for the new text.
    m_reader->playRange(target, current.size());
}

void HomePage::stopReading() {
    TextController* text = controller();
    if (ttsState() == TtsState::stopped && !m_reader->isAsked()) {
        return;
    }
    if (text && m_textArea && m_textArea->spokenWord().first >= 0) {
        text->setSelection(TextSelection::collapsed(m_textArea->spokenWord().first));
    }
    _stopAudio();
}

void HomePage::didChangeAppLifecycleState(Qt::ApplicationState state) {
    const Qt::ApplicationState before = m_appState;
    m_appState = state;
    if (state != Qt::ApplicationActive || before == Qt::ApplicationActive) {
        return;
    }
    // The window's first activation is the start, not a return to the foreground.
    if (m_wasActive) {
        LoggerUtils::d(QStringLiteral("App is in foreground"));
    }
    m_wasActive = true;
}

void HomePage::resizeEvent(QResizeEvent* event) {
    const int side = qMax(0, (width() - kMaxColumnWidth) / 2);
    m_column->setContentsMargins(side, 0, side, 0);
    Page::resizeEvent(event);
}

void HomePage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        // A new interface language builds every screen again.
        retranslate();
        if (m_textArea) {
            build();
        }
    }
    Page::changeEvent(event);
}

void HomePage::retranslate() {
    const S s = S::of(this);
    const QLocale here = locale();
    m_connect->setText(s.text_connect());
    m_settings->setAccessibleName(s.text_settings());
    m_settings->setToolTip(s.text_settings());
    m_scanRow->setLabel(s.text_scan_language());
    m_voiceRow->setLabel(s.text_read_voice());
    SettingsRow::alignValues({m_scanRow, m_voiceRow});
    m_copy->setAccessibleName(controlName(ControlName::Copy, here));
    m_previous->setAccessibleName(s.text_previous_sentence());
    m_previous->setToolTip(s.text_previous_sentence() + QStringLiteral(" (") +
                           QKeySequence(kPreviousSentenceKey).toString(QKeySequence::NativeText) +
                           QLatin1Char(')'));
    m_next->setAccessibleName(s.text_next_sentence());
    m_next->setToolTip(s.text_next_sentence() + QStringLiteral(" (") +
                       QKeySequence(kNextSentenceKey).toString(QKeySequence::NativeText) + QLatin1Char(')'));
    m_speakLines->setText(s.text_speak_each_line());
    m_speakLines->setAccessibleName(s.text_speak_each_line());
    m_speakLines->setToolTip(s.text_speak_each_line());
    m_speed->setAccessibleName(s.text_speech_speed());
    m_clear->setAccessibleName(controlName(ControlName::Clear, here));
    for (QToolButton* button : {m_copy, m_speed, m_clear}) {
        button->setToolTip(button->accessibleName());
    }
    if (m_textArea) {
        m_textArea->setPlaceholderText(s.hintText());
        m_textArea->setAccessibleName(controlName(ControlName::ScannedText, here));
        m_textArea->setAccessibleDescription(s.hintText());
    }
    showStatus();
    buildReadButton();
}
