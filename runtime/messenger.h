#pragma once

#include "runtime/method_call.h"
#include "runtime/method_result.h"
#include "runtime/runtime_export.h"

#include <QHash>
#include <QObject>

#include <functional>

namespace runtime {

// Carries method calls between App and the host by channel name. Delivery is
// always through the event loop, never inside send(), and values are copied on
// the way in both directions. Every call gets exactly one reply: the handler's,
// not-implemented when no handler is set, an error when the arguments cannot
// cross, or an error when the messenger goes away first.
class RUNTIME_EXPORT Messenger : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(const MethodCall&, MethodResult)>;
    using ReplyCallback = std::function<void(MethodReply)>;

    explicit Messenger(QObject* parent = nullptr);
    ~Messenger() override;

    void setHandler(const QString& channel, Handler handler);
    bool hasHandler(const QString& channel) const;
    void send(const QString& channel, const MethodCall& call, ReplyCallback onReply);

private:
    void deliver(quint64 id, const QString& channel, const MethodCall& call);
    void reply(quint64 id, const MethodReply& reply);

    QHash<QString, Handler> m_handlers;
    QHash<quint64, ReplyCallback> m_pending;
    quint64 m_nextId = 1;
};

} // namespace runtime
