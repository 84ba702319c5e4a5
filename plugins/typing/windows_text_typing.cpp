/*
 * Types with SendInput in batches of at most 32 UTF-16 units, each unit as a press and a release.
 * prepare() reports Ready without testing anything, so type() is where blocked input shows. type()
 * holds m_mutex for the whole line to keep two lines from mixing, and counts progress in UTF-16
 * units, as each outcome reports it.
 */
#include "plugins/typing/windows_text_typing.h"

#include <vector>

#include <windows.h>

namespace {

constexpr qsizetype kUnitsPerCall = 32;

INPUT unicodeKey(wchar_t unit, bool down) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    // With KEYEVENTF_UNICODE the virtual key must be 0 and the scan code carries the character
    // unit.
    input.ki.wVk = 0;
    input.ki.wScan = unit;
    input.ki.dwFlags = KEYEVENTF_UNICODE | (down ? 0 : KEYEVENTF_KEYUP);
    return input;
}

INPUT virtualKey(WORD key, bool down) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    return input;
}

bool foregroundIsOurs() {
    const HWND window = GetForegroundWindow();
    // Stays 0 when no window is in front, which never equals this process's id, so the answer is
    // then false.
    DWORD process = 0;
    if (window) {
        GetWindowThreadProcessId(window, &process);
    }
    return process == GetCurrentProcessId();
}

} // namespace

QCoro::Task<TypingReadiness> WindowsTextTyping::prepare() {
    // SendInput needs no permission; whether a window takes the input shows only when typing.
    co_return TypingReadiness{TypingAvailability::Ready, QStringLiteral("SendInput")};
}

TypingOutcome WindowsTextTyping::type(const QString& text, std::stop_token stop) {
    std::lock_guard lock(m_mutex);
    if (foregroundIsOurs()) {
        return {TypingStatus::OwnWindow, 0, QStringLiteral("the foreground window is the program's own")};
    }
    qsizetype typed = 0;
    while (typed < text.size()) {
        if (stop.stop_requested()) {
            return {TypingStatus::Stopped, typed, QString()};
        }
        // A batch ends on a whole character: a surrogate pair is never split over two calls.
        qsizetype end = qMin(text.size(), typed + kUnitsPerCall);
        // With a pair at units 31 and 32 the first batch ends at 31 and the pair opens the next.
        // The batch cannot become empty: this branch needs text beyond it, so it had 32 units.
        if (end < text.size() && text.at(end - 1).isHighSurrogate()) {
            --end;
        }
        std::vector<INPUT> inputs;
        for (qsizetype i = typed; i < end; ++i) {
            const QChar unit = text.at(i);
            if (unit == QLatin1Char('\n')) {
                inputs.push_back(virtualKey(VK_RETURN, true));
                inputs.push_back(virtualKey(VK_RETURN, false));
            } else {
                inputs.push_back(unicodeKey(wchar_t(unit.unicode()), true));
                inputs.push_back(unicodeKey(wchar_t(unit.unicode()), false));
            }
        }
        const UINT sent = SendInput(UINT(inputs.size()), inputs.data(), sizeof(INPUT));
        // If 5 events of a first batch went in, two units are complete. Should the second be a
        // high surrogate, the count drops to 1, as half a pair is no character.
        if (sent != inputs.size()) {
            // Two events per unit: what went through, rounded down to a whole character.
            qsizetype done = typed + qsizetype(sent / 2);
            if (done > typed && text.at(done - 1).isHighSurrogate()) {
                --done;
            }
            return {TypingStatus::Failed, done,
                    QStringLiteral("SendInput inserted %1 of %2 events (error %3)")
                        .arg(sent)
                        .arg(inputs.size())
                        .arg(GetLastError())};
        }
        typed = end;
        Sleep(1);
    }
    return {TypingStatus::Typed, typed, QString()};
}
