#pragma once

#include <QtCore/qglobal.h>

#if defined(QUILLHUB_RUNTIME_LIBRARY)
#define RUNTIME_EXPORT Q_DECL_EXPORT
#else
#define RUNTIME_EXPORT Q_DECL_IMPORT
#endif
