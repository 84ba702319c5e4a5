/*
 * Exports the simulated pen's symbols when building its library, imports them elsewhere.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(QUILLHUB_SIM_PEN_LIBRARY)
#define SIM_PEN_EXPORT Q_DECL_EXPORT
#else
#define SIM_PEN_EXPORT Q_DECL_IMPORT
#endif
