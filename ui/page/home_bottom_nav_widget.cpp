#include "ui/page/home_bottom_nav_widget.h"

#include "ui/l10n/control_names.h"
#include "ui/l10n/l10n.h"
#include "ui/languages/language_selection.h"
#include "ui/languages/ui_utils.h"
#include "ui/log/logger_utils.h"
#include "ui/provider/app_scope.h"
#include "ui/provider/ble_result_provider.h"
#include "ui/provider/text_controller.h"
#include "ui/settings/shared_pre_utils.h"
#include "ui/storage/file_utils.h"
#include "ui/theme/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPointer>
#include <QProgressBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr std::array<const char*, HomeBottomNavWidget::kItems> kIcons = {
    ":/assets/images/ic_list_txt_n.png",
    ":/assets/images/ic_list_word_n.png",
    ":/assets/images/ic_list_pdf_n.png",
};

// Without a stored scan language the PDF is set for US English.
const QString kDefaultPdfLanguage = QStringLiteral("en-US");

} // namespace

HomeBottomNavWidget::HomeBottomNavWidget(QWidget* parent)
    : QWidget(parent)
    , m_busyBar(new QProgressBar(this)) {
    setObjectName(QStringLiteral("HomeBottomNavWidget"));
    setAttribute(Qt::WA_StyledBackground);
    const ColorScheme& colors = Theme::colors();
    setStyleSheet(QStringLiteral(R"(
QWidget#HomeBottomNavWidget { background-color: %1; border-top: 1px solid %2; }
QToolButton#exportItem {
    color: %3; background-color: transparent; border-radius: 16px; padding: 6px 20px; min-width: 72px;
}
QToolButton#exportItem:hover { background-color: %4; }
QToolButton#exportItem[highlighted="true"] { color: %5; background-color: %6; font-weight: 600; }
QToolButton#exportItem:focus { border: 2px solid %5; }
QProgressBar#exportBusy { border: none; background-color: transparent; max-height: 3px; }
QProgressBar#exportBusy::chunk { background-color: %5; }
)")
                      .arg(colors.surfaceVariant.name(), colors.outlineVariant.name(),
                           colors.onSurfaceVariant.name(), colors.primaryContainer.name(),
                           colors.primary.name(), colors.secondaryContainer.name()));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_busyBar->setObjectName(QStringLiteral("exportBusy"));
    m_busyBar->setRange(0, 0); // no known end: a moving bar
    m_busyBar->setTextVisible(false);
    m_busyBar->setFixedHeight(3);
    // Keeps its height while hidden, so the bar does not jump when an export starts.
    QSizePolicy keep = m_busyBar->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    m_busyBar->setSizePolicy(keep);
    m_busyBar->hide();
    column->addWidget(m_busyBar);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(8, 6, 8, 8);
    row->setSpacing(8);
    row->addStretch(1);
    for (int index = 0; index < kItems; ++index) {
        auto* item = new QToolButton(this);
        item->setObjectName(QStringLiteral("exportItem"));
        item->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        item->setIcon(QIcon(QString::fromLatin1(kIcons.at(static_cast<size_t>(index)))));
        item->setIconSize(QSize(24, 24));
        item->setCursor(Qt::PointingHandCursor);
        item->setFocusPolicy(Qt::StrongFocus);
        // Plain buttons, not checkable ones: an assistive technology's "press" must start the
        // export exactly as a click does (a checkable button's accessible action only toggles it).
        connect(item, &QToolButton::clicked, this, [this, index] { _onTabTapped(index); });
        m_items.at(static_cast<size_t>(index)) = item;
        row->addWidget(item);
        row->addStretch(1);
    }
    column->addLayout(row);

    m_busyDelay.setSingleShot(true);
    m_busyDelay.setInterval(kBusyDelayMs);
    connect(&m_busyDelay, &QTimer::timeout, this, [this] { m_busyBar->setVisible(m_running > 0); });

    showHighlight();
    retranslate();
}

HomeBottomNavWidget::~HomeBottomNavWidget() = default;

QString HomeBottomNavWidget::platformLine() {
    bool android = false, ios = false, macos = false, windows = false, onLinux = false;
#if defined(Q_OS_ANDROID)
    android = true;
#elif defined(Q_OS_IOS)
    ios = true;
#elif defined(Q_OS_MACOS)
    macos = true;
#elif defined(Q_OS_WIN)
    windows = true;
#elif defined(Q_OS_LINUX)
    onLinux = true;
#endif
    QString line = QStringLiteral("isAndroid:%1, isIOS:%2, isMacOS:%3, isWindows:%4")
                       .arg(LoggerUtils::boolText(android), LoggerUtils::boolText(ios),
                            LoggerUtils::boolText(macos), LoggerUtils::boolText(windows));
    if (onLinux) {
        line += QStringLiteral(", isLinux:true");
    }
    return line;
}

QCoro::Task<void> HomeBottomNavWidget::_onTabTapped(int index) {
    QPointer<HomeBottomNavWidget> self(this);
    AppScope* scope = AppScope::of(this);
    const QString text = scope ? scope->bleResultProvider().textController().text() : QString();
    const S s = S::of(this);
    if (text.isEmpty()) {
        UIUtils::showToast(s.hint_copy_empty());
        Q_EMIT exportFinished(index, QString());
        co_return;
    }
    _currentIndex = index;
    showHighlight();

    exportStarted();
    Result<QString> exported = QString();
    switch (index) {
    case 0:
        exported = co_await FileUtils::textToTXT(text);
        break;
    case 1:
        exported = co_await FileUtils::textToRTF(text);
        break;
    default: {
        const QString stored = co_await SharedPreUtils::getScanLanguage();
        QString langId = kDefaultPdfLanguage;
        if (!stored.isEmpty()) {
            // A damaged setting reads as nothing chosen: the PDF is still written.
            const Result<LanguageSelection> selection = LanguageSelection::fromJson(stored);
            if (selection && !selection.value().langId.isEmpty()) {
                langId = selection.value().langId;
            } else {
                LoggerUtils::d(QStringLiteral("export pdf: unreadable scan language, using ") + langId);
            }
        }
        exported = co_await FileUtils::textToPDF(langId, text);
        break;
    }
    }
    if (self) {
        self->exportEnded();
    }

    const QString path = exported.value();
    if (!exported) {
        UIUtils::showToast(s.hint_write_failed());
    } else {
        LoggerUtils::d(platformLine());
        const Result<void> opened = co_await FileUtils::openFile(path);
        if (!opened) {
            UIUtils::showToast(s.hint_write_success(path));
        }
    }
    if (self) {
        Q_EMIT self->exportFinished(index, path);
    }
}

void HomeBottomNavWidget::showHighlight() {
    for (int i = 0; i < kItems; ++i) {
        QToolButton* item = m_items.at(static_cast<size_t>(i));
        const bool highlighted = i == _currentIndex;
        const QVariant shown = item->property("highlighted");
        if (shown.isValid() && shown.toBool() == highlighted) {
            continue;
        }
        item->setProperty("highlighted", highlighted);
        // Style sheets read dynamic properties only when the widget is polished again.
        item->style()->unpolish(item);
        item->style()->polish(item);
        item->update();
    }
}

bool HomeBottomNavWidget::isHighlighted(int index) const {
    return item(index)->property("highlighted").toBool();
}

void HomeBottomNavWidget::exportStarted() {
    if (m_running++ == 0) {
        m_busyDelay.start();
    }
}

void HomeBottomNavWidget::exportEnded() {
    if (--m_running == 0) {
        m_busyDelay.stop();
        m_busyBar->hide();
    }
}

void HomeBottomNavWidget::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
    QWidget::changeEvent(event);
}

void HomeBottomNavWidget::retranslate() {
    const S s = S::of(this);
    const std::array<QString, kItems> labels = {s.text_txt(), s.text_word(), s.text_pdf()};
    for (int i = 0; i < kItems; ++i) {
        m_items.at(static_cast<size_t>(i))->setText(labels.at(static_cast<size_t>(i)));
    }
    m_busyBar->setAccessibleName(controlName(ControlName::Exporting, locale()));
}
