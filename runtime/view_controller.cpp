/*
 * Wires an engine to a container widget and starts App in it. The constructor builds both,
 * connects rootViewChanged and then loads App, whose root view reaches the container through
 * showRootView(). If loading fails, the container shows a label with the reason instead.
 */
#include "runtime/view_controller.h"

#include "runtime/install_layout.h"

#include <QCoreApplication>
#include <QLabel>
#include <QVBoxLayout>

namespace runtime {

ViewController::ViewController(QObject* parent)
    : ViewController(defaultAppLibraryPath(), parent) {}

ViewController::ViewController(const QString& appLibraryPath, QObject* parent)
    : QObject(parent)
    , m_view(new QWidget)
    , m_engine(new Engine(this)) {
    m_view->setObjectName(QStringLiteral("engineView"));
    auto* layout = new QVBoxLayout(m_view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Must come before loadApp(): a root view handed over by App's entry point would otherwise
    // miss the container.
    connect(m_engine, &Engine::rootViewChanged, this, &ViewController::showRootView);

    if (appLibraryPath.isEmpty()) {
        return;
    }
    if (!m_engine->loadApp(appLibraryPath, &m_loadError)) {
        qCritical("could not start App from %s: %s", qPrintable(appLibraryPath), qPrintable(m_loadError));
        auto* label =
            new QLabel(QStringLiteral("The application could not be started:\n%1").arg(m_loadError));
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        layout->addWidget(label);
    }
}

ViewController::~ViewController() {
    // App's widgets go before the engine's messenger and registry they talk to.
    delete m_engine;
    // The pointer is null if a window that owned the view has already deleted it.
    delete m_view.data();
}

QString ViewController::defaultAppLibraryPath() {
    // The name has no prefix or suffix because QLibrary tries the platform's own, as in libApp.so.
    return InstallLayout::appDirectory(QCoreApplication::applicationDirPath()) + QStringLiteral("/App");
}

void ViewController::showRootView(QWidget* rootView) {
    if (m_view && rootView) {
        // The layout makes the container the parent of the root view. The engine has deleted any
        // earlier root view before it emits the signal, so two never share the layout.
        m_view->layout()->addWidget(rootView);
    }
}

} // namespace runtime
