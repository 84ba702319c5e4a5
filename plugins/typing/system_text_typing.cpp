/*
 * Picks one typing backend at run time and passes the work on to it. candidates() turns the
 * environment into an ordered list of factories; prepare() makes and prepares them in turn until
 * one answers something other than NoMethod, and keeps it in m_backend only if it is ready. type()
 * and methodName() use a shared_ptr copied under m_mutex, so a backend stays alive through a call
 * even if release() drops it meanwhile.
 */
#include "plugins/typing/system_text_typing.h"

#if defined(Q_OS_LINUX)
#include "plugins/typing/portal_text_typing.h"
#include "plugins/typing/wayland_keymap.h"
#include "plugins/typing/wlroots_text_typing.h"
#include "plugins/typing/x11_text_typing.h"
#elif defined(Q_OS_MACOS)
#include "plugins/typing/macos_text_typing.h"
#elif defined(Q_OS_WIN)
#include "plugins/typing/windows_text_typing.h"
#endif

SystemTextTyping::SystemTextTyping(QProcessEnvironment environment)
    : m_environment(std::move(environment)) {}

SystemTextTyping::~SystemTextTyping() = default;

void SystemTextTyping::registerWith(runtime::PluginRegistrar& registrar) {
    registrar.publish(std::make_shared<SystemTextTyping>());
}

// Factories rather than objects: nothing connects to a display or bus until prepare() reaches that
// entry. The lambdas capture their strings by value and so may outlive `environment`.
std::vector<std::function<std::shared_ptr<TextTypingPlugin>()>>
SystemTextTyping::candidates(const QProcessEnvironment& environment) {
    std::vector<std::function<std::shared_ptr<TextTypingPlugin>()>> made;
#if defined(Q_OS_LINUX)
    const QByteArray display = environment.value(QStringLiteral("DISPLAY")).toLocal8Bit();
    // Wayland wins when both variables are set, as is usual with Xwayland:
    // WAYLAND_DISPLAY=wayland-0 with DISPLAY=:0 gives the wlroots and portal methods and no X11
    // one.
    const bool wayland = !environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty();
    if (wayland) {
        const QByteArray socket = environment.value(QStringLiteral("WAYLAND_DISPLAY")).toLocal8Bit();
        made.push_back([socket] { return std::make_shared<WlrootsTextTyping>(socket); });
        const QString bus = environment.value(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        made.push_back([bus, socket] {
            const QDBusConnection connection =
                bus.isEmpty() ? QDBusConnection::sessionBus()
                              : QDBusConnection::connectToBus(bus, QStringLiteral("quillhub-typing-portal"));
            // The map is read when the factory runs. If that yields no check, PortalTextTyping
            // tries again in its own prepare().
            return std::make_shared<PortalTextTyping>(connection, waylandKeymapCheck(socket));
        });
    } else if (!display.isEmpty()) {
        made.push_back([display] { return std::make_shared<X11TextTyping>(display); });
    }
#elif defined(Q_OS_MACOS)
    Q_UNUSED(environment);
    made.push_back([] { return std::make_shared<MacTextTyping>(); });
#elif defined(Q_OS_WIN)
    Q_UNUSED(environment);
    made.push_back([] { return std::make_shared<WindowsTextTyping>(); });
#else
    Q_UNUSED(environment);
#endif
    // Empty when the session has neither display variable; prepare() then keeps its initial
    // NoMethod answer.
    return made;
}

QString SystemTextTyping::methodName() const {
    const auto chosen = backend();
    return chosen ? chosen->methodName() : QStringLiteral("none");
}

QCoro::Task<TypingReadiness> SystemTextTyping::prepare() {
    // The former backend goes first, so a failed attempt leaves none behind.
    release();
    TypingReadiness answer{TypingAvailability::NoMethod, QStringLiteral("no typing method for this session")};
    QStringList tried;
    for (const auto& make : candidates(m_environment)) {
        // Lives for one round only: a candidate that answers NoMethod is destroyed before the next
        // is made.
        std::shared_ptr<TextTypingPlugin> candidate = make();
        TypingReadiness readiness = co_await candidate->prepare();
        tried << candidate->methodName() + QStringLiteral(": ") + readiness.detail;
        if (readiness.availability != TypingAvailability::NoMethod) {
            // Ready, or a method that is there but needs the user: the user's answer stands.
            std::lock_guard lock(m_mutex);
            // A refusal ends the search but stores no backend, so the user is not asked again by
            // another method. The lock is taken after the co_await and not held across it.
            m_backend = readiness.ready() ? candidate : nullptr;
            answer = readiness;
            break;
        }
    }
    if (!tried.isEmpty()) {
        // Failed attempts stay in the detail ahead of the last one; the portal's part may read
        // "desktop portal (RemoteDesktop): RemoteDesktop version 1".
        answer.detail = tried.join(QStringLiteral("; "));
    }
    co_return answer;
}

TypingOutcome SystemTextTyping::type(const QString& text, std::stop_token stop) {
    const auto chosen = backend();
    if (!chosen) {
        return {TypingStatus::Unavailable, 0, QStringLiteral("not prepared")};
    }
    // Runs without this class's lock, so release() can get at the backend while a line is being
    // typed.
    return chosen->type(text, std::move(stop));
}

void SystemTextTyping::release() {
    std::shared_ptr<TextTypingPlugin> chosen;
    {
        std::lock_guard lock(m_mutex);
        // Taken out under the lock but released after it: the backend's release() may have to wait
        // for a running line, as the portal's does.
        chosen = std::exchange(m_backend, nullptr);
    }
    if (chosen) {
        chosen->release();
    }
}

std::shared_ptr<TextTypingPlugin> SystemTextTyping::backend() const {
    std::lock_guard lock(m_mutex);
    return m_backend;
}
