#pragma once

#include "ui/base/app_export.h"

#include <QLocale>
#include <QString>

// Names that screen readers announce for controls that show only a picture,
// and the few words of the list pages the message catalogue has no key for
// (the list's search field, its loading and empty states). The six interface
// languages are kept here; any other language reads in English.
enum class ControlName {
    ScannedText,
    ReadAloud,
    PauseReading,
    GettingReady,
    Copy,
    Clear,
    Exporting,
    Back,
    Search,
    Loading,
    NothingFound,
    ListEmpty,
};

APP_EXPORT QString controlName(ControlName name, const QLocale& locale);
