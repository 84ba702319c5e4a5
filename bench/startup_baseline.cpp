// The baseline of bench/startup.py: a program that links Qt Widgets alone and shows an empty main window
// of quillhub's size, measured as startup_probe measures quillhub. With --menu the window has quillhub's
// menu bar, the least text a window of the program shows: what drawing any text costs by itself.

#include "bench/frame_probe.h"

#include <QMainWindow>
#include <QMenuBar>

#include <cstring>

int main(int argc, char* argv[]) {
    frame_probe::ProbeApplication application(argc, argv);
    QMainWindow window;
    window.setGeometry(120, 80, 1024, 720);
    if (argc > 1 && std::strcmp(argv[1], "--menu") == 0) {
        QMenu* file = window.menuBar()->addMenu(QStringLiteral("&File"));
        file->addAction(QStringLiteral("&Quit"));
        QMenu* help = window.menuBar()->addMenu(QStringLiteral("&Help"));
        help->addAction(QStringLiteral("Try without a pen"));
        help->addSeparator();
        help->addAction(QStringLiteral("&About quillhub"));
    }
    application.watch(&window, QString());
    window.show();
    return QApplication::exec();
}
