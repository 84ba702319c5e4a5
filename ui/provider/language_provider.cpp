/*
 * Holds the interface language and signals every request to set it.
 */
#include "ui/provider/language_provider.h"

namespace {

QLocale languageOnly(const QLocale& locale) {
    // The caller's region is dropped: de_AT becomes the locale Qt picks for German alone.
    return QLocale(locale.language());
}

} // namespace

LanguageProvider::LanguageProvider(QObject* parent)
    : QObject(parent)
    , m_locale(QLocale::English) {}

QString LanguageProvider::languageCode() const {
    return QLocale::languageToCode(m_locale.language());
}

void LanguageProvider::changeLanguage(const QLocale& locale) {
    m_locale = languageOnly(locale);
    Q_EMIT changed();
}
