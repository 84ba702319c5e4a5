/*
 * Plain data for one method call and its answer, with factories that fill just the fields
 * belonging to each kind of reply.
 */
#pragma once

#include <QString>
#include <QVariant>

namespace runtime {

struct MethodCall {
    QString method;
    QVariant arguments;
};

// The answer to one method call: a value, an error, or "no such method here".
struct MethodReply {
    enum class Kind { Success, Error, NotImplemented };

    // This default is what gives the empty braces in notImplemented() their meaning.
    Kind kind = Kind::NotImplemented;
    QVariant value;
    QString errorCode;
    QString errorMessage;
    QVariant errorDetails;

    // The braces fill the members in declaration order, so reordering the fields changes what the
    // factories set.
    static MethodReply success(QVariant value = {}) { return {Kind::Success, std::move(value), {}, {}, {}}; }
    static MethodReply error(QString code, QString message = {}, QVariant details = {}) {
        return {Kind::Error, {}, std::move(code), std::move(message), std::move(details)};
    }
    static MethodReply notImplemented() { return {}; }

    bool isSuccess() const { return kind == Kind::Success; }
    bool isError() const { return kind == Kind::Error; }
    bool isNotImplemented() const { return kind == Kind::NotImplemented; }
};

} // namespace runtime
