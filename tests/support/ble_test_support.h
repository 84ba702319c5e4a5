#pragma once

// Helpers shared by the scanner-link test programs.

#include "plugins/sim/simulated_pen.h"
#include "tests/support/test_engine.h"
#include "ui/log/logger_utils.h"

#include <QCoreApplication>
#include <QDir>
#include <QMetaObject>
#include <QRegularExpression>
#include <QStringList>
#include <QTimer>

namespace bletest {

// The log lines written so far (time stamps removed), in order. Lines of a
// multi-line message stay together.
inline QStringList logLines(TestEngine& engine) {
    return loggedMessages(engine.directories().documentsDirectory());
}

inline QStringList linesStartingWith(const QStringList& lines, const QString& prefix) {
    QStringList found;
    for (const QString& line : lines) {
        if (line.startsWith(prefix)) {
            found << line;
        }
    }
    return found;
}

// Runs the event loop until the pen has delivered everything it posted and the
// reactions to it have run.
inline void settle(const SimulatedPen& pen) {
    // Two quiet rounds in a row: work queued by the first (a page's initState) may post to the pen.
    for (int round = 0, quiet = 0; quiet < 2 && round < 10000; ++round) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        quiet = pen.isIdle() ? quiet + 1 : 0;
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// One tick of a timer now, as if its interval had passed.
inline void fire(QTimer* timer) {
    QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection);
}

} // namespace bletest
