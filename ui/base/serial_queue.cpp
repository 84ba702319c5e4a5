#include "ui/base/serial_queue.h"

#include <QCoreApplication>
#include <QMetaObject>

SerialQueue::Turn::~Turn() {
    if (m_state) {
        release(m_state);
    }
}

QCoro::Task<SerialQueue::Turn> SerialQueue::take() {
    // Only the shared state is used past the first suspension: the queue itself may be gone by then.
    std::shared_ptr<State> state = m_state;
    if (!state->busy) {
        state->busy = true;
        co_return Turn(std::move(state));
    }
    runtime::Completer<bool> ready;
    state->waiters.push_back(ready);
    co_await ready;
    co_return Turn(std::move(state));
}

void SerialQueue::release(const std::shared_ptr<State>& state) {
    if (state->waiters.empty()) {
        state->busy = false;
        return;
    }
    // The queue stays busy: the turn passes straight to the next caller. It
    // resumes from the event loop, so a long queue never deepens the stack and
    // the caller that let go finishes its own work first.
    runtime::Completer<bool> next = state->waiters.front();
    state->waiters.pop_front();
    if (QCoreApplication* application = QCoreApplication::instance()) {
        QMetaObject::invokeMethod(
            application, [next]() mutable { next.complete(true); }, Qt::QueuedConnection);
    } else {
        next.complete(true);
    }
}
