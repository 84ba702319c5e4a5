// quillhub: opens the main window, which starts App, then serves the host's channel.

#include "host/app_delegate.h"
#include "host/main_host_window.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quillhub"));
    QApplication::setApplicationVersion(QStringLiteral(QUILLHUB_VERSION));
    QApplication::setOrganizationName(QStringLiteral("quillhub"));
    QGuiApplication::setDesktopFileName(QStringLiteral("quillhub"));

    AppDelegate delegate;
    MainHostWindow window;
    delegate.setMainWindow(&window);
    QApplication::setQuitOnLastWindowClosed(delegate.applicationShouldTerminateAfterLastWindowClosed());
    window.show();
    // Launching has finished once the event loop runs.
    QTimer::singleShot(0, &delegate, &AppDelegate::applicationDidFinishLaunching);
    return QApplication::exec();
}
