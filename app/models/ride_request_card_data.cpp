/*
 * Builds a ride or host request card from a card message body or from a row of the server's
 * open-request list, and derives its German labels. Both readers fill the same fields from
 * differently named keys, camelCase in bodies and snake_case in rows. Both pass the struct's
 * defaults as fallbacks. The three label methods take their texts from wordingOf, so each request
 * type yields one phrase, one pending badge and one action.
 */
#include "models/ride_request_card_data.h"

#include "models/card_body.h"

const QString RideRequestCardData::formatError = QStringLiteral("Invalid request card payload");

namespace {

// The texts of one request type.
struct RideWording
{
    const char16_t *phrase;
    const char16_t *pendingBadge;
    const char16_t *primaryAction;
};

// Sleep, couch and seat offer by their type; every other type reads as a seat request.
RideWording wordingOf(const RideRequestCardData &data)
{
    // The checks run in this order. Any type not matched, including an unknown one, gets the
    // seat-request wording.
    if (data.isHostSleepRequest())
        return {u" fragt nach einem Schlafplatz", u"Schlafplatz-Anfrage", u"Schlafplatz zusagen"};
    if (data.isHostCouchRequest())
        return {u" fragt nach einer Saufcouch", u"Saufcouch-Anfrage", u"Saufcouch zusagen"};
    if (data.isSeatOffer())
        return {u" bietet dir einen Sitzplatz an", u"Sitzplatz-Angebot", u"Sitzplatz annehmen"};
    return {u" fragt nach einem Sitzplatz", u"Mitfahr-Anfrage", u"Sitzplatz anbieten"};
}

} // namespace

std::optional<RideRequestCardData> RideRequestCardData::fromMessageBody(const QString &body, QString *error)
{
    // A body that is not a JSON object returns none, with the error left by cardBodyObject.
    const std::optional<QJsonObject> object = cardBodyObject(body, formatError, error);
    if (!object)
        return std::nullopt;
    const JsonFields fields(*object);
    RideRequestCardData card;
    card.requestId = fields.textForm({"requestId"});
    card.status = fields.textForm({"status"}, card.status);
    card.requestType = fields.textForm({"requestType"}, card.requestType);
    card.event = CardEvent::fromBody(fields);
    card.requesterName = fields.textForm({"requesterName"}, card.requesterName);
    card.targetUserId = fields.textForm({"targetUserId"});
    return card;
}

RideRequestCardData RideRequestCardData::fromApi(const QJsonObject &row)
{
    const JsonFields fields(row);
    RideRequestCardData card;
    card.requestId = fields.textForm({"id"});
    card.status = fields.textForm({"status"}, card.status);
    card.requestType = fields.textForm({"request_type"}, card.requestType);
    card.event = CardEvent::fromRow(fields);
    card.requesterName = fields.textForm({"requester_name"}, card.requesterName);
    card.targetUserId = fields.textForm({"target_user_id"});
    return card;
}

QString RideRequestCardData::titleLine() const
{
    // For example, requester "Jemand" with a sleep request reads "Jemand fragt nach einem
    // Schlafplatz"; the phrase carries its own leading space.
    return requesterName + QString::fromUtf16(wordingOf(*this).phrase);
}

QString RideRequestCardData::badgeLabel() const
{
    // A pending request shows its type's badge. "Accepted" and "declined" share one label across
    // all types, and any other status reads "Anfrage".
    if (isPending())
        return QString::fromUtf16(wordingOf(*this).pendingBadge);
    if (status == QLatin1StringView("accepted"))
        return QStringLiteral("Angenommen");
    if (status == QLatin1StringView("declined"))
        return QStringLiteral("Abgelehnt");
    return QStringLiteral("Anfrage");
}

QString RideRequestCardData::primaryActionLabel() const
{
    return QString::fromUtf16(wordingOf(*this).primaryAction);
}
