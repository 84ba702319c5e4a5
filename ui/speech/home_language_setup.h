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
    // False when the synthesizer listed exactly the voices it had kept from an earlier start,
    // which were handed out already: there is nothing new to apply.
    bool voicesChanged = true;
};

// Works out the home page's languages at its start: the stored scan language
// and read voice, checked against the voices this computer has. A read voice
// nobody can speak falls back to the first voice in locale order (stored when
// the language list knows its locale); no voices at all make the read voice
// "N/A". Everything is logged as it is decided.
//
// The scan language is known at once, the synthesizer's voices only once it
// has listed them, which takes seconds on a cold start. So `run` hands out
// what it knows as soon as it knows it: the scan language to `scanKnown` right
// after it is read (a pen that connects meanwhile is told the language the
// user chose, not the default one), and the read voice worked out from the
// voices the synthesizer kept from an earlier start (TextToSpeechPlugin::
// keptVoices) to `voicesKnown`, so the page shows it at its first frame. The
// result comes from the voices listed now; when they are the kept ones it
// says so (voicesChanged false) and there is nothing more to apply.
class APP_EXPORT HomeLanguageSetup {
public:
    using Known = std::function<void(const HomeLanguages&)>;

    // `tts` may be null (no speech plug-in): that is a computer without voices.
    // `asset` is the language list, for tests.
    static QCoro::Task<HomeLanguages> run(std::shared_ptr<TextToSpeechPlugin> tts, Known scanKnown = {},
                                          Known voicesKnown = {}, QString asset = UIUtils::languageAsset());

    static constexpr char kNoVoices[] = "N/A";
};
