/*
 * Exports the plug-in classes when building their library, imports them elsewhere.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(QUILLHUB_PLUGINS_LIBRARY)
#define QT_PLUGINS_EXPORT Q_DECL_EXPORT
#else
#define QT_PLUGINS_EXPORT Q_DECL_IMPORT
#endif
