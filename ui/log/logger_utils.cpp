/*
 * Prints each message on the calling thread, then queues it with the current time for the thread
 * that writes the day files; the helpers shape values for log lines.
 */
#include "ui/log/logger_utils.h"

#include "ui/base/clock.h"
#include "ui/log/log_writer.h"

#include <charconv>
#include <cmath>

void LoggerUtils::d(const QString& message) {
    LogWriter::print(message);
    LogWriter::instance().enqueue(message, Clock::currentMSecsSinceEpoch());
}

void LoggerUtils::flush() {
    LogWriter::instance().flush();
}

QString LoggerUtils::excerpt(const QString& text) {
    constexpr qsizetype kShown = 80;
    QString shown = text.left(kShown);
    if (text.size() > kShown) {
        // Never half a surrogate pair: the log is UTF-8, and a lone half would become U+FFFD.
        if (shown.back().isHighSurrogate()) {
            shown.chop(1);
        }
        shown += QChar(0x2026);
    }
    // The count is the whole text's, in UTF-16 units, not the cut one's. The text is joined on
    // after arg(), so a "%1" within it stays as it is.
    return QStringLiteral("[%1] ").arg(text.size()) + shown;
}

QString LoggerUtils::doubleText(double value) {
    char buffer[32];
    const auto [end, error] = std::to_chars(std::begin(buffer), std::end(buffer), value);
    if (error != std::errc()) {
        return QString::number(value);
    }
    QString text = QString::fromLatin1(buffer, end - buffer);
    // 1.0 comes out of to_chars as "1" and becomes "1.0"; "1e+30", inf and nan stay as they are.
    if (std::isfinite(value) && !text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e'))) {
        text += QStringLiteral(".0");
    }
    return text;
}
