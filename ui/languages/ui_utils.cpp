/*
 * Loads the language list, derives the default scan language from it, maps interface codes to
 * locales, and gives out the version and toasts. The class holds no state of its own. For the
 * default, the list is loaded first and the stored interface language is then matched against it;
 * a step that finds nothing leads to an empty text.
 */
#include "ui/languages/ui_utils.h"

#include "plugins/api/package_info_plugin.h"
#include "ui/base/app_runtime.h"
#include "ui/l10n/interface_languages.h"
#include "ui/log/logger_utils.h"
#include "ui/settings/shared_pre_utils.h"
#include "ui/widgets/toast_overlay.h"

#include <QFile>

#include <utility>

// The path is taken by value because a coroutine's frame keeps its own copy, while a reference
// could outlive the caller's string.
QCoro::Task<Result<QList<LanguageEntry>>> UIUtils::getConfigLanguages(QString asset) {
    QFile file(asset);
    Result<QList<LanguageEntry>> entries = file.open(QIODevice::ReadOnly)
                                               ? LanguageEntry::listFromJson(file.readAll())
                                               : Result<QList<LanguageEntry>>::failure(file.errorString());
    if (!entries) {
        LoggerUtils::d(QStringLiteral("get config languages failed: ") + asset + QStringLiteral(" ") +
                       entries.error());
    }
    co_return entries;
}

QString UIUtils::defaultConfigLanguage(const QString& appLanguage, const QList<LanguageEntry>& entries) {
    const InterfaceLanguage* language = InterfaceLanguages::find(appLanguage);
    if (!language) {
        return {};
    }
    // The pairing alone is not enough: the list must offer the identifier too. For "de" the id is
    // "de-DE", returned if an entry has exactly that langId, otherwise the result is empty.
    const QString id = QString::fromLatin1(language->scanLanguageId);
    for (const LanguageEntry& entry : entries) {
        if (entry.langId == id) {
            return id;
        }
    }
    return {};
}

QCoro::Task<QString> UIUtils::getDefaultConfigLanguage(QString asset) {
    // Without the list (logged by the call) there is no default to find.
    const QList<LanguageEntry> entries = (co_await getConfigLanguages(std::move(asset))).value();
    QString result;
    if (!entries.isEmpty()) {
        const QString appLanguage = co_await SharedPreUtils::getAppLanguage();
        result = defaultConfigLanguage(appLanguage, entries);
    }
    LoggerUtils::d(QStringLiteral("get default config language:") + result);
    co_return result;
}

QLocale UIUtils::getLocaleLanguage(const QString& code) {
    const InterfaceLanguage* language = InterfaceLanguages::find(code);
    // An unknown code leaves a null pointer, which falls back to English here, whereas
    // defaultConfigLanguage() answers it with an empty text.
    return QLocale(language ? language->language : QLocale::English);
}

QCoro::Task<Result<QString>> UIUtils::getVersionName() {
    // Holding the shared_ptr keeps the plug-in alive until its version has been read.
    const std::shared_ptr<PackageInfoPlugin> packageInfo = AppRuntime::plugin<PackageInfoPlugin>();
    if (!packageInfo) {
        const QString why = QStringLiteral("no package information");
        LoggerUtils::d(QStringLiteral("get version name failed: ") + why);
        co_return Result<QString>::failure(why);
    }
    co_return packageInfo->version();
}

void UIUtils::showToast(const QString& text) {
    LoggerUtils::d(QStringLiteral("show toast:") + text);
    // Without an overlay the text is only logged.
    if (ToastOverlay* overlay = ToastOverlay::current()) {
        overlay->showToast(text);
    }
}

void UIUtils::showToastOnce(const QString& text) {
    const ToastOverlay* overlay = ToastOverlay::current();
    // Only the text visible now is compared, so the same text shows again once it has gone.
    // Without an overlay the call still goes on to showToast(), which logs it.
    if (overlay && overlay->visibleText() == text) {
        return;
    }
    showToast(text);
}
