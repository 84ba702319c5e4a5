// Starts either the real quillhub window (App loaded by the engine, plug-ins
// registered, as the program does) or an empty Qt Widgets window of the same
// size, then prints when the first frame was painted (CLOCK_MONOTONIC, ns) and
// the resident memory once the window has settled. bench/startup.py runs both
// side by side.
//
//   startup_probe quillhub|empty

#include "host/app_delegate.h"
#include "host/main_host_window.h"

#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QTimer>

#include <cstdio>
#include <ctime>

namespace {

qint64 monotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

qint64 residentKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').first().toLongLong();
        }
    }
    return -1;
}

class FirstPaint : public QObject {
public:
    explicit FirstPaint(QWidget* window)
        : m_window(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!m_seen && event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == m_window) {
            m_seen = true;
            std::printf("first_paint_ns %lld\n", static_cast<long long>(monotonicNs()));
            // Settled: the first page has been built and drawn.
            QTimer::singleShot(1000, qApp, [] {
                std::printf("rss_kib %lld\n", static_cast<long long>(residentKiB()));
                std::fflush(stdout);
                QApplication::exit(0);
            });
        }
        return false;
    }

private:
    QWidget* m_window;
    bool m_seen = false;
};

} // namespace

int main(int argc, char* argv[]) {
    const bool empty = argc > 1 && QByteArray(argv[1]) == "empty";
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quillhub"));
    std::unique_ptr<QWidget> window;
    AppDelegate delegate;
    if (empty) {
        auto plain = std::make_unique<QMainWindow>();
        plain->setGeometry(120, 80, 1024, 720);
        window = std::move(plain);
    } else {
        auto host = std::make_unique<MainHostWindow>();
        delegate.setMainWindow(host.get());
        window = std::move(host);
        QTimer::singleShot(0, &delegate, &AppDelegate::applicationDidFinishLaunching);
    }
    FirstPaint probe(window.get());
    application.installEventFilter(&probe);
    window->show();
    return QApplication::exec();
}
