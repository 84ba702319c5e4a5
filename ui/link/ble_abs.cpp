/*
 * Defines the virtual destructor of the scanner link interface out of line.
 */
#include "ui/link/ble_abs.h"

BLEAbs::~BLEAbs() = default;
