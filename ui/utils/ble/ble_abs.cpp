/*
 * Gives BLEAbs its default destructor, defined out of line.
 */
#include "ui/utils/ble/ble_abs.h"

BLEAbs::~BLEAbs() = default;
