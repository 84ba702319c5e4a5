#pragma once

#include "ui/base/app_export.h"

#include <QCoroTask>
#include <QString>

// App's side of the host channel "app.channel.utils".
class APP_EXPORT ChannelUtils {
public:
    static constexpr char kChannel[] = "app.channel.utils";

    // Asks the host to write `text` as an RTF document to `path`. True only when
    // the host answered true; every failure is logged and gives false.
    static QCoro::Task<bool> textToRTF(QString path, QString text);
};
