/*
 * Opens a short-lived Wayland connection of its own, binds a seat, receives the keymap text
 * through a file descriptor and has libxkbcommon compile it. The outcome is a table from
 * characters to keysyms, captured by the returned function, so later lookups need neither the
 * compositor nor xkb. When a step fails the function is empty, and callers must test it before
 * calling.
 */
#include "plugins/typing/wayland_keymap.h"

#include <cstring>
#include <map>
#include <memory>

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

namespace {

// Filled by the listeners through their data pointer. It lives on the stack of
// waylandKeymapCheck(), which is enough because they run only inside its roundtrips.
struct Reader {
    wl_seat* seat = nullptr;
    wl_keyboard* keyboard = nullptr;
    std::string keymap;
};

void keymap(void* data, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size) {
    auto* reader = static_cast<Reader*>(data);
    if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 && size > 0) {
        void* mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (mapped != MAP_FAILED) {
            // The size counts the terminating zero; strnlen leaves it out and stays within the
            // mapping even if there is none.
            reader->keymap.assign(static_cast<const char*>(mapped),
                                  strnlen(static_cast<const char*>(mapped), size));
            munmap(mapped, size);
        }
    }
    // The receiver owns the descriptor, so it is closed on every path, also for an unknown format.
    close(fd);
}
// The empty handlers must exist: libwayland aborts when an event arrives whose listener entry is
// null.
void enter(void*, wl_keyboard*, uint32_t, wl_surface*, wl_array*) {}
void leave(void*, wl_keyboard*, uint32_t, wl_surface*) {}
void key(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t) {}
void modifiers(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {}
void repeat(void*, wl_keyboard*, int32_t, int32_t) {}
const wl_keyboard_listener kKeyboardListener{&keymap, &enter, &leave, &key, &modifiers, &repeat};

void global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
    auto* reader = static_cast<Reader*>(data);
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && !reader->seat) {
        // Capped at 4, the version whose last keyboard event is the repeat handler above. An offer
        // of 9 is bound as 4, an offer of 3 as 3.
        reader->seat = static_cast<wl_seat*>(
            wl_registry_bind(registry, name, &wl_seat_interface, version < 4 ? version : 4));
    }
}
void globalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kRegistryListener{&global, &globalRemove};

} // namespace

std::function<std::uint32_t(char32_t)> waylandKeymapCheck(const QByteArray& socket) {
    wl_display* display = wl_display_connect(socket.isEmpty() ? nullptr : socket.constData());
    if (!display) {
        return {};
    }
    Reader reader;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistryListener, &reader);
    // Globals are announced during this roundtrip; before it no seat is known.
    wl_display_roundtrip(display);
    if (reader.seat) {
        reader.keyboard = wl_seat_get_keyboard(reader.seat);
        wl_keyboard_add_listener(reader.keyboard, &kKeyboardListener, &reader);
        // The keymap comes as an event after the keyboard is requested, so the text is still empty
        // until events have been dispatched here.
        wl_display_roundtrip(display);
        wl_display_roundtrip(display);
        wl_keyboard_destroy(reader.keyboard);
        wl_seat_destroy(reader.seat);
    }
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    if (reader.keymap.empty()) {
        return {};
    }
    // Declared before the map, so it is destroyed after it. Without a context the map is null as
    // well and the function ends below.
    std::unique_ptr<xkb_context, decltype(&xkb_context_unref)> context(xkb_context_new(XKB_CONTEXT_NO_FLAGS),
                                                                       &xkb_context_unref);
    std::unique_ptr<xkb_keymap, decltype(&xkb_keymap_unref)> map(
        context ? xkb_keymap_new_from_string(context.get(), reader.keymap.c_str(), XKB_KEYMAP_FORMAT_TEXT_V1,
                                             XKB_KEYMAP_COMPILE_NO_FLAGS)
                : nullptr,
        &xkb_keymap_unref);
    if (!map) {
        return {};
    }
    // Shared, so copies of the returned function use one table.
    auto keysyms = std::make_shared<std::map<char32_t, std::uint32_t>>();
    const xkb_keycode_t last = xkb_keymap_max_keycode(map.get());
    for (xkb_keycode_t code = xkb_keymap_min_keycode(map.get()); code <= last; ++code) {
        // A key may have fewer than two levels, or none in the first layout; the second condition
        // covers that.
        for (xkb_level_index_t level = 0;
             level < 2 && level < xkb_keymap_num_levels_for_key(map.get(), code, 0); ++level) {
            const xkb_keysym_t* syms = nullptr;
            const int count = xkb_keymap_key_get_syms_by_level(map.get(), code, 0, level, &syms);
            for (int i = 0; i < count; ++i) {
                const char32_t unicode = xkb_keysym_to_utf32(syms[i]);
                if (unicode != 0) {
                    // On common evdev maps the digit 1 of the main row has a lower code than the
                    // keypad's, so the keypad's keysym is dropped.
                    keysyms->emplace(unicode, syms[i]); // the first key that has it
                }
            }
        }
    }
    return [keysyms](char32_t codePoint) -> std::uint32_t {
        // Return is in the table under the carriage return, the character xkbcommon gives for it.
        const auto found = keysyms->find(codePoint == U'\n' ? U'\r' : codePoint);
        return found == keysyms->end() ? 0 : found->second;
    };
}
