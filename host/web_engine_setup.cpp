#include "web_engine_setup.h"

#include <QCoreApplication>
#include <QQuickWindow>

void prepareWebEngine()
{
    // Web views share their OpenGL contexts with the window's, and render through OpenGL.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
}
