#pragma once

#include "plugins/api/text_typing_plugin.h"
#include "plugins/typing/typing_plugins_export.h"

#include <atomic>
#include <mutex>

// A typing method that holds a connection of its own to the display server between lines (an X
// display, a Wayland connection). The connection is used under one lock: prepare() opens it on the
// UI thread, type() types a line with it on App's worker thread, and release() closes it. A
// release() that comes while a line is being typed does not wait for the line: the connection
// closes when the line has ended, so the UI thread never blocks on a slow client.
//
// A subclass gives the three steps, each called with the lock held, and calls release() in its
// own destructor (the steps are its own, so the base cannot close the connection after it).
class TYPING_PLUGINS_EXPORT HeldConnectionTyping : public TextTypingPlugin {
public:
    QCoro::Task<TypingReadiness> prepare() final;
    TypingOutcome type(const QString& text, std::stop_token stop) final;
    void release() final;

protected:
    // Opens the connection unless it is open already; Ready when it is open afterwards.
    virtual TypingReadiness open() = 0;
    // Closes the connection if one is open.
    virtual void close() = 0;
    virtual TypingOutcome typeLocked(const QString& text, const std::stop_token& stop) = 0;

private:
    std::mutex m_mutex;
    // release() while a line is being typed: close() when the line has ended.
    std::atomic<bool> m_closeAfterLine{false};
};
