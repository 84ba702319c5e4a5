/*
 * Gives the typing tests a throwaway X server and a direct Xlib connection to it. The server is a
 * forked Xvfb child that picks its own display number and reports it through a pipe; that number
 * becomes the display string a probe is opened with. The probe changes focus, Caps Lock and
 * windows and reads the state back from the server. Probes must go before the server object, whose
 * destructor terminates the child.
 */
#include "tests/typing/x11_world.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

Display* dpy(void* display) {
    return static_cast<Display*>(display);
}

} // namespace

XvfbServer::~XvfbServer() {
    // With -1, as after a failed fork, kill would signal every process this user may signal.
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        int status = 0;
        // Reaps the child, so that no zombie stays behind.
        waitpid(m_pid, &status, 0);
    }
}

bool XvfbServer::startAsDisplay() {
    if (!start()) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return false;
    }
    // The 1 overwrites an inherited DISPLAY, which would otherwise lead Qt to the desktop's own
    // server.
    setenv("DISPLAY", m_display.c_str(), 1);
    return true;
}

bool XvfbServer::start() {
    int fds[2];
    if (pipe(fds) != 0) {
        return false;
    }
    m_pid = fork();
    if (m_pid == 0) {
        close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        // Reached only when exec fails. _exit skips the exit handlers and stdio buffers copied
        // from the parent, and the closed pipe ends the parent's wait early.
        _exit(127);
    }
    // While the parent held a write end, read would not report end of file after the child died.
    close(fds[1]);
    if (m_pid < 0) {
        close(fds[0]);
        return false;
    }
    // Xvfb writes the display number once it listens.
    std::string number;
    pollfd readable{fds[0], POLLIN, 0};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        if (poll(&readable, 1, 200) > 0) {
            char buffer[16];
            const ssize_t got = read(fds[0], buffer, sizeof buffer);
            if (got <= 0) {
                break;
            }
            // The number may come in pieces: "9", then "9\n", ends as ":99".
            number.append(buffer, std::size_t(got));
            if (number.find('\n') != std::string::npos) {
                break;
            }
        }
    }
    close(fds[0]);
    while (!number.empty() && (number.back() == '\n' || number.back() == ' ')) {
        number.pop_back();
    }
    if (number.empty()) {
        return false;
    }
    m_display = ":" + number;
    return true;
}

// XOpenDisplay gives null when it cannot connect, so callers check ok() before they use any other
// method.
X11Probe::X11Probe(const std::string& display)
    : m_display(XOpenDisplay(display.c_str())) {}

X11Probe::~X11Probe() {
    if (m_display) {
        XCloseDisplay(dpy(m_display));
    }
}

void X11Probe::focus(unsigned long window) {
    XSetInputFocus(dpy(m_display), window, RevertToParent, CurrentTime);
    // Xlib buffers requests; the round trip makes sure the server has handled this one before the
    // test goes on.
    XSync(dpy(m_display), False);
}

unsigned long X11Probe::focused() {
    Window window = 0;
    int revert = 0;
    XGetInputFocus(dpy(m_display), &window, &revert);
    return window;
}

std::vector<std::uint64_t> X11Probe::keyboardMap() {
    Display* d = dpy(m_display);
    int low = 0;
    int high = 0;
    XDisplayKeycodes(d, &low, &high);
    int per = 0;
    KeySym* syms = XGetKeyboardMapping(d, KeyCode(low), high - low + 1, &per);
    // The range and the keysyms per key code lead the list, so two maps of different shape never
    // compare equal.
    std::vector<std::uint64_t> all{std::uint64_t(low), std::uint64_t(high), std::uint64_t(per)};
    for (int i = 0; syms && i < (high - low + 1) * per; ++i) {
        all.push_back(syms[i]);
    }
    if (syms) {
        XFree(syms);
    }
    XModifierKeymap* modifiers = XGetModifierMapping(d);
    // X has eight modifiers, each with max_keypermod slots.
    for (int i = 0; modifiers && i < 8 * modifiers->max_keypermod; ++i) {
        all.push_back(modifiers->modifiermap[i]);
    }
    if (modifiers) {
        XFreeModifiermap(modifiers);
    }
    return all;
}

void X11Probe::setCapsLock(bool locked) {
    // The first LockMask limits the change to Caps Lock; other locked modifiers, such as Num Lock,
    // keep their state.
    XkbLockModifiers(dpy(m_display), XkbUseCoreKbd, LockMask, locked ? LockMask : 0);
    XSync(dpy(m_display), False);
}

bool X11Probe::capsLocked() {
    XkbStateRec state{};
    XkbGetState(dpy(m_display), XkbUseCoreKbd, &state);
    return (state.locked_mods & LockMask) != 0;
}

unsigned long X11Probe::createOwnWindow() {
    Display* d = dpy(m_display);
    const Window window = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 200, 100, 0, 0, 0);
    // Xlib takes format 32 data as an array of long, even where long has 64 bits.
    const long pid = long(getpid());
    XChangeProperty(d, window, XInternAtom(d, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    XMapWindow(d, window);
    XSync(d, False);
    // A window can take the focus only once it is viewable.
    for (int i = 0; i < 100; ++i) {
        // Up to 100 looks, 10 ms apart, bound the wait to about a second.
        XWindowAttributes attributes{};
        XGetWindowAttributes(d, window, &attributes);
        if (attributes.map_state == IsViewable) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return window;
}

void X11Probe::destroyWindow(unsigned long window) {
    XDestroyWindow(dpy(m_display), window);
    XSync(dpy(m_display), False);
}
