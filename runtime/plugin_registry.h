#pragma once

#include "runtime/messenger.h"
#include "runtime/plugin.h"
#include "runtime/runtime_export.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>
#include <vector>

namespace runtime {

class PluginRegistry;

// Handed to one plug-in while it registers: gives it the engine's messenger and
// lets it publish the object App will talk to.
class RUNTIME_EXPORT PluginRegistrar {
public:
    PluginRegistrar(PluginRegistry& registry, QString key);

    const QString& key() const { return m_key; }
    // Null once the engine is gone.
    Messenger* messenger() const;
    void publish(std::shared_ptr<Plugin> plugin);

private:
    PluginRegistry& m_registry;
    QString m_key;
};

// Plug-ins keyed by name, kept in registration order. Lookups may come from any
// thread (the log writer resolves the documents folder off the UI thread).
class RUNTIME_EXPORT PluginRegistry {
public:
    explicit PluginRegistry(Messenger* messenger);
    PluginRegistry(const PluginRegistry&) = delete;
    PluginRegistry& operator=(const PluginRegistry&) = delete;

    // A registrar for the plug-in named `key`. Registering a name twice is a
    // programming error; the second registration replaces the first.
    PluginRegistrar registrarFor(const QString& key);

    QStringList keys() const;
    bool has(const QString& key) const;
    std::shared_ptr<Plugin> plugin(const QString& key) const;

    // The first published plug-in, in registration order, that implements T.
    template <typename T>
    std::shared_ptr<T> find() const {
        std::lock_guard lock(m_mutex);
        for (const auto& entry : m_entries) {
            if (auto typed = std::dynamic_pointer_cast<T>(entry.plugin)) {
                return typed;
            }
        }
        return nullptr;
    }

    Messenger* messenger() const;

private:
    friend class PluginRegistrar;
    void publish(const QString& key, std::shared_ptr<Plugin> plugin);

    struct Entry {
        QString key;
        std::shared_ptr<Plugin> plugin;
    };
    QPointer<Messenger> m_messenger;
    mutable std::mutex m_mutex;
    std::vector<Entry> m_entries;
};

} // namespace runtime
