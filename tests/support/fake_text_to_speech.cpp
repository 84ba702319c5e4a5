/*
 * Scripted speech backend: each command appends a line to the shared request list and finishes at
 * once with a status, making no sound. Only the voice list can be made to wait: while holding is
 * on, every question parks its own completer, and releasing completes them all. Tests then read
 * the request list, whole or filtered by prefix.
 */
#include "tests/support/fake_text_to_speech.h"

#include "ui/log/logger_utils.h"

QCoro::Task<QList<VoiceRecord>> FakeTextToSpeech::voices() {
    requests << QStringLiteral("voices");
    // Read once per question, so clearing the flag later does not wake a question already waiting;
    // only releaseVoices() does.
    if (holdVoices) {
        runtime::Completer<bool> released;
        m_pendingVoices.append(released);
        co_await released;
    }
    // A copy: QCoro's forwarding return_value() would move from a member handed to it as an lvalue,
    // and the list must still be there for the next question and for the test to compare with.
    co_return QList<VoiceRecord>(voiceList);
}

QCoro::Task<std::optional<QList<VoiceRecord>>> FakeTextToSpeech::keptVoices() {
    // Unlike voices(), this leaves no line in the request list and ignores holdVoices.
    co_return std::optional<QList<VoiceRecord>>(keptVoiceList);
}

void FakeTextToSpeech::releaseVoices() {
    // The member is emptied before the first completion, so a resumed caller that asks again joins
    // the fresh list, not the one being walked.
    for (runtime::Completer<bool>& pending : std::exchange(m_pendingVoices, {})) {
        pending.complete(true);
    }
}

QCoro::Task<SpeechStatus> FakeTextToSpeech::setLanguage(QString langId) {
    requests << QStringLiteral("setLanguage:") + langId;
    co_return SpeechStatus::Done;
}

QCoro::Task<SpeechStatus> FakeTextToSpeech::setVoice(VoiceRecord voice) {
    // Locale "en-US" with name "Anna" is recorded as "setVoice:en-US/Anna".
    requests << QStringLiteral("setVoice:") + voice.locale + QLatin1Char('/') + voice.name;
    co_return SpeechStatus::Done;
}

QCoro::Task<SpeechStatus> FakeTextToSpeech::setVolume(double volume) {
    requests << QStringLiteral("setVolume:") + LoggerUtils::doubleText(volume);
    co_return SpeechStatus::Done;
}

QCoro::Task<SpeechStatus> FakeTextToSpeech::setSpeechRate(double rate) {
    requests << QStringLiteral("setSpeechRate:") + LoggerUtils::doubleText(rate);
    co_return SpeechStatus::Done;
}

QCoro::Task<SpeechStatus> FakeTextToSpeech::setPitch(double pitch) {
    requests << QStringLiteral("setPitch:") + LoggerUtils::doubleText(pitch);
    co_return SpeechStatus::Done;
}

QCoro::Task<SpeechStatus> FakeTextToSpeech::speak(QString text) {
    requests << QStringLiteral("speak:") + text;
    co_return SpeechStatus::Done;
}

QCoro::Task<SpeechStatus> FakeTextToSpeech::pause() {
    requests << QStringLiteral("pause");
    co_return pauseAnswer;
}

QCoro::Task<SpeechStatus> FakeTextToSpeech::stop() {
    requests << QStringLiteral("stop");
    co_return stopAnswer;
}

QStringList FakeTextToSpeech::requestsStartingWith(const QString& prefix) const {
    QStringList found;
    for (const QString& request : requests) {
        if (request.startsWith(prefix)) {
            found << request;
        }
    }
    return found;
}
