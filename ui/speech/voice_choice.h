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
    // Of `voices` whose normalised locale is `langId` and whose cleaned name is
    // part of `langName`, the one with the longest cleaned name (the first of
    // them, in their order, when several are as long); none when no voice
    // passes. The longest wins because a row's name ends with its voice's name,
    // and a shorter name inside it ("Afrikaans" in "Afrikaans+Adam") belongs to
    // another voice.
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
