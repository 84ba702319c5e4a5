// The baseline of bench/startup.py: a program that links Qt Widgets alone and shows an empty main window
// of quillhub's size, measured as startup_probe measures quillhub.

#include "bench/frame_probe.h"

#include <QMainWindow>

int main(int argc, char* argv[]) {
    frame_probe::ProbeApplication application(argc, argv);
    QMainWindow window;
    window.setGeometry(120, 80, 1024, 720);
    application.watch(&window, QString());
    window.show();
    return QApplication::exec();
}
