#include "runtime/engine.h"

#include <QLibrary>

namespace runtime {

Engine::Engine(QObject* parent)
    : QObject(parent)
    , m_messenger(new Messenger(this))
    , m_registry(std::make_shared<PluginRegistry>(m_messenger)) {}

Engine::~Engine() {
    // App's screens go first: while closing they may still log, use plug-ins or call the host.
    delete m_rootView.data();
    Q_EMIT shuttingDown();
    // The messenger answers calls still in flight before the registry goes.
    delete m_messenger;
}

bool Engine::loadApp(const QString& libraryPath, QString* error) {
    QLibrary library(libraryPath);
    // App stays loaded for the life of the process: its objects and the
    // coroutine frames it starts may outlive any one owner here.
    library.setLoadHints(QLibrary::PreventUnloadHint);
    if (!library.load()) {
        if (error) {
            *error = library.errorString();
        }
        return false;
    }
    auto entry = reinterpret_cast<AppEntryPoint>(library.resolve(kAppEntrySymbol));
    if (!entry) {
        if (error) {
            *error = library.errorString();
        }
        return false;
    }
    run(entry);
    return true;
}

void Engine::run(AppEntryPoint entry) {
    entry(this);
}

void Engine::runApp(QWidget* rootView) {
    if (m_rootView == rootView) {
        return;
    }
    delete m_rootView.data();
    m_rootView = rootView;
    Q_EMIT rootViewChanged(rootView);
}

} // namespace runtime
