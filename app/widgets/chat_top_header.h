#pragma once

#include <QColor>
#include <QObject>
#include <QQmlEngine>
#include <QString>

// What the floating page header's radio and call buttons show for the radio state and the
// chat's call.
class ChatTopHeaderContent : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isPlaying READ isPlaying WRITE setIsPlaying NOTIFY changed)
    Q_PROPERTY(bool isLoading READ isLoading WRITE setIsLoading NOTIFY changed)
    Q_PROPERTY(bool callActive READ callActive WRITE setCallActive NOTIFY changed)
    // While the radio loads, a spinner stands in for the play or pause mark.
    Q_PROPERTY(bool radioSpinner READ radioSpinner NOTIFY changed)
    Q_PROPERTY(QString radioMark READ radioMark NOTIFY changed)
    Q_PROPERTY(QString radioTooltip READ radioTooltip NOTIFY changed)
    Q_PROPERTY(QString callIcon READ callIcon NOTIFY changed)
    Q_PROPERTY(QColor callIconColor READ callIconColor NOTIFY changed)

public:
    using QObject::QObject;

    bool isPlaying() const { return m_isPlaying; }
    void setIsPlaying(bool playing);
    bool isLoading() const { return m_isLoading; }
    void setIsLoading(bool loading);
    bool callActive() const { return m_callActive; }
    void setCallActive(bool active);

    bool radioSpinner() const { return m_isLoading; }
    QString radioMark() const;
    QString radioTooltip() const;
    QString callIcon() const;
    QColor callIconColor() const;

signals:
    void changed();

private:
    bool m_isPlaying = false;
    bool m_isLoading = false;
    bool m_callActive = false;
};
