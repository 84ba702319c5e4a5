#include "plugins/speechd/speechd_text_to_speech_plugin.h"

#include "plugins/speechd/speechd_connection.h"
#include "plugins/speechd/speechd_mapping.h"
#include "plugins/speechd/speechd_worker.h"

#include <QCoroFuture>
#include <QPointer>
#include <QtDebug>

#include <optional>
#include <utility>

namespace {

using namespace std::chrono_literals;

// How often a reading checks that the server is still there.
constexpr auto kServerCheck = 500ms;
// A cancelled message reports CANCEL at once; this is the safety net should it never come.
constexpr auto kCancelGrace = 2s;

struct SayOutcome {
    std::optional<quint64> message;
    QString error;
};

struct VoicesOutcome {
    std::optional<QList<VoiceRecord>> voices;
    QHash<QString, QByteArray> languageOfTag;
    QString error;
};

using KeptVoices = std::optional<SpeechdVoiceCache::Voices>;

} // namespace

void SpeechdTextToSpeechPlugin::registerWith(runtime::PluginRegistrar& registrar) {
    registrar.publish(std::make_shared<SpeechdTextToSpeechPlugin>());
}

SpeechdTextToSpeechPlugin::SpeechdTextToSpeechPlugin(int pieceLength, SpeechdVoiceCache cache)
    : m_pieceLength(pieceLength)
    , m_connection(std::make_unique<SpeechdConnection>([this](const SpeechdEvent& event) {
        // On libspeechd's thread; this object outlives the connection's registration.
        QMetaObject::invokeMethod(
            this, [this, event] { onEvent(event); }, Qt::QueuedConnection);
    }))
    , m_worker(std::make_unique<SpeechdWorker>())
    // Its events are not wanted: it only lists.
    , m_listingConnection(std::make_unique<SpeechdConnection>([](const SpeechdEvent&) {}))
    , m_listingWorker(std::make_unique<SpeechdWorker>())
    , m_cache(std::move(cache)) {
    // Read now, off the UI thread: by the time the reader asks, the kept list is there.
    m_kept = m_listingWorker->post<KeptVoices>([cache = &m_cache] { return cache->read(); }, KeptVoices{});
    m_watchdog.setInterval(kServerCheck);
    connect(&m_watchdog, &QTimer::timeout, this, [this] { checkServer(); });
}

SpeechdTextToSpeechPlugin::~SpeechdTextToSpeechPlugin() {
    // Nobody is left to list for them.
    for (runtime::Completer<QList<VoiceRecord>>& waiting : std::exchange(m_waitingForVoices, {})) {
        waiting.complete({});
    }
    m_worker.reset();
    m_listingWorker.reset();
    m_connection.reset();
    m_listingConnection.reset();
}

// Every co_await below takes a named task, never a call with temporaries in
// it: GCC 12 destroys such temporaries twice (seen as a double free here).
template <typename T>
QCoro::Task<T> SpeechdTextToSpeechPlugin::onWorker(std::function<T(SpeechdConnection&)> job, T fallback) {
    SpeechdConnection* connection = m_connection.get();
    QFuture<T> future = m_worker->post<T>([connection, job = std::move(job)] { return job(*connection); },
                                          std::move(fallback));
    co_return co_await future;
}

QCoro::Task<bool> SpeechdTextToSpeechPlugin::cancel() {
    return onWorker<bool>([](SpeechdConnection& connection) { return connection.cancel(); }, false);
}

QCoro::Task<std::optional<QList<VoiceRecord>>> SpeechdTextToSpeechPlugin::keptVoices() {
    QPointer<SpeechdTextToSpeechPlugin> self(this);
    QFuture<KeptVoices> reading = m_kept;
    const KeptVoices kept = co_await reading;
    if (!kept || !self) {
        co_return std::nullopt;
    }
    // A language set before the list comes maps onto the server's name for it, as after a listing.
    onWorker<bool>(
        [languages = kept->languageOfTag](SpeechdConnection& connection) {
            if (connection.languageOfTag().isEmpty()) {
                connection.setLanguageOfTag(languages);
            }
            return true;
        },
        false);
    co_return kept->voices;
}

QCoro::Task<QList<VoiceRecord>> SpeechdTextToSpeechPlugin::voices() {
    if (m_voices) {
        co_return *m_voices;
    }
    if (m_listingNow) {
        // Asked again while listing (the launch screen started it, the home page asks): one listing.
        runtime::Completer<QList<VoiceRecord>> listed;
        m_waitingForVoices.append(listed);
        co_return co_await listed;
    }
    QPointer<SpeechdTextToSpeechPlugin> self(this);
    m_listingNow = true;
    QCoro::Task<QList<VoiceRecord>> listing = listVoices();
    QList<VoiceRecord> voices = co_await listing;
    if (self) {
        m_listingNow = false;
        for (runtime::Completer<QList<VoiceRecord>>& waiting : std::exchange(m_waitingForVoices, {})) {
            waiting.complete(voices);
        }
    }
    co_return voices;
}

QCoro::Task<QList<VoiceRecord>> SpeechdTextToSpeechPlugin::listVoices() {
    QPointer<SpeechdTextToSpeechPlugin> self(this);
    // The reading's connection opens first: it starts the server when none runs (two clients
    // starting one at the same moment would fail each other), and a reading asked for meanwhile
    // waits for that start only, not for the listing after it.
    QCoro::Task<QString> opening = onWorker<QString>(
        [](SpeechdConnection& connection) { return connection.open() ? QString() : connection.lastError(); },
        QStringLiteral("speech plug-in shut down"));
    const QString openError = co_await opening;
    if (!self) {
        co_return QList<VoiceRecord>{};
    }
    if (!openError.isEmpty()) {
        reportUnavailable(openError);
        co_return QList<VoiceRecord>{};
    }
    SpeechdConnection* listing = m_listingConnection.get();
    QFuture<VoicesOutcome> listingDone = m_listingWorker->post<VoicesOutcome>(
        [listing] {
            VoicesOutcome listed{listing->voices(), {}, {}};
            if (listed.voices) {
                listed.languageOfTag = listing->languageOfTag();
            } else {
                listed.error = listing->lastError();
            }
            listing->close(); // listed once per plug-in: the connection is not needed again
            return listed;
        },
        VoicesOutcome{});
    const VoicesOutcome outcome = co_await listingDone;
    if (!self) {
        co_return QList<VoiceRecord>{};
    }
    if (!outcome.voices) {
        reportUnavailable(outcome.error);
        co_return QList<VoiceRecord>{};
    }
    onWorker<bool>(
        [languages = outcome.languageOfTag](SpeechdConnection& connection) {
            connection.setLanguageOfTag(languages);
            return true;
        },
        false);
    QFuture<KeptVoices> reading = m_kept;
    const KeptVoices kept = co_await reading;
    if (!self) {
        co_return QList<VoiceRecord>{};
    }
    SpeechdVoiceCache::Voices now{*outcome.voices, outcome.languageOfTag};
    if (kept && kept->voices == now.voices) {
        now.voices = kept->voices; // the copy the reader has already: ten thousand voices held once
    }
    if (!kept || *kept != now) {
        m_listingWorker->post<bool>([cache = &m_cache, now] { return cache->write(now); }, false);
        m_kept = QtFuture::makeReadyFuture(KeptVoices(now));
    }
    m_voices = now.voices;
    co_return *m_voices;
}

QCoro::Task<SpeechStatus> SpeechdTextToSpeechPlugin::setting(std::function<bool(SpeechdConnection&)> apply) {
    QPointer<SpeechdTextToSpeechPlugin> self(this);
    QCoro::Task<std::pair<bool, QString>> applying = onWorker<std::pair<bool, QString>>(
        [apply = std::move(apply)](SpeechdConnection& connection) {
            const bool applied = apply(connection);
            return std::pair{applied, applied ? QString() : connection.lastError()};
        },
        std::pair{false, QString()});
    const std::pair<bool, QString> outcome = co_await applying;
    if (!outcome.first && self) {
        reportUnavailable(outcome.second);
    }
    co_return outcome.first ? SpeechStatus::Done : SpeechStatus::Refused;
}

QCoro::Task<SpeechStatus> SpeechdTextToSpeechPlugin::setLanguage(QString langId) {
    return setting([langId](SpeechdConnection& connection) { return connection.setLanguage(langId); });
}

QCoro::Task<SpeechStatus> SpeechdTextToSpeechPlugin::setVoice(VoiceRecord voice) {
    return setting([name = voice.name](SpeechdConnection& connection) { return connection.setVoice(name); });
}

QCoro::Task<SpeechStatus> SpeechdTextToSpeechPlugin::setVolume(double volume) {
    return setting([value = speechdVolume(volume)](SpeechdConnection& connection) {
        return connection.setVolume(value);
    });
}

QCoro::Task<SpeechStatus> SpeechdTextToSpeechPlugin::setSpeechRate(double rate) {
    return setting(
        [value = speechdRate(rate)](SpeechdConnection& connection) { return connection.setRate(value); });
}

QCoro::Task<SpeechStatus> SpeechdTextToSpeechPlugin::setPitch(double pitch) {
    return setting(
        [value = speechdPitch(pitch)](SpeechdConnection& connection) { return connection.setPitch(value); });
}

QCoro::Task<SpeechStatus> SpeechdTextToSpeechPlugin::speak(QString text) {
    if (text.isEmpty()) {
        co_return SpeechStatus::Refused;
    }
    if (m_state == State::Paused && text == m_reading.text) {
        m_state = State::Speaking;
        const quint64 run = ++m_run;
        m_reading.begun = false;
        m_reading.continuing = true;
        const int piece = m_reading.script.pieceAt(m_reading.resumeAt);
        m_reading.currentPiece = piece;
        m_reading.nextPiece = piece + 1;
        co_return co_await send(run, piece, m_reading.resumeAt);
    }
    QPointer<SpeechdTextToSpeechPlugin> self(this);
    if (m_state == State::Speaking || m_state == State::Pausing || m_state == State::Stopping) {
        // Replaced: the old messages go before the new text reaches the server
        // (the worker keeps the order), and their events are no longer wanted.
        cancel();
    }
    endRun(State::Speaking);
    const quint64 run = m_run;
    // Finding the words of a megabyte takes a while: not on the UI thread.
    QCoro::Task<SpeechdScript> scripting = onWorker<SpeechdScript>(
        [text, length = m_pieceLength](SpeechdConnection&) { return speechdScript(text, length); },
        SpeechdScript{});
    SpeechdScript script = co_await scripting;
    if (!self || run != m_run || m_state != State::Speaking) {
        co_return SpeechStatus::Refused; // stopped or replaced before the text went out
    }
    m_reading = Reading{};
    m_reading.text = text;
    m_reading.script = std::move(script);
    m_reading.nextPiece = 1;
    co_return co_await send(run, 0, 0);
}

QCoro::Task<SpeechStatus> SpeechdTextToSpeechPlugin::send(quint64 run, int piece, int from) {
    QPointer<SpeechdTextToSpeechPlugin> self(this);
    const QString ssml = speechdSsml(m_reading.text, m_reading.script, piece, from);
    ++m_sendsInFlight;
    QCoro::Task<SayOutcome> saying = onWorker<SayOutcome>(
        [ssml](SpeechdConnection& connection) {
            SayOutcome said{connection.say(ssml), {}};
            if (!said.message) {
                said.error = connection.lastError();
            }
            return said;
        },
        SayOutcome{std::nullopt, QStringLiteral("speech plug-in shut down")});
    const SayOutcome outcome = co_await saying;
    if (!self) {
        co_return SpeechStatus::Refused;
    }
    --m_sendsInFlight;
    const bool current = run == m_run && m_state != State::Idle && m_state != State::Paused;
    if (outcome.message && current) {
        m_pieceOfMessage.insert(*outcome.message, piece);
        if (!m_watchdog.isActive()) {
            m_watchdog.start();
        }
        // Events that overtook the answer to the send, in the order they came.
        QList<SpeechdEvent> waiting;
        for (qsizetype i = 0; i < m_unclaimed.size();) {
            if (m_unclaimed[i].message == *outcome.message) {
                waiting.append(m_unclaimed.takeAt(i));
            } else {
                ++i;
            }
        }
        for (const SpeechdEvent& event : waiting) {
            onEvent(event);
        }
    }
    if (m_sendsInFlight == 0) {
        m_unclaimed.clear();
    }
    if (!outcome.message) {
        reportUnavailable(outcome.error);
        if (current) {
            fail(outcome.error);
        }
        co_return SpeechStatus::Refused;
    }
    co_return SpeechStatus::Done;
}

void SpeechdTextToSpeechPlugin::feed() {
    if (m_state != State::Speaking || m_reading.nextPiece >= m_reading.script.pieces.size() ||
        m_reading.nextPiece != m_reading.currentPiece + 1) {
        return;
    }
    // The next piece goes when the last one ended, not earlier: a message of
    // priority text cancels the one being spoken (SSIP's rule, so that the
    // newest text wins); other clients' messages can go in between.
    const int piece = m_reading.nextPiece++;
    send(m_run, piece, m_reading.script.pieces[piece].start);
}

void SpeechdTextToSpeechPlugin::onEvent(const SpeechdEvent& event) {
    auto it = m_pieceOfMessage.constFind(event.message);
    if (it != m_pieceOfMessage.constEnd()) {
        handle(event, *it);
    } else if (m_sendsInFlight > 0) {
        m_unclaimed.append(event);
    }
}

void SpeechdTextToSpeechPlugin::handle(const SpeechdEvent& event, int piece) {
    switch (event.type) {
    case SpeechdEvent::Begin:
        m_reading.currentPiece = piece;
        if (!m_reading.begun) {
            m_reading.begun = true;
            if (m_state == State::Speaking) {
                m_reading.continuing ? notifyContinue() : notifyStart();
            }
        }
        break;
    case SpeechdEvent::Mark: {
        bool ok = false;
        const int word = event.mark.toInt(&ok);
        if (!ok || word < 0 || word >= m_reading.script.words.size()) {
            break;
        }
        m_reading.lastWord = word;
        if (m_state == State::Speaking) {
            const SpeechdWord& w = m_reading.script.words[word];
            notifyProgress(m_reading.text, w.start, w.end, m_reading.text.mid(w.start, w.end - w.start));
        }
        break;
    }
    case SpeechdEvent::End:
        if (piece == m_reading.script.pieces.size() - 1) {
            endRun(State::Idle);
            notifyCompletion();
        } else {
            feed();
        }
        break;
    case SpeechdEvent::Cancel:
        settleCancel();
        break;
    }
}

void SpeechdTextToSpeechPlugin::settleCancel() {
    if (m_state == State::Pausing && !m_reading.begun) {
        endRun(State::Paused); // nothing of this run was spoken: go on from the same place
        notifyPause();
    } else if (m_state == State::Pausing) {
        const SpeechdPiece& piece = m_reading.script.pieces[m_reading.currentPiece];
        const int word = m_reading.lastWord;
        const bool inPiece = word >= piece.firstWord && word < piece.endWord;
        m_reading.resumeAt = inPiece ? m_reading.script.words[word].start : piece.start;
        endRun(State::Paused);
        notifyPause();
    } else {
        endRun(State::Idle);
        notifyCancel();
    }
}

void SpeechdTextToSpeechPlugin::endRun(State next) {
    ++m_run;
    m_state = next;
    m_pieceOfMessage.clear();
    if (next != State::Speaking && next != State::Pausing && next != State::Stopping) {
        m_watchdog.stop();
    }
}

void SpeechdTextToSpeechPlugin::fail(const QString& message) {
    endRun(State::Idle);
    notifyError(message);
}

void SpeechdTextToSpeechPlugin::reportUnavailable(const QString& error) {
    if (!error.isEmpty() && error != m_reportedError) {
        qWarning().noquote() << "speech-dispatcher:" << error;
        m_reportedError = error;
    }
}

QCoro::Task<SpeechStatus> SpeechdTextToSpeechPlugin::pause() {
    if (m_state == State::Paused) {
        co_return SpeechStatus::Done;
    }
    if (m_state != State::Speaking) {
        co_return SpeechStatus::Refused;
    }
    co_return co_await cancelInto(State::Pausing);
}

QCoro::Task<SpeechStatus> SpeechdTextToSpeechPlugin::stop() {
    switch (m_state) {
    case State::Idle:
    case State::Stopping:
        co_return SpeechStatus::Done;
    case State::Paused:
        endRun(State::Idle);
        QMetaObject::invokeMethod(
            this, [this] { notifyCancel(); }, Qt::QueuedConnection);
        co_return SpeechStatus::Done;
    case State::Speaking:
    case State::Pausing:
        break;
    }
    co_return co_await cancelInto(State::Stopping);
}

// Pause and stop both cancel the reading and wait in `waiting` for the
// service's cancel event, settling on their own if it never comes.
QCoro::Task<SpeechStatus> SpeechdTextToSpeechPlugin::cancelInto(State waiting) {
    QPointer<SpeechdTextToSpeechPlugin> self(this);
    m_state = waiting;
    const quint64 run = m_run;
    QCoro::Task<bool> cancelling = cancel();
    const bool ok = co_await cancelling;
    if (!self) {
        co_return SpeechStatus::Refused;
    }
    if (!ok) {
        if (run == m_run) {
            fail(QStringLiteral("connection to speech-dispatcher lost"));
        }
        co_return SpeechStatus::Refused;
    }
    QTimer::singleShot(kCancelGrace, this, [this, run, waiting] {
        if (run == m_run && m_state == waiting) {
            settleCancel();
        }
    });
    co_return SpeechStatus::Done;
}

QCoro::Task<> SpeechdTextToSpeechPlugin::checkServer() {
    if (m_checking) {
        co_return;
    }
    QPointer<SpeechdTextToSpeechPlugin> self(this);
    m_checking = true;
    const quint64 run = m_run;
    QCoro::Task<bool> checking = onWorker<bool>(
        [](SpeechdConnection& connection) {
            if (connection.alive()) {
                return true;
            }
            connection.close();
            return false;
        },
        true);
    const bool alive = co_await checking;
    if (!self) {
        co_return;
    }
    m_checking = false;
    if (!alive && run == m_run && m_state != State::Idle && m_state != State::Paused) {
        fail(QStringLiteral("connection to speech-dispatcher lost"));
    }
}
