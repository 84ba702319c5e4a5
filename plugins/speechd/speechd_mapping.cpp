/*
 * Turns the reader's rate, pitch, volume and language tags into what speech-dispatcher and the
 * voice matching expect. The numeric conversions share scale(), which rounds and clamps, so values
 * beyond the range land on its ends. The tag conversion is separate and takes a missing region
 * from QLocale. Nothing here keeps state.
 */
#include "plugins/speechd/speechd_mapping.h"

#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

// espeak-ng's words a minute at speech-dispatcher rate -100, 0 and 100.
constexpr double kSlowest = 80;
constexpr double kNormal = 175;
constexpr double kFastest = 450;

int scale(double value) {
    // Tested first because clamp() lets NaN through and lround() has no usable result for it.
    if (std::isnan(value)) {
        return 0;
    }
    return int(std::lround(std::clamp(value, -100.0, 100.0)));
}

bool isRegion(const QString& subtag) {
    return (subtag.size() == 2 && subtag[0].isLetter() && subtag[1].isLetter()) ||
           (subtag.size() == 3 && subtag[0].isDigit() && subtag[1].isDigit() && subtag[2].isDigit());
}

bool isScript(const QString& subtag) {
    return subtag.size() == 4 &&
           std::all_of(subtag.begin(), subtag.end(), [](QChar c) { return c.isLetter(); });
}

} // namespace

int speechdRate(double rate) {
    if (std::isnan(rate)) {
        return 0;
    }
    // Rate 0 means a quarter of normal speed, 43.75 words a minute: that computes to -138 and ends
    // at -100. Rate 1 means 700 words and ends at 100.
    const double factor = std::exp2(4.0 * (std::clamp(rate, 0.0, 1.0) - 0.5));
    const double wordsPerMinute = kNormal * factor;
    if (wordsPerMinute >= kNormal) {
        return scale(100.0 * (wordsPerMinute - kNormal) / (kFastest - kNormal));
    }
    return scale(100.0 * (wordsPerMinute - kNormal) / (kNormal - kSlowest));
}

int speechdPitch(double pitch) {
    // Negated so that NaN lands here along with zero and negatives, which have no finite
    // logarithm.
    if (!(pitch > 0)) {
        return -100;
    }
    return scale(100.0 * std::log2(pitch));
}

int speechdVolume(double volume) {
    if (std::isnan(volume)) {
        return 100;
    }
    return scale(std::clamp(volume, 0.0, 1.0) * 200.0 - 100.0);
}

QString speechdLocaleTag(const QString& language) {
    QStringList subtags = QString(language).replace(u'_', u'-').split(u'-', Qt::SkipEmptyParts);
    if (subtags.isEmpty()) {
        return language;
    }
    subtags[0] = subtags[0].toLower();
    int next = 1;
    QString script;
    if (next < subtags.size() && isScript(subtags[next])) {
        subtags[next] = subtags[next].left(1).toUpper() + subtags[next].mid(1).toLower();
        script = subtags[next];
        ++next;
    }
    if (next < subtags.size() && isRegion(subtags[next])) {
        subtags[next] = subtags[next].toUpper();
        return subtags.join(u'-');
    }
    const QLocale likely(script.isEmpty() ? subtags[0] : subtags[0] + u'-' + script);
    // The territory counts only if QLocale gives the same language code back; otherwise it belongs
    // to another language.
    const bool known =
        likely.language() != QLocale::C && QLocale::languageToCode(likely.language()) == subtags[0];
    if (known && likely.territory() != QLocale::AnyTerritory) {
        // Goes after language and script but before other subtags: "zh_hant" becomes "zh-Hant-TW",
        // "de-1996" becomes "de-DE-1996".
        subtags.insert(next, QLocale::territoryToCode(likely.territory()));
    }
    return subtags.join(u'-');
}
