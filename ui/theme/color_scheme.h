#pragma once

#include "ui/base/app_export.h"

#include <QColor>

// Material-style colour roles derived from one seed colour. Tones are CIELAB
// lightness (0 black to 100 white); each role takes a tone of one of five tonal
// palettes that share the seed's hue.
struct APP_EXPORT ColorScheme {
    QColor primary, onPrimary, primaryContainer, onPrimaryContainer;
    QColor secondary, onSecondary, secondaryContainer, onSecondaryContainer;
    QColor tertiary, onTertiary, tertiaryContainer, onTertiaryContainer;
    QColor error, onError, errorContainer, onErrorContainer;
    QColor background, onBackground, surface, onSurface;
    QColor surfaceVariant, onSurfaceVariant, outline, outlineVariant;
    QColor inverseSurface, onInverseSurface, inversePrimary, shadow, scrim;

    static ColorScheme fromSeed(const QColor& seed);
};

// One colour of the given CIELCh hue and chroma at `tone`, in sRGB. Chroma is
// lowered as far as needed to stay inside the sRGB gamut; the tone is kept.
APP_EXPORT QColor toneOf(double hueDegrees, double chroma, double tone);
// CIELAB lightness of an sRGB colour.
APP_EXPORT double toneOf(const QColor& color);
