/*
 * Swaps the toolkit's own translation catalogue when the interface locale changes. At most one
 * translator is installed by a delegate at a time, and the delegate owns it for as long as the
 * application uses it.
 */
#include "ui/l10n/qt_localization_delegate.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

QtLocalizationDelegate::QtLocalizationDelegate(QString catalogue)
    : m_catalogue(std::move(catalogue)) {}

QtLocalizationDelegate::~QtLocalizationDelegate() {
    if (m_translator) {
        QCoreApplication::removeTranslator(m_translator.get());
    }
}

bool QtLocalizationDelegate::isSupported(const QLocale&) const {
    // English is built in; a language without a catalogue simply keeps the English texts.
    return true;
}

void QtLocalizationDelegate::load(const QLocale& locale) {
    // The old catalogue goes first, so English or a locale without a catalogue ends with none of
    // its texts left over.
    if (m_translator) {
        QCoreApplication::removeTranslator(m_translator.get());
        m_translator.reset();
    }
    if (locale.language() == QLocale::English) {
        return;
    }
    auto translator = std::make_unique<QTranslator>();
    if (translator->load(locale, m_catalogue, QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // Moving the unique_ptr keeps the object's address, so the installed pointer stays valid.
        QCoreApplication::installTranslator(translator.get());
        m_translator = std::move(translator);
    }
}
