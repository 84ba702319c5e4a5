/*
 * Binds a channel name to a messenger and offers calls by callback or by awaiting.
 */
#include "runtime/method_channel.h"

#include "runtime/completer.h"

namespace runtime {

MethodChannel::MethodChannel(QString name, Messenger* messenger)
    : m_name(std::move(name))
    , m_messenger(messenger) {}

// Does nothing once the messenger is gone; an empty handler unregisters the channel.
void MethodChannel::setMethodCallHandler(Messenger::Handler handler) const {
    if (m_messenger) {
        m_messenger->setHandler(m_name, std::move(handler));
    }
}

void MethodChannel::invokeMethod(const QString& method, const QVariant& arguments,
                                 Messenger::ReplyCallback onReply) const {
    if (!m_messenger) {
        // This reply runs before invokeMethod() returns, whereas a living messenger answers later,
        // so callbacks must cope with both.
        onReply(
            MethodReply::error(QStringLiteral("no-engine"), QStringLiteral("no messenger for ") + m_name));
        return;
    }
    m_messenger->send(m_name, MethodCall{method, arguments}, std::move(onReply));
}

QCoro::Task<MethodReply> MethodChannel::invoke(QString method, QVariant arguments) const {
    Completer<MethodReply> reply;
    // The callback completes its own copy of the Completer awaited below; without a messenger that
    // happens before co_await is reached.
    invokeMethod(method, arguments,
                 [reply](MethodReply answer) mutable { reply.complete(std::move(answer)); });
    co_return co_await reply;
}

} // namespace runtime
