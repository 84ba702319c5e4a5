/*
 * Defines the destructor of an otherwise purely abstract interface.
 */
#include "plugins/api/url_opener_plugin.h"

UrlOpenerPlugin::~UrlOpenerPlugin() = default;
