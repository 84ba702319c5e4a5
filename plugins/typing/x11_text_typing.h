#pragma once

#include "plugins/typing/held_connection_typing.h"
#include "plugins/typing/typing_plugins_export.h"

#include <QByteArray>

#include <chrono>

// Typing on X11 (and into XWayland windows) through the XTEST extension, on a display connection
// of its own (libX11 and libXtst; no external tool).
//
// A character on the current keyboard map, without modifiers or with Shift, is typed with its key.
// Any other character (Japanese, emoji, a letter the layout lacks) needs a key code mapped to its
// keysym (0x01000000 + code point) for a while. Remapping one scratch key code back and forth loses
// characters: a client that reads the map only when it translates the key event (GTK, Xlib's
// XLookupString) may read it after it changed again. So:
// - every key code without symbols is a spare, and the distinct characters of a stretch of the
//   line get one spare each, mapped in one request; the server is synced before the first key;
// - the map does not change again until the focused client has handled the stretch's key events:
//   it is pinged (_NET_WM_PING, which GTK and Qt answer in event order) and its answer awaited,
//   or, for a client that does not answer pings, a settle time passes;
// - then the next stretch, and at the end the spares get back what they had (nothing), whatever
//   happened: stopped, failed or done. A Caps Lock that was on is switched off while typing and
//   back on after.
// Characters the map has nowhere and no spare can take are not typed (Unsupported), never wrong.
//
// It never types into the program's own windows: the focused window's top level is asked for
// its _NET_WM_PID. The user's focus is left where it is.
class TYPING_PLUGINS_EXPORT X11TextTyping : public HeldConnectionTyping {
public:
    // `displayName` as XOpenDisplay takes it; empty for $DISPLAY.
    explicit X11TextTyping(QByteArray displayName = QByteArray());
    ~X11TextTyping() override;

    QString methodName() const override { return QStringLiteral("X11 (XTest)"); }

    // How long a client that does not answer pings is given to handle a stretch's key events
    // before the map changes again; and how long an answer to a ping is awaited at most.
    void setSettleTime(std::chrono::milliseconds settle) { m_settle = settle; }
    void setPingTimeout(std::chrono::milliseconds timeout) { m_pingTimeout = timeout; }
    // At most this many spares are used (0: all there are): tests make stretches short with it.
    void setSpareLimit(int limit) { m_spareLimit = limit; }

    struct Connection;

private:
    TypingReadiness open() override;
    void close() override;
    TypingOutcome typeLocked(const QString& text, const std::stop_token& stop) override;

    QByteArray m_displayName;
    Connection* m_connection = nullptr;
    std::chrono::milliseconds m_settle{100};
    std::chrono::milliseconds m_pingTimeout{1000};
    int m_spareLimit = 0;
};
