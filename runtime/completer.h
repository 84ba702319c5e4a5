#pragma once

#include <coroutine>
#include <memory>
#include <optional>
#include <utility>

namespace runtime {

// A one-shot value that a coroutine can co_await: the producer calls complete()
// once, the awaiting coroutine resumes with the value. Later completions are
// ignored, so a producer can answer defensively (for example from a destructor)
// without caring whether someone answered first.
//
// The waiter is resumed synchronously inside complete(): producers call it last,
// after their own state is consistent.
template <typename T>
class Completer {
    struct State {
        std::optional<T> value;
        std::coroutine_handle<> waiter;
    };

public:
    bool isCompleted() const { return m_state->value.has_value(); }

    bool complete(T value) {
        if (m_state->value) {
            return false;
        }
        m_state->value = std::move(value);
        if (auto waiter = std::exchange(m_state->waiter, {})) {
            waiter.resume();
        }
        return true;
    }

    struct Awaiter {
        std::shared_ptr<State> state;
        bool await_ready() const noexcept { return state->value.has_value(); }
        void await_suspend(std::coroutine_handle<> handle) noexcept { state->waiter = handle; }
        T await_resume() { return std::move(*state->value); }
    };
    Awaiter operator co_await() const { return Awaiter{m_state}; }

private:
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace runtime
