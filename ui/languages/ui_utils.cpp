#include "ui/languages/ui_utils.h"

#include "plugins/api/package_info_plugin.h"
#include "ui/base/app_runtime.h"
#include "ui/l10n/interface_languages.h"
#include "ui/log/logger_utils.h"
#include "ui/settings/shared_pre_utils.h"
#include "ui/widgets/toast_overlay.h"

#include <QFile>

#include <utility>

QCoro::Task<QList<LanguageEntry>> UIUtils::getConfigLanguages(QString asset) {
    QFile file(asset);
    if (!file.open(QIODevice::ReadOnly)) {
        LoggerUtils::d(QStringLiteral("get config languages failed: ") + asset + QStringLiteral(" ") +
                       file.errorString());
        co_return {};
    }
    Result<QList<LanguageEntry>> entries = LanguageEntry::listFromJson(file.readAll());
    if (!entries) {
        LoggerUtils::d(QStringLiteral("get config languages failed: ") + asset + QStringLiteral(" ") +
                       entries.error());
        co_return {};
    }
    co_return std::move(entries).value();
}

QString UIUtils::defaultConfigLanguage(const QString& appLanguage, const QList<LanguageEntry>& entries) {
    const InterfaceLanguage* language = InterfaceLanguages::find(appLanguage);
    if (!language) {
        return {};
    }
    const QString id = QString::fromLatin1(language->scanLanguageId);
    for (const LanguageEntry& entry : entries) {
        if (entry.langId == id) {
            return id;
        }
    }
    return {};
}

QCoro::Task<QString> UIUtils::getDefaultConfigLanguage(QString asset) {
    const QList<LanguageEntry> entries = co_await getConfigLanguages(std::move(asset));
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
    return QLocale(language ? language->language : QLocale::English);
}

QCoro::Task<QString> UIUtils::getVersionName() {
    const std::shared_ptr<PackageInfoPlugin> packageInfo = AppRuntime::plugin<PackageInfoPlugin>();
    if (!packageInfo) {
        LoggerUtils::d(QStringLiteral("get version name failed: no package information"));
        co_return QString();
    }
    co_return packageInfo->version();
}

void UIUtils::showToast(const QString& text) {
    LoggerUtils::d(QStringLiteral("show toast:") + text);
    if (ToastOverlay* overlay = ToastOverlay::current()) {
        overlay->showToast(text);
    }
}

void UIUtils::showToastOnce(const QString& text) {
    const ToastOverlay* overlay = ToastOverlay::current();
    if (overlay && overlay->visibleText() == text) {
        return;
    }
    showToast(text);
}
