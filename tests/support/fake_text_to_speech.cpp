#include "tests/support/fake_text_to_speech.h"

#include <QCoroSignal>
#include <QCoroTimer>
#include <QPointer>
#include <QTimer>
#include <QVariantMap>

FakeTextToSpeech::~FakeTextToSpeech() {
    m_closing = true;
    emit voicesReleased();
}

QStringList FakeTextToSpeech::requestNames() const {
    QStringList names;
    for (const Request& request : requests) {
        names << request.name;
    }
    return names;
}

void FakeTextToSpeech::releaseVoices() {
    holdVoices = false;
    emit voicesReleased();
}

QCoro::Task<QList<VoiceRecord>> FakeTextToSpeech::voices() {
    requests.append(Request{QStringLiteral("voices"), {}});
    QPointer<FakeTextToSpeech> self(this);
    if (voicesDelay.count() > 0) {
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(voicesDelay);
        co_await timer;
        if (!self) {
            co_return QList<VoiceRecord>{};
        }
    }
    if (holdVoices) {
        ++m_held;
        auto released = qCoro(this, &FakeTextToSpeech::voicesReleased);
        co_await released;
        --m_held;
        if (m_closing) {
            co_return QList<VoiceRecord>{};
        }
    }
    co_return voiceList;
}

QCoro::Task<int> FakeTextToSpeech::answer(const QString& name, const QVariant& argument, int value) {
    requests.append(Request{name, argument});
    co_return value;
}

QCoro::Task<int> FakeTextToSpeech::setLanguage(QString langId) {
    return answer(QStringLiteral("setLanguage"), langId, otherAnswer);
}

QCoro::Task<int> FakeTextToSpeech::setVoice(VoiceRecord voice) {
    const QVariantMap map{{QStringLiteral("locale"), voice.locale}, {QStringLiteral("name"), voice.name}};
    return answer(QStringLiteral("setVoice"), map, otherAnswer);
}

QCoro::Task<int> FakeTextToSpeech::setVolume(double volume) {
    return answer(QStringLiteral("setVolume"), volume, otherAnswer);
}

QCoro::Task<int> FakeTextToSpeech::setSpeechRate(double rate) {
    return answer(QStringLiteral("setSpeechRate"), rate, otherAnswer);
}

QCoro::Task<int> FakeTextToSpeech::setPitch(double pitch) {
    return answer(QStringLiteral("setPitch"), pitch, otherAnswer);
}

QCoro::Task<int> FakeTextToSpeech::speak(QString text) {
    return answer(QStringLiteral("speak"), text, otherAnswer);
}

QCoro::Task<int> FakeTextToSpeech::pause() {
    return answer(QStringLiteral("pause"), {}, pauseAnswer);
}

QCoro::Task<int> FakeTextToSpeech::stop() {
    return answer(QStringLiteral("stop"), {}, stopAnswer);
}
