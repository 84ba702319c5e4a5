/*
 * Creates a QTextToSpeech on first use and turns calls on it into plain success flags. Each
 * request goes through ready() first, so whichever comes first pays for the creation, and an
 * engine in its error state refuses them all. The engine belongs to the thread that makes that
 * first call, so later calls must come from the same one.
 */
#include "plugins/qt/qt_speech_engine.h"

#include <QVoice>

QtSpeechEngine::QtSpeechEngine() = default;

QtSpeechEngine::~QtSpeechEngine() = default;

bool QtSpeechEngine::ready() {
    if (!m_engine) {
        m_engine = std::make_unique<QTextToSpeech>();
        // Connected only after construction, so a failure inside the constructor emits nothing
        // here; callers learn of it from the return value below.
        connect(m_engine.get(), &QTextToSpeech::stateChanged, this, [this](QTextToSpeech::State state) {
            emit stateChanged(state, state == QTextToSpeech::Error ? m_engine->errorString() : QString());
        });
    }
    return m_engine->state() != QTextToSpeech::Error;
}

QString QtSpeechEngine::tagOf(const QLocale& locale) {
    return locale.name().replace(u'_', u'-');
}

QList<VoiceRecord> QtSpeechEngine::voices() {
    QList<VoiceRecord> voices;
    if (!ready()) {
        return voices;
    }
    // Qt 6.4 lists only the voices of the current locale: walk them all, then go back.
    const QLocale current = m_engine->locale();
    // The voice is saved beside the locale and put back after it, because changing the locale can
    // replace the voice.
    const QVoice voice = m_engine->voice();
    for (const QLocale& locale : m_engine->availableLocales()) {
        m_engine->setLocale(locale);
        const QString tag = tagOf(locale);
        for (const QVoice& v : m_engine->availableVoices()) {
            voices.append(VoiceRecord{tag, v.name()});
        }
    }
    m_engine->setLocale(current);
    m_engine->setVoice(voice);
    return voices;
}

bool QtSpeechEngine::setLanguage(const QString& tag) {
    if (!ready()) {
        return false;
    }
    const QLocale locale(tag);
    // A tag the engine has no locale for is refused and leaves the current language alone.
    if (!m_engine->availableLocales().contains(locale)) {
        return false;
    }
    m_engine->setLocale(locale);
    return true;
}

bool QtSpeechEngine::setVoice(const VoiceRecord& voice) {
    if (!ready()) {
        return false;
    }
    const QLocale locale(voice.locale);
    // availableVoices() covers the current locale only, so the record's locale has to be set
    // before its name is looked for.
    if (m_engine->locale() != locale && m_engine->availableLocales().contains(locale)) {
        m_engine->setLocale(locale);
    }
    for (const QVoice& v : m_engine->availableVoices()) {
        if (v.name() == voice.name) {
            m_engine->setVoice(v);
            return true;
        }
    }
    return false;
}

bool QtSpeechEngine::setVolume(double volume) {
    if (!ready()) {
        return false;
    }
    m_engine->setVolume(volume);
    return true;
}

bool QtSpeechEngine::setRate(double rate) {
    if (!ready()) {
        return false;
    }
    m_engine->setRate(rate);
    return true;
}

bool QtSpeechEngine::setPitch(double pitch) {
    if (!ready()) {
        return false;
    }
    m_engine->setPitch(pitch);
    return true;
}

bool QtSpeechEngine::say(const QString& text) {
    if (!ready()) {
        return false;
    }
    m_engine->say(text);
    return m_engine->state() != QTextToSpeech::Error;
}

bool QtSpeechEngine::resume() {
    if (!ready() || m_engine->state() != QTextToSpeech::Paused) {
        return false;
    }
    m_engine->resume();
    return true;
}

bool QtSpeechEngine::pause() {
    if (!ready()) {
        return false;
    }
    if (m_engine->state() == QTextToSpeech::Speaking) {
        m_engine->pause();
    }
    // Speaking counts as success too, since an engine may report Paused only later. With nothing
    // being read the answer is false.
    return m_engine->state() == QTextToSpeech::Paused || m_engine->state() == QTextToSpeech::Speaking;
}

bool QtSpeechEngine::stop() {
    if (!ready()) {
        return false;
    }
    m_engine->stop();
    return m_engine->state() != QTextToSpeech::Error;
}
