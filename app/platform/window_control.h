#pragma once

#include "platform/platform_service.h"

#include <QColor>
#include <QSize>
#include <QString>

// Desktop window control for the one main window, which draws its own title bar.
class LUMTRA_PLATFORM_EXPORT WindowControl : public PlatformService
{
    Q_OBJECT
public:
    static constexpr const char *serviceName = "window_control";

    using PlatformService::PlatformService;

    virtual void setFrameless(bool frameless) = 0;
    virtual void setTitle(const QString &title) = 0;
    virtual void setSize(const QSize &size) = 0;
    virtual void setMinimumSize(const QSize &size) = 0;
    virtual void setBackgroundColor(const QColor &color) = 0;
    // Leaves full screen, maximised and minimised state without showing the window.
    virtual void restoreNormal() = 0;
    // Centres on the screen under the pointer where the window system lets programs place windows.
    virtual void centerOnScreen() = 0;
    virtual void showAndFocus() = 0;
    virtual void minimize() = 0;
    virtual void toggleMaximized() = 0;
    virtual bool isMaximized() const = 0;
    virtual void close() = 0;
    virtual void startMove() = 0;
    // `edges` is a Qt::Edges value.
    virtual void startResize(int edges) = 0;

signals:
    void maximizedChanged(bool maximized);
    // The window became active again after it was inactive or minimised; not its first activation.
    void resumed();
};
