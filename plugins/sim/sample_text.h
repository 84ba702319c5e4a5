#pragma once

#include "plugins/sim/sim_pen_export.h"

#include <QString>
#include <QStringList>

// The short text the simulated pen "scans" when someone tries the program without a pen:
// a few printed lines in each of the six interface languages.

// The sample's lines for a scan-language identifier of the language list ("de-DE", "ja-JP",
// or a bare "fr"): the sample of its language, English when there is none.
SIM_PEN_EXPORT QStringList sampleTextLines(const QString& scanLanguageId);

// The scan language the pen's command bytes ("langId:" followed by an identifier) set last,
// or `previous` when they hold no complete command. Commands may follow one another in one buffer.
SIM_PEN_EXPORT QString scanLanguageFromCommands(const QByteArray& commands, const QString& previous);
