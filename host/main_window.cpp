#include "main_window.h"

MainWindow::MainWindow()
{
    setResizeMode(QQuickView::SizeRootObjectToView);
}
