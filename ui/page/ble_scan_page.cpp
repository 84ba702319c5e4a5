#include "ui/page/ble_scan_page.h"

#include "ui/l10n/l10n.h"
#include "ui/languages/ui_utils.h"
#include "ui/link/ble_helper.h"
#include "ui/log/logger_utils.h"
#include "ui/provider/app_scope.h"
#include "ui/provider/ble_state_provider.h"
#include "ui/theme/theme.h"
#include "ui/widgets/my_frame_widget.h"
#include "ui/widgets/navigator.h"
#include "ui/widgets/page_top_bar.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

BleScanPage::BleScanPage(QWidget* parent)
    : Page(parent)
    , m_bar(new PageTopBar(this))
    , m_animation(nullptr)
    , m_searching(nullptr)
    , m_instructions(nullptr) {
    setObjectName(QStringLiteral("BleScanPage"));
    const ColorScheme& colors = Theme::colors();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);

    // The panel with rounded corners that fills the rest of the page.
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("bleScanPanel"));
    panel->setStyleSheet(QStringLiteral("QFrame#bleScanPanel { background-color: %1; border-radius: 16px; }")
                             .arg(colors.surfaceVariant.name()));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(24, 40, 24, 24);
    column->setSpacing(20);
    m_animation = new MyFrameWidget(panel);
    m_searching = new QLabel(panel);
    m_searching->setAlignment(Qt::AlignCenter);
    m_searching->setWordWrap(true);
    QFont searchingFont = m_searching->font();
    searchingFont.setPointSizeF(searchingFont.pointSizeF() * 1.1);
    m_searching->setFont(searchingFont);
    m_instructions = new QLabel(panel);
    m_instructions->setWordWrap(true);
    m_instructions->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_instructions->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont smaller = m_instructions->font();
    smaller.setPointSizeF(smaller.pointSizeF() * 0.9);
    m_instructions->setFont(smaller);
    // A style sheet, not the palette: the root's style sheet sets every widget's text colour.
    m_instructions->setStyleSheet(QStringLiteral("color: %1;").arg(colors.onSurfaceVariant.name()));
    column->addWidget(m_animation);
    column->addWidget(m_searching);
    column->addWidget(m_instructions);
    column->addStretch(1);
    auto* panelMargin = new QVBoxLayout;
    panelMargin->setContentsMargins(16, 0, 16, 16);
    panelMargin->addWidget(panel);
    layout->addLayout(panelMargin, 1);

    retranslate();
}

BleScanPage::~BleScanPage() = default;

QToolButton* BleScanPage::backButton() const {
    return m_bar->backButton();
}

QLabel* BleScanPage::titleLabel() const {
    return m_bar->titleLabel();
}

void BleScanPage::initState() {
    // Listens from now on; the first build reacts to the state it finds.
    if (AppScope* scope = AppScope::of(this)) {
        m_state = &scope->bleStateProvider();
        connect(m_state, &BLEStateProvider::changed, this, &BleScanPage::rebuild);
    }
    rebuild();
    // After the first frame: check the adapter, which starts a scan unless one runs or a connection is
    // pending.
    BLEHelper::INSTANCE.checkBLE();
}

void BleScanPage::rebuild() {
    if (m_closing || !m_state) {
        return;
    }
    switch (m_state->state()) {
    case LinkState::Connected:
        LoggerUtils::d(QStringLiteral("蓝牙已连接"));
        closePage();
        break;
    case LinkState::NotConnected:
        UIUtils::showToast(S::of(this).text_ble_connect_failed());
        closePage();
        break;
    case LinkState::Connecting:
    case LinkState::NotPublished:
        break; // still searching
    }
}

void BleScanPage::closePage() {
    Navigator* navigator = Navigator::of(this);
    // Only ever this page: never one that was pushed over it, never the home page below.
    if (!navigator || navigator->top() != this) {
        return;
    }
    m_closing = true;
    navigator->maybePop();
}

void BleScanPage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
    Page::changeEvent(event);
}

void BleScanPage::retranslate() {
    const S s = S::of(this);
    m_bar->setTitle(s.text_ble_connect());
    m_bar->retranslate(locale());
    m_searching->setText(s.text_scan_scanpan());
    m_instructions->setText(s.text_scan_for_pc());
}
