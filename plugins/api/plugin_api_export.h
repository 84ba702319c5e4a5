/*
 * Exports marked symbols while the library is built, imports them elsewhere.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(QUILLHUB_PLUGIN_API_LIBRARY)
#define PLUGIN_API_EXPORT Q_DECL_EXPORT
#else
#define PLUGIN_API_EXPORT Q_DECL_IMPORT
#endif
