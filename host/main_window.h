#pragma once

#include <QQuickView>

// The one main window; the library sets its size, title, flags and content when it starts.
class MainWindow : public QQuickView
{
    Q_OBJECT
public:
    MainWindow();

    // Shows the window restored, on top and focused, as when a later start hands over to it.
    void bringToFront();
};
