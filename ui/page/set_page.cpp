#include "ui/page/set_page.h"

#include "ui/l10n/interface_languages.h"
#include "ui/l10n/l10n.h"
#include "ui/page/about_page.h"
#include "ui/page/reading_section.h"
#include "ui/page/setland_page.h"
#include "ui/provider/app_scope.h"
#include "ui/provider/ble_result_provider.h"
#include "ui/provider/reading_display_provider.h"
#include "ui/settings/shared_pre_utils.h"
#include "ui/spelling/spell_checker.h"
#include "ui/widgets/navigator.h"
#include "ui/widgets/page_card.h"
#include "ui/widgets/page_top_bar.h"
#include "ui/widgets/settings_row.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

setPage::setPage(QWidget* parent)
    : Page(parent)
    , m_bar(new PageTopBar(this))
    , m_languageRow(nullptr)
    , m_aboutRow(nullptr)
    , m_linePerScan(nullptr)
    , m_spellCheck(nullptr)
    , m_reading(nullptr) {
    setObjectName(QStringLiteral("setPage"));
    setFocusPolicy(Qt::NoFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    // The page scrolls below its bar: with large system fonts the Reading section can outgrow the window.
    auto* scroller = new QScrollArea(this);
    scroller->setObjectName(QStringLiteral("setScroller"));
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroller);
    content->setObjectName(QStringLiteral("setContent"));
    scroller->setWidget(content);
    scroller->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    layout->addWidget(scroller, 1);
    auto* card = new PageCard(QStringLiteral("setCard"), content);
    QVBoxLayout* rows = card->column();
    rows->setContentsMargins(0, 6, 0, 6);
    rows->setSpacing(0);
    m_languageRow = new SettingsRow(card);
    m_languageRow->setRuleBelow(true);
    m_aboutRow = new SettingsRow(card);
    m_linePerScan = new QCheckBox(card);
    m_linePerScan->setObjectName(QStringLiteral("linePerScanSwitch"));
    m_spellCheck = new QCheckBox(card);
    m_spellCheck->setObjectName(QStringLiteral("spellCheckSwitch"));
    rows->addWidget(m_languageRow);
    for (QCheckBox* box : {m_linePerScan, m_spellCheck}) {
        box->setContentsMargins(0, 0, 0, 0);
        box->setStyleSheet(QStringLiteral("QCheckBox { padding: 12px 16px; }"));
        rows->addWidget(box);
    }
    rows->addWidget(m_aboutRow);
    m_reading = new ReadingSection(content);
    auto* body = new QVBoxLayout(content);
    body->setContentsMargins(16, 0, 16, 16);
    body->setSpacing(0);
    body->addWidget(card);
    body->addWidget(m_reading);
    body->addStretch(1);
    setTabOrder(m_bar->backButton(), m_languageRow);
    setTabOrder(m_languageRow, m_linePerScan);
    setTabOrder(m_linePerScan, m_spellCheck);
    setTabOrder(m_spellCheck, m_aboutRow);
    setTabOrder(m_aboutRow, m_reading->firstControl());

    // How the text is shown applies at once to the home page's text area, and is remembered.
    connect(m_reading, &ReadingSection::displayEdited, this, [this](const ReadingDisplay& display) {
        if (AppScope* scope = AppScope::of(this)) {
            scope->readingDisplayProvider().setDisplay(display);
        }
        // Not awaited: the store logs a failure; the choice holds for this run all the same.
        SharedPreUtils::setReadingDisplay(display);
    });

    connect(m_languageRow, &SettingsRow::clicked, this, [this] { openInterfaceLanguage(); });
    connect(m_aboutRow, &SettingsRow::clicked, this, &setPage::openAbout);
    // Each switch acts at once and is remembered; the stores are not awaited (they log their own failures).
    connect(m_linePerScan, &QCheckBox::toggled, this, [this](bool on) {
        if (AppScope* scope = AppScope::of(this)) {
            scope->bleResultProvider().setLinePerScan(on);
        }
        // Not awaited: the store logs a failure; the choice holds for this run all the same.
        SharedPreUtils::setLinePerScan(on);
    });
    connect(m_spellCheck, &QCheckBox::toggled, this, [](bool on) {
        SpellChecker::instance().setEnabled(on);
        // Not awaited: the store logs a failure; the choice holds for this run all the same.
        SharedPreUtils::setSpellCheck(on);
    });
    build();
}

void setPage::build() {
    // The row names the language the interface is shown in, also right after it changed.
    const QString name = InterfaceLanguages::nativeName(QLocale::languageToCode(locale().language()));
    if (!name.isEmpty()) {
        m_languageName = name;
    }
    const S s = S::of(this);
    m_bar->setTitle(s.text_settings());
    m_bar->retranslate(locale());
    m_languageRow->setLabel(s.text_interface_language());
    m_languageRow->setValue(m_languageName);
    m_aboutRow->setLabel(s.text_about());
    m_linePerScan->setText(s.text_line_per_scan());
    m_spellCheck->setText(s.text_spell_check());
    SettingsRow::alignValues({m_languageRow, m_aboutRow});
    m_reading->retranslate();
}

void setPage::showEvent(QShowEvent* event) {
    // The switches show what is in effect (read from cache.txt at start).
    const QSignalBlocker lineBlocker(m_linePerScan);
    const QSignalBlocker spellBlocker(m_spellCheck);
    if (AppScope* scope = AppScope::of(this)) {
        m_linePerScan->setChecked(scope->bleResultProvider().linePerScan());
    }
    m_spellCheck->setChecked(SpellChecker::instance().isEnabled());
    if (AppScope* scope = AppScope::of(this)) {
        m_reading->showDisplay(scope->readingDisplayProvider().display());
    }
    Page::showEvent(event);
}

QCoro::Task<void> setPage::openInterfaceLanguage() {
    Navigator* navigator = Navigator::of(this);
    if (!navigator || navigator->top() != this) {
        co_return; // a click that arrived after another page came up
    }
    const QPointer<setPage> self(this);
    const QVariant result = co_await navigator->push(new setlandPage);
    if (!self) {
        co_return;
    }
    const QString name = result.toString();
    if (!name.isEmpty()) {
        m_languageName = name;
        m_languageRow->setValue(m_languageName);
    }
}

void setPage::openAbout() {
    Navigator* navigator = Navigator::of(this);
    if (!navigator || navigator->top() != this) {
        return;
    }
    // Its result is not looked at: the about page returns none.
    navigator->push(new aboutPage);
}

void setPage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::LocaleChange) {
        build();
    }
    Page::changeEvent(event);
}
