#pragma once

#include "runtime/engine.h"
#include "runtime/messenger.h"
#include "runtime/plugin_registry.h"
#include "ui/app_export.h"

#include <memory>

// App's link to the engine that runs it: the plug-ins the host registered and
// the messenger of the host's channels. The entry point attaches the engine;
// tests attach an engine of their own with fake plug-ins.
class APP_EXPORT AppRuntime {
public:
    static void attach(runtime::Engine* engine);
    // Lets go of the engine; log lines already written reach their file first.
    static void detach();

    static std::shared_ptr<runtime::PluginRegistry> registry();
    static runtime::Messenger* messenger();

    // The registered plug-in implementing T, or null (none registered, or no engine). Any thread.
    template <typename T>
    static std::shared_ptr<T> plugin() {
        const auto plugins = registry();
        return plugins ? plugins->find<T>() : nullptr;
    }
};
