/*
 * Carries each request to the speech engine's thread and awaits the answer on the caller's side. A
 * request becomes a job queued by onEngine(); its result returns through a shared Answer, and
 * request() turns a flag into Done or Refused. State changes arrive in the other direction as
 * queued signals, so m_state, m_text and m_stopping are touched on this object's thread only and
 * need no lock. onStateChanged() derives the reader's events from the previous and the new state.
 */
#include "plugins/qt/qt_text_to_speech_plugin.h"

#include "plugins/qt/qt_speech_engine.h"

#include <QCoroFuture>
#include <QFuture>
#include <QPromise>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Answers a request with `fallback` if the engine's thread never ran it (it
// was shut down with the request queued): an awaited future always gets a value.
template <typename T>
struct Answer {
    QPromise<T> promise;
    T fallback;
    bool given = false;

    explicit Answer(T value)
        : fallback(std::move(value)) {
        promise.start();
    }
    void give(T value) {
        promise.addResult(std::move(value));
        promise.finish();
        given = true;
    }
    // Runs when the last reference goes, which for a job dropped from the queue is when its event
    // is destroyed.
    ~Answer() {
        if (!given) {
            promise.addResult(std::move(fallback));
            promise.finish();
        }
    }
};

} // namespace

void QtTextToSpeechPlugin::registerWith(runtime::PluginRegistrar& registrar) {
    registrar.publish(std::make_shared<QtTextToSpeechPlugin>());
}

QtTextToSpeechPlugin::QtTextToSpeechPlugin()
    : m_engine(new QtSpeechEngine) {
    m_thread.setObjectName(QStringLiteral("speech engine"));
    // Must happen before anything is queued to the engine, so that its jobs run on m_thread. The
    // finished signal later deletes it there.
    m_engine->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_engine, &QObject::deleteLater);
    connect(m_engine, &QtSpeechEngine::stateChanged, this, &QtTextToSpeechPlugin::onStateChanged);
    m_thread.start();
    // Start creating the engine now, off the UI thread.
    QMetaObject::invokeMethod(
        m_engine, [engine = m_engine] { engine->ready(); }, Qt::QueuedConnection);
}

QtTextToSpeechPlugin::~QtTextToSpeechPlugin() {
    // A job already running is completed; queued ones are dropped and answer with their fallback.
    // Without the wait, m_thread would be destroyed while running.
    m_thread.quit();
    m_thread.wait();
}

double QtTextToSpeechPlugin::qtRate(double rate) {
    if (std::isnan(rate)) {
        return 0;
    }
    // The speed factor 2^(4 (rate - 0.5)) on espeak-ng's 80/175/450 words a
    // minute at -1/0/1 (see plugins/speechd/speechd_mapping.h).
    const double wordsPerMinute = 175.0 * std::exp2(4.0 * (std::clamp(rate, 0.0, 1.0) - 0.5));
    const double scaled = wordsPerMinute >= 175.0 ? (wordsPerMinute - 175.0) / (450.0 - 175.0)
                                                  : (wordsPerMinute - 175.0) / (175.0 - 80.0);
    return std::clamp(std::round(scaled * 100.0) / 100.0, -1.0, 1.0);
}

double QtTextToSpeechPlugin::qtPitch(double pitch) {
    // Written as a negation so that NaN is caught along with zero and negative values. Otherwise
    // each octave is one unit: 1 gives 0, 2 gives 1 and 0.5 gives -1.
    if (!(pitch > 0)) {
        return -1;
    }
    return std::clamp(std::log2(pitch), -1.0, 1.0);
}

template <typename T>
QCoro::Task<T> QtTextToSpeechPlugin::onEngine(std::function<T(QtSpeechEngine&)> job, T fallback) {
    auto answer = std::make_shared<Answer<T>>(std::move(fallback));
    QFuture<T> future = answer->promise.future();
    QMetaObject::invokeMethod(
        m_engine, [answer, job = std::move(job), engine = m_engine] { answer->give(job(*engine)); },
        Qt::QueuedConnection);
    // Leaves the queued job as the sole owner. If this coroutine kept its reference while
    // awaiting, a dropped job would never run ~Answer() and the await would not end.
    answer.reset();
    co_return co_await future;
}

QCoro::Task<SpeechStatus> QtTextToSpeechPlugin::request(std::function<bool(QtSpeechEngine&)> job) {
    // A named task: GCC 12 destroys temporaries of a co_await expression twice.
    QCoro::Task<bool> asking = onEngine<bool>(std::move(job), false);
    const bool ok = co_await asking;
    co_return ok ? SpeechStatus::Done : SpeechStatus::Refused;
}

QCoro::Task<QList<VoiceRecord>> QtTextToSpeechPlugin::voices() {
    return onEngine<QList<VoiceRecord>>([](QtSpeechEngine& engine) { return engine.voices(); }, {});
}

QCoro::Task<SpeechStatus> QtTextToSpeechPlugin::setLanguage(QString langId) {
    return request([langId](QtSpeechEngine& engine) { return engine.setLanguage(langId); });
}

QCoro::Task<SpeechStatus> QtTextToSpeechPlugin::setVoice(VoiceRecord voice) {
    return request([voice](QtSpeechEngine& engine) { return engine.setVoice(voice); });
}

QCoro::Task<SpeechStatus> QtTextToSpeechPlugin::setVolume(double volume) {
    // NaN is handled apart because std::clamp would pass it through.
    const double value = std::isnan(volume) ? 1.0 : std::clamp(volume, 0.0, 1.0);
    return request([value](QtSpeechEngine& engine) { return engine.setVolume(value); });
}

QCoro::Task<SpeechStatus> QtTextToSpeechPlugin::setSpeechRate(double rate) {
    return request([value = qtRate(rate)](QtSpeechEngine& engine) { return engine.setRate(value); });
}

QCoro::Task<SpeechStatus> QtTextToSpeechPlugin::setPitch(double pitch) {
    return request([value = qtPitch(pitch)](QtSpeechEngine& engine) { return engine.setPitch(value); });
}

QCoro::Task<SpeechStatus> QtTextToSpeechPlugin::speak(QString text) {
    if (text.isEmpty()) {
        return request([](QtSpeechEngine&) { return false; });
    }
    // Judged by the last state heard on this thread, before m_text is overwritten.
    const bool resume = m_state == QTextToSpeech::Paused && text == m_text;
    m_text = text;
    m_stopping = false;
    if (resume) {
        return request([](QtSpeechEngine& engine) { return engine.resume(); });
    }
    return request([text](QtSpeechEngine& engine) { return engine.say(text); });
}

QCoro::Task<SpeechStatus> QtTextToSpeechPlugin::pause() {
    return request([](QtSpeechEngine& engine) { return engine.pause(); });
}

QCoro::Task<SpeechStatus> QtTextToSpeechPlugin::stop() {
    // Set only while something is being read, as otherwise no end of a reading would follow to be
    // told apart.
    if (m_state == QTextToSpeech::Speaking || m_state == QTextToSpeech::Paused) {
        m_stopping = true;
    }
    return request([](QtSpeechEngine& engine) { return engine.stop(); });
}

void QtTextToSpeechPlugin::onStateChanged(QTextToSpeech::State state, const QString& errorText) {
    const QTextToSpeech::State previous = m_state;
    m_state = state;
    switch (state) {
    case QTextToSpeech::Speaking:
        previous == QTextToSpeech::Paused ? notifyContinue() : notifyStart();
        break;
    case QTextToSpeech::Paused:
        notifyPause();
        break;
    case QTextToSpeech::Ready:
        // Ready without a reading before it, as after the engine's creation, is no event. Speaking
        // to Ready is a completion, or a cancel after stop().
        if (previous == QTextToSpeech::Speaking || previous == QTextToSpeech::Paused) {
            m_stopping ? notifyCancel() : notifyCompletion();
        }
        m_stopping = false;
        break;
    case QTextToSpeech::Error:
        m_stopping = false;
        notifyError(errorText.isEmpty() ? QStringLiteral("speech engine error") : errorText);
        break;
    }
}
