#include "plugins/typing/x11_text_typing.h"

#include <QString>

#include <algorithm>
#include <atomic>
#include <map>
#include <set>
#include <thread>
#include <vector>

#include <poll.h>
#include <unistd.h>

// Xlib last: its macros (None, Bool, Status, KeyPress...) clash with Qt's names.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

struct X11TextTyping::Connection {
    Display* display = nullptr;
    Window root = 0;
    Atom pid = 0;
    Atom protocols = 0;
    Atom ping = 0;
    unsigned long pingSerial = 0;
};

namespace {

// Xlib's default error handler ends the process. Errors on our own connections are counted
// instead; errors on any other connection go to the handler that was there before.
std::mutex g_errorsMutex;
std::map<Display*, int> g_errors;
XErrorHandler g_previousHandler = nullptr;

int countError(Display* display, XErrorEvent* event) {
    {
        std::lock_guard lock(g_errorsMutex);
        const auto found = g_errors.find(display);
        if (found != g_errors.end()) {
            ++found->second;
            return 0;
        }
    }
    return g_previousHandler ? g_previousHandler(display, event) : 0;
}

void watchErrors(Display* display) {
    static std::once_flag installed;
    std::call_once(installed, [] { g_previousHandler = XSetErrorHandler(&countError); });
    std::lock_guard lock(g_errorsMutex);
    g_errors[display] = 0;
}

void unwatchErrors(Display* display) {
    std::lock_guard lock(g_errorsMutex);
    g_errors.erase(display);
}

int errorsOn(Display* display) {
    std::lock_guard lock(g_errorsMutex);
    const auto found = g_errors.find(display);
    return found == g_errors.end() ? 0 : found->second;
}

// The keysym that types `codePoint`: Latin-1 has keysyms equal to the code point, Return and Tab
// their function keys, every other character its Unicode keysym.
KeySym keysymOf(char32_t codePoint) {
    if (codePoint == U'\n' || codePoint == U'\r') {
        return XK_Return;
    }
    if (codePoint == U'\t') {
        return XK_Tab;
    }
    if ((codePoint >= 0x20 && codePoint <= 0x7e) || (codePoint >= 0xa0 && codePoint <= 0xff)) {
        return codePoint;
    }
    return 0x01000000 + codePoint;
}

// One character of the line as keys: its keysym, the key that gives it (and whether with Shift),
// and where it ends in the text (UTF-16 units).
struct Stroke {
    KeySym sym = 0;
    KeyCode code = 0;
    bool shift = false;
    bool spare = false; // typed on a spare key code mapped for it
    qsizetype end = 0;
};

// A stretch of the line typed with one mapping of the spares.
struct Stretch {
    std::size_t first = 0;
    std::size_t last = 0; // one past
    std::map<KeyCode, KeySym> mapped;
};

// The keyboard map as the server has it now.
struct KeyMap {
    int minCode = 0;
    int maxCode = 0;
    int perCode = 0;
    std::vector<KeySym> syms; // (maxCode - minCode + 1) * perCode

    KeySym at(int code, int column) const { return syms[std::size_t((code - minCode) * perCode + column)]; }
};

bool readKeyMap(Display* display, KeyMap& map) {
    XDisplayKeycodes(display, &map.minCode, &map.maxCode);
    const int count = map.maxCode - map.minCode + 1;
    KeySym* syms = XGetKeyboardMapping(display, KeyCode(map.minCode), count, &map.perCode);
    if (!syms || map.perCode <= 0) {
        return false;
    }
    map.syms.assign(syms, syms + std::size_t(count) * std::size_t(map.perCode));
    XFree(syms);
    return true;
}

std::set<KeyCode> modifierCodes(Display* display) {
    std::set<KeyCode> codes;
    XModifierKeymap* modifiers = XGetModifierMapping(display);
    if (!modifiers) {
        return codes;
    }
    for (int i = 0; i < 8 * modifiers->max_keypermod; ++i) {
        if (modifiers->modifiermap[i]) {
            codes.insert(modifiers->modifiermap[i]);
        }
    }
    XFreeModifiermap(modifiers);
    return codes;
}

// Writes the rows of `codes` (spares: key codes without symbols) with `mapped` put in, and the
// others as `map` has them. One request per run of adjacent codes: rows in between belong to the
// user's keys, and the server would rebuild those keys from a core-protocol write differently.
void writeRows(Display* display, const KeyMap& map, const std::set<KeyCode>& codes,
               const std::map<KeyCode, KeySym>& mapped) {
    for (auto run = codes.begin(); run != codes.end();) {
        auto end = std::next(run);
        while (end != codes.end() && int(*end) == int(*std::prev(end)) + 1) {
            ++end;
        }
        const int low = *run;
        const int count = int(std::distance(run, end));
        std::vector<KeySym> rows(map.syms.begin() + std::ptrdiff_t((low - map.minCode) * map.perCode),
                                 map.syms.begin() +
                                     std::ptrdiff_t((low + count - map.minCode) * map.perCode));
        for (const auto& [code, sym] : mapped) {
            if (code < low || code >= low + count) {
                continue;
            }
            KeySym* row = rows.data() + std::ptrdiff_t((code - low) * map.perCode);
            std::fill(row, row + map.perCode, NoSymbol);
            // Both levels: Shift or Caps Lock held by the user gives the same character.
            row[0] = sym;
            if (map.perCode > 1) {
                row[1] = sym;
            }
        }
        XChangeKeyboardMapping(display, low, map.perCode, rows.data(), count);
        run = end;
    }
}

long windowPid(Display* display, Window window, Atom pidAtom) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == Success &&
        data) {
        if (format == 32 && count == 1) {
            pid = *reinterpret_cast<long*>(data);
        }
        XFree(data);
    }
    return pid;
}

bool answersPings(Display* display, Window window, Atom ping) {
    Atom* protocols = nullptr;
    int count = 0;
    bool answers = false;
    if (XGetWMProtocols(display, window, &protocols, &count) && protocols) {
        answers = std::find(protocols, protocols + count, ping) != protocols + count;
        XFree(protocols);
    }
    return answers;
}

struct Focus {
    bool own = false;    // a window of this process
    Window pingable = 0; // the window (focused or an ancestor) that answers _NET_WM_PING; 0 for none
};

Focus focusOf(X11TextTyping::Connection& c) {
    Focus focus;
    Window window = 0;
    int revert = 0;
    XGetInputFocus(c.display, &window, &revert);
    const long self = long(getpid());
    // PointerRoot and None name no window: the keys go to whatever the pointer is on.
    while (window != 0 && window != PointerRoot && window != c.root) {
        if (windowPid(c.display, window, c.pid) == self) {
            focus.own = true;
        }
        if (!focus.pingable && answersPings(c.display, window, c.ping)) {
            focus.pingable = window;
        }
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(c.display, window, &root, &parent, &children, &count)) {
            break;
        }
        if (children) {
            XFree(children);
        }
        window = parent;
    }
    return focus;
}

using Clock = std::chrono::steady_clock;

// Waits until the client of `window` has handled every event sent before this call: it echoes a
// ping to the root window once it reads it, after the key events before it. False on time-out.
bool pingAndWait(X11TextTyping::Connection& c, Window window, std::chrono::milliseconds timeout) {
    const unsigned long stamp = ++c.pingSerial;
    XSelectInput(c.display, c.root, SubstructureNotifyMask);
    XEvent ping{};
    ping.xclient.type = ClientMessage;
    ping.xclient.window = window;
    ping.xclient.message_type = c.protocols;
    ping.xclient.format = 32;
    ping.xclient.data.l[0] = long(c.ping);
    ping.xclient.data.l[1] = long(stamp);
    ping.xclient.data.l[2] = long(window);
    XSendEvent(c.display, window, False, NoEventMask, &ping);
    XFlush(c.display);
    const auto deadline = Clock::now() + timeout;
    bool answered = false;
    while (!answered) {
        while (XPending(c.display) > 0) {
            XEvent event;
            XNextEvent(c.display, &event);
            if (event.type == ClientMessage && event.xclient.message_type == c.protocols &&
                Atom(event.xclient.data.l[0]) == c.ping &&
                (unsigned long)(event.xclient.data.l[1]) == stamp) {
                answered = true;
            }
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (answered || left.count() <= 0) {
            break;
        }
        pollfd readable{ConnectionNumber(c.display), POLLIN, 0};
        poll(&readable, 1, int(left.count()));
    }
    XSelectInput(c.display, c.root, NoEventMask);
    XSync(c.display, True); // drops the root's events that came meanwhile
    return answered;
}

} // namespace

X11TextTyping::X11TextTyping(QByteArray displayName)
    : m_displayName(std::move(displayName)) {}

X11TextTyping::~X11TextTyping() {
    release();
}

TypingReadiness X11TextTyping::open() {
    if (m_connection) {
        return {TypingAvailability::Ready, QStringLiteral("display open")};
    }
    Display* display = XOpenDisplay(m_displayName.isEmpty() ? nullptr : m_displayName.constData());
    if (!display) {
        return {TypingAvailability::NoMethod, QStringLiteral("cannot open the X display")};
    }
    int event = 0;
    int error = 0;
    int major = 0;
    int minor = 0;
    if (!XTestQueryExtension(display, &event, &error, &major, &minor)) {
        XCloseDisplay(display);
        return {TypingAvailability::NoMethod, QStringLiteral("the X server has no XTEST extension")};
    }
    watchErrors(display);
    m_connection = new Connection;
    m_connection->display = display;
    m_connection->root = DefaultRootWindow(display);
    m_connection->pid = XInternAtom(display, "_NET_WM_PID", False);
    m_connection->protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    m_connection->ping = XInternAtom(display, "_NET_WM_PING", False);
    return {TypingAvailability::Ready, QStringLiteral("XTEST %1.%2 on %3")
                                           .arg(major)
                                           .arg(minor)
                                           .arg(QString::fromLocal8Bit(DisplayString(display)))};
}

void X11TextTyping::close() {
    if (!m_connection) {
        return;
    }
    unwatchErrors(m_connection->display);
    XCloseDisplay(m_connection->display);
    delete m_connection;
    m_connection = nullptr;
}

TypingOutcome X11TextTyping::typeLocked(const QString& text, const std::stop_token& stop) {
    if (!m_connection) {
        return {TypingStatus::Unavailable, 0, QStringLiteral("not prepared")};
    }
    Connection& c = *m_connection;
    Display* display = c.display;
    const int errorsBefore = errorsOn(display);

    const Focus focus = focusOf(c);
    if (focus.own) {
        return {TypingStatus::OwnWindow, 0, QStringLiteral("the focused window is the program's own")};
    }

    KeyMap map;
    if (!readKeyMap(display, map)) {
        return {TypingStatus::Failed, 0, QStringLiteral("cannot read the keyboard map")};
    }
    const std::set<KeyCode> modifiers = modifierCodes(display);
    XkbStateRec state{};
    XkbGetState(display, XkbUseCoreKbd, &state);
    // The first group's first two levels (without and with Shift) are columns 0 and 1 of the core
    // map. With another group active those keys give other characters: everything goes through spares.
    std::map<KeySym, std::pair<KeyCode, bool>> onMap;
    std::vector<KeyCode> spares;
    for (int code = map.maxCode; code >= map.minCode; --code) {
        if (modifiers.count(KeyCode(code))) {
            continue;
        }
        bool empty = true;
        for (int column = 0; column < map.perCode; ++column) {
            empty = empty && map.at(code, column) == NoSymbol;
        }
        if (empty) {
            spares.push_back(KeyCode(code));
            continue;
        }
        if (state.group != 0) {
            continue;
        }
        for (int column = std::min(map.perCode, 2) - 1; column >= 0; --column) {
            const KeySym sym = map.at(code, column);
            if (sym != NoSymbol) {
                onMap[sym] = {KeyCode(code), column == 1};
            }
        }
    }
    std::reverse(spares.begin(), spares.end());
    if (m_spareLimit > 0 && int(spares.size()) > m_spareLimit) {
        spares.resize(std::size_t(m_spareLimit));
    }
    const KeyCode shiftCode = XKeysymToKeycode(display, XK_Shift_L);

    // The line as strokes, cut into stretches that each fit the spares.
    std::vector<Stroke> strokes;
    std::vector<Stretch> stretches(1);
    for (qsizetype i = 0; i < text.size();) {
        char32_t codePoint = text.at(i).unicode();
        qsizetype next = i + 1;
        if (QChar::isHighSurrogate(codePoint) && next < text.size() && text.at(next).isLowSurrogate()) {
            codePoint = QChar::surrogateToUcs4(text.at(i), text.at(next));
            ++next;
        } else if (QChar::isSurrogate(codePoint)) {
            return {TypingStatus::Unsupported, 0, QStringLiteral("a lone surrogate at %1").arg(i)};
        }
        Stroke stroke;
        stroke.sym = keysymOf(codePoint);
        stroke.end = next;
        const auto found = onMap.find(stroke.sym);
        if (found != onMap.end() && (!found->second.second || shiftCode)) {
            stroke.code = found->second.first;
            stroke.shift = found->second.second;
        } else {
            if (spares.empty()) {
                return {TypingStatus::Unsupported, 0,
                        QStringLiteral("U+%1 is not on the keyboard map and no key code is free")
                            .arg(quint32(codePoint), 4, 16, QLatin1Char('0'))};
            }
            Stretch* stretch = &stretches.back();
            auto taken = std::find_if(stretch->mapped.begin(), stretch->mapped.end(),
                                      [&](const auto& entry) { return entry.second == stroke.sym; });
            if (taken == stretch->mapped.end()) {
                if (stretch->mapped.size() == spares.size()) {
                    stretch->last = strokes.size();
                    stretches.push_back({strokes.size(), 0, {}});
                    stretch = &stretches.back();
                }
                const KeyCode code = spares[stretch->mapped.size()];
                taken = stretch->mapped.emplace(code, stroke.sym).first;
            }
            stroke.code = taken->first;
            stroke.spare = true;
        }
        strokes.push_back(stroke);
        i = next;
    }
    stretches.back().last = strokes.size();

    // The spares any stretch maps, given back what they had at the end whatever happens.
    std::set<KeyCode> touched;
    for (const Stretch& stretch : stretches) {
        for (const auto& [code, sym] : stretch.mapped) {
            touched.insert(code);
        }
    }
    const bool capsLocked = (state.locked_mods & LockMask) != 0;
    bool remapped = false;
    bool stopped = false;
    qsizetype typed = 0;
    const auto settle = [&] {
        if (!focus.pingable || !pingAndWait(c, focus.pingable, m_pingTimeout)) {
            std::this_thread::sleep_for(m_settle);
        }
    };
    if (capsLocked) {
        XkbLockModifiers(display, XkbUseCoreKbd, LockMask, 0);
    }
    for (std::size_t s = 0; s < stretches.size() && !stopped; ++s) {
        const Stretch& stretch = stretches[s];
        if (!stretch.mapped.empty()) {
            if (remapped) {
                // The client must be done with the last stretch's keys before their codes change.
                settle();
            }
            writeRows(display, map, touched, stretch.mapped);
            remapped = true;
        }
        XSync(display, False);
        for (std::size_t k = stretch.first; k < stretch.last; ++k) {
            if (stop.stop_requested()) {
                stopped = true;
                break;
            }
            const Stroke& stroke = strokes[k];
            if (stroke.shift) {
                XTestFakeKeyEvent(display, shiftCode, True, CurrentTime);
            }
            XTestFakeKeyEvent(display, stroke.code, True, CurrentTime);
            XTestFakeKeyEvent(display, stroke.code, False, CurrentTime);
            if (stroke.shift) {
                XTestFakeKeyEvent(display, shiftCode, False, CurrentTime);
            }
            typed = stroke.end;
            if (k % 64 == 63) {
                XFlush(display);
            }
        }
        XSync(display, False);
        if (errorsOn(display) != errorsBefore) {
            break;
        }
    }
    // The user's map back once the client has read the keys of the last stretch.
    if (remapped) {
        settle();
        writeRows(display, map, touched, {});
    }
    if (capsLocked) {
        XkbLockModifiers(display, XkbUseCoreKbd, LockMask, LockMask);
    }
    XSync(display, False);
    if (errorsOn(display) != errorsBefore) {
        return {TypingStatus::Failed, typed, QStringLiteral("the X server reported an error")};
    }
    if (stopped) {
        return {TypingStatus::Stopped, typed, QString()};
    }
    return {TypingStatus::Typed, typed,
            QStringLiteral("%1 keys, %2 stretches").arg(strokes.size()).arg(remapped ? stretches.size() : 0)};
}
