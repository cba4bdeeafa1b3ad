#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>

class WindowControl;

// The window's own frame: the title bar's buttons, dragging and double-click maximising, and
// resizing from the edges. The maximised flag follows the window, however it changes.
class WindowFrameState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the root view")
    Q_PROPERTY(bool maximized READ maximized NOTIFY maximizedChanged)
    Q_PROPERTY(QString maximizeTooltip READ maximizeTooltip NOTIFY maximizedChanged)
    Q_PROPERTY(QString maximizeIcon READ maximizeIcon NOTIFY maximizedChanged)
    Q_PROPERTY(int titleBarHeight READ titleBarHeight CONSTANT)
    Q_PROPERTY(int resizeMargin READ resizeMargin CONSTANT)

public:
    static constexpr int titleBarHeight() { return 44; }
    static constexpr int resizeMargin() { return 8; }

    // Without a window control the frame shows but its actions do nothing.
    explicit WindowFrameState(WindowControl *control, QObject *parent = nullptr);

    bool maximized() const { return m_maximized; }
    QString maximizeTooltip() const;
    QString maximizeIcon() const;

    Q_INVOKABLE void minimize();
    Q_INVOKABLE void toggleMaximize();
    Q_INVOKABLE void close();
    Q_INVOKABLE void startMove();
    // `edges` is a Qt::Edges value.
    Q_INVOKABLE void startResize(int edges);

signals:
    void maximizedChanged();

private:
    void setMaximized(bool maximized);

    QPointer<WindowControl> m_control;
    bool m_maximized = false;
};
