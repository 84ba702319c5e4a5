#pragma once

#include "runtime/view_controller.h"

#include <QStringList>

// The plug-ins App uses, under the names they are registered with, in the order of registration.
QStringList generatedPluginNames();

// Registers every plug-in of generatedPluginNames() with `registry`, in that order.
void registerGeneratedPlugins(runtime::ViewController& registry);

// The BLE central registered from now on: the simulated pen that sends a sample text
// (quillhub --simulated-pen) instead of Qt Bluetooth.
void useSimulatedPenAtStart(bool simulated);

// Hands App's link to the simulated pen now ("Try without a pen"); App starts its link over.
// False when `registry` has no BLE central of ours.
bool switchToSimulatedPen(runtime::ViewController& registry);
