#include "host/generated_plugin_registrant.h"

#include "plugins/qt/qt_ble_central_plugin.h"
#include "plugins/qt/qt_directories_plugin.h"
#include "plugins/qt/qt_package_info_plugin.h"
#include "plugins/qt/qt_url_opener_plugin.h"

#include <utility>

namespace {

using RegisterFunction = void (*)(runtime::PluginRegistrar&);

// The order follows the platform-facility table App was designed against. Kinds
// App never calls (a second BLE central, a preferences store, a web view) are
// left out rather than built for nothing.
const std::pair<const char*, RegisterFunction> kPlugins[] = {
    {"QtPackageInfoPlugin", &QtPackageInfoPlugin::registerWith},
    {"QtDirectoriesPlugin", &QtDirectoriesPlugin::registerWith},
    {"QtBleCentralPlugin", &QtBleCentralPlugin::registerWith},
    {"QtUrlOpenerPlugin", &QtUrlOpenerPlugin::registerWith},
};

} // namespace

QStringList generatedPluginNames() {
    QStringList names;
    for (const auto& [name, registerWith] : kPlugins) {
        names << QString::fromLatin1(name);
    }
    return names;
}

void registerGeneratedPlugins(runtime::ViewController& registry) {
    for (const auto& [name, registerWith] : kPlugins) {
        auto registrar = registry.registrarFor(QString::fromLatin1(name));
        registerWith(registrar);
    }
}
