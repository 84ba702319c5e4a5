/*
 * Answers questions about the interface languages from one constant table, by code, by QLocale
 * language or by position. Table order and menu order are separate: positions from indexOf follow
 * the table, while menuPosition only steers inMenuOrder. The pointers and the span handed out
 * refer to static storage, so callers never free them.
 */
#include "ui/l10n/interface_languages.h"

#include <algorithm>

namespace {

// Japanese writes its own name 日本語; the simplified 语 is Chinese and would read as a misprint.
constexpr InterfaceLanguage kLanguages[] = {
    {"en", QLocale::English, "en-US", "English", 0},  {"de", QLocale::German, "de-DE", "Deutsch", 2},
    {"es", QLocale::Spanish, "es-ES", "Español", 5},  {"fr", QLocale::French, "fr-FR", "Français", 3},
    {"it", QLocale::Italian, "it-IT", "Italiano", 4}, {"ja", QLocale::Japanese, "ja-JP", "日本語", 1},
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

// The comparison is case-sensitive and takes the whole code: "de" matches, "DE" and "de-DE" do
// not.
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

QList<const InterfaceLanguage*> InterfaceLanguages::inMenuOrder() {
    QList<const InterfaceLanguage*> menu;
    for (const InterfaceLanguage& language : kLanguages) {
        menu << &language;
    }
    // Sorts pointers, so the table keeps its order. Japanese, last in the table with position 1,
    // moves to second place. The positions must stay distinct, since std::sort leaves the order of
    // equal ones open.
    std::sort(menu.begin(), menu.end(), [](const InterfaceLanguage* a, const InterfaceLanguage* b) {
        return a->menuPosition < b->menuPosition;
    });
    return menu;
}

QString InterfaceLanguages::nativeName(const QString& code) {
    const InterfaceLanguage* language = find(code);
    // UTF-8 here, unlike the plain ASCII codes, because names such as "Español" go beyond ASCII.
    return language ? QString::fromUtf8(language->nativeName) : QString();
}
