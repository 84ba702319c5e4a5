#pragma once

// What startup_probe (the quillhub window) and startup_baseline (an empty Qt Widgets window) print, measured
// the same way in both: only Qt Widgets is used here, so the baseline links nothing else.
//
//   frame_ns <t>       the end of the first complete frame: every widget visible in the window has been
//                      painted (one with a `complete` property once that is true: the launch page with its
//                      picture) and the frame holding the last of them has been flushed (CLOCK_MONOTONIC)
//   page_frame_ns <t>  the same for the first frame in which a widget named `page` was painted, when asked
//   settled_ns <t>     when the process stopped working: under 2% of a core over the last 500 ms
//   rss_kib, rss_anon_kib, rss_file_kib    resident memory then (VmRSS, RssAnon, RssFile + RssShmem)
//   unpainted <names>  on standard error: widgets still never painted when the frame was taken anyway

#include <QApplication>
#include <QFile>
#include <QRegion>
#include <QSet>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace frame_probe {

inline qint64 monotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

inline qint64 cpuNs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

inline qint64 statusKiB(const QByteArray& status, const char* key) {
    for (const QByteArray& line : status.split('\n')) {
        if (line.startsWith(key)) {
            return line.mid(qstrlen(key)).trimmed().split(' ').first().toLongLong();
        }
    }
    return 0;
}

// Stamps frames from inside QApplication::notify: the backing store paints and flushes a window while it
// handles the window's expose or update request, so when that event returns the frame is on screen.
class ProbeApplication : public QApplication {
public:
    ProbeApplication(int& argc, char** argv)
        : QApplication(argc, argv) {}

    // `window` is measured; `page` (an object name) or "" names the page whose first frame is also wanted.
    void watch(QWidget* window, const QString& page) {
        m_window = window;
        m_page = page;
        m_pageDone = page.isEmpty();
        // A widget that never paints (fully covered, say) must not hold the measure for ever: after two
        // seconds the last frame counts, and the widgets still unpainted are named.
        QTimer::singleShot(2000, this, [this] {
            if (m_frameNs == 0 && m_lastFlushNs != 0) {
                std::fprintf(stderr, "unpainted %s\n", qPrintable(unpainted().join(QLatin1Char(' '))));
                stampFrame(m_lastFlushNs);
            }
        });
    }

    bool notify(QObject* receiver, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type == QEvent::Paint && receiver->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(receiver);
            // A widget with a `complete` property that is still false has painted a placeholder only.
            const QVariant complete = widget->property("complete");
            if (m_window && widget->window() == m_window && (!complete.isValid() || complete.toBool())) {
                m_painted.insert(widget);
                ++m_paintsInFrame;
                if (!m_pageDone && widget->objectName() == m_page) {
                    m_pagePainted = true;
                }
            }
        }
        // Qt sends the update request to the window's widget or to its QWindow, the expose to the latter.
        const bool frameEvent = (type == QEvent::Expose || type == QEvent::UpdateRequest) && m_window &&
                                (receiver == m_window || receiver == m_window->windowHandle());
        const int paintsBefore = m_paintsInFrame;
        const bool handled = QApplication::notify(receiver, event);
        if (frameEvent && m_paintsInFrame > paintsBefore) {
            frameFlushed(monotonicNs());
        }
        return handled;
    }

private:
    // What the opaque widgets inside `widget` cover of it, in its own coordinates: Qt paints none of that
    // for `widget` itself, so a container filled by an opaque page gets no paint event.
    static QRegion coveredRegion(const QWidget* widget) {
        QRegion covered;
        for (const QObject* object : widget->children()) {
            const auto* child = qobject_cast<const QWidget*>(object);
            if (!child || !child->isVisible() || child->isWindow()) {
                continue;
            }
            const bool opaque = child->testAttribute(Qt::WA_OpaquePaintEvent) || child->autoFillBackground();
            covered += opaque ? QRegion(child->geometry())
                              : coveredRegion(child).translated(child->pos()).intersected(child->geometry());
        }
        return covered;
    }

    QStringList unpainted() const {
        QStringList names;
        for (QWidget* widget : m_window->findChildren<QWidget*>()) {
            if (widget->isVisible() && !widget->isWindow() && !widget->size().isEmpty() &&
                !m_painted.contains(widget) && !(QRegion(widget->rect()) - coveredRegion(widget)).isEmpty()) {
                names.append(widget->objectName().isEmpty()
                                 ? QString::fromLatin1(widget->metaObject()->className())
                                 : widget->objectName());
            }
        }
        return names;
    }

    void frameFlushed(qint64 now) {
        m_lastFlushNs = now;
        if (m_frameNs == 0 && m_painted.contains(m_window) && unpainted().isEmpty()) {
            stampFrame(now);
        }
        if (!m_pageDone && m_pagePainted) {
            m_pageDone = true;
            std::printf("page_frame_ns %lld\n", static_cast<long long>(now));
            std::fflush(stdout);
            startSettling();
        }
    }

    void stampFrame(qint64 now) {
        m_frameNs = now;
        std::printf("frame_ns %lld\n", static_cast<long long>(now));
        std::fflush(stdout);
        // For profiling the first frame alone (under callgrind, say): nothing after it is wanted.
        if (qEnvironmentVariableIsSet("FRAME_PROBE_EXIT_AT_FRAME")) {
            std::_Exit(0);
        }
        startSettling();
    }

    void startSettling() {
        if (m_frameNs == 0 || !m_pageDone || m_settling) {
            return;
        }
        m_settling = true;
        m_windowStart = {monotonicNs(), cpuNs()};
        auto* timer = new QTimer(this);
        timer->start(100);
        connect(timer, &QTimer::timeout, this, [this, timer] {
            const qint64 wall = monotonicNs();
            const qint64 cpu = cpuNs();
            const bool quiet = wall - m_windowStart.first >= 500'000'000 &&
                               (cpu - m_windowStart.second) * 50 < (wall - m_windowStart.first);
            const bool tooLong = wall - m_frameNs > 60'000'000'000LL;
            if (quiet || tooLong) {
                timer->stop();
                report(wall);
                return;
            }
            if (wall - m_windowStart.first >= 500'000'000) {
                m_windowStart = {wall, cpu};
            }
        });
    }

    static void report(qint64 now) {
        QFile file(QStringLiteral("/proc/self/status"));
        const QByteArray status = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        std::printf("settled_ns %lld\n", static_cast<long long>(now));
        std::printf("rss_kib %lld\n", static_cast<long long>(statusKiB(status, "VmRSS:")));
        std::printf("rss_anon_kib %lld\n", static_cast<long long>(statusKiB(status, "RssAnon:")));
        std::printf("rss_file_kib %lld\n",
                    static_cast<long long>(statusKiB(status, "RssFile:") + statusKiB(status, "RssShmem:")));
        std::fflush(stdout);
        // For finding where the memory goes: the mappings with their resident sizes, when asked.
        const QString smaps = qEnvironmentVariable("FRAME_PROBE_SMAPS");
        if (!smaps.isEmpty()) {
            QFile in(QStringLiteral("/proc/self/smaps"));
            QFile out(smaps);
            if (in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly)) {
                out.write(in.readAll());
            }
        }
        QApplication::exit(0);
    }

    QWidget* m_window = nullptr;
    QString m_page;
    QSet<QWidget*> m_painted;
    int m_paintsInFrame = 0;
    qint64 m_lastFlushNs = 0;
    qint64 m_frameNs = 0;
    bool m_pagePainted = false;
    bool m_pageDone = true;
    bool m_settling = false;
    std::pair<qint64, qint64> m_windowStart{0, 0};
};

} // namespace frame_probe
