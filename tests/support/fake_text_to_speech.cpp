#include "tests/support/fake_text_to_speech.h"

#include "ui/log/logger_utils.h"

QCoro::Task<QList<VoiceRecord>> FakeTextToSpeech::voices() {
    requests << QStringLiteral("voices");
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
    co_return std::optional<QList<VoiceRecord>>(keptVoiceList);
}

void FakeTextToSpeech::releaseVoices() {
    for (runtime::Completer<bool>& pending : std::exchange(m_pendingVoices, {})) {
        pending.complete(true);
    }
}

QCoro::Task<int> FakeTextToSpeech::setLanguage(QString langId) {
    requests << QStringLiteral("setLanguage:") + langId;
    co_return 1;
}

QCoro::Task<int> FakeTextToSpeech::setVoice(VoiceRecord voice) {
    requests << QStringLiteral("setVoice:") + voice.locale + QLatin1Char('/') + voice.name;
    co_return 1;
}

QCoro::Task<int> FakeTextToSpeech::setVolume(double volume) {
    requests << QStringLiteral("setVolume:") + LoggerUtils::doubleText(volume);
    co_return 1;
}

QCoro::Task<int> FakeTextToSpeech::setSpeechRate(double rate) {
    requests << QStringLiteral("setSpeechRate:") + LoggerUtils::doubleText(rate);
    co_return 1;
}

QCoro::Task<int> FakeTextToSpeech::setPitch(double pitch) {
    requests << QStringLiteral("setPitch:") + LoggerUtils::doubleText(pitch);
    co_return 1;
}

QCoro::Task<int> FakeTextToSpeech::speak(QString text) {
    requests << QStringLiteral("speak:") + text;
    co_return 1;
}

QCoro::Task<int> FakeTextToSpeech::pause() {
    requests << QStringLiteral("pause");
    co_return pauseAnswer;
}

QCoro::Task<int> FakeTextToSpeech::stop() {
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
