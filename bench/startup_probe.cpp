// Starts the real quillhub window (App loaded by the engine, plug-ins registered, as the program does) and
// prints when its first complete frame and the home page's first frame were on screen, then its resident
// memory once it has settled (bench/frame_probe.h). startup_baseline does the same for an empty Qt Widgets
// window; bench/startup.py runs the two side by side.

#include "bench/frame_probe.h"
#include "host/app_delegate.h"
#include "host/main_host_window.h"

int main(int argc, char* argv[]) {
    frame_probe::ProbeApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quillhub"));
    AppDelegate delegate;
    MainHostWindow window;
    delegate.setMainWindow(&window);
    QTimer::singleShot(0, &delegate, &AppDelegate::applicationDidFinishLaunching);
    application.watch(&window, QStringLiteral("HomePage"));
    window.show();
    return QApplication::exec();
}
