// quillhub: opens the main window, which starts App, then serves the host's channel.

#include "host/app_delegate.h"
#include "host/command_line.h"
#include "host/generated_plugin_registrant.h"
#include "host/main_host_window.h"
#include "host/single_instance.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char* argv[]) {
    QApplication::setApplicationName(QStringLiteral("quillhub"));
    QApplication::setApplicationVersion(QStringLiteral(QUILLHUB_VERSION));
    QApplication::setOrganizationName(QStringLiteral("quillhub"));
    // The options are read before QApplication reaches for a display: --help works in any terminal.
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    const CommandLine commandLine = CommandLine::parse(arguments);
    if (!commandLine.run) {
        std::fputs(commandLine.output.toLocal8Bit().constData(), stdout);
        std::fputs(commandLine.error.toLocal8Bit().constData(), stderr);
        return commandLine.exitCode;
    }
    useSimulatedPenAtStart(commandLine.simulatedPen);

    QApplication application(argc, argv);
    // The launcher's name (com.orbiwand.Quillhub.desktop): the desktop matches the window to it.
    QGuiApplication::setDesktopFileName(QStringLiteral(QUILLHUB_APP_ID));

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
