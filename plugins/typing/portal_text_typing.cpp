/*
 * Runs a RemoteDesktop session over D-Bus. prepare() creates the session, selects the keyboard and
 * starts it, each step through request(), which makes the method call and then waits for the
 * separate Response signal. type() refuses until prepare() has stored both the session path and
 * the keymap check; it turns the whole text into keysyms first and only then sends presses and
 * releases. These two, the session watch and the restore token are shared under m_mutex, and
 * closeSession() takes the first three out under the lock before it talks to the bus.
 */
#include "plugins/typing/portal_text_typing.h"

#include "plugins/typing/wayland_keymap.h"

#include <QCoroDBusPendingCall>
#include <QCoroSignal>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QObject>
#include <QPointer>

#include <unistd.h>

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kRemoteDesktop = QStringLiteral("org.freedesktop.portal.RemoteDesktop");
constexpr uint kKeyboard = 1;            // device type
constexpr uint kPersistUntilRevoked = 2; // persist_mode (version 2)
constexpr uint kResponseSuccess = 0;
constexpr uint kResponseCancelled = 1; // the user said no

TypingReadiness readiness(TypingAvailability availability, const QString& detail) {
    return TypingReadiness{availability, detail};
}

} // namespace

// Receives one org.freedesktop.portal.Request::Response.
class PortalResponse : public QObject {
    Q_OBJECT
public:
    // Tells an answer that is already in from one still to wait for.
    bool got = false;
    // Neither kResponseSuccess nor kResponseCancelled, so a request that times out is taken for
    // neither.
    uint code = 2;
    QVariantMap results;

public Q_SLOTS:
    void response(uint response, const QVariantMap& values) {
        got = true;
        code = response;
        results = values;
        // Emitted last: the coroutine waiting on it reads the fields above as soon as it resumes.
        Q_EMIT answered();
    }

Q_SIGNALS:
    void answered();
};

// Notes that the desktop closed the session (the user stopped sharing in the desktop's menu).
class PortalSessionWatch : public QObject {
    Q_OBJECT
public:
    // Atomic because onClosed() sets it without m_mutex while type() may be reading it on another
    // thread.
    std::atomic<bool> closed{false};
public Q_SLOTS:
    void onClosed(const QVariantMap&) { closed = true; }
};

PortalTextTyping::PortalTextTyping(QDBusConnection bus, KeymapCheck onKeymap)
    : m_bus(std::move(bus))
    , m_onKeymap(std::move(onKeymap)) {}

PortalTextTyping::~PortalTextTyping() {
    release();
}

// The returned function holds its own copy of codePoints, so it may outlive the argument.
// Membership is tested before anything else: a line feed gives Return only when the line feed
// itself is in codePoints, and a carriage return needs its own entry.
PortalTextTyping::KeymapCheck PortalTextTyping::keymapOf(const std::u32string& codePoints) {
    return [codePoints](char32_t codePoint) -> std::uint32_t {
        if (codePoints.find(codePoint) == std::u32string::npos) {
            return 0;
        }
        if (codePoint == U'\n' || codePoint == U'\r') {
            return 0xff0d; // Return
        }
        if (codePoint == U'\t') {
            return 0xff09; // Tab
        }
        // Printable Latin-1 characters have keysyms equal to their code points: é (U+00E9) is
        // 0xe9.
        if ((codePoint >= 0x20 && codePoint <= 0x7e) || (codePoint >= 0xa0 && codePoint <= 0xff)) {
            return codePoint;
        }
        // The Unicode range of keysyms: the euro sign U+20AC becomes 0x010020ac.
        return 0x01000000 + codePoint;
    };
}

QString PortalTextTyping::restoreToken() const {
    // prepare() writes the token under the same mutex. The mutex is not recursive, so this must
    // not be called with it held.
    std::lock_guard lock(m_mutex);
    return m_restoreToken;
}

// The arguments are taken by value so that they live in the coroutine's frame and survive each
// suspension. On every path the catcher is disconnected before the coroutine ends.
QCoro::Task<PortalTextTyping::Answer> PortalTextTyping::request(QString method, QList<QVariant> arguments,
                                                                QVariantMap options) {
    // The process id and a counter keep tokens apart between programs and between calls: process
    // 4711 makes quillhub4711_1, then quillhub4711_2.
    const QString token = QStringLiteral("quillhub%1_%2").arg(getpid()).arg(++m_tokens);
    options.insert(QStringLiteral("handle_token"), token);
    // The portal derives the request path from the caller's unique bus name, without the colon and
    // with dots as underscores: ":1.42" becomes "1_42", and the path ends in /1_42/quillhub4711_1.
    const QString sender = m_bus.baseService().mid(1).replace(QLatin1Char('.'), QLatin1Char('_'));
    QString path = QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
    PortalResponse catcher;
    const auto listen = [&](const QString& at) {
        return m_bus.connect(kService, at, QStringLiteral("org.freedesktop.portal.Request"),
                             QStringLiteral("Response"), &catcher, SLOT(response(uint, QVariantMap)));
    };
    // Listening starts before the call is sent: the Response may follow the method's reply at once
    // and would be lost if the connection were made afterwards.
    listen(path);
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kRemoteDesktop, method);
    // The options map goes last, behind the caller's arguments; for CreateSession it is the only
    // one.
    call.setArguments(arguments << options);
    const QDBusMessage reply = co_await m_bus.asyncCall(call);
    Answer answer;
    // The call itself failed, so no Response is awaited: `answered` stays false, `response` stays
    // 2 and the bus error's text goes under "error".
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        m_bus.disconnect(kService, path, QStringLiteral("org.freedesktop.portal.Request"),
                         QStringLiteral("Response"), &catcher, SLOT(response(uint, QVariantMap)));
        answer.results.insert(QStringLiteral("error"), reply.errorMessage());
        co_return answer;
    }
    const QString handle = reply.arguments().constFirst().value<QDBusObjectPath>().path();
    if (!handle.isEmpty() && handle != path) {
        // An older portal that does not follow the handle token.
        m_bus.disconnect(kService, path, QStringLiteral("org.freedesktop.portal.Request"),
                         QStringLiteral("Response"), &catcher, SLOT(response(uint, QVariantMap)));
        path = handle;
        listen(path);
    }
    // The Response may have been handled while the reply was awaited. Its signal would not come
    // again, and waiting for it now would last the full timeout. The timeout holds for each
    // request, not only for the one that shows the dialog.
    if (!catcher.got) {
        co_await qCoro(&catcher, &PortalResponse::answered, m_consentTimeout);
    }
    m_bus.disconnect(kService, path, QStringLiteral("org.freedesktop.portal.Request"),
                     QStringLiteral("Response"), &catcher, SLOT(response(uint, QVariantMap)));
    // After a timeout these are the catcher's initial values: not answered, code 2, no results.
    answer.answered = catcher.got;
    answer.response = catcher.code;
    answer.results = catcher.results;
    co_return answer;
}

QCoro::Task<TypingReadiness> PortalTextTyping::prepare() {
    // Drops the former session first, so at most one is held. From here until the end m_keymap is
    // null, and type() answers Unavailable.
    closeSession();
    if (!m_bus.isConnected()) {
        co_return readiness(TypingAvailability::NoMethod, QStringLiteral("no session bus"));
    }
    QDBusMessage get = QDBusMessage::createMethodCall(
        kService, kPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    QList<QVariant> property;
    property << kRemoteDesktop << QStringLiteral("version");
    get.setArguments(property);
    // Doubles as the test for the portal: without a RemoteDesktop interface the property read
    // fails and the method ends here.
    const QDBusMessage version = co_await m_bus.asyncCall(get);
    if (version.type() != QDBusMessage::ReplyMessage || version.arguments().isEmpty()) {
        co_return readiness(TypingAvailability::NoMethod,
                            QStringLiteral("no RemoteDesktop portal: ") + version.errorMessage());
    }
    // Properties.Get wraps the value in a D-Bus variant, hence the two steps. A value that is no
    // number becomes 0 and is treated as an old version.
    m_version = version.arguments().constFirst().value<QDBusVariant>().variant().toUInt();
    // Read before the session is created, so that a missing map ends the attempt without the user
    // being asked for anything.
    KeymapCheck keymap = m_onKeymap ? m_onKeymap : waylandKeymapCheck(qgetenv("WAYLAND_DISPLAY"));
    if (!keymap) {
        co_return readiness(TypingAvailability::NoMethod, QStringLiteral("cannot read the keyboard map"));
    }

    QVariantMap sessionOptions{
        {QStringLiteral("session_handle_token"), QStringLiteral("quillhub%1").arg(getpid())}};
    // Argument lists are built before each co_await: GCC 12 cannot keep an initializer list's array
    // across a suspension ("array used as initializer").
    const Answer created =
        co_await request(QStringLiteral("CreateSession"), QList<QVariant>(), sessionOptions);
    const QString session = created.results.value(QStringLiteral("session_handle")).toString();
    if (!created.answered || created.response != kResponseSuccess || session.isEmpty()) {
        co_return readiness(TypingAvailability::NoMethod,
                            QStringLiteral("CreateSession failed: %1").arg(created.response));
    }
    {
        // Stored this early so that closeSession() can end the session when a later step fails.
        // type() still stays shut, because m_keymap is set only after consent.
        std::lock_guard lock(m_mutex);
        m_session = session;
    }
    QVariantMap select{{QStringLiteral("types"), kKeyboard}};
    // Both options belong to version 2 of the interface. The token is left out when there is none
    // yet, as on the first run.
    if (m_version >= 2) {
        select.insert(QStringLiteral("persist_mode"), kPersistUntilRevoked);
        const QString token = restoreToken();
        if (!token.isEmpty()) {
            select.insert(QStringLiteral("restore_token"), token);
        }
    }
    QList<QVariant> sessionArgument;
    // The handle came as a string, but the methods expect an object path, which is a different
    // D-Bus type.
    sessionArgument << QVariant::fromValue(QDBusObjectPath(session));
    const Answer selected = co_await request(QStringLiteral("SelectDevices"), sessionArgument, select);
    if (!selected.answered || selected.response != kResponseSuccess) {
        closeSession();
        // The difference matters to SystemTextTyping: NoMethod lets it try a further method,
        // Refused ends its search.
        co_return readiness(selected.response == kResponseCancelled ? TypingAvailability::Refused
                                                                    : TypingAvailability::NoMethod,
                            QStringLiteral("SelectDevices answered %1").arg(selected.response));
    }
    // The desktop asks the user here.
    QList<QVariant> startArguments = sessionArgument;
    startArguments << QString(); // no parent window to put the dialog over
    const Answer started = co_await request(QStringLiteral("Start"), startArguments, QVariantMap());
    if (!started.answered || started.response != kResponseSuccess) {
        closeSession();
        // Silence counts as a refusal here, unlike in the steps before, because this step waits
        // for the user.
        const bool refused = started.response == kResponseCancelled || !started.answered;
        co_return readiness(refused ? TypingAvailability::Refused : TypingAvailability::NoMethod,
                            started.answered ? QStringLiteral("Start answered %1").arg(started.response)
                                             : QStringLiteral("no answer to the consent dialog"));
    }
    // `devices` is a bit mask: 3 & 1 is 1 and passes, while 2 & 1 is 0, a grant without the
    // keyboard.
    if (!(started.results.value(QStringLiteral("devices")).toUInt() & kKeyboard)) {
        closeSession();
        co_return readiness(TypingAvailability::Refused, QStringLiteral("the keyboard was not granted"));
    }
    // A new watch for each session, so its flag starts false. m_watch takes ownership below.
    auto* watch = new PortalSessionWatch;
    m_bus.connect(kService, session, QStringLiteral("org.freedesktop.portal.Session"),
                  QStringLiteral("Closed"), watch, SLOT(onClosed(QVariantMap)));
    {
        // The check and the watch are set under one lock, so type() sees both or neither. When
        // Start gives no token the earlier one is kept.
        std::lock_guard lock(m_mutex);
        m_keymap = std::move(keymap);
        m_watch.reset(watch);
        const QString token = started.results.value(QStringLiteral("restore_token")).toString();
        if (!token.isEmpty()) {
            m_restoreToken = token;
        }
    }
    co_return readiness(TypingAvailability::Ready, QStringLiteral("RemoteDesktop version %1").arg(m_version));
}

TypingOutcome PortalTextTyping::type(const QString& text, std::stop_token stop) {
    // Held for the whole line: two lines cannot mix, and closeSession() waits until this one ends
    // or is stopped.
    std::lock_guard lock(m_mutex);
    if (m_session.isEmpty() || !m_keymap) {
        return {TypingStatus::Unavailable, 0, QStringLiteral("not prepared")};
    }
    if (m_watch && m_watch->closed) {
        return {TypingStatus::Unavailable, 0, QStringLiteral("the desktop closed the session")};
    }
    // Every character first: a line is typed whole or not at all.
    QList<std::pair<std::uint32_t, qsizetype>> strokes;
    for (qsizetype i = 0; i < text.size();) {
        char32_t codePoint = text.at(i).unicode();
        qsizetype next = i + 1;
        // A surrogate pair is one character and one stroke: U+1F600 at index 0 takes two units, so
        // `next` becomes 2.
        if (QChar::isHighSurrogate(codePoint) && next < text.size() && text.at(next).isLowSurrogate()) {
            codePoint = QChar::surrogateToUcs4(text.at(i), text.at(next));
            ++next;
        }
        // A lone surrogate is no character; it is given 0 without asking the map and so ends the
        // line as Unsupported.
        const std::uint32_t keysym = QChar::isSurrogate(codePoint) ? 0 : m_keymap(codePoint);
        if (keysym == 0) {
            return {TypingStatus::Unsupported, 0,
                    QStringLiteral("U+%1 is not on the keyboard map")
                        .arg(quint32(codePoint), 4, 16, QLatin1Char('0'))};
        }
        // `next` is the index just behind the character in UTF-16 units; it becomes the typed
        // count once the stroke is sent.
        strokes.append({keysym, next});
        i = next;
    }
    const QDBusObjectPath session(m_session);
    // State 1 is a press, 0 a release. The portal's method takes a signed keysym and an unsigned
    // state, and the types put in here decide the signature of the message.
    const auto key = [&](std::uint32_t keysym, uint state) {
        QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kRemoteDesktop,
                                                           QStringLiteral("NotifyKeyboardKeysym"));
        call.setArguments({QVariant::fromValue(session), QVariantMap(), int(keysym), state});
        return call;
    };
    qsizetype typed = 0;
    for (qsizetype k = 0; k < strokes.size(); ++k) {
        // Tested between characters, never between a press and its release, so stopping leaves no
        // key held down.
        if (stop.stop_requested()) {
            return {TypingStatus::Stopped, typed, QString()};
        }
        m_bus.send(key(strokes.at(k).first, 1));
        const QDBusMessage release = key(strokes.at(k).first, 0);
        // Every so often, and for the last key, the portal's answer: a closed session shows there.
        if (k % 32 == 31 || k + 1 == strokes.size()) {
            // With 70 strokes this waits at k = 31, 63 and 69. A reply that takes longer than 5000
            // ms comes back as an error message too. On an error `typed` still ends before the
            // current character.
            const QDBusMessage reply = m_bus.call(release, QDBus::Block, 5000);
            if (reply.type() == QDBusMessage::ErrorMessage) {
                return {TypingStatus::Failed, typed, reply.errorMessage()};
            }
        } else {
            m_bus.send(release);
        }
        typed = strokes.at(k).second;
    }
    // An empty text gets here with nothing sent and a count of 0.
    return {TypingStatus::Typed, typed, QString()};
}

// May be called at any time, also twice: with no session and no watch nothing is sent.
void PortalTextTyping::closeSession() {
    QString session;
    std::unique_ptr<PortalSessionWatch> watch;
    {
        // Only the exchange is done under the lock; the bus calls work on the local copies. The
        // caller must not hold m_mutex.
        std::lock_guard lock(m_mutex);
        session = std::exchange(m_session, QString());
        watch = std::move(m_watch);
        m_keymap = nullptr;
    }
    if (watch) {
        // Done while the watch still exists; it is destroyed when this function returns.
        m_bus.disconnect(kService, session, QStringLiteral("org.freedesktop.portal.Session"),
                         QStringLiteral("Closed"), watch.get(), SLOT(onClosed(QVariantMap)));
    }
    if (!session.isEmpty()) {
        // Sent without waiting for a reply, so shutting down does not hang on the portal.
        m_bus.send(QDBusMessage::createMethodCall(
            kService, session, QStringLiteral("org.freedesktop.portal.Session"), QStringLiteral("Close")));
    }
}

// The restore token stays, so the next prepare() can offer it.
void PortalTextTyping::release() {
    closeSession();
}

#include "portal_text_typing.moc"
