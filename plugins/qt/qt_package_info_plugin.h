/*
 * Declares the PackageInfoPlugin that passes on the application's name and version and keeps no
 * copy of them.
 */
#pragma once

#include "plugins/api/package_info_plugin.h"
#include "plugins/qt/qt_plugins_export.h"
#include "runtime/plugin_registry.h"

class QT_PLUGINS_EXPORT QtPackageInfoPlugin : public PackageInfoPlugin {
public:
    static void registerWith(runtime::PluginRegistrar& registrar);

    QString appName() const override;
    QString version() const override;
};
