/*
 * Guards one connection with a lock; when release() finds it taken, a flag leaves the closing to
 * type().
 */
#include "plugins/typing/held_connection_typing.h"

QCoro::Task<TypingReadiness> HeldConnectionTyping::prepare() {
    TypingReadiness readiness;
    {
        std::lock_guard lock(m_mutex);
        // Withdraws a close still pending, since the connection is wanted again.
        m_closeAfterLine = false;
        readiness = open();
    }
    co_return readiness;
}

TypingOutcome HeldConnectionTyping::type(const QString& text, std::stop_token stop) {
    std::lock_guard lock(m_mutex);
    const TypingOutcome outcome = typeLocked(text, stop);
    // Reading clears the flag too.
    if (m_closeAfterLine.exchange(false)) {
        close();
    }
    return outcome;
}

void HeldConnectionTyping::release() {
    std::unique_lock lock(m_mutex, std::try_to_lock);
    if (!lock.owns_lock()) {
        m_closeAfterLine = true;
        return;
    }
    close();
}
