#pragma once

#include "ui/base/app_export.h"
#include "ui/settings/reading_display.h"

#include <QColor>
#include <QFont>
#include <QString>

// Turns a ReadingDisplay into what is drawn: the font of the text area and
// the colour behind its text. The dyslexia-friendly font (OpenDyslexic,
// assets/font/OpenDyslexic-Regular.otf, CC-BY-3.0 and the Bitstream Vera
// licence) ships inside App; it is read into the font database only the first
// time someone chooses it. Every font keeps the bundled fallback families
// after it, so Japanese or Korean text stays readable whatever was chosen.
class APP_EXPORT ReadingLook {
public:
    // The family the dyslexia-friendly font registers as; "" when it could not be read.
    static QString dyslexiaFamily();

    // The text area's font for `display`, built on `interfaceFont` (the application's).
    static QFont font(const ReadingDisplay& display, const QFont& interfaceFont);

    // The colour behind the text with `tint`; `base` (the theme's) for Tint::None.
    static QColor background(ReadingDisplay::Tint tint, const QColor& base);
};
