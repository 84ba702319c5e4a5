// quillhub: opens the main window, which starts App, then serves the host's channel.

#include "host/app_delegate.h"
#include "host/main_host_window.h"
#include "host/single_instance.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quillhub"));
    QApplication::setApplicationVersion(QStringLiteral(QUILLHUB_VERSION));
    QApplication::setOrganizationName(QStringLiteral("quillhub"));
    QGuiApplication::setDesktopFileName(QStringLiteral("quillhub"));

    SingleInstance instance;
    if (!instance.tryBecomePrimary()) {
        std::fputs("quillhub is already running: its window was brought to the front.\n", stdout);
        return 0;
    }

    AppDelegate delegate;
    MainHostWindow window;
    delegate.setMainWindow(&window);
    QApplication::setQuitOnLastWindowClosed(delegate.applicationShouldTerminateAfterLastWindowClosed());
    window.show();
    QObject::connect(&instance, &SingleInstance::raiseRequested, &window, [&window] {
        window.setWindowState((window.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        window.show();
        window.raise();
        window.activateWindow();
    });
    // Launching has finished once the event loop runs.
    QTimer::singleShot(0, &delegate, &AppDelegate::applicationDidFinishLaunching);
    return QApplication::exec();
}
