/*
 * Converts the settings record to and from the JSON text of cache.txt. Reading runs from the bytes
 * through the parser to readRecord(), whose helpers throw at the first bad member; the two public
 * readers turn that into a failed Result. Writing leaves out optional members that hold their
 * defaults, and reading fills them in again from a fresh record. The JSON type keeps insertion
 * order, so the order of the assignments in toJson() is the order in the file.
 */
#include "ui/settings/cache_info.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <stdexcept>
#include <string>

namespace {

using Json = nlohmann::ordered_json;

// The returned reference points into `map`, so it must not outlive it.
const Json& member(const Json& map, const char* key) {
    const auto found = map.find(key);
    if (found == map.end()) {
        throw std::runtime_error(std::string("missing key ") + key);
    }
    return *found;
}

// Builds messages such as "keySetInit must be true or false, not string"; fromJson() hands them on
// as the error of its Result.
[[noreturn]] void wrongType(const char* key, const char* wanted, const Json& value) {
    throw std::runtime_error(std::string(key) + " must be " + wanted + ", not " + value.type_name());
}

QString text(const Json& map, const char* key) {
    const Json& value = member(map, key);
    if (!value.is_string()) {
        wrongType(key, "a string", value);
    }
    return QString::fromStdString(value.get_ref<const std::string&>());
}

bool flag(const Json& map, const char* key) {
    const Json& value = member(map, key);
    if (!value.is_boolean()) {
        wrongType(key, "true or false", value);
    }
    return value.get<bool>();
}

double fraction(const Json& map, const char* key) {
    const Json& value = member(map, key);
    // The file keeps 1.0 and 1 apart; only the first is a speed this program wrote.
    if (!value.is_number_float()) {
        wrongType(key, "a number with a fraction part or an exponent", value);
    }
    const double number = value.get<double>();
    // The parser itself refuses a literal such as 1e999, so this check matters for a value built
    // in memory and passed to fromJson().
    if (!std::isfinite(number)) {
        throw std::runtime_error(std::string(key) + " is out of range");
    }
    return number;
}

std::string utf8(const QString& value) {
    return value.toStdString();
}

} // namespace

namespace {

// fromJson's reading: throws std::runtime_error at the first member that does not fit.
CacheInfo readRecord(const Json& map) {
    if (!map.is_object()) {
        throw std::runtime_error(std::string("settings must be a JSON object, not ") + map.type_name());
    }
    // Starts with the defaults, which is what an absent optional member keeps.
    CacheInfo info;
    info.keyLocal = text(map, "keyLocal");
    info.keySelectLanguage = text(map, "keySelectLanguage");
    info.keySetInit = flag(map, "keySetInit");
    info.keyScanLanguage = text(map, "keyScanLanguage");
    info.keySynthesisLanguage = text(map, "keySynthesisLanguage");
    info.keyPlaySpeed = fraction(map, "keyPlaySpeed");
    // Only absence selects the default. A member that is present as null still goes to flag() and
    // fails there.
    if (map.contains("keyTypeIntoWindows")) {
        info.keyTypeIntoWindows = flag(map, "keyTypeIntoWindows");
    }
    if (map.contains("keyTypeAfterLine")) {
        info.keyTypeAfterLine = text(map, "keyTypeAfterLine");
        // The comparison is exact: "Space" or an empty string fails the whole record, not just
        // this member.
        if (info.keyTypeAfterLine != QLatin1String(CacheInfo::kAfterLineSpace) &&
            info.keyTypeAfterLine != QLatin1String(CacheInfo::kAfterLineNewLine) &&
            info.keyTypeAfterLine != QLatin1String(CacheInfo::kAfterLineNone)) {
            throw std::runtime_error("keyTypeAfterLine must be space, newline or none");
        }
    }
    info.keyLinePerScan = map.contains("keyLinePerScan") ? flag(map, "keyLinePerScan") : info.keyLinePerScan;
    info.keySpellCheck = map.contains("keySpellCheck") ? flag(map, "keySpellCheck") : info.keySpellCheck;
    info.keySpeakEachLine =
        map.contains("keySpeakEachLine") ? flag(map, "keySpeakEachLine") : info.keySpeakEachLine;
    if (map.contains("keyReading")) {
        // Throws on its own for a bad member inside the object, and that also fails the whole
        // record.
        info.keyReading = ReadingDisplay::fromJson(member(map, "keyReading"));
    }
    return info;
}

} // namespace

Result<CacheInfo> CacheInfo::fromJson(const Json& map) {
    // The member readers throw at the first member that does not fit: the parse ends here, and so does the
    // throw.
    try {
        return readRecord(map);
    } catch (const std::exception& error) {
        return Result<CacheInfo>::failure(QString::fromUtf8(error.what()));
    }
}

Json CacheInfo::toJson() const {
    Json map = Json::object();
    // These six are written even at their defaults, because readRecord() fails when one of them is
    // missing.
    map["keyLocal"] = utf8(keyLocal);
    map["keySelectLanguage"] = utf8(keySelectLanguage);
    map["keySetInit"] = keySetInit;
    map["keyScanLanguage"] = utf8(keyScanLanguage);
    map["keySynthesisLanguage"] = utf8(keySynthesisLanguage);
    // Stays a double, so 1.0 is written as "1.0" and not "1", which fraction() would refuse on the
    // next start.
    map["keyPlaySpeed"] = keyPlaySpeed;
    if (keyTypeIntoWindows) {
        map["keyTypeIntoWindows"] = true;
    }
    if (keyTypeAfterLine != QLatin1String(kAfterLineSpace)) {
        map["keyTypeAfterLine"] = utf8(keyTypeAfterLine);
    }
    if (keyLinePerScan) {
        map["keyLinePerScan"] = keyLinePerScan;
    }
    // The default is true here, so it is the false that has to be written.
    if (!keySpellCheck) {
        map["keySpellCheck"] = keySpellCheck;
    }
    if (keySpeakEachLine) {
        map["keySpeakEachLine"] = true;
    }
    if (!keyReading.isDefault()) {
        map["keyReading"] = keyReading.toJson();
    }
    return map;
}

Result<CacheInfo> CacheInfo::fromJsonText(const QByteArray& utf8Bytes) {
    // parse() validates UTF-8 inside strings and rejects lone surrogate escapes. It throws on
    // bytes that are not JSON; that throw ends here too.
    Json decoded;
    try {
        // Empty input is not JSON either and fails here.
        decoded = Json::parse(utf8Bytes.constBegin(), utf8Bytes.constEnd());
    } catch (const std::exception& error) {
        return Result<CacheInfo>::failure(QString::fromUtf8(error.what()));
    }
    // Valid JSON that is not an object, such as [], gets this far and is refused by readRecord().
    return fromJson(decoded);
}

QByteArray CacheInfo::toJsonText() const {
    // QString::toStdString() always yields valid UTF-8 (a lone surrogate becomes
    // U+FFFD), so the strict handler never throws here.
    const std::string compact = toJson().dump(-1, ' ', false, Json::error_handler_t::strict);
    return QByteArray::fromStdString(compact);
}
