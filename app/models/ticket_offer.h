#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// One member's offer of tickets for an event, as the offer list carries it.
struct TicketOffer
{
    QString eventId;
    // The seller.
    QString userId;
    QString displayName;
    std::optional<QString> avatarUrl;
    QString transferMethod;
    double priceEur = 0;
    int ticketCountTotal = 1;
    int ticketCountAvailable = 1;
    int mutualFriendsCount = 0;
    // The seller is active in the app.
    bool hasActivity = false;
    // The offer belongs to the signed-in user.
    bool isMine = false;

    // Numbers and flags arrive as numbers, texts or booleans alike; nothing fails.
    static TicketOffer fromJson(const QJsonObject &object);
    // The member's own offer as the save answers it: shown as "Du", active, nothing mutual.
    static TicketOffer savedOwn(const QJsonObject &object);

    bool operator==(const TicketOffer &) const = default;
};
