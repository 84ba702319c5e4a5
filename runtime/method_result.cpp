/*
 * Lets a handler answer a call once, however many copies of the result it passes around. The
 * copies share one State, which holds the reply function until the first answer uses it up. Values
 * and error details go through copyStandardValue() before they are sent.
 */
#include "runtime/method_result.h"

#include "runtime/standard_value.h"

#include <QDebug>

namespace runtime {

class MethodResult::State {
public:
    explicit State(ReplyFunction reply)
        : m_reply(std::move(reply)) {}
    // Runs when the last copy of the MethodResult goes; m_reply is still set only if no answer was
    // given.
    ~State() {
        if (m_reply) {
            m_reply(MethodReply::error(QStringLiteral("no-reply"),
                                       QStringLiteral("the handler finished without answering")));
        }
    }
    bool answer(MethodReply reply) {
        if (!m_reply) {
            return false;
        }
        // Emptied before the call, so a second answer made from inside the reply function is
        // refused.
        auto send = std::exchange(m_reply, nullptr);
        send(std::move(reply));
        return true;
    }
    bool isAnswered() const { return !m_reply; }

private:
    ReplyFunction m_reply;
};

MethodResult::MethodResult(ReplyFunction reply)
    : m_state(std::make_shared<State>(std::move(reply))) {}

void MethodResult::success(const QVariant& value) const {
    auto copy = copyStandardValue(value);
    if (!copy) {
        // This error uses up the one answer: a later success() with a valid value is dropped.
        answer(MethodReply::error(QStringLiteral("invalid-reply"),
                                  QStringLiteral("the reply holds a value that cannot cross a channel")));
        return;
    }
    answer(MethodReply::success(*copy));
}

void MethodResult::error(const QString& code, const QString& message, const QVariant& details) const {
    // Details that cannot cross become null, so the error itself still gets through.
    answer(MethodReply::error(code, message, copyStandardValue(details).value_or(QVariant())));
}

void MethodResult::notImplemented() const {
    answer(MethodReply::notImplemented());
}

bool MethodResult::isAnswered() const {
    return m_state->isAnswered();
}

void MethodResult::answer(MethodReply reply) const {
    if (!m_state->answer(std::move(reply))) {
        qWarning("method call answered twice; the later answer is dropped");
    }
}

} // namespace runtime
