#include "runtime/plugin.h"

namespace runtime {

// Out of line so that the type information lives in one library only and
// dynamic casts work across the host, the plug-ins and App.
Plugin::~Plugin() = default;

} // namespace runtime
