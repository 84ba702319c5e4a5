#pragma once

#include "plugins/api/plugin_api_export.h"
#include "runtime/plugin.h"

#include <QString>

// The platform's folders. Every operation may be called from any thread (the
// log writer asks for the documents folder off the UI thread).
class PLUGIN_API_EXPORT DirectoriesPlugin : public runtime::Plugin {
public:
    ~DirectoriesPlugin() override;

    // The user's documents folder without a trailing separator; empty when the platform has none.
    virtual QString documentsDirectory() const = 0;
    // The folder holding the running executable, symbolic links resolved.
    virtual QString executableDirectory() const = 0;
    // The user's configuration folder for this application (it may not exist yet).
    virtual QString applicationConfigDirectory() const = 0;
    // The user's data folder for this application (it may not exist yet): files the user made
    // with the program that are not settings, such as the personal word list. By default the
    // configuration folder, for platforms that keep no other.
    virtual QString applicationDataDirectory() const;
};
