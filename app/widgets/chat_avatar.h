#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QUrl>
#include <QVariant>

// What a chat avatar shows for its inputs: the address it loads, or else the initials of the
// name, or for a blank name the icon of the chat's kind. It also writes the line about a
// picture that failed to load.
class ChatAvatarContent : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // May be absent (undefined or null), like the chat type.
    Q_PROPERTY(QVariant avatarUrl READ avatarUrl WRITE setAvatarUrl NOTIFY changed)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QVariant chatType READ chatType WRITE setChatType NOTIFY changed)
    // The avatar image provider's address of the picture; empty without one.
    Q_PROPERTY(QUrl source READ source NOTIFY changed)
    Q_PROPERTY(QString initials READ initials NOTIFY changed)
    // Stands in when the name gives no initials.
    Q_PROPERTY(QString fallbackIcon READ fallbackIcon NOTIFY changed)

public:
    using QObject::QObject;

    QVariant avatarUrl() const { return m_avatarUrl; }
    void setAvatarUrl(const QVariant &url);
    QString name() const { return m_name; }
    void setName(const QString &name);
    QVariant chatType() const { return m_chatType; }
    void setChatType(const QVariant &chatType);

    // The address as the server's text resolves; empty for a blank text.
    QString address() const;
    QUrl source() const;
    QString initials() const;
    QString fallbackIcon() const;

    // The picture could not be loaded for `error`.
    Q_INVOKABLE void reportLoadFailure(const QString &error) const;

signals:
    void changed();

private:
    QVariant m_avatarUrl;
    QString m_name;
    QVariant m_chatType;
};
