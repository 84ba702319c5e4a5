/*
 * Stamps each message with the time of the call before queuing it; flush() blocks until the
 * messages queued so far are written.
 */
#include "ui/utils/logger_utils.h"

#include "ui/utils/clock.h"
#include "ui/utils/log_writer.h"

void LoggerUtils::d(const QString& message) {
    QByteArray line = message.toUtf8();
    line.append('\n');
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
    std::fflush(stdout);
    LogWriter::instance().enqueue(message, Clock::currentMSecsSinceEpoch());
}

void LoggerUtils::flush() {
    LogWriter::instance().flush();
}
