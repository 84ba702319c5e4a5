#pragma once

#include "runtime/messenger.h"
#include "runtime/plugin_registry.h"
#include "runtime/runtime_export.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <memory>

namespace runtime {

class Engine;

// The symbol App exports; the engine calls it once after loading the library.
// It starts App and hands its root view back through Engine::runApp.
using AppEntryPoint = void (*)(Engine*);
inline constexpr char kAppEntrySymbol[] = "quillhub_app_main";

// One running App: its messenger, its plug-in registry and its root view.
class RUNTIME_EXPORT Engine : public QObject {
    Q_OBJECT
public:
    explicit Engine(QObject* parent = nullptr);
    ~Engine() override;

    Messenger& messenger() { return *m_messenger; }
    PluginRegistry& registry() { return *m_registry; }
    // Shared so that code off the UI thread can keep the registry alive while it looks up a plug-in.
    std::shared_ptr<PluginRegistry> sharedRegistry() const { return m_registry; }

    // Loads App from `libraryPath` and runs its entry point. On failure returns
    // false and describes why in `error`.
    bool loadApp(const QString& libraryPath, QString* error = nullptr);
    // Runs an entry point that is already linked in (tests, static builds).
    void run(AppEntryPoint entry);

    // Called by App's entry point with its root view; the engine owns it until
    // the view controller puts it into a window.
    void runApp(QWidget* rootView);
    QWidget* rootView() const { return m_rootView; }

Q_SIGNALS:
    void rootViewChanged(QWidget* rootView);
    // Emitted by the destructor once the root view is gone: App detaches from the registry and messenger
    // here.
    void shuttingDown();

private:
    Messenger* m_messenger;
    std::shared_ptr<PluginRegistry> m_registry;
    QPointer<QWidget> m_rootView;
};

} // namespace runtime
