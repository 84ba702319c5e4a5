#pragma once

#include "runtime/messenger.h"
#include "runtime/runtime_export.h"

#include <QCoroTask>
#include <QPointer>

namespace runtime {

// A named channel on a messenger. The host sets a handler; App invokes methods
// and awaits the reply. A channel is a light handle: copies talk to the same
// messenger under the same name.
class RUNTIME_EXPORT MethodChannel {
public:
    MethodChannel(QString name, Messenger* messenger);

    const QString& name() const { return m_name; }

    void setMethodCallHandler(Messenger::Handler handler) const;
    void invokeMethod(const QString& method, const QVariant& arguments,
                      Messenger::ReplyCallback onReply) const;
    // Awaits the reply. Without a messenger (the engine is gone) the reply is an error.
    QCoro::Task<MethodReply> invoke(QString method, QVariant arguments = {}) const;

private:
    QString m_name;
    QPointer<Messenger> m_messenger;
};

} // namespace runtime
