#pragma once

#include "plugins/api/url_opener_plugin.h"

#include <QList>
#include <QUrl>

// Records every URL App asks to open and answers as the test says.
class FakeUrlOpener : public UrlOpenerPlugin {
public:
    bool canOpen(const QUrl& url) const override;
    bool open(const QUrl& url) override;

    QList<QUrl> opened;
    bool answerCanOpen = true;
    bool answerOpen = true;
};
