#pragma once

#include "plugins/api/text_to_speech_plugin.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <libspeechd.h>

#include <functional>
#include <memory>
#include <optional>

// What speech-dispatcher reported about one of our messages.
struct SpeechdEvent {
    enum Type { Begin, End, Cancel, Mark };
    Type type = Begin;
    // The server's message id, with the connection's number above bit 32:
    // a server started anew counts its messages from 1 again.
    quint64 message = 0;
    QString mark; // the index mark's name, for Mark
};

// One client connection to speech-dispatcher, with the settings to restore
// when it has to be opened again. Used only on the SpeechdWorker's thread
// (its blocking calls must never run on the UI thread).
//
// The server is started on demand (libspeechd's autospawn) and may go away at
// any time: a request that finds it gone closes the connection, and the next
// one opens a new connection, spawning a new server.
class SpeechdConnection {
public:
    // Called on libspeechd's event thread, never after close() returned.
    using EventSink = std::function<void(const SpeechdEvent&)>;
    struct Registration; // what libspeechd's callbacks find by client id

    explicit SpeechdConnection(EventSink sink);
    ~SpeechdConnection();
    SpeechdConnection(const SpeechdConnection&) = delete;
    SpeechdConnection& operator=(const SpeechdConnection&) = delete;

    // Opens the connection unless it is open; false with lastError() set when
    // there is no server and none could be started.
    bool open();
    void close();
    bool isOpen() const { return m_connection != nullptr; }
    // Whether the server is still at the other end. Only looks at the socket.
    bool alive() const;
    QString lastError() const { return m_lastError; }

    // The message's key as events carry it (SpeechdEvent::message), or nothing
    // (the connection is closed then, and lastError() says why).
    std::optional<quint64> say(const QString& ssml);
    bool cancel();

    // Asks the server for its voices (seconds for ten thousand), sorted by locale.
    std::optional<QList<VoiceRecord>> voices();
    // The server's language for each tag voices() reported, for setLanguage(); a connection that
    // did not list the voices itself is handed them (from another connection, or a kept list).
    QHash<QString, QByteArray> languageOfTag() const { return m_languageOfTag; }
    void setLanguageOfTag(QHash<QString, QByteArray> languages) { m_languageOfTag = std::move(languages); }
    bool setLanguage(const QString& tag);
    bool setVoice(const QString& name);
    bool setRate(int rate);
    bool setPitch(int pitch);
    bool setVolume(int volume);

private:
    bool applySettings();
    bool check(int result);

    EventSink m_sink;
    std::unique_ptr<Registration> m_registration;
    SPDConnection* m_connection = nullptr;
    size_t m_clientId = 0;
    quint64 m_serial = 0; // how many times a connection was opened
    QString m_lastError;

    // What the reader asked for, sent again to a new server.
    QByteArray m_language;
    QByteArray m_voice;
    int m_rate = 0;
    int m_pitch = 0;
    int m_volume = 100;

    QHash<QString, QByteArray> m_languageOfTag; // tag as reported in voices() -> the server's language
};
