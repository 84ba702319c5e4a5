#pragma once

#include "runtime/completer.h"
#include "ui/base/app_export.h"

#ifndef Q_MOC_RUN // moc cannot parse the C++20 library headers QCoro pulls in
#include <QCoroTask>
#endif

#include <deque>
#include <memory>

// "One at a time, first come first served" for asynchronous work: a caller
// awaits take() and holds the Turn while it works; every later caller waits
// until the turn is dropped. Turns are given out in the order take() was called.
// The queue may be destroyed while turns are held or awaited: they keep what
// they need alive. UI thread only.
class APP_EXPORT SerialQueue {
    struct State {
        bool busy = false;
        std::deque<runtime::Completer<bool>> waiters;
    };

public:
    // Holding a turn keeps every later caller waiting; dropping it lets the next one in.
    class Turn {
    public:
        Turn() = default;
        Turn(Turn&& other) noexcept = default;
        Turn& operator=(Turn&&) = delete;
        ~Turn();

    private:
        friend class SerialQueue;
        explicit Turn(std::shared_ptr<State> state)
            : m_state(std::move(state)) {}
        std::shared_ptr<State> m_state;
    };

    QCoro::Task<Turn> take();
    bool isBusy() const { return m_state->busy; }

private:
    static void release(const std::shared_ptr<State>& state);

    std::shared_ptr<State> m_state = std::make_shared<State>();
};
