#pragma once

#include "ui/base/app_export.h"

// The speech-speed slider runs from 0.0 to 1.0; the rate it sets is squeezed
// into 0.25 to 0.75 around the voice's normal speed 0.5, so that the ends of
// the slider are about half and about twice as fast, never unintelligible.
class APP_EXPORT SpeechSpeed {
public:
    // 0.0 → 0.25, 0.5 → 0.5, 1.0 → 0.75.
    static double positionToRate(double position);
    // The inverse, clamped to the slider: a rate stored outside 0.25 to 0.75
    // opens the slider at its end.
    static double rateToPosition(double rate);

    static constexpr double kDefaultRate = 0.5;
};
