#pragma once

#include "platform/window_control.h"

#include <QStringList>

// Records every call, in order, as "name" or "name(argument)"; the maximised flag is the
// test's to set (setMaximized also sends the window's event, as a real window would).
class FakeWindowControl : public WindowControl
{
    Q_OBJECT
public:
    using WindowControl::WindowControl;

    void setFrameless(bool frameless) override;
    void setTitle(const QString &title) override;
    void setSize(const QSize &size) override;
    void setMinimumSize(const QSize &size) override;
    void setBackgroundColor(const QColor &color) override;
    void restoreNormal() override;
    void centerOnScreen() override;
    void showAndFocus() override;
    void minimize() override;
    void toggleMaximized() override;
    bool isMaximized() const override { return maximized; }
    void close() override;
    void startMove() override;
    void startResize(int edges) override;

    void setMaximized(bool value);

    QStringList calls;
    bool maximized = false;
};
