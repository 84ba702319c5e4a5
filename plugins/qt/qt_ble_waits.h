#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <coroutine>
#include <memory>
#include <vector>

// The outstanding waits of the BLE central's coroutines. Qt Bluetooth reports
// outcomes as signals, and its BlueZ backend has no time-outs of its own, so
// every awaited step goes through one of these: it ends with the outcome a
// signal delivered, with a time-out, or with an abort when the plug-in goes
// away. Nothing a caller awaits can stay suspended, and no coroutine frame is
// left behind.
//
// A waiting coroutine resumes from the event loop, never inside the Qt signal
// that delivered the outcome: its continuation (ours or the caller's) may tear
// down the controller or service that is still emitting.
class QtBleWaits {
public:
    class Wait {
    public:
        // Empty on success, otherwise the failure's description.
        const QString& error() const { return m_error; }
        bool isFinished() const { return m_finished; }
        // True when the plug-in shut down while this was pending: the
        // coroutine must return at once without touching its owner.
        bool isAborted() const { return m_aborted; }

        struct Awaiter {
            std::shared_ptr<Wait> wait;
            bool await_ready() const noexcept { return wait->m_resumed; }
            void await_suspend(std::coroutine_handle<> handle) { wait->m_handles.push_back(handle); }
            QString await_resume() const { return wait->m_error; }
        };

    private:
        friend class QtBleWaits;
        QString m_error;
        bool m_finished = false;
        bool m_resumed = false;
        bool m_aborted = false;
        std::vector<std::coroutine_handle<>> m_handles; // several coroutines may await one outcome
        QTimer m_timer;
    };
    using Handle = std::shared_ptr<Wait>;

    QtBleWaits();
    QtBleWaits(const QtBleWaits&) = delete;
    QtBleWaits& operator=(const QtBleWaits&) = delete;
    ~QtBleWaits();

    std::chrono::milliseconds timeout() const { return m_timeout; }
    void setTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }

    // A new pending wait that fails with a time-out error after timeout().
    Handle start();
    // The first outcome wins; later ones are ignored. The waiter resumes from
    // the event loop.
    void finish(const Handle& wait, const QString& error = {});
    // Ends every pending wait with `error` and resumes the waiters right here.
    // Waits started while this runs are aborted too.
    void abortAll(const QString& error);

    int pendingCount() const { return int(m_pending.size()); }

private:
    void resume(const Handle& wait);

    std::chrono::milliseconds m_timeout{15000};
    QObject m_context; // drops queued resumptions once the owner is gone
    std::vector<Handle> m_pending;
    bool m_aborting = false;
    QString m_abortError;
};

inline QtBleWaits::Wait::Awaiter operator co_await(const QtBleWaits::Handle& wait) {
    return QtBleWaits::Wait::Awaiter{wait};
}
