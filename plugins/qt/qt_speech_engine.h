#pragma once

#include "plugins/api/text_to_speech_plugin.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTextToSpeech>

#include <memory>

// The QTextToSpeech engine and the calls made on it, on the thread that owns it.
//
// Qt 6.4's engines block in their constructor (the speechd one lists every
// voice: 2.4 to 3.9 s here), so QtTextToSpeechPlugin keeps this object on a
// thread of its own and creates the engine there, at the first request.
// Changes of the engine's state are passed on through stateChanged.
class QtSpeechEngine : public QObject {
    Q_OBJECT
public:
    QtSpeechEngine();
    ~QtSpeechEngine() override;

    // Creates the engine if needed; false when it could not start.
    bool ready();
    QList<VoiceRecord> voices();
    bool setLanguage(const QString& tag);
    bool setVoice(const VoiceRecord& voice);
    bool setVolume(double volume);
    bool setRate(double rate);
    bool setPitch(double pitch);
    bool say(const QString& text);
    bool resume();
    bool pause();
    bool stop();

    // The text form of a locale in voice records: "de-DE".
    static QString tagOf(const QLocale& locale);

signals:
    void stateChanged(QTextToSpeech::State state, const QString& errorText);

private:
    std::unique_ptr<QTextToSpeech> m_engine;
};
