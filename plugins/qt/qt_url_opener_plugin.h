/*
 * Declares the UrlOpenerPlugin whose open() returns false for whatever canOpen() turns down,
 * without asking the desktop.
 */
#pragma once

#include "plugins/api/url_opener_plugin.h"
#include "plugins/qt/qt_plugins_export.h"
#include "runtime/plugin_registry.h"

class QT_PLUGINS_EXPORT QtUrlOpenerPlugin : public UrlOpenerPlugin {
public:
    static void registerWith(runtime::PluginRegistrar& registrar);

    bool canOpen(const QUrl& url) const override;
    bool open(const QUrl& url) override;
};
