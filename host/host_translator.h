#pragma once

#include <QLocale>
#include <QString>
#include <QTranslator>

// The host window's own texts (menu, About box) in the interface language. App
// owns the interface language: when the user picks one, App makes it the
// default QLocale and swaps its catalogues, which sends every window a
// LanguageChange. The host cannot ask App (it never includes it), so on that
// event it reads the default locale and loads its own small catalogue
// (host/l10n/host_<language>.ts) for that language; English is the source text.
// The catalogue is kept here, not installed in the application: installing it
// would send App's screens a LanguageChange of their own, and a rebuild with it.
class HostTranslator {
public:
    // Loads the catalogue of `locale`'s language in place of the current one.
    // False, and nothing done, when that language is the one already followed.
    bool follow(const QLocale& locale);
    QLocale::Language language() const { return m_language; }

    // `source` (a text of the context "MainHostWindow") in the language followed.
    QString text(const char* source) const;

private:
    QTranslator m_translator;
    QLocale::Language m_language = QLocale::English;
    bool m_loaded = false;
};
