#pragma once

#include "runtime/runtime_export.h"

namespace runtime {

// Base of every platform plug-in published through the registry. App finds a
// plug-in by the interface it implements (see PluginRegistry::find).
class RUNTIME_EXPORT Plugin {
public:
    Plugin() = default;
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;
    virtual ~Plugin();
};

} // namespace runtime
