#pragma once

#include <QObject>
#include <QQmlEngine>

// Swipe to reply: a drag to the right moves the bubble up to 80 px; letting go at 60 px or more
// asks for a reply. Moves to the left are ignored, so a drag never pulls the bubble back.
class SwipeToReply : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double offset READ offset NOTIFY offsetChanged)

public:
    static constexpr double maxOffset = 80;
    static constexpr double replyOffset = 60;

    using QObject::QObject;

    double offset() const { return m_offset; }

    // One horizontal drag update, in pixels.
    Q_INVOKABLE void dragBy(double delta);
    // The drag ends: a reply when far enough, and the bubble back in place.
    Q_INVOKABLE void finish();

signals:
    void offsetChanged();
    void replyRequested();

private:
    void setOffset(double offset);

    double m_offset = 0;
};
