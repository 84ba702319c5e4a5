#pragma once

#include "plugins/api/plugin_api_export.h"
#include "runtime/plugin.h"

#include <QString>

// Facts about the installed application package.
class PLUGIN_API_EXPORT PackageInfoPlugin : public runtime::Plugin {
public:
    ~PackageInfoPlugin() override;

    virtual QString appName() const = 0;
    // The version as released, for example "1.0.0".
    virtual QString version() const = 0;
};
