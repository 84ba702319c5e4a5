#pragma once

#include "plugins/api/text_to_speech_plugin.h"
#include "plugins/speechd/speechd_plugin_export.h"
#include "plugins/speechd/speechd_ssml.h"
#include "plugins/speechd/speechd_voice_cache.h"
#include "runtime/completer.h"
#include "runtime/plugin_registry.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class SpeechdConnection;
class SpeechdWorker;
struct SpeechdEvent;

// Text-to-speech on speech-dispatcher (Linux), through its client library.
//
// Every libspeechd call runs on one worker thread (SpeechdWorker); events come
// from libspeechd's own thread and reach the handlers through the UI thread's
// event loop. The text goes as SSML with an index mark before each word, in
// pieces of about 2000 characters, each sent when the one before ended
// (SpeechdScript); progress offsets are global over the whole text.
//
// Pausing cancels the message and remembers the word being read; speaking the
// same text again goes on from that word. speech-dispatcher's own pause is not
// used: with 0.11.4, espeak-ng and the server's audio output, a paused message
// never sends its PAUSE event and RESUME leaves it silent for good (its debug
// log shows the module paused and the queue stuck).
//
// Listing the voices takes seconds and the server answers one request of a
// connection at a time, so the list is asked for on a second connection with
// a worker of its own: a reading asked for meanwhile starts at once instead of
// waiting behind the listing. The list is kept on disk (SpeechdVoiceCache) and
// read back when the plug-in is made, for keptVoices().
//
// When the server goes away mid-reading (it crashed or was killed) the reading
// ends with an error event; the next request starts a new server. When there
// is no server and none can be started, voices() is empty and speak() fails
// with an error event; the reason is also logged once with qWarning.
class SPEECHD_PLUGIN_EXPORT SpeechdTextToSpeechPlugin : public QObject, public TextToSpeechPlugin {
    Q_OBJECT
public:
    static void registerWith(runtime::PluginRegistrar& registrar);

    // Tests pass shorter pieces, to see a reading cross from one to the next
    // in a second rather than after half a minute of speech.
    // `cache` is where the voice list is kept between starts.
    explicit SpeechdTextToSpeechPlugin(int pieceLength = kSpeechdPieceLength,
                                       SpeechdVoiceCache cache = SpeechdVoiceCache::forThisUser());
    // Waits for the requests the workers are in (listing voices can take seconds).
    ~SpeechdTextToSpeechPlugin() override;

    // Lists the voices once per plug-in (a second caller meanwhile waits for the same listing),
    // and keeps a list that differs from the kept one.
    QCoro::Task<QList<VoiceRecord>> voices() override;
    QCoro::Task<std::optional<QList<VoiceRecord>>> keptVoices() override;
    QCoro::Task<SpeechStatus> setLanguage(QString langId) override;
    QCoro::Task<SpeechStatus> setVoice(VoiceRecord voice) override;
    QCoro::Task<SpeechStatus> setVolume(double volume) override;
    QCoro::Task<SpeechStatus> setSpeechRate(double rate) override;
    QCoro::Task<SpeechStatus> setPitch(double pitch) override;
    QCoro::Task<SpeechStatus> speak(QString text) override;
    QCoro::Task<SpeechStatus> pause() override;
    QCoro::Task<SpeechStatus> stop() override;

private:
    enum class State { Idle, Speaking, Pausing, Paused, Stopping };

    // The text being read and how far it got; kept while paused.
    struct Reading {
        QString text;
        SpeechdScript script;
        int nextPiece = 0;    // the next piece to hand to the server
        int currentPiece = 0; // the piece the server began last
        int lastWord = -1;    // the word whose mark came last
        int resumeAt = 0;     // where a paused reading goes on
        bool begun = false;   // start (or continue) was reported for this run
        bool continuing = false;
    };

    template <typename T>
    QCoro::Task<T> onWorker(std::function<T(SpeechdConnection&)> job, T fallback);
    QCoro::Task<bool> cancel();
    QCoro::Task<SpeechStatus> cancelInto(State waiting);
    QCoro::Task<SpeechStatus> setting(std::function<bool(SpeechdConnection&)> apply);
    QCoro::Task<QList<VoiceRecord>> listVoices();

    QCoro::Task<SpeechStatus> send(quint64 run, int piece, int from);
    void feed();
    void onEvent(const SpeechdEvent& event);
    void handle(const SpeechdEvent& event, int piece);
    // Ends the current run of the reading: its messages are forgotten.
    void endRun(State next);
    void settleCancel();
    void fail(const QString& message);
    void reportUnavailable(const QString& error);
    QCoro::Task<> checkServer();

    int m_pieceLength;
    std::unique_ptr<SpeechdConnection> m_connection; // used on the worker only
    std::unique_ptr<SpeechdWorker> m_worker;
    // The voices are listed, and kept on disk, on a connection and a worker of their own.
    std::unique_ptr<SpeechdConnection> m_listingConnection; // used on the listing worker only
    std::unique_ptr<SpeechdWorker> m_listingWorker;
    const SpeechdVoiceCache m_cache; // used on the listing worker only
    // The list kept on disk, read when the plug-in was made; the list of now once listed.
    QFuture<std::optional<SpeechdVoiceCache::Voices>> m_kept;
    std::optional<QList<VoiceRecord>> m_voices;
    bool m_listingNow = false;
    QList<runtime::Completer<QList<VoiceRecord>>> m_waitingForVoices;

    State m_state = State::Idle;
    Reading m_reading;
    quint64 m_run = 0; // counts runs: a speak, or a continue after a pause
    QHash<quint64, int> m_pieceOfMessage;
    // Events of messages whose send has not come back yet.
    QList<SpeechdEvent> m_unclaimed;
    int m_sendsInFlight = 0;
    QTimer m_watchdog;
    bool m_checking = false;
    QString m_reportedError;
};
