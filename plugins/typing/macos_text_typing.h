#pragma once

#include "plugins/api/text_typing_plugin.h"
#include "plugins/typing/typing_plugins_export.h"

#include <mutex>

// Typing on macOS through Quartz events (CGEvent): each piece of the line is the Unicode string of
// a key-down and key-up event pair (CGEventKeyboardSetUnicodeString), at most 20 UTF-16 units per
// event, never a surrogate pair cut in two; a line feed is the Return key. Posting events needs the
// accessibility permission: prepare() checks it and has the system ask the user
// (AXIsProcessTrustedWithOptions with the prompt); until it is granted the answer is
// NeedsPermission, and App says where to grant it.
//
// Written and reviewed but not built: this project's machines cannot build for macOS.
class TYPING_PLUGINS_EXPORT MacTextTyping : public TextTypingPlugin {
public:
    QString methodName() const override { return QStringLiteral("macOS (CGEvent)"); }
    QCoro::Task<TypingReadiness> prepare() override;
    TypingOutcome type(const QString& text, std::stop_token stop) override;
    void release() override {}

    // How many UTF-16 units the next event of `text` from `from` carries: at most 20, one less when
    // the 20th would be the first half of a surrogate pair. Up to a line feed, which is a key of its own.
    static qsizetype pieceLength(const QString& text, qsizetype from);

private:
    std::mutex m_mutex;
};
