#pragma once

#include "ui/base/app_export.h"

#include <QFont>
#include <QStringList>

// The fonts App ships for scripts a system may have no font for: Han and Kana
// (Droid Sans Fallback) and Hangul (NanumGothic), the files the PDF export
// embeds. Without them a system with Latin fonts only shows scanned Japanese,
// Chinese or Korean, and the Japanese interface, as empty boxes.
//
// They are registered from the resource data where it lies, uncompressed, in
// App's mapped library: nothing is copied, the pages fontconfig read to learn
// what a font covers are handed back, and glyph outlines are paged in only when
// drawn.
// Characters are taken from them only where the interface font has none, so
// Latin text keeps the system's own font.
//
// Naming them and registering them are apart: the interface font names them
// before the first widget exists, while fontconfig reads the files (a few
// milliseconds) only once something may need them. A family named but not yet
// registered is simply skipped, and registering makes Qt resolve every font again.
class APP_EXPORT FallbackFonts {
public:
    // The bundled families in the order they are tried: Han and Kana first, so that
    // Japanese and Chinese are not drawn in the Korean font's Hanja and Kana.
    static QStringList families();
    // Registers the bundled fonts with the font database, once; later calls return at once.
    static void registerFonts();
    // `font` with the family it resolves to first and the bundled families after it.
    static QFont withFallbacks(const QFont& font);
    // Makes the application font one with the fallbacks and tells the widgets that exist.
    static void install();
};
