#include "web_engine_setup.h"

#include <QByteArrayList>
#include <QCoreApplication>
#include <QQuickWindow>

namespace {
// Chromium refuses WebGL on software OpenGL (Mesa's llvmpipe) unless told to ignore its GPU
// blocklist, and the map page needs WebGL. The flags must be in place before the web engine loads.
void addChromiumFlags()
{
    const QByteArray name = QByteArrayLiteral("QTWEBENGINE_CHROMIUM_FLAGS");
    QByteArrayList flags = qgetenv(name).split(' ');
    flags.removeAll(QByteArray());
    const QByteArray ignoreBlocklist = QByteArrayLiteral("--ignore-gpu-blocklist");
    if (!flags.contains(ignoreBlocklist))
        flags.append(ignoreBlocklist);
    qputenv(name, flags.join(' '));
}
} // namespace

void prepareWebEngine()
{
    addChromiumFlags();
    // Web views share their OpenGL contexts with the window's, and render through OpenGL.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
}
