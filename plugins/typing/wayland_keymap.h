#pragma once

#include <QByteArray>

#include <cstdint>
#include <functional>

// The characters the user's keyboard map has keys for, as the Wayland compositor at `socket`
// (empty: $WAYLAND_DISPLAY) hands the map to its clients: every keysym of the first layout on
// the first two levels (no modifier, Shift). The function answers the keysym on the map that types
// a code point (a line feed is Return), 0 for none; it is empty when there is no compositor or map.
std::function<std::uint32_t(char32_t codePoint)> waylandKeymapCheck(const QByteArray& socket);
