/*
 * Reads the system clock unless an override is set; a mutex guards the override, and both readings
 * follow it.
 */
#include "ui/base/clock.h"

#include <mutex>

namespace {

std::mutex& clockMutex() {
    static std::mutex mutex;
    return mutex;
}

std::function<QDateTime()>& clockOverride() {
    static std::function<QDateTime()> clock;
    return clock;
}

} // namespace

QDateTime Clock::now() {
    {
        std::lock_guard lock(clockMutex());
        if (clockOverride()) {
            // Runs with the lock held, so an override must not call Clock itself: the mutex is not
            // recursive.
            return clockOverride()();
        }
    }
    return QDateTime::currentDateTime();
}

void Clock::setOverride(std::function<QDateTime()> clock) {
    std::lock_guard lock(clockMutex());
    clockOverride() = std::move(clock);
}

qint64 Clock::currentMSecsSinceEpoch() {
    {
        std::lock_guard lock(clockMutex());
        if (clockOverride()) {
            return clockOverride()().toMSecsSinceEpoch();
        }
    }
    return QDateTime::currentMSecsSinceEpoch();
}
