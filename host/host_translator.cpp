#include "host/host_translator.h"

bool HostTranslator::follow(const QLocale& locale) {
    if (locale.language() == m_language) {
        return false;
    }
    m_language = locale.language();
    // The language alone: host_de serves de_CH as well; a language without a catalogue stays English.
    m_loaded = m_language != QLocale::English &&
               m_translator.load(QLocale(m_language), QStringLiteral("host"), QStringLiteral("_"),
                                 QStringLiteral(":/host_i18n"));
    return true;
}

QString HostTranslator::text(const char* source) const {
    const QString translated = m_loaded ? m_translator.translate("MainHostWindow", source) : QString();
    return translated.isEmpty() ? QString::fromUtf8(source) : translated;
}
