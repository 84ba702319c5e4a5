#pragma once

#include "plugins/api/plugin_api_export.h"
#include "runtime/plugin.h"

#include <QUrl>

// Hands file URLs and web addresses to the platform's default handler.
class PLUGIN_API_EXPORT UrlOpenerPlugin : public runtime::Plugin {
public:
    ~UrlOpenerPlugin() override;

    // Whether open() has a chance: a local file that exists, or a web address.
    virtual bool canOpen(const QUrl& url) const = 0;
    // True when the platform accepted the request.
    virtual bool open(const QUrl& url) = 0;
};
