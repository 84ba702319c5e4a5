/*
 * Serves the built-in settings from one constant table, which lookups by key search row by row;
 * the named getters go through the same lookup.
 */
#include "ui/base/app_settings.h"

#include <array>

namespace {

constexpr std::array kSettings{
    AppSetting{AppSettings::kWebsiteAddress, QMetaType::QString, "https://www.orbiwand.com/"},
};

} // namespace

std::span<const AppSetting> AppSettings::table() {
    return kSettings;
}

QVariant AppSettings::value(const QString& key) {
    for (const AppSetting& setting : kSettings) {
        if (key == QLatin1String(setting.key)) {
            QVariant value(QString::fromUtf8(setting.value));
            // Each row stores its value as text, so the row's type decides what the caller gets.
            value.convert(QMetaType(setting.type));
            return value;
        }
    }
    return {};
}

QString AppSettings::websiteAddress() {
    return value(QLatin1String(kWebsiteAddress)).toString();
}
