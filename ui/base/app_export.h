/*
 * Exports App's classes while its library is built and imports them elsewhere.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(QUILLHUB_APP_LIBRARY)
#define APP_EXPORT Q_DECL_EXPORT
#else
#define APP_EXPORT Q_DECL_IMPORT
#endif
