#include "ui/l10n/interface_languages.h"

namespace {

constexpr InterfaceLanguage kLanguages[] = {
    {"en", QLocale::English, "en-US"}, {"de", QLocale::German, "de-DE"},  {"es", QLocale::Spanish, "es-ES"},
    {"fr", QLocale::French, "fr-FR"},  {"it", QLocale::Italian, "it-IT"}, {"ja", QLocale::Japanese, "ja-JP"},
};

} // namespace

std::span<const InterfaceLanguage> InterfaceLanguages::all() {
    return kLanguages;
}

QStringList InterfaceLanguages::codes() {
    QStringList codes;
    for (const InterfaceLanguage& language : kLanguages) {
        codes << QString::fromLatin1(language.code);
    }
    return codes;
}

QList<QLocale> InterfaceLanguages::locales() {
    QList<QLocale> locales;
    for (const InterfaceLanguage& language : kLanguages) {
        locales << QLocale(language.language);
    }
    return locales;
}

const InterfaceLanguage* InterfaceLanguages::find(const QString& code) {
    for (const InterfaceLanguage& language : kLanguages) {
        if (code == QLatin1String(language.code)) {
            return &language;
        }
    }
    return nullptr;
}

int InterfaceLanguages::indexOf(QLocale::Language language) {
    for (int index = 0; index < static_cast<int>(std::size(kLanguages)); ++index) {
        if (kLanguages[index].language == language) {
            return index;
        }
    }
    return -1;
}
