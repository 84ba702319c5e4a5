#include "ui/theme/fallback_fonts.h"

#include "ui/log/logger_utils.h"

#include <QApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QFontInfo>
#include <QResource>
#include <QWidget>

#if defined(Q_OS_LINUX)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

struct Bundled {
    const char* asset; // the path the PDF export reads it from too
    const char* family;
};

// In the order they are tried. The families are known before the files are read, so that the
// interface font can name them while the reading waits until after the first frame.
const Bundled kBundled[] = {
    {"assets/font/DroidSansFallbackFull.ttf", "Droid Sans Fallback"},
    {"assets/font/NanumGothic.ttf", "NanumGothic"},
};

// Fontconfig reads most of a font to learn what it covers, and the pages it read would stay resident in
// App's mapping (about 4.5 MB for the two fonts) though the window may never draw a glyph of them. They are
// read-only pages of the library file: handing them back costs nothing, and a glyph drawn later is read in
// again from the file.
void releaseResidentPages(const QByteArray& data) {
#if defined(Q_OS_LINUX)
    const auto page = quintptr(sysconf(_SC_PAGESIZE));
    const quintptr first = (quintptr(data.constData()) + page - 1) & ~(page - 1);
    const quintptr end = (quintptr(data.constData()) + quintptr(data.size())) & ~(page - 1);
    if (end > first) {
        madvise(reinterpret_cast<void*>(first), end - first, MADV_DONTNEED);
    }
#else
    Q_UNUSED(data);
#endif
}

// Registers one font asset; its family, or "" when it cannot be used.
QString registerAsset(const QString& asset) {
    const QResource resource(QStringLiteral(":/") + asset);
    if (!resource.isValid() || resource.size() == 0) {
        LoggerUtils::d(QStringLiteral("fallback font missing:") + asset);
        return QString();
    }
    // Stored as it is, the data stays where it is for the life of the process
    // (App is never unloaded), so the font database may point into it.
    const QByteArray data = resource.compressionAlgorithm() == QResource::NoCompression
                                ? QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()),
                                                          qsizetype(resource.size()))
                                : resource.uncompressedData();
    const int id = QFontDatabase::addApplicationFontFromData(data);
    if (resource.compressionAlgorithm() == QResource::NoCompression) {
        releaseResidentPages(data);
    }
    const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) {
        LoggerUtils::d(QStringLiteral("fallback font unusable:") + asset);
        return QString();
    }
    return families.first();
}

bool registerAll() {
    for (const Bundled& bundled : kBundled) {
        const QString family = registerAsset(QString::fromLatin1(bundled.asset));
        if (!family.isEmpty() && family != QLatin1String(bundled.family)) {
            LoggerUtils::d(QStringLiteral("fallback font is not the family named for it:") + family);
        }
    }
    return true;
}

} // namespace

QStringList FallbackFonts::families() {
    QStringList families;
    for (const Bundled& bundled : kBundled) {
        families.append(QString::fromLatin1(bundled.family));
    }
    return families;
}

void FallbackFonts::registerFonts() {
    [[maybe_unused]] static const bool registered = registerAll();
}

QFont FallbackFonts::withFallbacks(const QFont& font) {
    // The family the font really resolves to: a generic name such as "Sans Serif" is no
    // family of the font database, and listed first it would leave the bundled fonts to
    // draw Latin text as well.
    QStringList order{QFontInfo(font).family()};
    for (const QString& family : families()) {
        if (!order.contains(family)) {
            order.append(family);
        }
    }
    QFont result = font;
    result.setFamilies(order);
    return result;
}

void FallbackFonts::install() {
    QApplication::setFont(withFallbacks(QApplication::font()));
    // Qt tells windows alone, and only once its event loop has run: the widgets made
    // before (the host's window and menus) are told here.
    QEvent change(QEvent::ApplicationFontChange);
    for (QWidget* widget : QApplication::allWidgets()) {
        QCoreApplication::sendEvent(widget, &change);
    }
}
