/*
 * Sends one request to the host over a method channel, suspends until the reply arrives, and turns
 * that reply into a Result whose failure text is built from the reply's error fields.
 */
#include "ui/storage/channel_utils.h"

#include "runtime/method_channel.h"
#include "ui/base/app_runtime.h"
#include "ui/log/logger_utils.h"

#include <QVariantMap>

namespace {

QString describe(const runtime::MethodReply& reply, const QString& method) {
    if (reply.isNotImplemented()) {
        return QStringLiteral("method %1 is not implemented on %2")
            .arg(method, QLatin1String(ChannelUtils::kChannel));
    }
    QString text = reply.errorCode;
    // Code "io" with message "disk full" gives "io: disk full"; an empty message leaves the code
    // without a trailing colon.
    if (!reply.errorMessage.isEmpty()) {
        text += QStringLiteral(": ") + reply.errorMessage;
    }
    return text;
}

} // namespace

QCoro::Task<Result<void>> ChannelUtils::textToRTF(QString path, QString text) {
    const QString method = QStringLiteral("textToRTF");
    const runtime::MethodChannel channel(QString::fromLatin1(kChannel), AppRuntime::messenger());
    // A QVariantMap keeps its keys sorted, so "path" travels before "text".
    QVariantMap arguments{{QStringLiteral("path"), path}, {QStringLiteral("text"), text}};
    // A named local, because GCC 12 mishandles temporaries inside a co_await expression.
    QCoro::Task<runtime::MethodReply> call = channel.invoke(method, std::move(arguments));
    const runtime::MethodReply reply = co_await call;
    if (reply.isSuccess()) {
        // The type is checked first because toBool() converts: a reply of 1 or "yes" would
        // otherwise count as success.
        if (reply.value.metaType().id() == QMetaType::Bool && reply.value.toBool()) {
            co_return Result<void>::success();
        }
        co_return Result<void>::failure(QStringLiteral("the host did not write the document"));
    }
    const QString error = describe(reply, method);
    LoggerUtils::d(QStringLiteral("text to RTF error:") + error);
    co_return Result<void>::failure(error);
}
