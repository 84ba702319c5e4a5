#pragma once

#include "ui/base/app_export.h"

#include <QByteArray>
#include <QString>

#include <nlohmann/json_fwd.hpp>

// The settings record kept in cache.txt. The field names are the keys of the
// file, and the order of the fields is the order of its members.
struct APP_EXPORT CacheInfo {
    QString keyLocal = QStringLiteral("en");
    QString keySelectLanguage;
    bool keySetInit = false;
    QString keyScanLanguage;
    QString keySynthesisLanguage;
    double keyPlaySpeed = 0.5;
    // Added later: a file written before they existed lacks them, and reads with these defaults.
    bool keyLinePerScan = false;
    bool keySpellCheck = true;

    // Fills every field from a decoded JSON object. Reading is strict: a missing
    // key, a null or a wrong type (a whole number such as 1 where keyPlaySpeed
    // wants 1.0) throws std::exception with a description; only the keys added
    // after the first six may be missing. Unknown members are ignored.
    static CacheInfo fromJson(const nlohmann::ordered_json& map);
    // The members in file order (the later keys only when they are not their defaults).
    nlohmann::ordered_json toJson() const;

    // Decodes the UTF-8 bytes of cache.txt; throws like fromJson, and also when the
    // bytes are not JSON or not an object.
    static CacheInfo fromJsonText(const QByteArray& utf8);
    // The compact form written to cache.txt: no spaces, no line breaks, non-ASCII
    // as itself, keyPlaySpeed always with a fraction part or an exponent.
    QByteArray toJsonText() const;

    bool operator==(const CacheInfo& other) const = default;
};
