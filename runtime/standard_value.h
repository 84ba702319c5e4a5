#pragma once

#include "runtime/runtime_export.h"

#include <QVariant>

#include <optional>

namespace runtime {

// Values that may cross a method channel: null, booleans, integers, doubles,
// texts, byte arrays, lists and maps with text keys, nested freely. Returns a
// deep copy, or nothing when the value (or anything inside it) is of another
// type, so that neither side ever holds a reference into the other's objects.
RUNTIME_EXPORT std::optional<QVariant> copyStandardValue(const QVariant& value);

} // namespace runtime
