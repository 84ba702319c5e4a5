#pragma once

#include "ui/base/app_export.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QTranslator;

// The registry of the six interface catalogues (Qt Linguist, compiled into App
// as ":/i18n/messages_<code>.qm"). It resolves locale names to catalogues and
// hands the catalogue of the interface locale to Qt's translator chain, where
// qtTrId (and so every S getter) finds it. The English catalogue always stays
// installed underneath, so a key no other catalogue answers reads in English.
//
// UI thread only, except that the installed catalogues may be read by qtTrId
// from any thread.
class APP_EXPORT MessagesAll {
public:
    // Registers the catalogue for `localeName` (resolved with verifiedLocale
    // against the codes that have one) under its code and the code's canonical
    // form. False, with nothing registered, when no catalogue fits.
    static bool initializeMessages(const QString& localeName);

    // The locale name texts are looked up in: set by every S::load, "en_US" before.
    static QString defaultLocale();
    // Moves the default locale and installs the catalogue registered for it
    // (resolved against the registered names) into the translator chain; with
    // none, only the English catalogue answers. Installing posts
    // QEvent::LanguageChange to every window, which is how open screens retranslate.
    static void setDefaultLocale(const QString& localeName);

    // The catalogue registered for the default locale, or null.
    static QTranslator* currentCatalogue();
    // The catalogue registered under exactly `localeName`, or null.
    static QTranslator* registered(const QString& localeName);
    // Puts the English catalogue into the translator chain if nothing did yet.
    static void ensureEnglishFallback();

    // The codes that have a catalogue: "de", "en", "es", "fr", "it", "ja".
    static QStringList availableCodes();

    // Locale names. Canonical form: the language part, "_" and the region in
    // upper case when the name has a "-" or "_" after its language part
    // (en-us gives en_US); a name without a region stays as it is (de).
    static QString canonicalizedLocale(const QString& localeName);
    // The language part alone, in lower case (de_CH gives de, EN gives en).
    static QString shortLocale(const QString& localeName);
    // The name with a deprecated language code swapped for its pair
    // ("iw"/"he", "in"/"id", "no"/"nb", "tl"/"fil"); other names unchanged.
    static QString deprecatedLocale(const QString& localeName);
    // The first candidate `exists` accepts: the name, its canonical form, its
    // language part, then those three with a deprecated code swapped. None when
    // no candidate passes (an empty name included).
    static std::optional<QString> verifiedLocale(const QString& localeName,
                                                 const std::function<bool(const QString&)>& exists);

    // The catalogue whose code is exactly `localeName`; null for any other text.
    static QTranslator* _findExact(const QString& localeName);
    static bool _messagesExistFor(const QString& locale);
    // Resolves `locale` against _messagesExistFor, then _findExact of the result.
    static QTranslator* _findGeneratedMessagesFor(const QString& locale);
};
