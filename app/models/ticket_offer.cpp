/*
 * Reads a ticket offer from a list entry without ever failing: null or missing texts become empty
 * ones, and numbers and flags go through the shared offer helpers. savedOwn reuses the same reader
 * on a patched copy of the save's answer.
 */
#include "models/ticket_offer.h"

#include "utils/json_fields.h"
#include "utils/offer_numbers.h"

namespace {

// Any value but null or a missing one, as text; empty otherwise.
QString textOf(const QJsonValue &value)
{
    return value.isNull() || value.isUndefined() ? QString() : jsonTextForm(value);
}

} // namespace

TicketOffer TicketOffer::fromJson(const QJsonObject &object)
{
    const auto field = [&object](const char *key) { return object.value(QLatin1StringView(key)); };
    TicketOffer offer;
    offer.eventId = textOf(field("event_id"));
    offer.userId = textOf(field("user_id"));
    offer.displayName = textOf(field("display_name"));
    // Unlike the texts above, a null or missing avatar leaves avatarUrl empty rather than holding
    // an empty string.
    if (const QJsonValue avatar = field("avatar_url"); !avatar.isNull() && !avatar.isUndefined())
        offer.avatarUrl = jsonTextForm(avatar);
    offer.transferMethod = textOf(field("transfer_method"));
    offer.priceEur = offerPrice(field("price_eur"));
    // The second argument matches the struct's own default for that count: 1 for both ticket
    // counts and 0 for mutual friends.
    offer.ticketCountTotal = offerCount(field("ticket_count_total"), 1);
    offer.ticketCountAvailable = offerCount(field("ticket_count_available"), 1);
    offer.mutualFriendsCount = offerCount(field("mutual_friends_count"), 0);
    offer.hasActivity = offerFlag(field("has_activity"));
    offer.isMine = offerFlag(field("is_mine"));
    return offer;
}

TicketOffer TicketOffer::savedOwn(const QJsonObject &object)
{
    // The answer is copied and its seller fields are overwritten before parsing, so the server's
    // display name, avatar and flags never reach the result; insert replaces keys that are already
    // present.
    QJsonObject own = object;
    own.insert(QStringLiteral("display_name"), QStringLiteral("Du"));
    own.insert(QStringLiteral("avatar_url"), QJsonValue::Null);
    own.insert(QStringLiteral("is_mine"), true);
    own.insert(QStringLiteral("mutual_friends_count"), 0);
    own.insert(QStringLiteral("has_activity"), true);
    return fromJson(own);
}
