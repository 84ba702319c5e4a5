#pragma once

#include "plugins/typing/held_connection_typing.h"
#include "plugins/typing/typing_plugins_export.h"

#include <QByteArray>

// Typing on wlroots compositors (sway and kin) through their virtual keyboard
// (zwp_virtual_keyboard_v1), on a Wayland connection of its own.
//
// The virtual keyboard brings its own keymap: each stretch of a line gets a keymap with one key per
// distinct character (a Unicode keysym on level one, Return for a line feed), so any character can
// be typed, whatever the user's layout. Unlike X11 there is no race: the compositor hands the
// focused client the new keymap before the key events that use it, in order, on the client's own
// connection. The program's own window is recognised by App (the application's focus).
class TYPING_PLUGINS_EXPORT WlrootsTextTyping : public HeldConnectionTyping {
public:
    // `socket` as wl_display_connect takes it; empty for $WAYLAND_DISPLAY.
    explicit WlrootsTextTyping(QByteArray socket = QByteArray());
    ~WlrootsTextTyping() override;

    QString methodName() const override { return QStringLiteral("Wayland virtual keyboard"); }

    // At most this many distinct characters share one keymap (tests make it small).
    void setKeysPerKeymap(int keys) { m_keysPerKeymap = keys; }

    // The keymap (XKB text format) giving key code 9 + i the i-th keysym name of `names`.
    static QByteArray keymapText(const QList<QByteArray>& names);
    // The XKB keysym name that types `codePoint` ("Return", "space", "U65E5").
    static QByteArray keysymName(char32_t codePoint);

    struct Connection;

private:
    TypingReadiness open() override;
    void close() override;
    TypingOutcome typeLocked(const QString& text, const std::stop_token& stop) override;

    QByteArray m_socket;
    Connection* m_connection = nullptr;
    int m_keysPerKeymap = 200;
};
