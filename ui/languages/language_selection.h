#pragma once

#include "ui/base/app_export.h"

#include <QString>
#include <QVariantMap>

#include <optional>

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

    // None for "" (nothing chosen yet) and for anything that is not a JSON
    // object with text values for both keys; a damaged setting then reads as
    // if nothing had been chosen.
    static std::optional<LanguageSelection> fromJson(const QString& json);
    // None unless both keys hold texts.
    static std::optional<LanguageSelection> fromMap(const QVariantMap& map);

    friend bool operator==(const LanguageSelection&, const LanguageSelection&) = default;
};
