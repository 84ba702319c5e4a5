/*
 * Lets the data folder fall back to the configuration folder.
 */
#include "plugins/api/directories_plugin.h"

DirectoriesPlugin::~DirectoriesPlugin() = default;

QString DirectoriesPlugin::applicationDataDirectory() const {
    return applicationConfigDirectory();
}
