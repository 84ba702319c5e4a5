/*
 * Types through the virtual keyboard protocol with keymaps made for the text: each distinct key
 * name in a stretch gets its own key code, the keymap goes to the compositor in a memory file, and
 * the keys are then pressed by number. open() builds the connection and reports how far it got.
 * typeLocked() needs that connection and sends a new keymap whenever the current one has no room
 * left. close() takes down whatever part exists, and m_connection is null exactly when there is no
 * connection.
 */
#include "plugins/typing/wlroots_text_typing.h"

#include "virtual-keyboard-unstable-v1-client-protocol.h"

#include <QList>

#include <chrono>
#include <cstring>
#include <map>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

// Also the data pointer of the registry listener. A member stays null until its step succeeds, and
// close() relies on that to know what to destroy.
struct WlrootsTextTyping::Connection {
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_seat* seat = nullptr;
    zwp_virtual_keyboard_manager_v1* manager = nullptr;
    zwp_virtual_keyboard_v1* keyboard = nullptr;
};

namespace {

constexpr uint32_t kKeymapFormatXkbV1 = 1; // wl_keyboard.keymap_format.xkb_v1
constexpr uint32_t kPressed = 1;
constexpr uint32_t kReleased = 0;
// XKB key codes are evdev codes + 8; the keymap uses 9.. so evdev 1.. (0 is "reserved").
constexpr int kFirstXkbCode = 9;

void global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
    auto* c = static_cast<WlrootsTextTyping::Connection*>(data);
    // Takes the first seat announced. Version 1 is enough because the seat is only handed to the
    // virtual keyboard manager.
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && !c->seat) {
        c->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    } else if (std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0) {
        c->manager = static_cast<zwp_virtual_keyboard_manager_v1*>(
            wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
    }
    (void)version;
}

void globalRemove(void*, wl_registry*, uint32_t) {}

// Static storage is needed: libwayland keeps the pointer and does not copy the listener.
const wl_registry_listener kRegistryListener{&global, &globalRemove};

// A file the compositor can map, holding `bytes` and a terminating zero.
int keymapFile(const QByteArray& bytes) {
    const int fd = memfd_create("quillhub-keymap", MFD_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    // QByteArray keeps a zero behind its data, so one byte more can be copied: "abc" makes a file
    // of 4 bytes.
    const qsizetype size = bytes.size() + 1;
    // A new memory file has length 0, and writing to a mapping beyond the end of its file raises
    // SIGBUS.
    if (ftruncate(fd, size) != 0) {
        ::close(fd);
        return -1;
    }
    void* mapped = mmap(nullptr, size_t(size), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (mapped == MAP_FAILED) {
        ::close(fd);
        return -1;
    }
    std::memcpy(mapped, bytes.constData(), size_t(size));
    // The contents stay with the file; the caller owns the returned descriptor and closes it.
    munmap(mapped, size_t(size));
    return fd;
}

} // namespace

WlrootsTextTyping::WlrootsTextTyping(QByteArray socket)
    : m_socket(std::move(socket)) {}

WlrootsTextTyping::~WlrootsTextTyping() {
    release();
}

// Other characters get a Unicode keysym name with at least four hex digits: "a" is U0061, U+1F600
// is U1F600. Line feed and carriage return share one name and therefore one key.
QByteArray WlrootsTextTyping::keysymName(char32_t codePoint) {
    switch (codePoint) {
    case U'\n':
    case U'\r':
        return QByteArrayLiteral("Return");
    case U'\t':
        return QByteArrayLiteral("Tab");
    case U' ':
        return QByteArrayLiteral("space");
    default:
        break;
    }
    return QByteArrayLiteral("U") +
           QByteArray::number(quint32(codePoint), 16).toUpper().rightJustified(4, '0');
}

// The position in `names` sets the key: for U0061 and Return, <K0> has code 9 and types a, <K1>
// has code 10 and types Return. At most 247 names fit, as 9 + 246 reaches the maximum of 255.
QByteArray WlrootsTextTyping::keymapText(const QList<QByteArray>& names) {
    // Self-contained: the compositor needs no include files of xkeyboard-config to compile it.
    QByteArray keymap = "xkb_keymap {\nxkb_keycodes \"quillhub\" {\n minimum = 8;\n maximum = 255;\n";
    for (qsizetype i = 0; i < names.size(); ++i) {
        keymap += " <K" + QByteArray::number(i) + "> = " + QByteArray::number(kFirstXkbCode + i) + ";\n";
    }
    // A single level without modifiers: each character has a key to itself, so capitals need no
    // Shift.
    keymap += "};\nxkb_types \"quillhub\" {\n type \"ONE_LEVEL\" {\n  modifiers = none;\n"
              "  level_name[Level1] = \"Any\";\n };\n};\n"
              "xkb_compatibility \"quillhub\" {\n};\nxkb_symbols \"quillhub\" {\n";
    for (qsizetype i = 0; i < names.size(); ++i) {
        keymap += " key <K" + QByteArray::number(i) + "> { [ " + names.at(i) + " ] };\n";
    }
    keymap += "};\n};\n";
    return keymap;
}

TypingReadiness WlrootsTextTyping::open() {
    if (m_connection) {
        return {TypingAvailability::Ready, QStringLiteral("connected")};
    }
    auto* c = new Connection;
    c->display = wl_display_connect(m_socket.isEmpty() ? nullptr : m_socket.constData());
    if (!c->display) {
        delete c;
        return {TypingAvailability::NoMethod, QStringLiteral("cannot connect to the Wayland compositor")};
    }
    // Set as soon as there is a display; from here on close() cleans up after a failure.
    m_connection = c;
    c->registry = wl_display_get_registry(c->display);
    wl_registry_add_listener(c->registry, &kRegistryListener, c);
    if (wl_display_roundtrip(c->display) < 0 || !c->seat || !c->manager) {
        // Read before close(), which frees c.
        const bool offered = c->manager != nullptr;
        close();
        // NoMethod lets SystemTextTyping go on to the portal, while the Refused below ends its
        // search.
        return {TypingAvailability::NoMethod,
                offered ? QStringLiteral("the compositor has no seat")
                        : QStringLiteral("the compositor offers no virtual keyboard")};
    }
    // The request returns a proxy at once and reports nothing; a refusal comes back only with the
    // roundtrip after it.
    c->keyboard = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(c->manager, c->seat);
    if (wl_display_roundtrip(c->display) < 0) {
        // The compositor refused this client the virtual keyboard (protocol error "unauthorized").
        close();
        return {TypingAvailability::Refused, QStringLiteral("the compositor refused the virtual keyboard")};
    }
    return {TypingAvailability::Ready,
            QStringLiteral("virtual keyboard on %1")
                .arg(QString::fromLocal8Bit(m_socket.isEmpty() ? qgetenv("WAYLAND_DISPLAY") : m_socket))};
}

void WlrootsTextTyping::close() {
    // Cleared first, so a second call finds nothing to do.
    Connection* c = std::exchange(m_connection, nullptr);
    if (!c) {
        return;
    }
    if (c->keyboard) {
        zwp_virtual_keyboard_v1_destroy(c->keyboard);
    }
    if (c->manager) {
        zwp_virtual_keyboard_manager_v1_destroy(c->manager);
    }
    if (c->seat) {
        wl_seat_destroy(c->seat);
    }
    if (c->registry) {
        wl_registry_destroy(c->registry);
    }
    // Pushes the destroy requests out, since disconnecting does not flush them. On a connection
    // that has already failed it returns at once.
    wl_display_roundtrip(c->display);
    wl_display_disconnect(c->display);
    delete c;
}

TypingOutcome WlrootsTextTyping::typeLocked(const QString& text, const std::stop_token& stop) {
    if (!m_connection || !m_connection->keyboard) {
        return {TypingStatus::Unavailable, 0, QStringLiteral("not prepared")};
    }
    Connection& c = *m_connection;
    // An error on a Wayland display is permanent, so the connection is dropped and a later open()
    // starts anew.
    if (wl_display_get_error(c.display) != 0) {
        close();
        return {TypingStatus::Unavailable, 0, QStringLiteral("the Wayland connection failed")};
    }
    // The monotonic clock in milliseconds, as the compositor stamps real keys: clients drop key
    // events older than the last they saw, so a new connection must not start its clock at zero.
    const auto now = [] {
        // The protocol's time is 32 bits wide, so the value wraps after about 49.7 days of clock
        // time.
        return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count());
    };
    qsizetype typed = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        // The next stretch: as many characters as have room in one keymap.
        QList<QByteArray> names;
        // Maps a keysym name to its index in `names`, so a repeated character uses its key again.
        std::map<QByteArray, int> keys;
        QList<std::pair<int, qsizetype>> strokes; // key index, end of the character in the text
        while (i < text.size()) {
            char32_t codePoint = text.at(i).unicode();
            qsizetype next = i + 1;
            if (QChar::isHighSurrogate(codePoint) && next < text.size() && text.at(next).isLowSurrogate()) {
                codePoint = QChar::surrogateToUcs4(text.at(i), text.at(next));
                ++next;
            } else if (QChar::isSurrogate(codePoint)) {
                // Unsupported promises that nothing was typed. Once an earlier stretch has gone
                // out the answer is Failed, with the count so far.
                return {typed == 0 ? TypingStatus::Unsupported : TypingStatus::Failed, typed,
                        QStringLiteral("a lone surrogate at %1").arg(i)};
            }
            const QByteArray name = keysymName(codePoint);
            auto found = keys.find(name);
            if (found == keys.end()) {
                // With room for 3 keys, "abcad" sends a, b, c, a on keys 0, 1, 2, 0. The d breaks
                // off before `i` moves and opens the next keymap. m_keysPerKeymap must be at least
                // 1, or `i` would never advance.
                if (int(names.size()) >= m_keysPerKeymap) {
                    break;
                }
                found = keys.emplace(name, int(names.size())).first;
                names << name;
            }
            strokes.append({found->second, next});
            i = next;
        }
        const QByteArray keymap = keymapText(names);
        const int fd = keymapFile(keymap);
        if (fd < 0) {
            return {TypingStatus::Failed, typed, QStringLiteral("cannot make the keymap file")};
        }
        // The keymap has to arrive before the keys that use it. The size includes the terminating
        // zero. libwayland duplicates the descriptor when it queues the request, so ours can be
        // closed right after.
        zwp_virtual_keyboard_v1_keymap(c.keyboard, kKeymapFormatXkbV1, fd, uint32_t(keymap.size() + 1));
        ::close(fd);
        for (qsizetype k = 0; k < strokes.size(); ++k) {
            if (stop.stop_requested()) {
                // Sends out the keys still queued, so the characters counted in `typed` reach the
                // compositor. No key is down at this point.
                wl_display_roundtrip(c.display);
                return {TypingStatus::Stopped, typed, QString()};
            }
            // Index 2 gives evdev code 3, which XKB reads as 11, the code of <K2>.
            const uint32_t key = uint32_t(kFirstXkbCode - 8 + strokes.at(k).first);
            zwp_virtual_keyboard_v1_key(c.keyboard, now(), key, kPressed);
            zwp_virtual_keyboard_v1_key(c.keyboard, now(), key, kReleased);
            typed = strokes.at(k).second;
            // Flushes at k = 63, 127 and so on, so that a long stretch does not pile up. EAGAIN
            // only means that the socket is full; the rest goes out with a later flush or the
            // roundtrip.
            if (k % 64 == 63 && wl_display_flush(c.display) < 0 && errno != EAGAIN) {
                return {TypingStatus::Failed, typed, QStringLiteral("the Wayland connection failed")};
            }
        }
        // Waits until the compositor has handled this stretch before the next keymap replaces the
        // one its keys refer to.
        if (wl_display_roundtrip(c.display) < 0) {
            close();
            return {TypingStatus::Failed, typed, QStringLiteral("the compositor ended the connection")};
        }
    }
    return {TypingStatus::Typed, typed, QString()};
}
