/*
 * Builds the text area's font and background from a ReadingDisplay, starting from the interface
 * font and theme colour the caller passes in. font() works on a copy and changes family, size and
 * letter spacing only where the display asks for it. dyslexiaFamily() registers the bundled font
 * on first use, and font() reaches it only for the Dyslexia choice.
 */
#include "ui/theme/reading_look.h"

#include "ui/log/logger_utils.h"
#include "ui/theme/fallback_fonts.h"

#include <QFontDatabase>
#include <QResource>

namespace {

constexpr char kDyslexiaAsset[] = ":/assets/font/OpenDyslexic-Regular.otf";

QString registerDyslexiaFont() {
    const QResource resource(QString::fromLatin1(kDyslexiaAsset));
    // The data is handed over as it lies in App (stored uncompressed): App is never unloaded.
    const QByteArray data = resource.compressionAlgorithm() == QResource::NoCompression
                                ? QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()),
                                                          qsizetype(resource.size()))
                                : resource.uncompressedData();
    const int id = data.isEmpty() ? -1 : QFontDatabase::addApplicationFontFromData(data);
    const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) {
        LoggerUtils::d(QStringLiteral("reading font unusable:") + QString::fromLatin1(kDyslexiaAsset));
        return QString();
    }
    return families.first();
}

} // namespace

QString ReadingLook::dyslexiaFamily() {
    // The static is initialised once, so a failed registration is remembered as "" too and is not
    // tried again in this process.
    static const QString family = registerDyslexiaFont();
    return family;
}

QFont ReadingLook::font(const ReadingDisplay& display, const QFont& interfaceFont) {
    QFont font = interfaceFont;
    QString family;
    if (display.font == ReadingDisplay::Font::Dyslexia) {
        family = dyslexiaFamily();
    } else if (display.font == ReadingDisplay::Font::System && !display.family.isEmpty()) {
        family = display.family;
    }
    // Empty when the System choice names no family or the dyslexia font could not be read; the
    // interface font's own families then stay.
    if (!family.isEmpty()) {
        QStringList families{family};
        for (const QString& fallback : FallbackFonts::families()) {
            families.append(fallback);
        }
        font.setFamilies(families);
    }
    if (display.textSize != 100) {
        // pointSizeF() is -1 for a font sized in pixels, so each kind is scaled in its own unit:
        // 12 pt at 150 becomes 18 pt, and 13 px at 125 becomes 16.25, rounded to 16 px.
        if (font.pointSizeF() > 0) {
            font.setPointSizeF(font.pointSizeF() * display.textSize / 100.0);
        } else {
            font.setPixelSize(qMax(1, qRound(font.pixelSize() * display.textSize / 100.0)));
        }
    }
    if (display.letterSpacing != 100) {
        font.setLetterSpacing(QFont::PercentageSpacing, display.letterSpacing);
    }
    return font;
}

QColor ReadingLook::background(ReadingDisplay::Tint tint, const QColor& base) {
    // Pale enough that the text keeps its contrast; the hues reading-aid overlays commonly use.
    switch (tint) {
    case ReadingDisplay::Tint::Cream:
        return QColor(0xFB, 0xF3, 0xD9);
    case ReadingDisplay::Tint::Blue:
        return QColor(0xDD, 0xEC, 0xF8);
    case ReadingDisplay::Tint::Green:
        return QColor(0xE0, 0xF2, 0xE3);
    case ReadingDisplay::Tint::Rose:
        return QColor(0xF9, 0xE1, 0xE4);
    case ReadingDisplay::Tint::None:
        break;
    }
    return base;
}
