#include "ui/speech/home_language_setup.h"

#include "ui/languages/language_entry.h"
#include "ui/languages/language_selection.h"
#include "ui/log/logger_utils.h"
#include "ui/settings/shared_pre_utils.h"
#include "ui/speech/voice_choice.h"

#include <algorithm>
#include <optional>

namespace {

// A stored selection that is not what the language list writes reads as if
// nothing had been chosen; the line says so, once.
std::optional<LanguageSelection> storedSelection(const QString& json, const QString& what) {
    if (json.isEmpty()) {
        return std::nullopt;
    }
    Result<LanguageSelection> selection = LanguageSelection::fromJson(json);
    if (!selection) {
        LoggerUtils::d(QStringLiteral("ignore damaged ") + what + QStringLiteral(": ") +
                       LoggerUtils::excerpt(json));
        return std::nullopt;
    }
    return std::move(selection).value();
}

// The read voice among `voices` (sorted here): the stored one when a voice speaks it, otherwise
// the first voice in locale order, stored when the language list knows its locale; "N/A"
// without voices. The stored read voice is read each time: the user may have picked one since.
QCoro::Task<void> resolveVoice(HomeLanguages& result, QList<VoiceRecord> voices, const QString& asset) {
    const HomeLanguages defaults;
    result.voiceId = defaults.voiceId;
    result.voiceName = defaults.voiceName;
    if (voices.isEmpty()) {
        result.voiceId = QStringLiteral("en-US");
        result.voiceName = QString::fromLatin1(HomeLanguageSetup::kNoVoices);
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
            // Without the list (logged by the call) the voice's name stays as the voice gives it.
            const QList<LanguageEntry> entries = (co_await UIUtils::getConfigLanguages(asset)).value();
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
}

} // namespace

QCoro::Task<HomeLanguages> HomeLanguageSetup::run(std::shared_ptr<TextToSpeechPlugin> tts, Known scanKnown,
                                                  Known voicesKnown, QString asset) {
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

    // What the synthesizer listed at an earlier start, worked out and handed out before it lists
    // its voices again: a list that has not changed is then known seconds earlier.
    std::optional<QList<VoiceRecord>> kept;
    if (tts) {
        kept = co_await tts->keptVoices();
    }
    if (kept && !kept->isEmpty()) {
        LoggerUtils::d(QStringLiteral("get cached synthesis languages: ") + VoiceChoice::listExcerpt(*kept));
        co_await resolveVoice(result, *kept, asset);
        if (voicesKnown) {
            voicesKnown(result);
        }
    } else {
        kept.reset();
    }

    QList<VoiceRecord> voices;
    if (tts) {
        voices = co_await tts->voices();
    }
    LoggerUtils::d(QStringLiteral("get support synthesis languages: ") + VoiceChoice::listExcerpt(voices));
    if (kept && voices == *kept) {
        LoggerUtils::d(QStringLiteral("synthesis languages same as cached"));
        result.voicesChanged = false;
        co_return result;
    }
    if (kept && voices.isEmpty()) {
        // The synthesizer could not be asked now (a server ending as it was reached): no voice has
        // gone, and the kept list stands.
        LoggerUtils::d(QStringLiteral("synthesis languages kept: none listed now"));
        result.voicesChanged = false;
        co_return result;
    }
    co_await resolveVoice(result, std::move(voices), asset);
    co_return result;
}
