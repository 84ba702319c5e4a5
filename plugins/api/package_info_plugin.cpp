/*
 * Defines the destructor of an otherwise purely abstract interface.
 */
#include "plugins/api/package_info_plugin.h"

PackageInfoPlugin::~PackageInfoPlugin() = default;
