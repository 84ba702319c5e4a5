/*
 * Holds the attached engine's registry and messenger, plus a hook to run before they are let go,
 * all behind one mutex. Attaching also subscribes to the engine's shutdown, which leads to the
 * detach.
 */
#include "ui/base/app_runtime.h"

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

std::function<void()>& beforeDetach() {
    static std::function<void()> hook;
    return hook;
}

} // namespace

void AppRuntime::attach(runtime::Engine* engine) {
    {
        std::lock_guard lock(stateMutex());
        attachedRegistry() = engine ? engine->sharedRegistry() : nullptr;
        // The QPointer turns null by itself if the messenger is destroyed first.
        attachedMessenger() = engine ? &engine->messenger() : nullptr;
    }
    if (engine) {
        QObject::connect(engine, &runtime::Engine::shuttingDown, engine, [] { detach(); });
    }
}

void AppRuntime::detach() {
    std::function<void()> hook;
    {
        std::lock_guard lock(stateMutex());
        // Copied out and called without the lock: the hook may look up plug-ins, and registry()
        // takes this same non-recursive mutex.
        hook = beforeDetach();
    }
    if (hook) {
        hook();
    }
    std::lock_guard lock(stateMutex());
    attachedRegistry().reset();
    attachedMessenger() = nullptr;
}

std::shared_ptr<runtime::PluginRegistry> AppRuntime::registry() {
    // The returned shared_ptr keeps the registry alive for the caller even if a detach follows at
    // once.
    std::lock_guard lock(stateMutex());
    return attachedRegistry();
}

runtime::Messenger* AppRuntime::messenger() {
    std::lock_guard lock(stateMutex());
    return attachedMessenger().data();
}

void AppRuntime::setBeforeDetach(std::function<void()> hook) {
    std::lock_guard lock(stateMutex());
    beforeDetach() = std::move(hook);
}
