#pragma once

#include "plugins/api/text_to_speech_plugin.h"
#include "ui/base/app_export.h"

#include <QList>
#include <QString>

#include <optional>

// How a read voice (a "langId" and a display name, as the language list stores
// them) is matched against the synthesizer's voices. Plain functions: the
// screens and the reading call them, tests call them directly.
class APP_EXPORT VoiceChoice {
public:
    // The locale as the language list names it: "zh" and any "zh-Hans…" are
    // "zh-CN", any "zh-Hant…" is "zh-HK", a bare "en" is "en-US"; others unchanged.
    static QString normalisedLocale(const QString& locale);
    // The name without " Desktop" and "-network", the suffixes some platforms add.
    static QString cleanedName(const QString& name);
    // The first of `voices`, in their order, whose normalised locale is `langId`
    // and whose cleaned name is part of `langName`; none when no voice passes.
    static std::optional<VoiceRecord> pick(const QList<VoiceRecord>& voices, const QString& langId,
                                           const QString& langName);
    // Sorts by the locale text, ascending; voices of one locale keep their order.
    static void sortByLocale(QList<VoiceRecord>& voices);

    // The voice map handed to the synthesizer, as log lines write it:
    // "{locale: de-DE, name: Anna}".
    static QString textForm(const VoiceRecord& voice);
    // A voice list for a log line: "[<count>] " and the first 80 characters of
    // its text form ("…" when cut). Ten thousand voices would otherwise put
    // most of a megabyte into the log at every start.
    static QString listExcerpt(const QList<VoiceRecord>& voices);
};
