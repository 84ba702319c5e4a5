/*
 * Lists the interface languages by name and turns a pick into a change of language. The
 * constructor fills the names, the codes and the model's rows in one pass, so one index means the
 * same language in all of them. build() marks the language in force and sets the texts; it runs at
 * the end of construction and again on a language or locale change. pick() switches the language,
 * stores its code and pops the page with the picked name.
 */
#include "ui/page/setland_page.h"

#include "ui/l10n/interface_languages.h"
#include "ui/l10n/l10n.h"
#include "ui/provider/app_scope.h"
#include "ui/provider/language_provider.h"
#include "ui/settings/shared_pre_utils.h"
#include "ui/theme/theme.h"
#include "ui/widgets/navigator.h"
#include "ui/widgets/page_top_bar.h"
#include "ui/widgets/selection_list.h"
#include "ui/widgets/selection_list_model.h"

#include <QEvent>
#include <QFrame>
#include <QToolButton>
#include <QVBoxLayout>

setlandPage::setlandPage(QWidget* parent)
    : Page(parent)
    , m_bar(new PageTopBar(this))
    , m_list(nullptr)
    , m_model(new SelectionListModel(this)) {
    setObjectName(QStringLiteral("setlandPage"));
    setFocusPolicy(Qt::NoFocus);
    const ColorScheme& colors = Theme::colors();

    // The names are the languages' own: a reader finds their language whatever the interface shows.
    QList<SelectionListModel::Row> rows;
    for (const InterfaceLanguage* language : InterfaceLanguages::inMenuOrder()) {
        const QString name = QString::fromUtf8(language->nativeName);
        m_languageNames << name;
        m_codes << QString::fromLatin1(language->code);
        rows.append({name, SelectionListModel::fold(name)});
    }
    m_model->setRows(std::move(rows));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("setlandCard"));
    card->setStyleSheet(QStringLiteral("QFrame#setlandCard { background-color: %1; border: 1px solid %2; "
                                       "border-radius: 16px; }")
                            .arg(colors.surface.name(), colors.outlineVariant.name()));
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(0, 6, 0, 6);
    m_list = new SelectionList(card);
    m_list->setModel(m_model);
    // Six rows: the card is as tall as they are, not the whole page.
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    cardLayout->addWidget(m_list);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(16, 0, 16, 16);
    body->addWidget(card);
    body->addStretch(1);
    layout->addLayout(body, 1);
    // Measured after the model has its rows, since the height comes from row 0. Six rows of 40
    // pixels would fix the list at 242.
    const int rowHeight = m_list->sizeHintForRow(0);
    m_list->setFixedHeight(rowHeight * static_cast<int>(m_languageNames.size()) + 2);
    setTabOrder(m_bar->backButton(), m_list);
    // The list reports a row of the model as shown, while pick() indexes m_codes, which follows
    // the source rows.
    connect(m_list, &SelectionList::picked, this, [this](int row) { pick(m_model->sourceRowOf(row)); });
    build();
}

void setlandPage::build() {
    const QString code = QLocale::languageToCode(locale().language());
    // A language outside the list gives -1, and the name marked before stays.
    const qsizetype index = m_codes.indexOf(code);
    if (index >= 0) {
        m_currentName = m_languageNames.at(index);
    }
    m_model->setMarkedText(m_currentName);
    m_bar->setTitle(S::of(this).text_interface_language());
    m_bar->retranslate(locale());
    m_list->setAccessibleName(S::of(this).text_interface_language());
}

void setlandPage::pick(int index) {
    // m_closing turns away a second pick once the page has asked to be popped; the range check
    // covers a row that maps to no language.
    if (m_closing || index < 0 || index >= m_codes.size()) {
        return;
    }
    const InterfaceLanguage* language = InterfaceLanguages::find(m_codes.at(index));
    const QLocale newLanguage(language->language);
    if (AppScope* scope = AppScope::of(this)) {
        // Every open screen shows its texts in the new language from its next frame on.
        scope->languageProvider().changeLanguage(newLanguage);
    }
    // Not awaited: the store logs its own outcome; the running interface keeps the language anyway.
    SharedPreUtils::setAppLanguage(m_codes.at(index));
    Navigator* navigator = Navigator::of(this);
    // Popped only while on top, or the call would close another page. m_closing is set first, so a
    // pick arriving during the pop does nothing.
    if (navigator && navigator->top() == this) {
        m_closing = true;
        navigator->pop(m_languageNames.at(index));
    }
}

void setlandPage::showEvent(QShowEvent* event) {
    Page::showEvent(event);
    // With no row marked the index is negative, and the list starts at its first row.
    const int marked = m_model->markedRow();
    m_list->placeAt(marked >= 0 ? marked : 0);
}

void setlandPage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::LocaleChange) {
        build();
    }
    Page::changeEvent(event);
}
