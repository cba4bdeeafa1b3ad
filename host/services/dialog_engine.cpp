/*
 * Returns a QQuickView window's engine; otherwise it makes the caller's fallback engine once and
 * reuses it.
 */
#include "services/dialog_engine.h"

#include <QQmlEngine>
#include <QQuickView>

QQmlEngine &dialogEngine(QWindow *window, QQmlEngine *&fallback, QObject *owner)
{
    if (auto *view = qobject_cast<QQuickView *>(window))
        return *view->engine();
    if (!fallback)
        fallback = new QQmlEngine(owner);
    return *fallback;
}
