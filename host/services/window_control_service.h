/*
 * Declares the WindowControl that forwards to one Quick window, held through a QPointer.
 */
#pragma once

#include "platform/window_control.h"

#include <QPointer>
#include <QQuickWindow>

class WindowControlService : public WindowControl
{
    Q_OBJECT
public:
    explicit WindowControlService(QQuickWindow *window, QObject *parent = nullptr);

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
    bool isMaximized() const override;
    void close() override;
    void startMove() override;
    void startResize(int edges) override;

private:
    // Reports `resumed` when the window is back in front after having been away.
    void followActivation();

    QPointer<QQuickWindow> m_window;
    // Set the first time the window is in front; before that, leaving the front does not count.
    bool m_everActive = false;
    // Set on leaving the front after that, and cleared when resumed is emitted.
    bool m_away = false;
};
