#pragma once

#include "ui/base/app_export.h"
#include "ui/base/result.h"

#include <QString>
#include <QVariantMap>

// A chosen scan language or read voice: the entry's "langId" and the display
// name its row showed. Stored in the settings as compact JSON text with
// "langId" first, {"langId":"en-US","langName":"English(US)"}, and handed
// between pages as a map of the same two texts.
struct APP_EXPORT LanguageSelection {
    QString langId;
    QString langName;

    // The compact JSON text, "langId" then "langName", non-ASCII written as itself.
    QString toJson() const;
    QVariantMap toMap() const;

    // A failure for "" (nothing chosen yet) and for anything that is not a JSON
    // object with text values for both keys, saying which; callers read a
    // damaged setting as if nothing had been chosen.
    static Result<LanguageSelection> fromJson(const QString& json);
    // A failure unless both keys hold texts (an empty map: nothing was chosen).
    static Result<LanguageSelection> fromMap(const QVariantMap& map);

    friend bool operator==(const LanguageSelection&, const LanguageSelection&) = default;
};
