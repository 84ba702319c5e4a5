#pragma once

#include "plugins/api/text_to_speech_plugin.h"
#include "runtime/completer.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// A synthesizer a test controls. It records every request as "name" or
// "name:argument" ("speak:Hello", "setSpeechRate:0.5", "pause"), answers pause
// and stop as the test says, hands out a voice list (at once, or only when the
// test releases it, to catch a page that closes while the list loads), a list
// kept from an earlier start if the test gives one, and lets the test fire each
// of the seven events.
class FakeTextToSpeech : public TextToSpeechPlugin {
public:
    // A voice list still held is handed out, so no waiting coroutine is left behind.
    ~FakeTextToSpeech() override { releaseVoices(); }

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

    // The list voices() gives. With holdVoices set, voices() waits for releaseVoices() (every
    // question asked until then).
    QList<VoiceRecord> voiceList;
    // The list keptVoices() gives at once, as a backend that kept an earlier start's list does.
    std::optional<QList<VoiceRecord>> keptVoiceList;
    bool holdVoices = false;
    void releaseVoices();
    bool isVoiceListPending() const { return !m_pendingVoices.isEmpty(); }

    SpeechStatus pauseAnswer = SpeechStatus::Done;
    SpeechStatus stopAnswer = SpeechStatus::Done;

    QStringList requests;
    // The requests whose text starts with `prefix`.
    QStringList requestsStartingWith(const QString& prefix) const;

    void fireStart() const { notifyStart(); }
    void fireCompletion() const { notifyCompletion(); }
    void firePause() const { notifyPause(); }
    void fireContinue() const { notifyContinue(); }
    void fireCancel() const { notifyCancel(); }
    void fireError(const QString& message) const { notifyError(message); }
    void fireProgress(const QString& text, int start, int end) const {
        notifyProgress(text, start, end, text.mid(start, end - start));
    }

private:
    QList<runtime::Completer<bool>> m_pendingVoices;
};
