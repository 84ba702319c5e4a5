#pragma once

#include "ui/base/app_export.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <span>

// One language the interface speaks: its code (the catalogue's name and the
// stored interface language), its QLocale language, the scan language that
// goes with it by default, its name in its own language (how a reader of it
// recognises it in a list, whatever the interface shows now) and its place
// in the interface-language list.
struct InterfaceLanguage {
    const char* code;
    QLocale::Language language;
    const char* scanLanguageId;
    const char* nativeName;
    int menuPosition;
};

// The six interface languages, listed once: the catalogues, the root's supported
// locales, the language list's display names and the control-name table all
// follow this table. English comes first: it is the fallback everywhere.
class APP_EXPORT InterfaceLanguages {
public:
    // en, de, es, fr, it, ja
    static std::span<const InterfaceLanguage> all();
    static QStringList codes();
    // Languages without a region, in the order of all().
    static QList<QLocale> locales();
    // The entry whose code is exactly `code`; null for any other text.
    static const InterfaceLanguage* find(const QString& code);
    // The position in all() of `language`; -1 when the interface does not speak it.
    static int indexOf(QLocale::Language language);
    // The six in the order the interface-language list shows them: English, Japanese,
    // German, French, Italian, Spanish.
    static QList<const InterfaceLanguage*> inMenuOrder();
    // The name of `code`'s language in that language ("Deutsch" for "de"); "" for any other text.
    static QString nativeName(const QString& code);
};
