#pragma once

#include <QtCore/qglobal.h>

class QQuickView;
class PlatformRegistry;

// The library's one exported entry: the host hands over its main window and its registry of
// platform services. Returns at once; the host then runs the event loop.
extern "C" Q_DECL_EXPORT void lumtraStartApp(QQuickView *window, PlatformRegistry *registry);
