/*
 * Keeps published plug-ins in a vector that is searched by key. A plug-in is published through its
 * registrar, which adds the key and forwards to the registry's private publish(). m_mutex guards
 * m_entries, and lookups return shared pointers, so a plug-in that was found stays alive after the
 * lock is released, even if it is replaced.
 */
#include "runtime/plugin_registry.h"

#include <QDebug>

#include <algorithm>

namespace runtime {

// Holds the registry by reference, so a registrar must not outlive it.
PluginRegistrar::PluginRegistrar(PluginRegistry& registry, QString key)
    : m_registry(registry)
    , m_key(std::move(key)) {}

Messenger* PluginRegistrar::messenger() const {
    return m_registry.messenger();
}

void PluginRegistrar::publish(std::shared_ptr<Plugin> plugin) {
    m_registry.publish(m_key, std::move(plugin));
}

PluginRegistry::PluginRegistry(Messenger* messenger)
    : m_messenger(messenger) {}

Messenger* PluginRegistry::messenger() const {
    return m_messenger.data();
}

PluginRegistrar PluginRegistry::registrarFor(const QString& key) {
    return PluginRegistrar(*this, key);
}

QStringList PluginRegistry::keys() const {
    std::lock_guard lock(m_mutex);
    QStringList keys;
    for (const auto& entry : m_entries) {
        keys << entry.key;
    }
    return keys;
}

// A key published with a null plug-in counts as absent here, though keys() lists it.
bool PluginRegistry::has(const QString& key) const {
    return plugin(key) != nullptr;
}

std::shared_ptr<Plugin> PluginRegistry::plugin(const QString& key) const {
    std::lock_guard lock(m_mutex);
    auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.key == key; });
    return it == m_entries.end() ? nullptr : it->plugin;
}

void PluginRegistry::publish(const QString& key, std::shared_ptr<Plugin> plugin) {
    std::lock_guard lock(m_mutex);
    auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.key == key; });
    if (it != m_entries.end()) {
        qWarning("plug-in %s registered twice; keeping the later one", qPrintable(key));
        // Replaced in place, so the order is kept: after A, B and A again, keys() gives A, B and
        // find() still tries A first.
        it->plugin = std::move(plugin);
        return;
    }
    m_entries.push_back({key, std::move(plugin)});
}

} // namespace runtime
