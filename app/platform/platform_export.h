/*
 * Marks platform-library classes exported when building the library, imported otherwise.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(LUMTRA_PLATFORM_LIBRARY)
#define LUMTRA_PLATFORM_EXPORT Q_DECL_EXPORT
#else
#define LUMTRA_PLATFORM_EXPORT Q_DECL_IMPORT
#endif
