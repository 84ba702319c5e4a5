#pragma once

#include "ui/base/app_export.h"
#include "ui/base/result.h"
#include "ui/settings/reading_display.h"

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
    // Typing each scanned line into the window the user works in (off at first), and what follows
    // each typed line: "space", "newline" or "none".
    bool keyTypeIntoWindows = false;
    QString keyTypeAfterLine = QString::fromLatin1(kAfterLineSpace);
    // Each scanned line kept on a line of its own, and spelling checked in the scan language.
    bool keyLinePerScan = false;
    bool keySpellCheck = true;
    // Each scanned line read aloud as it arrives (off at first).
    bool keySpeakEachLine = false;
    // How the text area shows the text (size, spacing, font, tint, reading line): one object.
    ReadingDisplay keyReading;
    // The members after the first six are optional in the file: a file without them reads as the
    // defaults, and they are written only when they differ from the defaults, so a user who never
    // touches them keeps the six-member file of earlier releases.

    static constexpr char kAfterLineSpace[] = "space";
    static constexpr char kAfterLineNewLine[] = "newline";
    static constexpr char kAfterLineNone[] = "none";

    // Fills every field from a decoded JSON object. Reading is strict: a missing
    // key of the first six, a null or a wrong type (a whole number such as 1 where keyPlaySpeed
    // wants 1.0) gives a failure that describes it; so does a later member that is present
    // with a wrong type or an unknown value. Unknown members are ignored. Never throws.
    static Result<CacheInfo> fromJson(const nlohmann::ordered_json& map);
    // The six members in file order, then the later members that differ from their defaults.
    nlohmann::ordered_json toJson() const;

    // Decodes the UTF-8 bytes of cache.txt; fails like fromJson, and also when the
    // bytes are not JSON or not an object.
    static Result<CacheInfo> fromJsonText(const QByteArray& utf8);
    // The compact form written to cache.txt: no spaces, no line breaks, non-ASCII
    // as itself, keyPlaySpeed always with a fraction part or an exponent.
    QByteArray toJsonText() const;

    bool operator==(const CacheInfo& other) const = default;
};
