#pragma once

#include "ui/base/app_export.h"

#include <QList>
#include <QString>

#include <nlohmann/json_fwd.hpp>

// How the home page's text area shows the text, for people who find reading
// hard: the size of the text, the room between lines and between letters, the
// font, a tinted background, and the "reading line" that dims every line but
// the one being read aloud. One value rather than seven separate settings: the
// settings page edits it whole, the text area applies it whole, and cache.txt
// keeps it as one member ("keyReading") that is absent while everything is at
// its default, so a user who never opens the section keeps the file as it was.
struct APP_EXPORT ReadingDisplay {
    enum class Font { Interface, Dyslexia, System };
    enum class Tint { None, Cream, Blue, Green, Rose };

    // Percent of the interface font's size.
    int textSize = 100;
    // Percent of the font's own distance from one line to the next.
    int lineSpacing = 100;
    // Percent of the font's own letter advance (QFont::PercentageSpacing).
    int letterSpacing = 100;
    Font font = Font::Interface;
    // The family chosen with Font::System; "" otherwise.
    QString family;
    Tint tint = Tint::None;
    bool readingLine = false;

    static constexpr int kMinTextSize = 50;
    static constexpr int kMaxTextSize = 400;
    // What Ctrl+plus, Ctrl+minus and one notch of Ctrl+wheel change the text size by.
    static constexpr int kTextSizeStep = 10;

    // The choices the settings page offers for the two spacings, in percent.
    static QList<int> lineSpacings();
    static QList<int> letterSpacings();

    // The text size `steps` steps larger (smaller when negative), kept inside the limits.
    int steppedTextSize(int steps) const;

    bool isDefault() const;

    // The value as cache.txt keeps it: only the members that differ from their defaults.
    nlohmann::ordered_json toJson() const;
    // Reads what toJson() wrote; a missing member is its default. A member of the wrong
    // type, a number out of range or an unknown name throws std::exception with a description,
    // as every setting of cache.txt does.
    static ReadingDisplay fromJson(const nlohmann::ordered_json& map);

    // The names the file uses for the choices.
    static const char* fontName(Font font);
    static const char* tintName(Tint tint);

    bool operator==(const ReadingDisplay& other) const = default;
};
