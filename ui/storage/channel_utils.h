#pragma once

#include "ui/base/app_export.h"
#include "ui/base/result.h"

#include <QCoroTask>
#include <QString>

// App's side of the host channel "app.channel.utils".
class APP_EXPORT ChannelUtils {
public:
    static constexpr char kChannel[] = "app.channel.utils";

    // Asks the host to write `text` as an RTF document to `path`. Success only when
    // the host answered true; a failure otherwise, logged when the host answered
    // with an error.
    static QCoro::Task<Result<void>> textToRTF(QString path, QString text);
};
