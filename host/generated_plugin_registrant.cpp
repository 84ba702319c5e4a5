#include "host/generated_plugin_registrant.h"

#include "host/ble_central_switch.h"
#include "plugins/sim/sample_pen.h"

#include "plugins/qt/qt_ble_central_plugin.h"
#include "plugins/qt/qt_directories_plugin.h"
#include "plugins/qt/qt_package_info_plugin.h"
#include "plugins/qt/qt_text_to_speech_plugin.h"
#include "plugins/qt/qt_url_opener_plugin.h"
#include "plugins/typing/system_text_typing.h"
#ifdef Q_OS_LINUX
#include "plugins/speechd/speechd_text_to_speech_plugin.h"
#endif

#include <utility>
#include <vector>

namespace {

bool g_simulatedPen = false;

// App's BLE central stands in front of the real one, so that "Try without a pen" can hand the
// link to the simulated pen while the program runs.
void registerBleCentral(runtime::PluginRegistrar& registrar) {
    std::shared_ptr<BleCentralPlugin> central;
    if (g_simulatedPen) {
        central = std::make_shared<SamplePen>();
    } else {
        central = std::make_shared<QtBleCentralPlugin>();
    }
    registrar.publish(std::make_shared<BleCentralSwitch>(std::move(central)));
}

using RegisterFunction = void (*)(runtime::PluginRegistrar&);
using Entry = std::pair<const char*, RegisterFunction>;

// Speech on Linux goes through speech-dispatcher's own library, which reports
// each word as it is spoken; Qt TextToSpeech serves the other systems, and
// Linux too when QUILLHUB_TTS=qt.
Entry textToSpeech() {
#ifdef Q_OS_LINUX
    if (qEnvironmentVariable("QUILLHUB_TTS") != QLatin1String("qt")) {
        return {"SpeechdTextToSpeechPlugin", &SpeechdTextToSpeechPlugin::registerWith};
    }
#endif
    return {"QtTextToSpeechPlugin", &QtTextToSpeechPlugin::registerWith};
}

// The order follows the platform-facility table App was designed against. Kinds
// App never calls (a second BLE central, a preferences store, a web view) are
// left out rather than built for nothing.
std::vector<Entry> plugins() {
    return {
        textToSpeech(),
        {"QtPackageInfoPlugin", &QtPackageInfoPlugin::registerWith},
        {"QtDirectoriesPlugin", &QtDirectoriesPlugin::registerWith},
        {"QtBleCentralPlugin", &registerBleCentral},
        {"QtUrlOpenerPlugin", &QtUrlOpenerPlugin::registerWith},
        {"SystemTextTyping", &SystemTextTyping::registerWith},
    };
}

} // namespace

QStringList generatedPluginNames() {
    QStringList names;
    for (const auto& [name, registerWith] : plugins()) {
        names << QString::fromLatin1(name);
    }
    return names;
}

void registerGeneratedPlugins(runtime::ViewController& registry) {
    for (const auto& [name, registerWith] : plugins()) {
        auto registrar = registry.registrarFor(QString::fromLatin1(name));
        registerWith(registrar);
    }
}

void useSimulatedPenAtStart(bool simulated) {
    g_simulatedPen = simulated;
}

bool switchToSimulatedPen(runtime::ViewController& registry) {
    auto central = std::dynamic_pointer_cast<BleCentralSwitch>(
        registry.engine().registry().plugin(QStringLiteral("QtBleCentralPlugin")));
    if (!central) {
        return false;
    }
    if (!std::dynamic_pointer_cast<SamplePen>(central->current())) {
        central->switchTo(std::make_shared<SamplePen>());
    }
    return true;
}
