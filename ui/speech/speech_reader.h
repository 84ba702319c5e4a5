#pragma once

#include "plugins/api/text_to_speech_plugin.h"
#include "ui/base/app_export.h"
#include "ui/speech/tts_state.h"

#ifndef Q_MOC_RUN // moc cannot parse the C++20 library headers QCoro pulls in
#include <QCoroTask>
#endif
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <utility>

class TextController;
struct TextSelection;

// Reads the shared text aloud with the platform's synthesizer and keeps the
// reading's state, which only the synthesizer's events and the answers to
// pause and stop change. The home page owns one, forwards its read button,
// speed dialog and voice choice to it, and rebuilds on stateChanged().
//
// Nothing here waits for the synthesizer on the UI thread: every request is a
// task, and the page starts most of them without waiting (a second tap before
// the start event simply asks again).
class APP_EXPORT SpeechReader : public QObject {
    Q_OBJECT
public:
    explicit SpeechReader(QObject* parent = nullptr);
    ~SpeechReader() override;

    // The text readings read from. Read speaks the selection, or from the sentence that holds the
    // caret to the end (everything when the caret is at the end or there is none).
    void setTextSource(TextController* controller);
    // The part [from, to) of `text` that Read speaks with `selection`.
    static std::pair<qsizetype, qsizetype> rangeToRead(const QString& text, TextSelection selection);

    TtsState state() const { return m_state; }
    // Playing or continued.
    bool isReading() const;
    // A reading was asked for and the synthesizer has not started it yet (nor refused it): the
    // state is still what it was. What stops a reading (stopAudio) also drops one asked for.
    bool isAsked() const { return m_asked; }
    // The rate handed to the synthesizer before each reading.
    double playSpeed() const { return m_playSpeed; }
    // Null until initTTS() ran, or when no speech plug-in is registered.
    const std::shared_ptr<TextToSpeechPlugin>& engine() const { return m_tts; }

    // Takes the synthesizer, reads the stored speed, then listens to its events.
    QCoro::Task<void> initTTS();
    // The read button: pauses a reading in progress, otherwise reads the text.
    // `synthesisLanguageName` "N/A" (no voices) makes it do nothing.
    void clickPlayAudio(const QString& synthesisLanguageName, bool textChanged);
    // From stopped, what rangeToRead() gives; from paused, the paused reading again, so that the
    // synthesizer goes on where it paused.
    QCoro::Task<void> playAudio();
    // Reads [from, to) of the current text; progress offsets then count in the whole text.
    QCoro::Task<void> playRange(qsizetype from, qsizetype to);
    // A paused reading is not resumed: the next Read starts anew from the caret (the user moved
    // to another sentence while paused). The synthesizer keeps its pause until then.
    void forgetPausedReading() { m_spoken.clear(); }
    // Where the reading asked for last starts and ends in the text it was asked with.
    std::pair<qsizetype, qsizetype> readingRange() const { return {m_from, m_to}; }
    QCoro::Task<void> pauseAudio();
    // Stops a reading under way or asked for.
    QCoro::Task<void> stopAudio();
    // Not awaited: the synthesizer picks its default voice for the language.
    void setLanguage(const QString& langId);
    // Sets the first of `voices` the read voice (`langId`, `langName`) selects, if any.
    void setTTSVoice(const QList<VoiceRecord>& voices, const QString& langId, const QString& langName);
    // The speed dialog's confirm: a reading in progress or paused stops, and the
    // rate for `position` is stored and handed to the synthesizer.
    void setTTSSpeed(double position);

Q_SIGNALS:
    void stateChanged(TtsState state);
    // isAsked() changed: the read button shows that the reading is getting ready.
    void askedChanged(bool asked);
    void playSpeedChanged(double rate);
    // A reading of `text` was asked for; it stands at readingRange() in the whole text.
    void readingRequested(const QString& text);
    // The word [start, end) of the whole text, as it was when the reading was asked for, is
    // being spoken.
    void wordReached(qsizetype start, qsizetype end);

private:
    void setReadingState(TtsState state);
    void setAsked(bool asked);
    void installHandlers();

    std::shared_ptr<TextToSpeechPlugin> m_tts;
    QPointer<TextController> m_text;
    TtsState m_state = TtsState::stopped;
    double m_playSpeed = 0.5;
    bool m_handlersInstalled = false;
    bool m_asked = false;
    // Counts the readings asked for; a stop counts too, so a playAudio still setting up finds
    // its number gone and hands nothing to the synthesizer.
    quint64 m_ask = 0;
    // The reading asked for last: where in the text, and what it read (a paused reading resumes
    // only when asked with the same text).
    qsizetype m_from = 0;
    qsizetype m_to = 0;
    QString m_spoken;
};
