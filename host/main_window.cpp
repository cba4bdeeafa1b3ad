/*
 * Shows the QML content, resized with the window, and restores it on request.
 */
#include "main_window.h"

MainWindow::MainWindow()
{
    setResizeMode(QQuickView::SizeRootObjectToView);
}

void MainWindow::bringToFront()
{
    setWindowStates(windowStates() & ~Qt::WindowMinimized);
    show();
    raise();
    requestActivate();
}
