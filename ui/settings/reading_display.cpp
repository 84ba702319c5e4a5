/*
 * Converts the reading display to and from its JSON object and supplies the spacing choices and
 * the text size steps. The same two name tables serve writing and reading, so a name that toJson()
 * writes is one fromJson() knows. Reading starts from the defaults, overrides them with the
 * members present, and throws at the first one that does not fit.
 */
#include "ui/settings/reading_display.h"

#include <nlohmann/json.hpp>

#include <QtGlobal>

#include <array>
#include <stdexcept>
#include <string>
#include <utility>

namespace {

using Json = nlohmann::ordered_json;

// These names are stored in users' files: changing one makes named() throw on files that hold the
// old name. The first entry is also what nameOf() falls back to.
constexpr std::array<std::pair<ReadingDisplay::Font, const char*>, 3> kFonts{{
    {ReadingDisplay::Font::Interface, "interface"},
    {ReadingDisplay::Font::Dyslexia, "dyslexia"},
    {ReadingDisplay::Font::System, "system"},
}};

constexpr std::array<std::pair<ReadingDisplay::Tint, const char*>, 5> kTints{{
    {ReadingDisplay::Tint::None, "none"},
    {ReadingDisplay::Tint::Cream, "cream"},
    {ReadingDisplay::Tint::Blue, "blue"},
    {ReadingDisplay::Tint::Green, "green"},
    {ReadingDisplay::Tint::Rose, "rose"},
}};

// Both limits are inclusive. `fallback` is returned unchecked, so it has to lie within them
// already.
int percent(const Json& map, const char* key, int fallback, int low, int high) {
    const auto found = map.find(key);
    if (found == map.end()) {
        return fallback;
    }
    // Decided by how the number is written: 100 passes, 100.0 is a floating-point value and is
    // refused.
    if (!found->is_number_integer()) {
        throw std::runtime_error(std::string("keyReading.") + key + " must be a whole number");
    }
    // Compared at full width before narrowing: 4294967396 is out of range here, where a 32-bit int
    // would have wrapped it to 100.
    const auto value = found->get<long long>();
    if (value < low || value > high) {
        throw std::runtime_error(std::string("keyReading.") + key + " is out of range");
    }
    return int(value);
}

template <typename Enum, std::size_t N>
Enum named(const Json& map, const char* key, Enum fallback,
           const std::array<std::pair<Enum, const char*>, N>& names) {
    const auto found = map.find(key);
    if (found == map.end()) {
        return fallback;
    }
    if (!found->is_string()) {
        throw std::runtime_error(std::string("keyReading.") + key + " must be a string");
    }
    const std::string& name = found->template get_ref<const std::string&>();
    for (const auto& [value, text] : names) {
        if (name == text) {
            return value;
        }
    }
    // An unknown name is an error and not the fallback, so a misspelt "creme" does not quietly
    // turn into no tint.
    throw std::runtime_error(std::string("keyReading.") + key + " has an unknown value: " + name);
}

// Returns a pointer to a string literal, so the caller may keep it and has nothing to free.
template <typename Enum, std::size_t N>
const char* nameOf(Enum value, const std::array<std::pair<Enum, const char*>, N>& names) {
    for (const auto& [candidate, text] : names) {
        if (candidate == value) {
            return text;
        }
    }
    return names.front().second;
}

} // namespace

QList<int> ReadingDisplay::lineSpacings() {
    return {100, 125, 150, 200};
}

QList<int> ReadingDisplay::letterSpacings() {
    return {100, 105, 110, 120};
}

// From 100, two steps down give 80; from 390, three steps up give 420, which is cut to 400. Sizes
// are not rounded to the step: 105 goes to 115.
int ReadingDisplay::steppedTextSize(int steps) const {
    return qBound(kMinTextSize, textSize + steps * kTextSizeStep, kMaxTextSize);
}

// True exactly when toJson() gives an empty object. A new field needs a branch in toJson() and one
// in fromJson(), or it would make this false while its value is lost on the way to the file.
bool ReadingDisplay::isDefault() const {
    return *this == ReadingDisplay();
}

const char* ReadingDisplay::fontName(Font font) {
    return nameOf(font, kFonts);
}

const char* ReadingDisplay::tintName(Tint tint) {
    return nameOf(tint, kTints);
}

Json ReadingDisplay::toJson() const {
    const ReadingDisplay defaults;
    Json map = Json::object();
    if (textSize != defaults.textSize) {
        map["textSize"] = textSize;
    }
    if (lineSpacing != defaults.lineSpacing) {
        map["lineSpacing"] = lineSpacing;
    }
    if (letterSpacing != defaults.letterSpacing) {
        map["letterSpacing"] = letterSpacing;
    }
    if (font != defaults.font) {
        map["font"] = fontName(font);
    }
    // Depends on the family alone, not on the font, so a family that is set is kept under any font
    // choice.
    if (!family.isEmpty()) {
        map["family"] = family.toStdString();
    }
    if (tint != defaults.tint) {
        map["tint"] = tintName(tint);
    }
    if (readingLine) {
        map["readingLine"] = true;
    }
    return map;
}

ReadingDisplay ReadingDisplay::fromJson(const Json& map) {
    if (!map.is_object()) {
        throw std::runtime_error(std::string("keyReading must be a JSON object, not ") + map.type_name());
    }
    ReadingDisplay display;
    display.textSize = percent(map, "textSize", display.textSize, kMinTextSize, kMaxTextSize);
    // Wider than the page offers: a value edited by hand within reason is taken as it is.
    display.lineSpacing = percent(map, "lineSpacing", display.lineSpacing, 50, 400);
    display.letterSpacing = percent(map, "letterSpacing", display.letterSpacing, 50, 300);
    display.font = named(map, "font", display.font, kFonts);
    if (const auto found = map.find("family"); found != map.end()) {
        if (!found->is_string()) {
            throw std::runtime_error("keyReading.family must be a string");
        }
        display.family = QString::fromStdString(found->get_ref<const std::string&>());
    }
    display.tint = named(map, "tint", display.tint, kTints);
    if (const auto found = map.find("readingLine"); found != map.end()) {
        if (!found->is_boolean()) {
            throw std::runtime_error("keyReading.readingLine must be true or false");
        }
        display.readingLine = found->get<bool>();
    }
    return display;
}
