#include "host/host_translator.h"

#include <QCoreApplication>

bool HostTranslator::follow(const QLocale& locale) {
    if (locale.language() == m_language) {
        return false;
    }
    m_language = locale.language();
    if (m_installed) {
        QCoreApplication::removeTranslator(&m_translator);
        m_installed = false;
    }
    // The language alone: host_de serves de_CH as well; a language without a catalogue stays English.
    if (m_translator.load(QLocale(m_language), QStringLiteral("host"), QStringLiteral("_"),
                          QStringLiteral(":/host_i18n"))) {
        m_installed = QCoreApplication::installTranslator(&m_translator);
    }
    return true;
}
