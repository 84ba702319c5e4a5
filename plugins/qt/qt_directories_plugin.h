/*
 * Declares the Qt-backed directory lookup behind the DirectoriesPlugin interface; it holds no
 * state, so each answer is computed when asked for.
 */
#pragma once

#include "plugins/api/directories_plugin.h"
#include "plugins/qt/qt_plugins_export.h"
#include "runtime/plugin_registry.h"

class QT_PLUGINS_EXPORT QtDirectoriesPlugin : public DirectoriesPlugin {
public:
    static void registerWith(runtime::PluginRegistrar& registrar);

    QString documentsDirectory() const override;
    QString executableDirectory() const override;
    QString applicationConfigDirectory() const override;
    QString applicationDataDirectory() const override;
};
