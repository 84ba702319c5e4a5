#pragma once

#include "runtime/method_call.h"
#include "runtime/runtime_export.h"

#include <functional>
#include <memory>

namespace runtime {

// The handler's side of one call. Copies share one answer: the first of
// success(), error() or notImplemented() is sent, later ones are ignored with a
// warning. A call whose handler drops every copy without answering is answered
// with the error "no-reply", so a caller never waits forever.
class RUNTIME_EXPORT MethodResult {
public:
    using ReplyFunction = std::function<void(MethodReply)>;

    explicit MethodResult(ReplyFunction reply);

    void success(const QVariant& value = {}) const;
    void error(const QString& code, const QString& message = {}, const QVariant& details = {}) const;
    void notImplemented() const;
    bool isAnswered() const;

private:
    class State;
    void answer(MethodReply reply) const;
    std::shared_ptr<State> m_state;
};

} // namespace runtime
