#pragma once

#include "plugins/api/text_typing_plugin.h"
#include "plugins/typing/typing_plugins_export.h"
#include "runtime/plugin_registry.h"

#include <QByteArray>
#include <QProcessEnvironment>

#include <functional>
#include <memory>
#include <mutex>

// The typing method of the desktop the program runs on, chosen when typing is switched on:
// - a Wayland session (WAYLAND_DISPLAY): the compositor's virtual keyboard where it offers one
//   (wlroots: sway and kin), otherwise the desktop portal's RemoteDesktop (GNOME, KDE);
// - an X11 session (DISPLAY): XTEST;
// - macOS: CGEvent; Windows: SendInput.
// Each answer of prepare() names the method it tried in its detail.
class TYPING_PLUGINS_EXPORT SystemTextTyping : public TextTypingPlugin {
public:
    // Makes the backend for a session; tests give their own environment (a private display or bus).
    explicit SystemTextTyping(QProcessEnvironment environment = QProcessEnvironment::systemEnvironment());
    ~SystemTextTyping() override;

    static void registerWith(runtime::PluginRegistrar& registrar);

    QString methodName() const override;
    QCoro::Task<TypingReadiness> prepare() override;
    TypingOutcome type(const QString& text, std::stop_token stop) override;
    void release() override;

    // The backend chosen by the last prepare(), or null.
    std::shared_ptr<TextTypingPlugin> backend() const;

    // The backends a session offers, best first.
    static std::vector<std::function<std::shared_ptr<TextTypingPlugin>()>>
    candidates(const QProcessEnvironment& environment);

private:
    QProcessEnvironment m_environment;
    mutable std::mutex m_mutex;
    std::shared_ptr<TextTypingPlugin> m_backend;
};
