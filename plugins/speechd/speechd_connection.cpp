#include "plugins/speechd/speechd_connection.h"

#include "plugins/speechd/speechd_mapping.h"

#include <poll.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <unordered_map>

namespace {

// libspeechd's callbacks carry no user data, only the client id the server
// gave the connection: this table finds the connection from it.
std::mutex g_mutex;
std::unordered_map<size_t, SpeechdConnection::Registration*> g_sinks;

} // namespace

struct SpeechdConnection::Registration {
    EventSink* sink;
    quint64 serial;
};

namespace {

void deliver(size_t clientId, size_t messageId, SpeechdEvent event) {
    std::lock_guard lock(g_mutex);
    auto it = g_sinks.find(clientId);
    if (it != g_sinks.end()) {
        event.message = (it->second->serial << 32) | quint64(messageId);
        (*it->second->sink)(event);
    }
}

void onEvent(size_t messageId, size_t clientId, SPDNotificationType type) {
    SpeechdEvent event;
    switch (type) {
    case SPD_EVENT_BEGIN:
        event.type = SpeechdEvent::Begin;
        break;
    case SPD_EVENT_END:
        event.type = SpeechdEvent::End;
        break;
    case SPD_EVENT_CANCEL:
        event.type = SpeechdEvent::Cancel;
        break;
    default:
        return; // pause and resume: not used, see SpeechdTextToSpeechPlugin
    }
    deliver(clientId, messageId, event);
}

void onMark(size_t messageId, size_t clientId, SPDNotificationType, char* mark) {
    deliver(clientId, messageId, SpeechdEvent{SpeechdEvent::Mark, 0, QString::fromUtf8(mark)});
}

QByteArray utf8(const char* text) {
    return text ? QByteArray(text) : QByteArray();
}

// The connection's client id, or -1. Asked for here rather than through
// spd_get_client_id, which reads a reply that is not there when the server
// goes away in the middle of the question (a server that ends as its last
// client is killed) and crashes the program.
int askClientId(SPDConnection* connection) {
    char* reply = nullptr;
    const int failed = spd_execute_command_with_reply(connection, "HISTORY GET CLIENT_ID", &reply);
    const QByteArray text = utf8(reply);
    std::free(reply);
    // "245-<id>" on the first line, then "245 OK CLIENT ID SENT".
    if (failed != 0 || !text.startsWith("245-")) {
        return -1;
    }
    bool ok = false;
    const int id = text.mid(4, text.indexOf('\r') - 4).toInt(&ok);
    return ok && id >= 0 ? id : -1;
}

} // namespace

SpeechdConnection::SpeechdConnection(EventSink sink)
    : m_sink(std::move(sink)) {}

SpeechdConnection::~SpeechdConnection() {
    close();
}

bool SpeechdConnection::open() {
    if (m_connection && !alive()) {
        close();
    }
    if (m_connection) {
        return true;
    }
    char* error = nullptr;
    m_connection = spd_open2("quillhub", "reader", nullptr, SPD_MODE_THREADED, nullptr, 1, &error);
    if (!m_connection) {
        m_lastError = error ? QString::fromLocal8Bit(error) : QStringLiteral("unknown reason");
        std::free(error);
        return false;
    }
    std::free(error);
    const int clientId = askClientId(m_connection);
    if (clientId < 0) {
        m_lastError = QStringLiteral("no client id from speech-dispatcher");
        spd_close(m_connection);
        m_connection = nullptr;
        return false;
    }
    m_clientId = size_t(clientId);
    m_registration = std::make_unique<Registration>(Registration{&m_sink, ++m_serial});
    {
        std::lock_guard lock(g_mutex);
        g_sinks[m_clientId] = m_registration.get();
    }
    m_connection->callback_begin = onEvent;
    m_connection->callback_end = onEvent;
    m_connection->callback_cancel = onEvent;
    m_connection->callback_im = onMark;
    const bool ready = spd_set_notification_on(m_connection, SPD_BEGIN) == 0 &&
                       spd_set_notification_on(m_connection, SPD_END) == 0 &&
                       spd_set_notification_on(m_connection, SPD_CANCEL) == 0 &&
                       spd_set_notification_on(m_connection, SPD_INDEX_MARKS) == 0 &&
                       spd_set_data_mode(m_connection, SPD_DATA_SSML) == 0 && applySettings();
    if (!ready) {
        m_lastError = QStringLiteral("speech-dispatcher refused the connection's settings");
        close();
        return false;
    }
    m_lastError.clear();
    return true;
}

void SpeechdConnection::close() {
    if (!m_connection) {
        return;
    }
    {
        std::lock_guard lock(g_mutex);
        auto it = g_sinks.find(m_clientId);
        if (it != g_sinks.end() && it->second == m_registration.get()) {
            g_sinks.erase(it);
        }
    }
    m_registration.reset();
    spd_close(m_connection);
    m_connection = nullptr;
}

bool SpeechdConnection::alive() const {
    if (!m_connection) {
        return false;
    }
    // libspeechd keeps the socket in a member it calls private; it closes it
    // itself when the server hangs up, which poll() reports as POLLNVAL. Only
    // looking (never reading or writing) keeps its event thread undisturbed.
    // A number it closed may already name another file: then it is no socket.
    struct stat status {};
    if (fstat(m_connection->socket, &status) != 0 || !S_ISSOCK(status.st_mode)) {
        return false;
    }
    pollfd socket{m_connection->socket, POLLRDHUP, 0};
    if (poll(&socket, 1, 0) < 0) {
        return false;
    }
    return (socket.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) == 0;
}

bool SpeechdConnection::check(int result) {
    if (result >= 0) {
        return true;
    }
    if (!alive()) {
        m_lastError = QStringLiteral("connection to speech-dispatcher lost");
        close();
    }
    return false;
}

std::optional<quint64> SpeechdConnection::say(const QString& ssml) {
    if (!open()) {
        return std::nullopt;
    }
    const int id = spd_say(m_connection, SPD_TEXT, ssml.toUtf8().constData());
    if (!check(id)) {
        if (m_lastError.isEmpty() || isOpen()) {
            m_lastError = QStringLiteral("speech-dispatcher refused the text");
        }
        return std::nullopt;
    }
    return (m_serial << 32) | quint64(id);
}

bool SpeechdConnection::cancel() {
    if (!m_connection) {
        return true;
    }
    return check(spd_cancel(m_connection));
}

std::optional<QList<VoiceRecord>> SpeechdConnection::voices() {
    if (!open()) {
        return std::nullopt;
    }
    SPDVoice** listed = spd_list_synthesis_voices(m_connection);
    if (!listed) {
        check(-1);
        return std::nullopt;
    }
    QList<VoiceRecord> voices;
    m_languageOfTag.clear();
    // Ten thousand voices share a hundred or so languages: complete each once.
    QHash<QString, QString> tagOf;
    for (SPDVoice** voice = listed; *voice; ++voice) {
        const QString language = QString::fromUtf8((*voice)->language);
        auto known = tagOf.constFind(language);
        if (known == tagOf.constEnd()) {
            known = tagOf.insert(language, speechdLocaleTag(language));
        }
        const QString tag = *known;
        voices.append(VoiceRecord{tag, QString::fromUtf8((*voice)->name)});
        // "en-US" as the server spells it wins over "en" completed to it.
        if (language == tag || !m_languageOfTag.contains(tag)) {
            m_languageOfTag.insert(tag, utf8((*voice)->language));
        }
    }
    free_spd_voices(listed);
    // Sorted by locale, the order the voice pages show: a caller's sort then finds nothing to
    // do and this list stays the one copy in memory.
    std::stable_sort(voices.begin(), voices.end(), VoiceRecord::localeBefore);
#ifdef __GLIBC__
    // The server's megabyte of reply and its parse were freed on this thread, whose own malloc
    // arena glibc would otherwise keep at its peak for the life of the program.
    malloc_trim(0);
#endif
    return voices;
}

bool SpeechdConnection::setLanguage(const QString& tag) {
    QByteArray language = m_languageOfTag.value(tag);
    if (language.isEmpty()) {
        // Without the voice list: undo speechdLocaleTag's completion.
        const QString bare = tag.section(u'-', 0, 0);
        language = (speechdLocaleTag(bare) == tag ? bare : tag).toUtf8();
    }
    m_language = language;
    return !open() ? false : check(spd_set_language(m_connection, m_language.constData()));
}

bool SpeechdConnection::setVoice(const QString& name) {
    m_voice = name.toUtf8();
    return !open() ? false : check(spd_set_synthesis_voice(m_connection, m_voice.constData()));
}

bool SpeechdConnection::setRate(int rate) {
    m_rate = rate;
    return !open() ? false : check(spd_set_voice_rate(m_connection, rate));
}

bool SpeechdConnection::setPitch(int pitch) {
    m_pitch = pitch;
    return !open() ? false : check(spd_set_voice_pitch(m_connection, pitch));
}

bool SpeechdConnection::setVolume(int volume) {
    m_volume = volume;
    return !open() ? false : check(spd_set_volume(m_connection, volume));
}

bool SpeechdConnection::applySettings() {
    bool ok = spd_set_voice_rate(m_connection, m_rate) == 0 &&
              spd_set_voice_pitch(m_connection, m_pitch) == 0 && spd_set_volume(m_connection, m_volume) == 0;
    if (ok && !m_language.isEmpty()) {
        ok = spd_set_language(m_connection, m_language.constData()) == 0;
    }
    if (ok && !m_voice.isEmpty()) {
        ok = spd_set_synthesis_voice(m_connection, m_voice.constData()) == 0;
    }
    return ok;
}
