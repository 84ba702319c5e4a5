/*
 * Types queued lines one at a time on a worker thread and brings each result back to the thread
 * the queue lives in. push() appends under m_mutex and wakes run(), which takes the front line,
 * types it with the mutex released and posts the outcome through report(). Each line carries the
 * generation it was pushed in, so an end that arrives after clear() is recognised as stale. The
 * mutex guards the state both threads use, except the focus flag, which is atomic.
 */
#include "ui/typing/typing_queue.h"

#include <QMetaObject>
#include <QPointer>

TypingQueue::TypingQueue(QObject* parent)
    : QObject(parent) {
    // Registered by name so that lineDone can also cross a queued connection, which has to store
    // its arguments by type.
    qRegisterMetaType<TypingOutcome>("TypingOutcome");
}

// The lock is released before join(): the worker takes it again after each line, so joining while
// holding it would deadlock.
TypingQueue::~TypingQueue() {
    {
        std::lock_guard lock(m_mutex);
        m_lines.clear();
        m_lineStop.request_stop();
    }
    if (m_thread.joinable()) {
        m_thread.request_stop();
        m_thread.join();
    }
}

void TypingQueue::setTyper(std::shared_ptr<TextTypingPlugin> typer) {
    std::lock_guard lock(m_mutex);
    m_typer = std::move(typer);
}

void TypingQueue::push(const QString& text) {
    // Checked without the lock, which holds only because push() is called from one thread.
    if (!m_thread.joinable()) {
        // Started with the first line: a user who never types into other windows has no such thread.
        m_thread = std::jthread([this](std::stop_token stop) { run(stop); });
    }
    {
        std::lock_guard lock(m_mutex);
        m_lines.push_back({text, m_generation});
        ++m_pending;
    }
    m_wake.notify_one();
}

void TypingQueue::clear() {
    std::lock_guard lock(m_mutex);
    m_lines.clear();
    m_lineStop.request_stop();
    // A stopped source stays stopped, so lines pushed from now on need a fresh one. The line being
    // typed still holds a token of the old source.
    m_lineStop = std::stop_source();
    ++m_generation;
    m_pending = 0;
}

int TypingQueue::pending() const {
    std::lock_guard lock(m_mutex);
    return m_pending;
}

void TypingQueue::run(std::stop_token stop) {
    std::unique_lock lock(m_mutex);
    while (!stop.stop_requested()) {
        // False means a stop was asked for and the queue is empty. The destructor empties the
        // queue before it asks, so no waiting line is typed on the way out.
        if (!m_wake.wait(lock, stop, [this] { return !m_lines.empty(); })) {
            return;
        }
        const Line line = m_lines.front();
        m_lines.pop_front();
        const std::shared_ptr<TextTypingPlugin> typer = m_typer;
        // Taken under the same lock as the line, so a clear() that comes after the unlock stops
        // exactly this token.
        const std::stop_token lineStop = m_lineStop.get_token();
        lock.unlock();
        TypingOutcome outcome;
        if (!typer) {
            outcome = {TypingStatus::Unavailable, 0, QStringLiteral("no typing plug-in")};
        } else if (m_ownWindowFocused.load()) {
            outcome = {TypingStatus::OwnWindow, 0, QStringLiteral("the program's own window has the focus")};
        } else if (lineStop.stop_requested()) {
            outcome = {TypingStatus::Stopped, 0, QStringLiteral("stopped before it began")};
        } else {
            outcome = typer->type(line.text, lineStop);
        }
        report(line.text, outcome, line.generation);
        lock.lock();
    }
}

void TypingQueue::report(const QString& text, const TypingOutcome& outcome, quint64 generation) {
    // The queue outlives its thread: `this` is valid until the queued call runs or is dropped
    // with the queue (a queued call to a deleted context object never runs).
    QMetaObject::invokeMethod(
        this,
        [this, text, outcome, generation] {
            bool last = false;
            {
                std::lock_guard lock(m_mutex);
                if (generation != m_generation) {
                    // Cleared meanwhile: only a line cut off partway is still worth telling.
                    if (outcome.typed == 0) {
                        return;
                    }
                } else {
                    // With A being typed and B waiting, clear() sets the count to 0 and pushing D
                    // makes it 1. A's late end has the old generation and leaves the 1 alone; D's
                    // end brings it to 0 and drained() follows.
                    m_pending = qMax(0, m_pending - 1);
                    last = m_pending == 0;
                }
            }
            // Emitted after the mutex is released, so a slot may call push(), clear() or pending()
            // without deadlocking.
            Q_EMIT lineDone(text, outcome);
            if (last) {
                Q_EMIT drained();
            }
        },
        Qt::QueuedConnection);
}
