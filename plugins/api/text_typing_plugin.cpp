/*
 * Defines the destructor of an otherwise purely abstract interface.
 */
#include "plugins/api/text_typing_plugin.h"

TextTypingPlugin::~TextTypingPlugin() = default;
