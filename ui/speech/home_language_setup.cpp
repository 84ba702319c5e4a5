#include "ui/speech/home_language_setup.h"

#include "ui/languages/language_entry.h"
#include "ui/languages/language_selection.h"
#include "ui/log/logger_utils.h"
#include "ui/settings/shared_pre_utils.h"
#include "ui/speech/voice_choice.h"

#include <optional>

namespace {

// A stored selection that is not what the language list writes reads as if
// nothing had been chosen; the line says so, once.
std::optional<LanguageSelection> storedSelection(const QString& json, const QString& what) {
    if (json.isEmpty()) {
        return std::nullopt;
    }
    std::optional<LanguageSelection> selection = LanguageSelection::fromJson(json);
    if (!selection) {
        LoggerUtils::d(QStringLiteral("ignore damaged ") + what + QStringLiteral(": ") +
                       LoggerUtils::excerpt(json));
    }
    return selection;
}

} // namespace

QCoro::Task<HomeLanguages> HomeLanguageSetup::run(std::shared_ptr<TextToSpeechPlugin> tts,
                                                  std::function<void(const HomeLanguages&)> scanKnown,
                                                  QString asset) {
    HomeLanguages result;

    if (const auto scan =
            storedSelection(co_await SharedPreUtils::getScanLanguage(), QStringLiteral("scan language"))) {
        result.scanId = scan->langId;
        result.scanName = scan->langName;
    }
    LoggerUtils::d(QStringLiteral("init scan language: ") + result.scanName + QStringLiteral(", ") +
                   result.scanId);
    if (scanKnown) {
        scanKnown(result);
    }

    QList<VoiceRecord> voices;
    if (tts) {
        voices = co_await tts->voices();
    }
    LoggerUtils::d(QStringLiteral("get support synthesis languages: ") + VoiceChoice::listExcerpt(voices));

    if (voices.isEmpty()) {
        result.voiceId = QStringLiteral("en-US");
        result.voiceName = QString::fromLatin1(kNoVoices);
    } else {
        VoiceChoice::sortByLocale(voices);
        if (const auto voice = storedSelection(co_await SharedPreUtils::getSynthesisLanguage(),
                                               QStringLiteral("read voice"))) {
            result.voiceId = voice->langId;
            result.voiceName = voice->langName;
        }
        const bool supported = std::any_of(voices.cbegin(), voices.cend(), [&](const VoiceRecord& voice) {
            return voice.locale == result.voiceId;
        });
        if (!supported) {
            LoggerUtils::d(QStringLiteral("synthesis language is not support:") + result.voiceId);
            const VoiceRecord& first = voices.first();
            result.voiceId = first.locale;
            const QList<LanguageEntry> entries = co_await UIUtils::getConfigLanguages(asset);
            for (const LanguageEntry& entry : entries) {
                if (entry.langId == result.voiceId) {
                    result.voiceName =
                        entry.subnames.value(QStringLiteral("en")) + QLatin1Char(' ') + first.name;
                    // Not awaited: the store logs its own outcome.
                    SharedPreUtils::setSynthesisLanguage(
                        LanguageSelection{result.voiceId, result.voiceName}.toJson());
                    break;
                }
            }
            LoggerUtils::d(QStringLiteral("synthesis language get default support:") + result.voiceId +
                           QStringLiteral(", ") + result.voiceName);
        }
    }
    LoggerUtils::d(QStringLiteral("init synthesis language: ") + result.voiceId + QStringLiteral(", ") +
                   result.voiceName);
    result.voices = std::move(voices);
    co_return result;
}
