/*
 * Keeps the outstanding waits, each with its own time-out timer, and resumes the coroutines
 * suspended on them. start() hands out a wait, finish() records the first outcome and queues the
 * resumption, and resume() runs the coroutines once. abortAll() resumes them on the spot instead,
 * and from then on start() gives out only finished, aborted waits.
 */
#include "plugins/qt/qt_ble_waits.h"

#include <QMetaObject>

#include <algorithm>

QtBleWaits::QtBleWaits() = default;

QtBleWaits::~QtBleWaits() {
    abortAll(QStringLiteral("Bluetooth central shut down"));
}

QtBleWaits::Handle QtBleWaits::start() {
    auto wait = std::make_shared<Wait>();
    if (m_aborting) {
        wait->m_finished = true;
        wait->m_aborted = true;
        wait->m_error = m_abortError;
        wait->m_resumed = true; // nobody waits yet: the awaiter will not suspend
        return wait;
    }
    m_pending.push_back(wait);
    wait->m_timer.setSingleShot(true);
    std::weak_ptr<Wait> weak = wait;
    QObject::connect(&wait->m_timer, &QTimer::timeout, &m_context, [this, weak] {
        if (auto strong = weak.lock()) {
            finish(strong, QStringLiteral("operation timed out after %1 ms").arg(m_timeout.count()));
        }
    });
    wait->m_timer.start(m_timeout);
    return wait;
}

void QtBleWaits::finish(const Handle& wait, const QString& error) {
    if (!wait || wait->m_finished) {
        return;
    }
    wait->m_finished = true;
    wait->m_error = error;
    wait->m_timer.stop();
    std::weak_ptr<Wait> weak = wait;
    // Queued so that no coroutine runs inside the signal handler or loop that called finish().
    // m_pending keeps the wait alive until then.
    QMetaObject::invokeMethod(
        &m_context,
        [this, weak] {
            if (auto strong = weak.lock()) {
                resume(strong);
            }
        },
        Qt::QueuedConnection);
}

void QtBleWaits::resume(const Handle& wait) {
    if (wait->m_resumed) {
        return;
    }
    wait->m_resumed = true;
    std::erase(m_pending, wait);
    for (std::coroutine_handle<> handle : std::exchange(wait->m_handles, {})) {
        handle.resume();
    }
}

void QtBleWaits::abortAll(const QString& error) {
    m_aborting = true;
    m_abortError = error;
    // A resumed coroutine may call start() again, but with m_aborting set nothing new joins
    // m_pending, so the list runs empty.
    while (!m_pending.empty()) {
        Handle wait = m_pending.front();
        if (!wait->m_finished) {
            wait->m_finished = true;
            wait->m_error = error;
            wait->m_timer.stop();
        }
        wait->m_aborted = true;
        resume(wait);
    }
}
