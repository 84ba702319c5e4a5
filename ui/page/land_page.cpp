#include "ui/page/land_page.h"

#include "ui/l10n/control_names.h"
#include "ui/l10n/interface_languages.h"
#include "ui/l10n/l10n.h"
#include "ui/languages/language_selection.h"
#include "ui/log/logger_utils.h"
#include "ui/settings/shared_pre_utils.h"
#include "ui/theme/theme.h"
#include "ui/widgets/navigator.h"
#include "ui/widgets/page_top_bar.h"
#include "ui/widgets/selection_list.h"
#include "ui/widgets/selection_list_model.h"

#include <QApplication>
#include <QCoroFuture>
#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <nlohmann/json.hpp>

LandPage::LandPage(QString selectedName, QString voicesJson, QWidget* parent, QString asset)
    : Page(parent)
    , m_selectedName(std::move(selectedName))
    , m_voicesJson(std::move(voicesJson))
    , m_asset(std::move(asset))
    , m_voiceMode(!m_voicesJson.isEmpty())
    , m_cancel(std::make_shared<std::atomic<bool>>(false))
    , m_bar(new PageTopBar(this))
    , m_filter(new QLineEdit(this))
    , m_list(nullptr)
    , m_model(new SelectionListModel(this))
    , m_state(nullptr)
    , m_stack(nullptr) {
    setObjectName(QStringLiteral("LandPage"));
    setFocusPolicy(Qt::NoFocus);
    const ColorScheme& colors = Theme::colors();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(16, 0, 16, 16);
    body->setSpacing(8);
    m_filter->setClearButtonEnabled(true);
    m_filter->installEventFilter(this);
    body->addWidget(m_filter);

    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("landCard"));
    card->setStyleSheet(QStringLiteral("QFrame#landCard { background-color: %1; border: 1px solid %2; "
                                       "border-radius: 16px; }")
                            .arg(colors.surface.name(), colors.outlineVariant.name()));
    m_stack = new QStackedLayout(card);
    m_stack->setContentsMargins(0, 6, 0, 6);
    m_list = new SelectionList(card);
    m_list->setModel(m_model);
    m_list->installEventFilter(this);
    m_state = new QLabel(card);
    m_state->setAlignment(Qt::AlignCenter);
    m_state->setWordWrap(true);
    m_state->setStyleSheet(QStringLiteral("color: %1;").arg(colors.onSurfaceVariant.name()));
    m_stack->addWidget(m_list);
    m_stack->addWidget(m_state);
    body->addWidget(card, 1);
    layout->addLayout(body, 1);

    setTabOrder(m_bar->backButton(), m_filter);
    setTabOrder(m_filter, m_list);
    m_model->setMarkedText(m_selectedName);
    connect(m_filter, &QLineEdit::textChanged, this, &LandPage::filterChanged);
    connect(m_list, &SelectionList::picked, this, &LandPage::pickVisible);
    retranslate();
    showState();
}

LandPage::~LandPage() {
    m_cancel->store(true);
    m_voicesArrived.complete(false); // a load still waiting for the voices ends with the page
}

LandPage* LandPage::awaitingVoices(QWidget* parent, QString asset) {
    // Any non-empty text puts the page in read-voice mode; the text itself is replaced by setVoices().
    auto* page = new LandPage(QString(), QStringLiteral("[]"), parent, std::move(asset));
    page->m_voicesJson.clear();
    return page;
}

void LandPage::setVoices(QString selectedName, QString voicesJson) {
    if (!isAwaitingVoices() || voicesJson.isEmpty()) {
        return;
    }
    m_selectedName = std::move(selectedName);
    m_voicesJson = std::move(voicesJson);
    m_model->setMarkedText(m_selectedName);
    m_voicesArrived.complete(true);
}

QString LandPage::encodeVoices(const QList<VoiceRecord>& voices) {
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (const VoiceRecord& voice : voices) {
        array.push_back({{"locale", voice.locale.toStdString()}, {"name", voice.name.toStdString()}});
    }
    return QString::fromStdString(
        array.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

void LandPage::initState() {
    _loadAsset();
}

QString LandPage::interfaceCode() const {
    const QString code = QLocale::languageToCode(locale().language());
    return InterfaceLanguages::find(code) ? code : QStringLiteral("en");
}

QCoro::Task<void> LandPage::_loadAsset() {
    const QPointer<LandPage> self(this);
    LoggerUtils::d(QStringLiteral("load source:") + QString::number(m_languageList.size()) +
                   QStringLiteral(", locale:") + QString::number(m_localeCode.size()));
    if (m_loadStarted || (!m_languageList.isEmpty() && !m_localeCode.isEmpty())) {
        LoggerUtils::d(QStringLiteral("=====load sources:") + QString::number(m_languageList.size()));
        co_return;
    }
    m_loadStarted = true;
    m_loading = true;
    showState();
    const QString code = interfaceCode();
    // A missing or damaged asset was logged by the call; the page then shows no rows.
    const QList<LanguageEntry> entries = (co_await UIUtils::getConfigLanguages(m_asset)).value();
    if (!self || isPopped()) {
        co_return;
    }
    if (isAwaitingVoices()) {
        // Still "Loading…": the synthesizer has not listed its voices yet.
        const bool arrived = co_await m_voicesArrived;
        if (!arrived || !self || isPopped()) {
            co_return;
        }
    }
    LoggerUtils::d(QStringLiteral("load language:") + QString::number(entries.size()) + QStringLiteral(", ") +
                   QString::number(m_voicesJson.size()));
    QList<LanguageRows::Row> rows;
    if (!entries.isEmpty()) {
        if (!m_voiceMode) {
            rows = LanguageRows::forScan(entries, code);
        } else {
            // Ten thousand voices take longer than a frame to match, fold and sort: a worker does it.
            QFuture<LanguageRows::VoiceResult> building =
                QtConcurrent::run([entries, json = m_voicesJson.toUtf8(), code, cancel = m_cancel] {
                    return LanguageRows::forVoices(entries, json, code, cancel.get());
                });
            // Back while the worker runs: it stops at its next voice.
            connect(this, &Page::popped, this, [cancel = m_cancel] { cancel->store(true); });
            LanguageRows::VoiceResult built = co_await building;
            if (!self || isPopped()) {
                co_return; // the user went back while the rows were built
            }
            rows = std::move(built.rows);
        }
    }
    // One state update: the list never shows half of the rows.
    QList<SelectionListModel::Row> shown;
    shown.reserve(rows.size());
    for (const LanguageRows::Row& row : rows) {
        shown.append({row.name, row.searchText});
    }
    m_localeCode = code;
    m_languageList = std::move(rows);
    m_loading = false;
    m_model->setRows(std::move(shown));
    filterChanged();
    // Keyboard users land on the list (at the marked row): arrows move, letters search, Enter picks.
    // Focus the user moved elsewhere in the meantime stays where it is.
    const QWidget* focused = QApplication::focusWidget();
    if (isVisible() && m_model->rowCount() > 0 && (!focused || focused == m_bar->backButton())) {
        m_list->setFocus(Qt::OtherFocusReason);
    }
    LoggerUtils::d(QStringLiteral("=====load sources:") + QString::number(m_languageList.size()));
    Q_EMIT loaded();
}

void LandPage::_clickLanguageItem(int index) {
    if (m_closing) {
        return; // a second click that arrived while the page was going
    }
    if (m_languageList.isEmpty() || index < 0 || index >= m_languageList.size()) {
        LoggerUtils::d(QStringLiteral("click language index is illegal:") + QString::number(index) +
                       QStringLiteral(", ") + LoggerUtils::boolText(isVoiceMode()));
        return;
    }
    const LanguageRows::Row& row = m_languageList.at(index);
    const LanguageSelection selection{row.langId, row.name};
    const QString json = selection.toJson();
    // Not awaited: the store logs its own outcome.
    if (isVoiceMode()) {
        SharedPreUtils::setSynthesisLanguage(json);
        LoggerUtils::d(QStringLiteral("click synthesis language: ") + json);
    } else {
        SharedPreUtils::setScanLanguage(json);
        LoggerUtils::d(QStringLiteral("click scan language: ") + json);
    }
    Navigator* navigator = Navigator::of(this);
    if (navigator && navigator->top() == this) {
        m_closing = true;
        navigator->pop(selection.toMap());
    }
}

void LandPage::pickVisible(int visibleRow) {
    _clickLanguageItem(m_model->sourceRowOf(visibleRow));
}

void LandPage::filterChanged() {
    m_model->setFilter(m_filter->text());
    // The keyboard's place: the marked row while nothing is typed, else the first row that passes,
    // so Enter after a few letters picks what the user sees first.
    const int marked = m_model->markedRow();
    m_list->placeAt(m_filter->text().trimmed().isEmpty() && marked >= 0 ? marked : 0);
    showState();
}

QString LandPage::stateText() const {
    return m_stack->currentWidget() == m_state ? m_state->text() : QString();
}

void LandPage::showState() {
    QString text;
    if (m_loading || !m_loadStarted) {
        text = controlName(ControlName::Loading, locale());
    } else if (m_model->sourceCount() == 0) {
        text = controlName(ControlName::ListEmpty, locale());
    } else if (m_model->rowCount() == 0) {
        text = controlName(ControlName::NothingFound, locale());
    }
    m_state->setText(text);
    m_stack->setCurrentWidget(text.isEmpty() ? static_cast<QWidget*>(m_list) : m_state);
    m_filter->setEnabled(m_model->sourceCount() > 0);
}

bool LandPage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) {
        return Page::eventFilter(watched, event);
    }
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == m_filter) {
        switch (key->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // The list's keys work from the search field: type, arrow down, Enter.
            QCoreApplication::sendEvent(m_list, event);
            return true;
        default:
            break;
        }
    } else if (watched == m_list && m_filter->isEnabled()) {
        const QString text = key->text();
        const bool printable =
            !text.isEmpty() && text.at(0).isPrint() &&
            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        if (printable || (key->key() == Qt::Key_Backspace && !m_filter->text().isEmpty())) {
            // Typing on the list searches it.
            m_filter->setFocus(Qt::OtherFocusReason);
            QCoreApplication::sendEvent(m_filter, event);
            return true;
        }
    }
    return Page::eventFilter(watched, event);
}

void LandPage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        // The rows keep the names they were built with; the page's own words follow the interface.
        retranslate();
    }
    Page::changeEvent(event);
}

void LandPage::retranslate() {
    const S s = S::of(this);
    m_bar->setTitle(s.text_select_language());
    m_bar->retranslate(locale());
    const QString search = controlName(ControlName::Search, locale());
    m_filter->setPlaceholderText(search);
    m_filter->setAccessibleName(search);
    m_list->setAccessibleName(s.text_select_language());
    showState();
}
