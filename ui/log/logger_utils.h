#pragma once

#include "ui/base/app_export.h"

#include <QString>

// The one logging call of App. Prints the message to standard output and
// appends it, time-stamped, to the day's log file in the application folder.
// Returns at once and never fails: a writer thread does both, in call order,
// microseconds later; the time stamp is the moment of the call.
class APP_EXPORT LoggerUtils {
public:
    static void d(const QString& message);
    static void i(const QString& message) { d(message); }

    // "[<length>] " and the first 80 characters of `text` ("…" when cut), for
    // lines that would otherwise carry a whole text each time: a long text
    // logged on every keystroke would make the log grow without bound.
    static QString excerpt(const QString& text);
    // A number as log lines write it: the shortest text that reads back as the
    // same double, with ".0" when it is whole ("0.5", "1.0", "0.65").
    static QString doubleText(double value);
    // A flag as log lines write it: "true" or "false".
    static QString boolText(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

    // Blocks until every line logged before the call has been written (or
    // dropped because it could not be). Used at shutdown and by tests.
    static void flush();
};
