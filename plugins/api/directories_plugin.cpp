#include "plugins/api/directories_plugin.h"

DirectoriesPlugin::~DirectoriesPlugin() = default;
