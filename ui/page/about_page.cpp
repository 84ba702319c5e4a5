/*
 * Lays out the about page once, in the constructor, and keeps the setting of texts apart in
 * build(), which can run again at any time. It runs at the end of construction, when the version
 * lookup started by initState() succeeds, and on a language change. The links start coroutines
 * that nothing awaits, so these may outlive the page and must not rely on it after a wait.
 */
#include "ui/page/about_page.h"

#include "ui/base/app_settings.h"
#include "ui/l10n/l10n.h"
#include "ui/languages/ui_utils.h"
#include "ui/log/logger_utils.h"
#include "ui/storage/file_utils.h"
#include "ui/theme/theme.h"
#include "ui/widgets/page_card.h"
#include "ui/widgets/page_top_bar.h"

#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A link drawn as underlined text in the link colour; a button underneath, so keyboard and
// screen reader users press it like any other.
QPushButton* makeLink(QWidget* parent) {
    auto* link = new QPushButton(parent);
    link->setFlat(true);
    link->setCursor(Qt::PointingHandCursor);
    QFont font = link->font();
    font.setUnderline(true);
    link->setFont(font);
    link->setStyleSheet(QStringLiteral("QPushButton { font-weight: normal; padding: 4px 8px; }"));
    return link;
}

} // namespace

// The labels and the website link start as null because their parent, the card, is made only in
// the body.
aboutPage::aboutPage(QWidget* parent)
    : Page(parent)
    , m_bar(new PageTopBar(this))
    , m_name(nullptr)
    , m_versionLabel(nullptr)
    , m_copyright(nullptr)
    , m_website(nullptr)
    , m_userAgreement(makeLink(this))
    , m_privacyPolicy(makeLink(this)) {
    setObjectName(QStringLiteral("aboutPage"));
    // The page itself takes no keyboard focus; the links and the back button are the stops.
    setFocusPolicy(Qt::NoFocus);
    const ColorScheme& colors = Theme::colors();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);

    auto* card = new PageCard(QStringLiteral("aboutCard"), this);
    card->setFixedHeight(200);
    QVBoxLayout* lines = card->column();
    lines->setContentsMargins(16, 16, 16, 16);
    lines->setSpacing(6);
    m_name = new QLabel(card);
    QFont nameFont = m_name->font();
    // Relative to the inherited size: 10 points become 14.
    nameFont.setPointSizeF(nameFont.pointSizeF() * 1.4);
    nameFont.setWeight(QFont::DemiBold);
    m_name->setFont(nameFont);
    m_versionLabel = new QLabel(card);
    m_copyright = new QLabel(card);
    m_copyright->setWordWrap(true);
    // Set through a style sheet because the root's own style sheet decides text colours over the
    // palette.
    m_copyright->setStyleSheet(QStringLiteral("color: %1;").arg(colors.onSurfaceVariant.name()));
    m_website = makeLink(card);
    // This stretch and the equal one after the website link centre the lines in the card's fixed
    // height.
    lines->addStretch(1);
    for (QLabel* label : {m_name, m_versionLabel, m_copyright}) {
        label->setAlignment(Qt::AlignCenter);
        lines->addWidget(label);
    }
    lines->addWidget(m_website, 0, Qt::AlignHCenter);
    lines->addStretch(1);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(16, 0, 16, 16);
    body->setSpacing(4);
    body->addWidget(card);
    // Takes up the spare height, which keeps the two agreement links at the bottom.
    body->addStretch(1);
    body->addWidget(m_userAgreement, 0, Qt::AlignHCenter);
    body->addWidget(m_privacyPolicy, 0, Qt::AlignHCenter);
    layout->addLayout(body, 1);
    // Qt's default order is that of creation, which would put the website link after the agreement
    // links made in the initializer list. Each call continues from the widget the previous one
    // placed, so the order of the calls matters.
    setTabOrder(m_bar->backButton(), m_website);
    setTabOrder(m_website, m_userAgreement);
    setTabOrder(m_userAgreement, m_privacyPolicy);

    connect(m_website, &QPushButton::clicked, this, [this] { openWebsite(); });
    connect(m_userAgreement, &QPushButton::clicked, this,
            [] { _openAgreementPage(QStringLiteral("assets/agreement/user_agreement.html")); });
    connect(m_privacyPolicy, &QPushButton::clicked, this,
            [] { _openAgreementPage(QStringLiteral("assets/agreement/privacy_agreement.html")); });
    // Must stay last: build() uses every label and link without a null check.
    build();
}

void aboutPage::initState() {
    // The dropped task still runs to its end: a QCoro task starts at once and does not need its
    // handle.
    _initVersion();
}

// Only sets texts and creates nothing, so repeated calls are harmless. A new text belongs here,
// not in the constructor, or it would keep the old language.
void aboutPage::build() {
    const S s = S::of(this);
    m_bar->setTitle(s.text_about());
    m_bar->retranslate(locale());
    m_name->setText(s.title_app_name());
    m_versionLabel->setText(s.text_version(m_version));
    m_copyright->setText(s.text_copyright());
    // The address that opens, shown as it is: the application's setting, the same in every language.
    m_website->setText(AppSettings::websiteAddress());
    m_userAgreement->setText(s.text_user_agreement());
    m_privacyPolicy->setText(s.text_user_policy());
}

QCoro::Task<void> aboutPage::_initVersion() {
    // The page can be deleted during the wait, so `self` is tested first afterwards, before any
    // member is touched.
    const QPointer<aboutPage> self(this);
    const Result<QString> version = co_await UIUtils::getVersionName();
    if (!self || !version || version.value().isEmpty()) {
        co_return; // gone, or no version to be had (logged by the call): "1.0.0" stays
    }
    m_version = version.value();
    build();
}

// `path` is taken by value so that the coroutine keeps its own copy across the wait.
QCoro::Task<void> aboutPage::_openAgreementPage(QString path) {
    // The path names the agreement by its HTML asset; what opens is the PDF.
    if (path.endsWith(QLatin1String("privacy_agreement.html"))) {
        co_await FileUtils::openAssetsPDF(QStringLiteral("privacy_agreement"),
                                          QStringLiteral("assets/agreement/privacy_agreement.pdf"));
    } else {
        // Every path without the privacy ending lands here, an empty one included.
        co_await FileUtils::openAssetsPDF(QStringLiteral("user_agreement"),
                                          QStringLiteral("assets/agreement/user_agreement.pdf"));
    }
}

QCoro::Task<void> aboutPage::openWebsite() {
    // Nothing here touches the page after the wait: it may be gone by then.
    const Result<void> opened = co_await FileUtils::openURL();
    if (!opened) {
        LoggerUtils::d(QStringLiteral("无法打开 ") + AppSettings::websiteAddress());
    }
}

void aboutPage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        // Texts set from code do not follow a language change by themselves; m_version is kept, so
        // no new lookup is needed.
        build();
    }
    Page::changeEvent(event);
}
