/*
 * Types a text by posting pairs of key events, walking the string from front to back. type() sends
 * a line feed as the Return key and otherwise asks pieceLength() how much post() may attach to the
 * next pair. The count of units posted so far is both the position in the text and the figure
 * reported when typing ends, stops or fails.
 */
#include "plugins/typing/macos_text_typing.h"

#include <chrono>
#include <thread>

#include <unistd.h>

#include <ApplicationServices/ApplicationServices.h>

namespace {

constexpr qsizetype kMaxUnitsPerEvent = 20; // CGEventKeyboardSetUnicodeString's documented limit
constexpr CGKeyCode kReturnKey = 36;        // kVK_Return

// With a count of 0 no string is attached and the key keeps its own meaning, as Return needs.
bool post(CGEventSourceRef source, CGKeyCode key, const UniChar* units, qsizetype count) {
    for (const bool down : {true, false}) {
        CGEventRef event = CGEventCreateKeyboardEvent(source, key, down);
        if (!event) {
            return false;
        }
        if (count > 0) {
            // The string on key down and on key up alike: some applications read it from either.
            CGEventKeyboardSetUnicodeString(event, UniCharCount(count), units);
        }
        CGEventPost(kCGHIDEventTap, event);
        CFRelease(event);
    }
    return true;
}

} // namespace

// 45 plain characters go out as 20, 20 and 5; if the 20th unit opens a surrogate pair, the piece
// is 19 and the pair starts the next. At a line feed the result is 0, so type() handles that case
// first to keep its loop moving.
qsizetype MacTextTyping::pieceLength(const QString& text, qsizetype from) {
    qsizetype length = 0;
    while (from + length < text.size() && length < kMaxUnitsPerEvent &&
           text.at(from + length) != QLatin1Char('\n')) {
        ++length;
    }
    if (length == kMaxUnitsPerEvent && text.at(from + length - 1).isHighSurrogate()) {
        --length;
    }
    return length;
}

QCoro::Task<TypingReadiness> MacTextTyping::prepare() {
    const void* keys[] = {kAXTrustedCheckOptionPrompt};
    const void* values[] = {kCFBooleanTrue};
    CFDictionaryRef options =
        CFDictionaryCreate(kCFAllocatorDefault, keys, values, 1, &kCFCopyStringDictionaryKeyCallBacks,
                           &kCFTypeDictionaryValueCallBacks);
    // Shows the system's own request the first time; answers at once either way.
    const bool trusted = AXIsProcessTrustedWithOptions(options);
    CFRelease(options);
    if (!trusted) {
        co_return TypingReadiness{TypingAvailability::NeedsPermission,
                                  QStringLiteral("the accessibility permission is not granted")};
    }
    co_return TypingReadiness{TypingAvailability::Ready, QStringLiteral("accessibility permission granted")};
}

TypingOutcome MacTextTyping::type(const QString& text, std::stop_token stop) {
    std::lock_guard lock(m_mutex);
    // Asked again without the prompt, because the permission can be taken away after prepare().
    if (!AXIsProcessTrusted()) {
        return {TypingStatus::Unavailable, 0, QStringLiteral("the accessibility permission was withdrawn")};
    }
    CGEventSourceRef source = CGEventSourceCreate(kCGEventSourceStateHIDSystemState);
    qsizetype typed = 0;
    while (typed < text.size()) {
        // Looked at between pieces only, so a piece is never left half sent.
        if (stop.stop_requested()) {
            CFRelease(source);
            return {TypingStatus::Stopped, typed, QString()};
        }
        bool ok = false;
        qsizetype length = 0;
        if (text.at(typed) == QLatin1Char('\n')) {
            ok = post(source, kReturnKey, nullptr, 0);
            length = 1;
        } else {
            length = pieceLength(text, typed);
            // The attached string decides what is typed, not the key code.
            ok = post(source, 0, reinterpret_cast<const UniChar*>(text.utf16() + typed), length);
        }
        if (!ok) {
            CFRelease(source);
            return {TypingStatus::Failed, typed, QStringLiteral("CGEventCreateKeyboardEvent failed")};
        }
        // Advanced only after a successful post, so a failed piece is not counted.
        typed += length;
        // The window server drops events that come faster than the focused application takes them.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    CFRelease(source);
    return {TypingStatus::Typed, typed, QString()};
}
