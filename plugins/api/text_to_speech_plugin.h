#pragma once

#include "plugins/api/plugin_api_export.h"
#include "runtime/plugin.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

#ifndef Q_MOC_RUN // moc cannot parse the C++20 library headers QCoro pulls in
#include <QCoroTask>
#endif

// One voice of the synthesizer. `locale` is a language-region tag ("de-DE",
// "en-GB"); `name` is what setVoice() hands back to pick exactly this voice.
struct VoiceRecord {
    QString locale;
    QString name;
    bool operator==(const VoiceRecord&) const = default;
    // The order the voice pages show. A backend that lists its voices in it spares the reader a
    // sorted copy of a list that may hold ten thousand.
    static bool localeBefore(const VoiceRecord& a, const VoiceRecord& b) { return a.locale < b.locale; }
};

// How a request to the synthesizer ended; the counterpart of the Bluetooth
// plug-in's BleStatus. A refused request changed nothing and fires no event.
enum class SpeechStatus {
    Done,    // the synthesizer took the request (or there was nothing left to do)
    Refused, // nothing to do it to (an empty text, pause with nothing read), overtaken by a
             // later request, or the synthesizer failed (then its error event says why)
};

// The platform's text-to-speech service as the reader uses it: one engine, its
// requests, and seven events reported through handlers set here.
//
// Every request and every handler call happens on the UI thread; a backend
// does its slow work (starting the synthesizer, listing thousands of voices)
// elsewhere, so no request blocks the event loop. Requests answer a
// SpeechStatus; none throws.
//
// Scales shared by every backend:
// - speech rate: 0.5 is the voice's normal speed, 0.25 about half as fast,
//   0.75 about twice as fast (each quarter doubles or halves); 0 and 1 are the
//   slowest and fastest the synthesizer allows.
// - volume: 0 (silent) to 1 (full).
// - pitch: 1.0 is the voice's normal pitch, from 0.5 (an octave lower) to 2.0
//   (an octave higher).
//
// Events of one reading: start when speech begins; progress for each word as
// it is reached (where the backend can tell); then completion when the text
// was read to its end, cancel when stop() ended it, or error when the
// synthesizer failed. pause() leads to a pause event; speak() with the same
// text while paused resumes where it stopped and leads to continue, speak()
// with another text begins anew and leads to start.
class PLUGIN_API_EXPORT TextToSpeechPlugin : public runtime::Plugin {
public:
    using Handler = std::function<void()>;
    using ErrorHandler = std::function<void(const QString& message)>;
    // `text` is the whole text of the reading; the word is text.mid(startOffset,
    // endOffset - startOffset), offsets counted in UTF-16 units as QString does.
    using ProgressHandler =
        std::function<void(const QString& text, int startOffset, int endOffset, const QString& word)>;

    ~TextToSpeechPlugin() override;

    // An empty function clears a handler. Events that arrive without a handler are dropped.
    void setStartHandler(Handler handler);
    void setCompletionHandler(Handler handler);
    void setPauseHandler(Handler handler);
    void setContinueHandler(Handler handler);
    void setCancelHandler(Handler handler);
    void setErrorHandler(ErrorHandler handler);
    void setProgressHandler(ProgressHandler handler);

    // Arguments are taken by value: an implementation may be a coroutine that
    // reads them after its first suspension, when a caller's temporary is gone.

    // Every voice the synthesizer offers; empty when there is no synthesizer.
    virtual QCoro::Task<QList<VoiceRecord>> voices() = 0;
    // The voices as voices() gave them at an earlier start, kept on disk by a backend whose
    // synthesizer takes seconds to list them, so that a start can show the read voice at once;
    // nothing when none are kept or the synthesizer (or one of its modules) changed since.
    // Answers without asking the synthesizer; voices() still asks it. None by default.
    virtual QCoro::Task<std::optional<QList<VoiceRecord>>> keptVoices();
    // A language tag as voices() reports them ("en-US"); the synthesizer picks
    // its default voice for it.
    virtual QCoro::Task<SpeechStatus> setLanguage(QString langId) = 0;
    virtual QCoro::Task<SpeechStatus> setVoice(VoiceRecord voice) = 0;
    virtual QCoro::Task<SpeechStatus> setVolume(double volume) = 0;
    virtual QCoro::Task<SpeechStatus> setSpeechRate(double rate) = 0;
    virtual QCoro::Task<SpeechStatus> setPitch(double pitch) = 0;
    // Answers once the synthesizer took the text, not when it was spoken.
    // A reading in progress is replaced by this one.
    virtual QCoro::Task<SpeechStatus> speak(QString text) = 0;
    // Done when the reading is paused (or already was); Refused when
    // nothing is being read or the synthesizer refused.
    virtual QCoro::Task<SpeechStatus> pause() = 0;
    // Done when nothing is being read any more, also when nothing was.
    virtual QCoro::Task<SpeechStatus> stop() = 0;

protected:
    // For backends: report an event to the handler set for it.
    void notifyStart() const;
    void notifyCompletion() const;
    void notifyPause() const;
    void notifyContinue() const;
    void notifyCancel() const;
    void notifyError(const QString& message) const;
    void notifyProgress(const QString& text, int startOffset, int endOffset, const QString& word) const;

private:
    Handler m_start;
    Handler m_completion;
    Handler m_pause;
    Handler m_continue;
    Handler m_cancel;
    ErrorHandler m_error;
    ProgressHandler m_progress;
};
