#pragma once

// A private X display for the typing tests: Xvfb started on a free display number, and the few
// things the tests do on it through a connection of their own (libX11, kept out of the Qt code:
// Xlib's macros clash with Qt's names).

#include <cstdint>
#include <string>
#include <vector>

#include <sys/types.h>

class XvfbServer {
public:
    XvfbServer() = default;
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;
    // Stops the server.
    ~XvfbServer();
    // Starts Xvfb and waits until it accepts connections; false when it did not come up.
    bool start();
    // start(), then makes it this process's $DISPLAY (for Qt and for the plug-in). On failure it
    // says so on stderr and gives false.
    bool startAsDisplay();
    // ":N"
    const std::string& display() const { return m_display; }

private:
    pid_t m_pid = -1;
    std::string m_display;
};

// The test's own connection to the display.
class X11Probe {
public:
    explicit X11Probe(const std::string& display);
    ~X11Probe();
    X11Probe(const X11Probe&) = delete;
    X11Probe& operator=(const X11Probe&) = delete;
    bool ok() const { return m_display != nullptr; }

    // Gives `window` the keyboard focus, as a click on it would with a window manager.
    void focus(unsigned long window);
    unsigned long focused();
    // The whole keyboard map (every key code's keysyms) and the modifier map, as one list of numbers.
    std::vector<std::uint64_t> keyboardMap();
    void setCapsLock(bool locked);
    bool capsLocked();
    // A top-level window that says it belongs to this process (_NET_WM_PID), mapped; 0 on failure.
    unsigned long createOwnWindow();
    void destroyWindow(unsigned long window);

private:
    void* m_display = nullptr;
};
