#pragma once

#include "plugins/api/text_to_speech_plugin.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The headless speech set-up, made inside the test's own temporary HOME
// (run_isolated.sh): ALSA's default device writes raw audio into a file
// instead of a sound card, and speech-dispatcher is told to use ALSA. The
// server that the backends spawn is ended with the world.
class SpeechWorld {
public:
    // False (with error()) when not run in a temporary world: the set-up
    // writes into HOME and must never touch a real one.
    bool setUp();
    QString error() const { return m_error; }
    // Ends the speech-dispatcher running for this world, and waits until it is gone.
    void endServer();
    // The running server's process id, or 0.
    qint64 serverPid() const;
    // Kills the server at once (SIGKILL), as a crash would.
    bool killServer();

    // Bytes of audio written to the sink so far (signed 16-bit samples).
    qint64 sinkSize() const;
    // The audio written since `from`.
    QByteArray sinkSince(qint64 from) const;
    // Root mean square of the samples, 0 for silence.
    static double loudness(const QByteArray& audio);

private:
    QString m_home;
    QString m_runtime;
    QString m_error;
};

// Everything a backend told its handlers, in order, and on which thread.
struct SpeechEvents {
    struct Progress {
        QString text;
        int start;
        int end;
        QString word;
    };
    QStringList names; // "start", "completion", "pause", "continue", "cancel", "error", "progress"
    QStringList errors;
    QList<Progress> progress;
    bool offUiThread = false;

    void attach(TextToSpeechPlugin& plugin);
    void clear();
    int count(const QString& name) const { return int(names.count(name)); }
    // The names without "progress".
    QStringList changes() const;
};
