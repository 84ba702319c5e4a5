/*
 * Halves a slider position's distance from 0.5 to get the rate and doubles it to get back: 0.8
 * becomes 0.65, and 0.65 becomes 0.8.
 */
#include "ui/speech/speech_speed.h"

#include <algorithm>

double SpeechSpeed::positionToRate(double position) {
    if (position > 0.5) {
        return 0.5 + (position - 0.5) * 0.5;
    }
    if (position < 0.5) {
        return 0.5 - (0.5 - position) * 0.5;
    }
    return position;
}

double SpeechSpeed::rateToPosition(double rate) {
    double position = rate;
    if (rate > 0.5) {
        position = 0.5 + (rate - 0.5) * 2;
    } else if (rate < 0.5) {
        position = 0.5 - (0.5 - rate) * 2;
    }
    // A rate of 0.9 works out as 1.3 and is cut to 1.0.
    return std::clamp(position, 0.0, 1.0);
}
