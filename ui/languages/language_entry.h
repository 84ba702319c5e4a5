#pragma once

#include "ui/base/app_export.h"
#include "ui/base/result.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// One language of the language list asset (assets/config/language.json): the
// identifier the pen, the speech synthesizer and the PDF font go by, and its
// display name in each interface language under "subname_" + code.
struct APP_EXPORT LanguageEntry {
    QString langId;
    // Interface code ("en", "ja", "de", "fr", "it", "es") to display name.
    QMap<QString, QString> subnames;

    // The six interface codes, in the asset's key order: en, ja, de, fr, it, es.
    static QStringList interfaceCodes();
    // "subname_" + code: the asset key of the display name in that interface language.
    static QString subnameKey(const QString& code);

    // The display name in the interface language `code`; "" when the entry has none.
    QString subname(const QString& code) const { return subnames.value(code); }
    // The entry as the asset holds it: "langId" and the "subname_" texts.
    QVariantMap toMap() const;

    // Decodes the asset's text: an object whose "language" is a list of objects,
    // each with a text "langId"; its "subname_" texts are taken as they are.
    // Other keys are not read. On any fault the result is a failure that says
    // what was wrong.
    static Result<QList<LanguageEntry>> listFromJson(const QByteArray& json);

    friend bool operator==(const LanguageEntry&, const LanguageEntry&) = default;
};
