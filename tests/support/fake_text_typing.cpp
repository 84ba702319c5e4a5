/*
 * Plays a typist on a script: type() logs the request, may wait behind a hold, spends the set
 * pace, then reports typed, stopped or failed, while prepare() answers a settable readiness after
 * an optional delay. One mutex guards the settings and logs; the counters are atomics read without
 * it.
 */
#include "tests/support/fake_text_typing.h"

#include <QCoroTimer>

QCoro::Task<TypingReadiness> FakeTextTyping::prepare() {
    ++m_prepares;
    std::chrono::milliseconds delay;
    {
        std::lock_guard lock(m_mutex);
        // Copied out so that the mutex is not held while the coroutine sleeps.
        delay = m_prepareDelay;
    }
    if (delay.count() > 0) {
        co_await QCoro::sleepFor(delay);
    }
    // Readiness is read after the sleep, so a setReadiness() made during the delay decides the
    // answer.
    std::lock_guard lock(m_mutex);
    co_return m_readiness;
}

void FakeTextTyping::setPrepareDelay(std::chrono::milliseconds delay) {
    std::lock_guard lock(m_mutex);
    m_prepareDelay = delay;
}

TypingOutcome FakeTextTyping::type(const QString& text, std::stop_token stop) {
    const int running = ++m_running;
    int most = m_mostAtOnce.load();
    // A failed exchange reloads `most`, so the loop ends once the stored peak is at least
    // `running`.
    while (running > most && !m_mostAtOnce.compare_exchange_weak(most, running)) {
    }
    std::unique_lock lock(m_mutex);
    m_asked << text;
    m_threads << std::this_thread::get_id();
    // A stop request also ends the wait, even while still held; the pace loop is then skipped and
    // the outcome is Stopped.
    m_released.wait(lock, stop, [&] { return !m_held; });
    const auto pace = m_pace;
    // Unlocked while the pace runs, so the test can read the logs or change settings meanwhile.
    lock.unlock();
    const auto end = std::chrono::steady_clock::now() + pace;
    while (std::chrono::steady_clock::now() < end && !stop.stop_requested()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    lock.lock();
    TypingOutcome outcome;
    // Stop is tested first, so a stopped text leaves the failure marker armed for a later one.
    if (stop.stop_requested()) {
        outcome = {TypingStatus::Stopped, 0, QStringLiteral("stopped")};
    } else if (!m_failMarker.isEmpty() && text.contains(m_failMarker)) {
        // Only Failed keeps a partial count: with `typedUnits` 2, "abc" logs "ab", while another
        // status logs nothing.
        outcome = {m_failStatus, m_failStatus == TypingStatus::Failed ? m_failAfter : 0,
                   QStringLiteral("fake failure")};
        m_failMarker.clear();
    } else {
        outcome = {TypingStatus::Typed, text.size(), QString()};
    }
    if (outcome.typed > 0) {
        m_typed << text.left(outcome.typed);
    }
    --m_running;
    return outcome;
}

void FakeTextTyping::release() {
    ++m_releases;
}

void FakeTextTyping::setReadiness(TypingReadiness readiness) {
    std::lock_guard lock(m_mutex);
    m_readiness = std::move(readiness);
}

QStringList FakeTextTyping::typed() const {
    std::lock_guard lock(m_mutex);
    return m_typed;
}

QStringList FakeTextTyping::asked() const {
    std::lock_guard lock(m_mutex);
    return m_asked;
}

bool FakeTextTyping::typedOn(std::thread::id thread) const {
    std::lock_guard lock(m_mutex);
    return m_threads.contains(thread);
}

void FakeTextTyping::failOn(const QString& marker, qsizetype typedUnits, TypingStatus status) {
    std::lock_guard lock(m_mutex);
    m_failMarker = marker;
    m_failAfter = typedUnits;
    m_failStatus = status;
}

void FakeTextTyping::setPace(std::chrono::milliseconds perText) {
    std::lock_guard lock(m_mutex);
    m_pace = perText;
}

void FakeTextTyping::hold() {
    std::lock_guard lock(m_mutex);
    m_held = true;
}

void FakeTextTyping::letGo() {
    {
        std::lock_guard lock(m_mutex);
        m_held = false;
    }
    m_released.notify_all();
}
