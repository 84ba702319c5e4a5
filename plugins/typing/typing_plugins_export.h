/*
 * Switches TYPING_PLUGINS_EXPORT to export when QUILLHUB_TYPING_PLUGINS_LIBRARY is defined,
 * otherwise to import.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(QUILLHUB_TYPING_PLUGINS_LIBRARY)
#define TYPING_PLUGINS_EXPORT Q_DECL_EXPORT
#else
#define TYPING_PLUGINS_EXPORT Q_DECL_IMPORT
#endif
