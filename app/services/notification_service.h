#pragma once

#include <QObject>
#include <QVariantMap>

// Where taps on notifications arrive. The desktop program shows no system notifications, so
// nothing emits `onTap` here; the root view listens for the whole run all the same.
class NotificationService : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    static NotificationService &instance();

signals:
    // One tap: "action" and, for a chat, "chatId" (texts).
    void onTap(const QVariantMap &data);
};
