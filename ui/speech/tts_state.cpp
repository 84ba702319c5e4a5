/*
 * Maps each reading state to its own literal through a switch; a value outside the enumerators
 * gives a null string.
 */
#include "ui/speech/tts_state.h"

QString ttsStateText(TtsState state) {
    switch (state) {
    case TtsState::playing:
        return QStringLiteral("TtsState.playing");
    case TtsState::stopped:
        return QStringLiteral("TtsState.stopped");
    case TtsState::paused:
        return QStringLiteral("TtsState.paused");
    case TtsState::continued:
        return QStringLiteral("TtsState.continued");
    }
    return {};
}
