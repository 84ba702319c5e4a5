/*
 * Keeps the process-wide link to the attached engine: its plug-in registry, shared, and its
 * messenger, held weakly. One mutex guards both, and the engine's shutdown signal triggers the
 * detach.
 */
#include "ui/app_runtime.h"

#include "ui/utils/logger_utils.h"

#include <QPointer>

#include <mutex>

namespace {

std::mutex& stateMutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<runtime::PluginRegistry>& attachedRegistry() {
    static std::shared_ptr<runtime::PluginRegistry> registry;
    return registry;
}

QPointer<runtime::Messenger>& attachedMessenger() {
    static QPointer<runtime::Messenger> messenger;
    return messenger;
}

} // namespace

void AppRuntime::attach(runtime::Engine* engine) {
    {
        std::lock_guard lock(stateMutex());
        attachedRegistry() = engine ? engine->sharedRegistry() : nullptr;
        attachedMessenger() = engine ? &engine->messenger() : nullptr;
    }
    if (engine) {
        // With the engine as context object, the connection ends with it.
        QObject::connect(engine, &runtime::Engine::shuttingDown, engine, [] { detach(); });
    }
}

void AppRuntime::detach() {
    // Lines logged so far still need the documents folder to reach their file.
    LoggerUtils::flush();
    // Locked only after the flush: the mutex is not recursive, and a plug-in lookup made while
    // flushing takes it in registry().
    std::lock_guard lock(stateMutex());
    attachedRegistry().reset();
    attachedMessenger() = nullptr;
}

std::shared_ptr<runtime::PluginRegistry> AppRuntime::registry() {
    std::lock_guard lock(stateMutex());
    return attachedRegistry();
}

runtime::Messenger* AppRuntime::messenger() {
    std::lock_guard lock(stateMutex());
    return attachedMessenger().data();
}
