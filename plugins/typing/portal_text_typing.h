#pragma once

#include "plugins/api/text_typing_plugin.h"
#include "plugins/typing/typing_plugins_export.h"

#include <QDBusConnection>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

// Typing on GNOME and KDE under Wayland through the desktop portal's RemoteDesktop session
// (org.freedesktop.portal.RemoteDesktop over D-Bus): keyboard only, the user's consent asked
// by the desktop when typing is switched on (once per session; where the portal is version 2 or
// newer the restore token it gives is kept, so a later session may not ask again).
//
// Keys are sent as keysyms (NotifyKeyboardKeysym) and the desktop types them with the user's own
// keyboard map: a character that is not on it would come out wrong or not at all. So a line is
// typed only when every one of its characters is on the map (without modifiers or with Shift);
// otherwise nothing of it is typed and it ends Unsupported (App tells the user; the line stays in
// the text area). On Debian 12's portal (1.16, RemoteDesktop version 1) that means: the letters,
// digits and signs of the user's layout (a German layout types ä, ö, ü and ß; a French one é, è,
// à, ç, ù), but no Japanese and no emoji.
class PortalSessionWatch;

class TYPING_PLUGINS_EXPORT PortalTextTyping : public TextTypingPlugin {
public:
    // The keysym on the user's keyboard map that types `codePoint` (a line feed: Return), 0 for none.
    using KeymapCheck = std::function<std::uint32_t(char32_t codePoint)>;

    // `bus`: the session bus the portal is on. `onKeymap`: the check of the user's map; by default
    // the Wayland seat's keymap ($WAYLAND_DISPLAY), read when typing is switched on.
    explicit PortalTextTyping(QDBusConnection bus = QDBusConnection::sessionBus(), KeymapCheck onKeymap = {});
    ~PortalTextTyping() override;

    QString methodName() const override { return QStringLiteral("desktop portal (RemoteDesktop)"); }
    QCoro::Task<TypingReadiness> prepare() override;
    TypingOutcome type(const QString& text, std::stop_token stop) override;
    void release() override;

    // How long the user has to answer the desktop's consent dialog.
    void setConsentTimeout(std::chrono::milliseconds timeout) { m_consentTimeout = timeout; }
    // The restore token the portal gave (version 2 and newer), kept for the next session.
    QString restoreToken() const;

    // A check for a keyboard map that has exactly the keysyms of `codePoints` (tests, and a desktop
    // whose map is known): Latin-1 as itself, Return and Tab, any other as 0x01000000 + it.
    static KeymapCheck keymapOf(const std::u32string& codePoints);

private:
    struct Answer {
        bool answered = false;
        uint response = 2;
        QVariantMap results;
    };
    QCoro::Task<Answer> request(QString method, QList<QVariant> arguments, QVariantMap options);
    void closeSession();

    QDBusConnection m_bus;
    KeymapCheck m_onKeymap;
    KeymapCheck m_keymap; // the check in force for this session
    mutable std::mutex m_mutex;
    QString m_session;
    std::unique_ptr<PortalSessionWatch> m_watch;
    QString m_restoreToken;
    uint m_version = 0;
    int m_tokens = 0;
    std::chrono::milliseconds m_consentTimeout{std::chrono::minutes(2)};
};
