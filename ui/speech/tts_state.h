#pragma once

#include "ui/base/app_export.h"

#include <QString>

// Where a reading stands. A reading is in progress while playing or continued.
enum class TtsState { playing, stopped, paused, continued };

// "TtsState." and the value's name, as log lines write it: "TtsState.paused".
APP_EXPORT QString ttsStateText(TtsState state);
