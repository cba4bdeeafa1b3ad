#pragma once

#include <QObject>
#include <QVariantMap>

// Where taps on notifications arrive. The desktop program shows no system notifications, so
// nothing taps here yet; the root view listens for the whole run all the same.
class NotificationService : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // The one wired to the real platform; defined in app/app/app_wiring.cpp.
    static NotificationService &instance();

    // Turns a notification's payload into a tap: "chat:<id>" opens that chat, any other payload
    // is the tap's action.
    void handleTap(const QString &payload);

signals:
    // One tap: "action" and, for a chat, "chatId" (texts).
    void onTap(const QVariantMap &data);
};
