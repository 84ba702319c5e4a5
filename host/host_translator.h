#pragma once

#include <QLocale>
#include <QTranslator>

// The host window's own texts (menu, About box) in the interface language. App
// owns the interface language: when the user picks one, App makes it the
// default QLocale and swaps its catalogues, which sends every window a
// LanguageChange. The host cannot ask App (it never includes it), so on that
// event it reads the default locale and installs its own small catalogue
// (host/l10n/host_<language>.ts) for that language; English is the source text.
class HostTranslator {
public:
    // Installs the catalogue of `locale`'s language in place of the current one.
    // False, and nothing done, when that language is the one already followed.
    bool follow(const QLocale& locale);
    QLocale::Language language() const { return m_language; }

private:
    QTranslator m_translator; // uninstalls itself when it goes
    QLocale::Language m_language = QLocale::English;
    bool m_installed = false;
};
