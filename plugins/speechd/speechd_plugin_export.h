/*
 * Exports the plug-in's functions while its library builds, imports them elsewhere.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(QUILLHUB_SPEECHD_PLUGIN_LIBRARY)
#define SPEECHD_PLUGIN_EXPORT Q_DECL_EXPORT
#else
#define SPEECHD_PLUGIN_EXPORT Q_DECL_IMPORT
#endif
