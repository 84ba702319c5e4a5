/*
 * Drives one speech synthesizer and turns its callbacks into signals. initTTS() has to run first,
 * since it fetches the engine and installs the handlers; without an engine the requests do
 * nothing, and stopAudio() just reports stopped. A tap goes through clickPlayAudio() to
 * playAudio(), which settles the range, and playRange(), which sends settings and text. Since
 * these are coroutines, the reader may be destroyed or asked for something else at any wait, so a
 * QPointer and the m_ask counter are checked before members are touched again.
 */
#include "ui/speech/speech_reader.h"

#include "ui/base/app_runtime.h"
#include "ui/log/logger_utils.h"
#include "ui/provider/text_controller.h"
#include "ui/settings/shared_pre_utils.h"
#include "ui/speech/home_language_setup.h"
#include "ui/speech/sentence_bounds.h"
#include "ui/speech/speech_speed.h"
#include "ui/speech/voice_choice.h"

SpeechReader::SpeechReader(QObject* parent)
    : QObject(parent) {}

SpeechReader::~SpeechReader() {
    // The synthesizer outlives the page: its handlers must not call into a reader that is gone.
    if (m_tts && m_handlersInstalled) {
        // A reader destroyed before initTTS() got as far as installHandlers() has set nothing, and
        // clearing here regardless could remove handlers that another reader installed on the same
        // engine.
        m_tts->setStartHandler({});
        m_tts->setCompletionHandler({});
        m_tts->setPauseHandler({});
        m_tts->setContinueHandler({});
        m_tts->setCancelHandler({});
        m_tts->setErrorHandler({});
        m_tts->setProgressHandler({});
    }
}

void SpeechReader::setTextSource(TextController* controller) {
    m_text = controller;
}

bool SpeechReader::isReading() const {
    return m_state == TtsState::playing || m_state == TtsState::continued;
}

// Clears the flag directly, so askedChanged() is not emitted here: listeners have to look at
// isAsked() again on stateChanged(), which is emitted even when the state stays the same.
void SpeechReader::setReadingState(TtsState state) {
    m_state = state;
    // Every event of the synthesizer answers the reading asked for, whichever it is.
    m_asked = false;
    Q_EMIT stateChanged(state);
}

void SpeechReader::setAsked(bool asked) {
    if (m_asked != asked) {
        m_asked = asked;
        Q_EMIT askedChanged(asked);
    }
}

QCoro::Task<void> SpeechReader::initTTS() {
    // Taken before the first wait: the language set-up asks this engine for its voices right after.
    m_tts = AppRuntime::plugin<TextToSpeechPlugin>();
    const QPointer<SpeechReader> self(this);
    const double speed = co_await SharedPreUtils::getPlaySpeed();
    // The reader can be destroyed while the stored speed is being read; writing members after that
    // would touch freed memory.
    if (!self) {
        co_return;
    }
    m_playSpeed = speed;
    installHandlers();
}

void SpeechReader::installHandlers() {
    if (!m_tts) {
        return;
    }
    // The handlers capture a bare this, so the destructor relies on this flag to know that it must
    // take them back.
    m_handlersInstalled = true;
    m_tts->setStartHandler([this] {
        LoggerUtils::d(QStringLiteral("tts play start"));
        setReadingState(TtsState::playing);
    });
    m_tts->setCompletionHandler([this] {
        LoggerUtils::d(QStringLiteral("tts play complete:") + ttsStateText(m_state));
        // A completion that arrives while paused goes through stopAudio(), which also raises m_ask
        // and so drops a playRange() still setting up.
        if (m_state == TtsState::paused) {
            stopAudio();
        } else {
            setReadingState(TtsState::stopped);
        }
    });
    m_tts->setPauseHandler([this] {
        LoggerUtils::d(QStringLiteral("tts play paused"));
        setReadingState(TtsState::paused);
    });
    m_tts->setContinueHandler([this] {
        LoggerUtils::d(QStringLiteral("tts play continued"));
        setReadingState(TtsState::continued);
    });
    m_tts->setCancelHandler([this] {
        LoggerUtils::d(QStringLiteral("tts play cancel"));
        setReadingState(TtsState::stopped);
    });
    m_tts->setErrorHandler([this](const QString& message) {
        LoggerUtils::d(QStringLiteral("tts play error:") + message);
        setReadingState(TtsState::stopped);
    });
    m_tts->setProgressHandler([this](const QString&, int start, int end, const QString& word) {
        LoggerUtils::d(QStringLiteral("play tts progress:") + QString::number(end) + QStringLiteral(", ") +
                       word);
        // The engine counts from the start of the text it was handed. With a reading that began at
        // 120, a word reported as 5 to 9 is emitted as 125 to 129.
        Q_EMIT wordReached(m_from + start, m_from + end);
    });
}

void SpeechReader::clickPlayAudio(const QString& synthesisLanguageName, bool textChanged) {
    LoggerUtils::d(QStringLiteral("=======click play tts:") +
                   LoggerUtils::boolText(m_state == TtsState::playing) + QStringLiteral(", isPaused:") +
                   LoggerUtils::boolText(m_state == TtsState::paused) + QStringLiteral(", isContinued:") +
                   LoggerUtils::boolText(m_state == TtsState::continued) + QStringLiteral(", isStopped:") +
                   LoggerUtils::boolText(m_state == TtsState::stopped) + QStringLiteral(", ") +
                   synthesisLanguageName + QStringLiteral(", ") + LoggerUtils::boolText(textChanged));
    if (synthesisLanguageName == QLatin1String(HomeLanguageSetup::kNoVoices)) {
        return;
    }
    // A reading that is asked for but not started does not count as reading, so a tap in that gap
    // asks again instead of pausing.
    if (isReading()) {
        pauseAudio();
    } else {
        playAudio();
    }
}

std::pair<qsizetype, qsizetype> SpeechReader::rangeToRead(const QString& text, TextSelection selection) {
    const qsizetype length = text.size();
    if (selection.isValid() && !selection.isCollapsed()) {
        // Clamping keeps a selection that outruns the text usable: 3 to 50 in a text of 20 gives 3
        // to 20.
        return {qBound<qsizetype>(0, selection.start(), length),
                qBound<qsizetype>(0, selection.end(), length)};
    }
    // Without a valid selection the caret is taken to be at the end, which leads to the whole text
    // below.
    const qsizetype caret = selection.isValid() ? selection.extent : length;
    // A caret at the end has nothing after it: the user wants the text read, from its start.
    if (caret >= length) {
        return {0, length};
    }
    return {SentenceBounds::around(text, caret).first, length};
}

QCoro::Task<void> SpeechReader::playAudio() {
    // Resuming needs the same words still standing at m_from. qMin keeps sliced() within bounds
    // when the text has become shorter than m_from, and an m_spoken emptied by
    // forgetPausedReading() fails the test on purpose.
    if (m_state == TtsState::paused && !m_spoken.isEmpty() && m_text &&
        QStringView(m_text->text()).sliced(qMin(m_from, m_text->length())).startsWith(m_spoken)) {
        co_await playRange(m_from, m_to);
        co_return;
    }
    if (m_state == TtsState::paused) {
        // The user moved to another sentence while paused: the paused utterance ends first, so
        // that the synthesizer cannot resume it later.
        const QPointer<SpeechReader> self(this);
        co_await stopAudio();
        if (!self) {
            co_return;
        }
    }
    // Read only after the stop has been awaited, so that edits and caret moves made during the
    // wait count.
    const QString text = m_text ? m_text->text() : QString();
    const auto [from, to] = rangeToRead(text, m_text ? m_text->selection() : TextSelection());
    co_await playRange(from, to);
}

QCoro::Task<void> SpeechReader::playRange(qsizetype from, qsizetype to) {
    const QString whole = m_text ? m_text->text() : QString();
    // The end is bounded by the clamped start, so the length cannot be negative: 30 to 10 in a
    // text of 20 becomes 20 to 20, which is empty and returns below.
    from = qBound<qsizetype>(0, from, whole.size());
    to = qBound<qsizetype>(from, to, whole.size());
    // The whole text is handed over as it is (shared, not copied) when all of it is read.
    const QString text = from == 0 && to == whole.size() ? whole : whole.mid(from, to - from);
    // This copy keeps the engine alive across the waits even if the reader and its m_tts are gone.
    const std::shared_ptr<TextToSpeechPlugin> tts = m_tts;
    if (text.isEmpty() || !tts) {
        co_return;
    }
    const QPointer<SpeechReader> self(this);
    // The number identifies this request. If it is 4 and stopAudio() or a newer playRange() makes
    // m_ask 5, the check after the next wait ends this one before it speaks.
    const quint64 ask = ++m_ask;
    setAsked(true);
    // Stopped (or asked again) while the settings went out: this reading is no longer wanted.
    const auto dropped = [&] { return !self || ask != m_ask; };
    co_await tts->setVolume(1.0);
    if (dropped()) {
        co_return;
    }
    // Sent before every reading, and read from m_playSpeed only now, so a speed changed before
    // this point is used.
    co_await tts->setSpeechRate(m_playSpeed);
    if (dropped()) {
        co_return;
    }
    co_await tts->setPitch(1.0);
    if (dropped()) {
        co_return;
    }
    LoggerUtils::d(QStringLiteral("play tts: ") + LoggerUtils::excerpt(text) + QStringLiteral(", speed:") +
                   LoggerUtils::doubleText(m_playSpeed));
    // Stored only once the request has survived the waits, and before speak(), because progress
    // events add m_from and may arrive before speak() answers.
    m_from = from;
    m_to = to;
    m_spoken = text;
    Q_EMIT readingRequested(text);
    const SpeechStatus taken = co_await tts->speak(text);
    // A dropped request must leave the flag alone: it may by now belong to a newer request, or the
    // reader may be gone.
    if (taken != SpeechStatus::Done && !dropped()) {
        setAsked(false); // refused: no event will follow
    }
}

QCoro::Task<void> SpeechReader::pauseAudio() {
    LoggerUtils::d(QStringLiteral("pause tts"));
    const std::shared_ptr<TextToSpeechPlugin> tts = m_tts;
    if (!tts) {
        co_return;
    }
    const QPointer<SpeechReader> self(this);
    const SpeechStatus result = co_await tts->pause();
    // The pause handler sets the same state, so stateChanged() can come twice for one pause. If
    // the engine does not answer Done, the state stays as it was.
    if (self && result == SpeechStatus::Done) {
        setReadingState(TtsState::paused);
    }
}

QCoro::Task<void> SpeechReader::stopAudio() {
    LoggerUtils::d(QStringLiteral("stop tts"));
    // Raised before the first wait. QCoro tasks start running when called, so even a caller that
    // does not await this has cancelled a pending request by the time the call returns.
    ++m_ask;
    setAsked(false);
    const std::shared_ptr<TextToSpeechPlugin> tts = m_tts;
    const QPointer<SpeechReader> self(this);
    // Without a synthesizer nothing can be reading: that is stopped.
    const SpeechStatus result = tts ? co_await tts->stop() : SpeechStatus::Done;
    // When the engine fails to stop, the old state is kept, though a pending request has already
    // been dropped.
    if (self && result == SpeechStatus::Done) {
        setReadingState(TtsState::stopped);
    }
}

void SpeechReader::setLanguage(const QString& langId) {
    if (m_tts) {
        m_tts->setLanguage(langId);
    }
}

void SpeechReader::setTTSVoice(const QList<VoiceRecord>& voices, const QString& langId,
                               const QString& langName) {
    // When no voice matches, the engine keeps the voice it has.
    const std::optional<VoiceRecord> voice = VoiceChoice::pick(voices, langId, langName);
    if (!voice || !m_tts) {
        return;
    }
    LoggerUtils::d(QStringLiteral("tts set voice:") + VoiceChoice::textForm(*voice));
    m_tts->setVoice(*voice);
}

void SpeechReader::setTTSSpeed(double position) {
    const double rate = SpeechSpeed::positionToRate(position);
    LoggerUtils::d(QStringLiteral("tts isPaused:") + LoggerUtils::boolText(m_state == TtsState::paused) +
                   QStringLiteral(", isPlaying:") + LoggerUtils::boolText(m_state == TtsState::playing) +
                   QStringLiteral(", isContinued:") + LoggerUtils::boolText(m_state == TtsState::continued));
    // A request still setting up counts too, although the state may still say stopped.
    if (m_state != TtsState::stopped || m_asked) {
        // The utterance in progress is abandoned, not carried on at the new rate.
        stopAudio();
    }
    // Not awaited: the store logs a failure; the choice holds for this run all the same.
    SharedPreUtils::setPlaySpeed(rate);
    if (m_tts) {
        // Takes effect on the engine now; playRange() sends the rate again from m_playSpeed, which
        // is why both are updated.
        m_tts->setSpeechRate(rate);
    }
    LoggerUtils::d(QStringLiteral("tts set play speed:") + LoggerUtils::doubleText(rate));
    m_playSpeed = rate;
    Q_EMIT playSpeedChanged(rate);
}
