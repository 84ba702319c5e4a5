#include "ui/speech/voice_choice.h"

#include <algorithm>

QString VoiceChoice::normalisedLocale(const QString& locale) {
    if (locale == QLatin1String("zh") || locale.contains(QLatin1String("zh-Hans"))) {
        return QStringLiteral("zh-CN");
    }
    if (locale.contains(QLatin1String("zh-Hant"))) {
        return QStringLiteral("zh-HK");
    }
    if (locale == QLatin1String("en")) {
        return QStringLiteral("en-US");
    }
    return locale;
}

QString VoiceChoice::cleanedName(const QString& name) {
    QString cleaned = name;
    cleaned.remove(QStringLiteral(" Desktop"));
    cleaned.remove(QStringLiteral("-network"));
    return cleaned;
}

std::optional<VoiceRecord> VoiceChoice::pick(const QList<VoiceRecord>& voices, const QString& langId,
                                             const QString& langName) {
    // Of the voices whose names are part of the read voice's, the longest name is the one it was
    // made from: espeak-ng's "Afrikaans+Adam" also contains its plain "Afrikaans", which comes first.
    const VoiceRecord* best = nullptr;
    qsizetype bestLength = -1;
    for (const VoiceRecord& voice : voices) {
        const QString cleaned = cleanedName(voice.name);
        if (cleaned.size() > bestLength && langName.contains(cleaned) &&
            langId == normalisedLocale(voice.locale)) {
            best = &voice;
            bestLength = cleaned.size();
        }
    }
    return best ? std::optional<VoiceRecord>(*best) : std::nullopt;
}

void VoiceChoice::sortByLocale(QList<VoiceRecord>& voices) {
    // A list that comes sorted is left alone, and so stays shared with the plug-in that
    // keeps it: sorting would copy ten thousand voices.
    if (std::is_sorted(voices.cbegin(), voices.cend(), VoiceRecord::localeBefore)) {
        return;
    }
    std::stable_sort(voices.begin(), voices.end(), VoiceRecord::localeBefore);
}

QString VoiceChoice::textForm(const VoiceRecord& voice) {
    return QStringLiteral("{locale: %1, name: %2}").arg(voice.locale, voice.name);
}

QString VoiceChoice::listExcerpt(const QList<VoiceRecord>& voices) {
    constexpr qsizetype kShown = 80;
    QString shown;
    for (const VoiceRecord& voice : voices) {
        if (!shown.isEmpty()) {
            shown += QStringLiteral(", ");
        }
        shown += textForm(voice);
        if (shown.size() > kShown) {
            break;
        }
    }
    if (shown.size() > kShown) {
        shown.truncate(kShown);
        if (shown.back().isHighSurrogate()) {
            shown.chop(1);
        }
        shown += QChar(0x2026);
    }
    return QStringLiteral("[%1] ").arg(voices.size()) + shown;
}
