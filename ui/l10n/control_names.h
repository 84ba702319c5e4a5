#pragma once

#include "ui/base/app_export.h"

#include <QLocale>
#include <QString>

// Names that screen readers announce for controls that show only a picture.
// The message catalogue has no texts for them, so the six interface languages
// are kept here; any other language reads in English.
enum class ControlName {
    ScannedText,
    ReadAloud,
    PauseReading,
    Copy,
    Clear,
    Exporting,
    Back,
};

APP_EXPORT QString controlName(ControlName name, const QLocale& locale);
