#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QTimer>

#include <cstddef>

// Gives the heap that a closed web view freed back to the system. Tearing a web page down frees
// tens of megabytes in many small blocks that the C library keeps for later use unless asked;
// without this each visit of a page with a web view leaves the process bigger than before.
class WebViewMemory : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // The program's one. Defined in app/app/app_wiring.cpp.
    static WebViewMemory &instance();
    // The same instance for QML, owned by C++.
    static WebViewMemory *create(QQmlEngine *, QJSEngine *);

    explicit WebViewMemory(QObject *parent = nullptr);

    // A web view is coming: from now on blocks of 128 KiB and more (pixel buffers, a page's big
    // tables) come from the system and go back to it whole when freed.
    Q_INVOKABLE void viewOpened();
    // A web view is going: once the engine has finished with its page, the freed heap goes back.
    Q_INVOKABLE void viewClosed();

private:
    void releasePass();

    QTimer m_release;
    int m_passes = 0;
    size_t m_heldFreeBefore = 0;
};
