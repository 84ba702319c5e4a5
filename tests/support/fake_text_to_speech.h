#pragma once

#include "plugins/api/text_to_speech_plugin.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include <chrono>

// Stands in for the speech service: records every request with its argument,
// answers as the test says, and lets the test fire each of the seven events.
//
// The voice list can be held back (until releaseVoices()) or delayed, so a test
// can close a page while the list is still loading.
class FakeTextToSpeech : public QObject, public TextToSpeechPlugin {
    Q_OBJECT
public:
    struct Request {
        QString name;      // "voices", "setLanguage", "setVoice", "setVolume", "setSpeechRate",
                           // "setPitch", "speak", "pause", "stop"
        QVariant argument; // the text or number; for setVoice a map with "locale" and "name"
    };

    // Answers held voice lists (empty) so that no awaiting coroutine is left suspended.
    ~FakeTextToSpeech() override;

    QCoro::Task<QList<VoiceRecord>> voices() override;
    QCoro::Task<int> setLanguage(QString langId) override;
    QCoro::Task<int> setVoice(VoiceRecord voice) override;
    QCoro::Task<int> setVolume(double volume) override;
    QCoro::Task<int> setSpeechRate(double rate) override;
    QCoro::Task<int> setPitch(double pitch) override;
    QCoro::Task<int> speak(QString text) override;
    QCoro::Task<int> pause() override;
    QCoro::Task<int> stop() override;

    // What voices() answers.
    QList<VoiceRecord> voiceList;
    // Hold voices() answers back until releaseVoices().
    bool holdVoices = false;
    // Delay voices() answers by this much (on the event loop).
    std::chrono::milliseconds voicesDelay{0};
    // What the other requests answer.
    int pauseAnswer = 1;
    int stopAnswer = 1;
    int otherAnswer = 1;

    QList<Request> requests;
    // The names of the requests so far, in order.
    QStringList requestNames() const;
    // How many voices() calls are waiting for releaseVoices().
    int heldVoiceRequests() const { return m_held; }
    void releaseVoices();

    void fireStart() { notifyStart(); }
    void fireCompletion() { notifyCompletion(); }
    void firePause() { notifyPause(); }
    void fireContinue() { notifyContinue(); }
    void fireCancel() { notifyCancel(); }
    void fireError(const QString& message) { notifyError(message); }
    void fireProgress(const QString& text, int startOffset, int endOffset, const QString& word) {
        notifyProgress(text, startOffset, endOffset, word);
    }

signals:
    void voicesReleased();

private:
    QCoro::Task<int> answer(const QString& name, const QVariant& argument, int value);
    int m_held = 0;
    bool m_closing = false;
};
