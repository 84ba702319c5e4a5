#pragma once

#include "plugins/api/text_to_speech_plugin.h"
#include "ui/base/app_export.h"
#include "ui/languages/ui_utils.h"

#ifndef Q_MOC_RUN // moc cannot parse the C++20 library headers QCoro pulls in
#include <QCoroTask>
#endif
#include <QList>
#include <QString>

#include <functional>
#include <memory>

// What the home page shows and reads with once it has started: the scan
// language and the read voice, each as a "langId" and a display name, and the
// synthesizer's voices sorted by locale.
struct HomeLanguages {
    QString scanId = QStringLiteral("en-US");
    QString scanName = QStringLiteral("English(US)");
    QString voiceId = QStringLiteral("en-US");
    QString voiceName = QStringLiteral("English(US)");
    QList<VoiceRecord> voices;
};

// Works out the home page's languages at its start: the stored scan language
// and read voice, checked against the voices this computer has. A read voice
// nobody can speak falls back to the first voice in locale order (stored when
// the language list knows its locale); no voices at all make the read voice
// "N/A". Everything is logged as it is decided.
//
// The scan language is known at once, the read voice only once the synthesizer
// has listed its voices, which takes seconds on a cold start: `run` hands the
// scan language to `scanKnown` as soon as it is read, so a pen that connects
// meanwhile is told the language the user chose instead of the default one.
class APP_EXPORT HomeLanguageSetup {
public:
    // `tts` may be null (no speech plug-in): that is a computer without voices.
    // `asset` is the language list, for tests.
    static QCoro::Task<HomeLanguages> run(std::shared_ptr<TextToSpeechPlugin> tts,
                                          std::function<void(const HomeLanguages&)> scanKnown = {},
                                          QString asset = UIUtils::languageAsset());

    static constexpr char kNoVoices[] = "N/A";
};
