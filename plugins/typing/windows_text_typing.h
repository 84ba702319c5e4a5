#pragma once

#include "plugins/api/text_typing_plugin.h"
#include "plugins/typing/typing_plugins_export.h"

#include <mutex>

// Typing on Windows through SendInput with KEYEVENTF_UNICODE: each UTF-16 unit of the line is a
// key-down and key-up pair carrying the unit (a character beyond the BMP is two such pairs, its
// surrogates in order, which the focused window's message loop joins into one character); a line
// feed is the Return key. The program's own windows are recognised by the foreground window's
// process. Windows silently blocks input to windows of a higher integrity level (an
// administrator's program): SendInput then inserts fewer events, and the line ends Failed.
//
// Written and reviewed but not built: this project's machines cannot build for Windows.
class TYPING_PLUGINS_EXPORT WindowsTextTyping : public TextTypingPlugin {
public:
    QString methodName() const override { return QStringLiteral("Windows (SendInput)"); }
    QCoro::Task<TypingReadiness> prepare() override;
    TypingOutcome type(const QString& text, std::stop_token stop) override;
    void release() override {}

private:
    std::mutex m_mutex;
};
