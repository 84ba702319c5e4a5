#include "ui/page/set_page.h"

#include "ui/l10n/interface_languages.h"
#include "ui/l10n/l10n.h"
#include "ui/page/about_page.h"
#include "ui/page/setland_page.h"
#include "ui/theme/theme.h"
#include "ui/widgets/navigator.h"
#include "ui/widgets/page_top_bar.h"
#include "ui/widgets/settings_row.h"

#include <QEvent>
#include <QFrame>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

setPage::setPage(QWidget* parent)
    : Page(parent)
    , m_bar(new PageTopBar(this))
    , m_languageRow(nullptr)
    , m_aboutRow(nullptr) {
    setObjectName(QStringLiteral("setPage"));
    setFocusPolicy(Qt::NoFocus);
    const ColorScheme& colors = Theme::colors();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("setCard"));
    card->setStyleSheet(QStringLiteral("QFrame#setCard { background-color: %1; border: 1px solid %2; "
                                       "border-radius: 16px; }")
                            .arg(colors.surface.name(), colors.outlineVariant.name()));
    auto* rows = new QVBoxLayout(card);
    rows->setContentsMargins(0, 6, 0, 6);
    rows->setSpacing(0);
    m_languageRow = new SettingsRow(card);
    m_languageRow->setRuleBelow(true);
    m_aboutRow = new SettingsRow(card);
    rows->addWidget(m_languageRow);
    rows->addWidget(m_aboutRow);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(16, 0, 16, 16);
    body->addWidget(card);
    body->addStretch(1);
    layout->addLayout(body, 1);
    setTabOrder(m_bar->backButton(), m_languageRow);
    setTabOrder(m_languageRow, m_aboutRow);

    connect(m_languageRow, &SettingsRow::clicked, this, [this] { openInterfaceLanguage(); });
    connect(m_aboutRow, &SettingsRow::clicked, this, &setPage::openAbout);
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
