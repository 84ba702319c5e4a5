#pragma once

#include "runtime/engine.h"
#include "runtime/messenger.h"
#include "runtime/plugin_registry.h"
#include "ui/base/app_export.h"

#include <functional>
#include <memory>

// App's link to the engine that runs it: the plug-ins the host registered and
// the messenger of the host's channels. The entry point attaches the engine;
// tests attach an engine of their own with fake plug-ins.
class APP_EXPORT AppRuntime {
public:
    static void attach(runtime::Engine* engine);
    // Lets go of the engine, after the hook set below has run.
    static void detach();
    // Runs at the start of every detach, while the plug-ins are still there: the
    // log sets one so that lines already logged reach their file, which needs the
    // documents folder. An empty function clears it.
    static void setBeforeDetach(std::function<void()> hook);

    static std::shared_ptr<runtime::PluginRegistry> registry();
    static runtime::Messenger* messenger();

    // The registered plug-in implementing T, or null (none registered, or no engine). Any thread.
    template <typename T>
    static std::shared_ptr<T> plugin() {
        const auto plugins = registry();
        return plugins ? plugins->find<T>() : nullptr;
    }
};
