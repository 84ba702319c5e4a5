#pragma once

#include "plugins/api/text_to_speech_plugin.h"
#include "plugins/speechd/speechd_plugin_export.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// speech-dispatcher's voice list as it was listed at an earlier start, kept
// in a file of the user's cache folder. Listing the voices takes seconds
// (13,362 voices from espeak-ng: 6-14 s on a cold start), while the list only
// changes when the server, one of its output modules or their configuration
// changes; a start that reads the kept list shows the read voice at once, and
// the list is asked for again in the background.
//
// The list is kept with a key worked out from what identifies the synthesizer
// without asking it: the name, size and modification time of the server's
// program, of every output module in its module folder, and of the system's
// and the user's configuration (speechd.conf and modules/). A kept list whose
// key differs from the one of now is not used. A change that touches none of
// these (a voice package updated on its own) is found by the listing in the
// background, which keeps the new list.
//
// Reading and writing block on the disk: they belong on a worker thread.
class SPEECHD_PLUGIN_EXPORT SpeechdVoiceCache {
public:
    struct Voices {
        QList<VoiceRecord> voices;
        // The language tag as VoiceRecord carries it -> the language as the server names it.
        QHash<QString, QByteArray> languageOfTag;
        bool operator==(const Voices&) const = default;
    };

    // `file` is where the list is kept; `identity` the files and folders (a folder stands for
    // the files in it) whose names, sizes and times make the key.
    SpeechdVoiceCache(QString file, QStringList identity);
    // The user's cache folder, and the files of the speech-dispatcher installed here.
    static SpeechdVoiceCache forThisUser();

    QString file() const { return m_file; }
    // The key of the synthesizer as it is installed now.
    QByteArray key() const;
    // The kept list; nothing when there is none, it is damaged, or it was kept under another key.
    std::optional<Voices> read() const;
    // Keeps `voices` under the key of now, replacing the file whole. False (with a warning) when
    // it could not be written.
    bool write(const Voices& voices) const;

private:
    QString m_file;
    QStringList m_identity;
};
