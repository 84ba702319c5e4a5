#pragma once

#include "plugins/api/text_to_speech_plugin.h"
#include "plugins/qt/qt_plugins_export.h"
#include "runtime/plugin_registry.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTextToSpeech>
#include <QThread>

#include <functional>

class QtSpeechEngine;

// Text-to-speech on Qt TextToSpeech: the platform's synthesizer on macOS and
// Windows; on Linux its speechd engine (chosen with QUILLHUB_TTS=qt).
//
// The engine lives on a thread of its own (QtSpeechEngine) and is created
// there at the first request, because its constructor blocks for seconds;
// construction starts as soon as this plug-in exists, so it is usually done
// before the reader asks for voices. Requests are carried to that thread and
// their answers back; state changes become the reader's events.
//
// Qt 6.4 does not say which word is being spoken (sayingWord came with 6.6),
// so this backend reports no progress events. Speaking the same text while
// paused resumes it (continue); another text starts anew.
class QT_PLUGINS_EXPORT QtTextToSpeechPlugin : public QObject, public TextToSpeechPlugin {
    Q_OBJECT
public:
    static void registerWith(runtime::PluginRegistrar& registrar);

    QtTextToSpeechPlugin();
    // Waits for the engine's thread, which may still be creating the engine.
    ~QtTextToSpeechPlugin() override;

    QCoro::Task<QList<VoiceRecord>> voices() override;
    QCoro::Task<SpeechStatus> setLanguage(QString langId) override;
    QCoro::Task<SpeechStatus> setVoice(VoiceRecord voice) override;
    QCoro::Task<SpeechStatus> setVolume(double volume) override;
    QCoro::Task<SpeechStatus> setSpeechRate(double rate) override;
    QCoro::Task<SpeechStatus> setPitch(double pitch) override;
    QCoro::Task<SpeechStatus> speak(QString text) override;
    QCoro::Task<SpeechStatus> pause() override;
    QCoro::Task<SpeechStatus> stop() override;

    // Qt's scales (-1..1, 0 normal) from the reader's; the rate as the speechd
    // backend maps it, since Qt's speechd engine hands rate * 100 to it.
    static double qtRate(double rate);
    static double qtPitch(double pitch);

private:
    template <typename T>
    QCoro::Task<T> onEngine(std::function<T(QtSpeechEngine&)> job, T fallback);
    QCoro::Task<SpeechStatus> request(std::function<bool(QtSpeechEngine&)> job);
    void onStateChanged(QTextToSpeech::State state, const QString& errorText);

    QThread m_thread;
    QtSpeechEngine* m_engine = nullptr; // lives on m_thread
    QTextToSpeech::State m_state = QTextToSpeech::Ready;
    QString m_text;          // the text of the reading, to know a resume from a new one
    bool m_stopping = false; // Ready after stop() is a cancel, not a completion
};
