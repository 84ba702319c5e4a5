/*
 * Queues each call under a fresh id, hands it to the channel's handler from the event loop and
 * routes the answer back by that id. send() stores the callback in m_pending, deliver() runs the
 * handler, and reply() takes the callback out and runs it. Callbacks still in m_pending at
 * destruction are answered there.
 */
#include "runtime/messenger.h"

#include "runtime/standard_value.h"

#include <QPointer>

namespace runtime {

Messenger::Messenger(QObject* parent)
    : QObject(parent) {}

Messenger::~Messenger() {
    // Callers awaiting a reply must not wait forever for a host that is gone.
    const auto pending = std::exchange(m_pending, {});
    for (const auto& onReply : pending) {
        onReply(
            MethodReply::error(QStringLiteral("shutdown"), QStringLiteral("the engine is shutting down")));
    }
}

// An empty handler unregisters the channel, so m_handlers never holds an empty function.
void Messenger::setHandler(const QString& channel, Handler handler) {
    if (handler) {
        m_handlers.insert(channel, std::move(handler));
    } else {
        m_handlers.remove(channel);
    }
}

bool Messenger::hasHandler(const QString& channel) const {
    return m_handlers.contains(channel);
}

void Messenger::send(const QString& channel, const MethodCall& call, ReplyCallback onReply) {
    const quint64 id = m_nextId++;
    m_pending.insert(id, std::move(onReply));
    auto arguments = copyStandardValue(call.arguments);
    if (!arguments) {
        // Queued, so that onReply does not run inside send() even for this failure.
        QMetaObject::invokeMethod(
            this,
            [this, id] {
                reply(id, MethodReply::error(
                              QStringLiteral("invalid-arguments"),
                              QStringLiteral("the arguments hold a value that cannot cross a channel")));
            },
            Qt::QueuedConnection);
        return;
    }
    MethodCall copy{call.method, *arguments};
    // Qt drops the queued call if the messenger is destroyed first; the destructor then answers
    // from m_pending.
    QMetaObject::invokeMethod(
        this, [this, id, channel, copy] { deliver(id, channel, copy); }, Qt::QueuedConnection);
}

void Messenger::deliver(quint64 id, const QString& channel, const MethodCall& call) {
    // Looked up at delivery, not in send(). The copy stays valid if the handler replaces itself
    // while it runs.
    const auto handler = m_handlers.value(channel);
    if (!handler) {
        reply(id, MethodReply::notImplemented());
        return;
    }
    // The handler may keep the result longer than the messenger lives.
    QPointer<Messenger> self(this);
    handler(call, MethodResult([self, id](MethodReply answer) {
                if (!self) {
                    return;
                }
                QMetaObject::invokeMethod(
                    self.data(), [self, id, answer] { self->reply(id, answer); }, Qt::QueuedConnection);
            }));
}

void Messenger::reply(quint64 id, const MethodReply& answer) {
    // Taken out before it runs, so a second answer for the same id finds nothing.
    auto onReply = m_pending.take(id);
    if (onReply) {
        onReply(answer);
    }
}

} // namespace runtime
