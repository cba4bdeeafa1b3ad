/*
 * Turns a payload into a tap map: "chat:42" gives action "chat" and chatId "42"; "settings" gives
 * action "settings".
 */
#include "services/notification_service.h"

void NotificationService::handleTap(const QString &payload)
{
    static const QString chatPrefix = QStringLiteral("chat:");
    const QString action = QStringLiteral("action");
    if (payload.startsWith(chatPrefix))
        emit onTap(
            {{action, QStringLiteral("chat")}, {QStringLiteral("chatId"), payload.mid(chatPrefix.size())}});
    else
        emit onTap({{action, payload}});
}
