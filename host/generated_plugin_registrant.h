#pragma once

#include "runtime/view_controller.h"

#include <QStringList>

// The plug-ins App uses, under the names they are registered with, in the order of registration.
QStringList generatedPluginNames();

// Registers every plug-in of generatedPluginNames() with `registry`, in that order.
void registerGeneratedPlugins(runtime::ViewController& registry);
