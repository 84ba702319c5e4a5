#pragma once

#include "ui/base/app_export.h"

#include <QDateTime>

#include <functional>

// The local wall clock that App reads for time stamps and file names. Tests
// replace it to make the day, the time or the millisecond count predictable.
// Safe to use from any thread.
class APP_EXPORT Clock {
public:
    static QDateTime now();
    // The same instant as milliseconds since 1970-01-01T00:00:00Z; cheaper than now().
    static qint64 currentMSecsSinceEpoch();
    // An empty function restores the system clock.
    static void setOverride(std::function<QDateTime()> clock);
};
