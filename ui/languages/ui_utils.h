#pragma once

#include "ui/base/app_export.h"
#include "ui/languages/language_entry.h"

#ifndef Q_MOC_RUN // moc cannot parse the C++20 library headers QCoro pulls in
#include <QCoroTask>
#endif
#include <QList>
#include <QLocale>
#include <QString>

// Helpers the screens and the scanner link share: the language list asset,
// the default scan language, interface locales, the version and toasts.
class APP_EXPORT UIUtils {
public:
    // The language list packed into App.
    static QString languageAsset() { return QStringLiteral(":/assets/config/language.json"); }

    // The entries of the language list asset, in asset order. A missing or
    // damaged asset (not JSON, "language" not a list, an entry without a text
    // "langId") gives a failure saying why, already logged once as "get config
    // languages failed: ..."; a screen then shows no languages. `asset` is for tests.
    static QCoro::Task<Result<QList<LanguageEntry>>> getConfigLanguages(QString asset = languageAsset());

    // The scan language that goes with the stored interface language: "en-US"
    // for "en", "ja-JP" for "ja", "de-DE", "fr-FR", "it-IT", "es-ES" likewise,
    // if the list holds that identifier; otherwise "". With an empty list the
    // settings are not read. Logs "get default config language:" + the result.
    static QCoro::Task<QString> getDefaultConfigLanguage(QString asset = languageAsset());
    // The walk behind it: the identifier paired with `appLanguage` (compared
    // exactly) when one of `entries` has it, else "".
    static QString defaultConfigLanguage(const QString& appLanguage, const QList<LanguageEntry>& entries);

    // The interface locale for a stored code: "ja", "de", "fr", "it" and "es"
    // give that language; every other text ("en", "", "JA", "zh") gives English.
    static QLocale getLocaleLanguage(const QString& code);

    // The application's version as the package-information plug-in reports it
    // ("1.0.0"). A failure, logged once, when no such plug-in is registered;
    // the about page then keeps the version it shows.
    static QCoro::Task<Result<QString>> getVersionName();

    // Logs "show toast:" + text, then shows the text for 2 seconds centred over
    // the current page. Returns at once.
    static void showToast(const QString& text);
    // The same, unless that very text is on screen already: for a report that a
    // page may have just given for the same event.
    static void showToastOnce(const QString& text);
};
