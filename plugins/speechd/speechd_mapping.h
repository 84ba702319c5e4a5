#pragma once

#include "plugins/speechd/speechd_plugin_export.h"

#include <QString>

// How the reader's values map onto speech-dispatcher's.
//
// speech-dispatcher takes rate, pitch and volume as integers from -100 to 100
// and leaves their meaning to the synthesizer module. The rate is calibrated
// on espeak-ng's module, the synthesizer Linux desktops ship: it maps -100, 0
// and 100 linearly to 80, 175 and 450 words a minute, so "half as fast" and
// "twice as fast" sit at different distances from 0 on each side.

// Rate 0.5 -> 0 (normal), 0.25 -> -92 (half speed), 0.75 -> 64 (double speed);
// in between the speed factor grows geometrically (2 to the power 4 * (rate - 0.5)),
// clamped to the ends of the scale.
SPEECHD_PLUGIN_EXPORT int speechdRate(double rate);
// Pitch 1.0 -> 0, 2.0 (an octave up) -> 100, 0.5 (an octave down) -> -100; geometric in between.
SPEECHD_PLUGIN_EXPORT int speechdPitch(double pitch);
// Volume 0..1 -> -100..100 (speech-dispatcher's default volume is 100).
SPEECHD_PLUGIN_EXPORT int speechdVolume(double volume);

// The tag App matches voices by, from the language a synthesizer reports.
// A bare language gets the region its speakers most likely mean, taken from
// Qt's likely-subtags data (CLDR): "de" -> "de-DE", "ja" -> "ja-JP",
// "en" -> "en-US", "pt" -> "pt-BR". Tags with a region keep it ("en-GB",
// "en-GB-SCOTLAND"); language and region are cased as BCP 47 writes them;
// "_" becomes "-". A language Qt does not know ("cmn") stays bare.
SPEECHD_PLUGIN_EXPORT QString speechdLocaleTag(const QString& language);
