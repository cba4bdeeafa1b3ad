#pragma once

#include <QString>

// The `type` values of a chat message.
namespace MessageType {
inline const QString text = QStringLiteral("text");
inline const QString image = QStringLiteral("image");
inline const QString video = QStringLiteral("video");
inline const QString audio = QStringLiteral("audio");
inline const QString voice = QStringLiteral("voice");
inline const QString file = QStringLiteral("file");
inline const QString system = QStringLiteral("system");
inline const QString beerChip = QStringLiteral("beer_chip");
inline const QString rideRequestCard = QStringLiteral("ride_request_card");
inline const QString ticketOfferCard = QStringLiteral("ticket_offer_card");
inline const QString ticketReviewCard = QStringLiteral("ticket_review_card");
} // namespace MessageType

// The `deletedState` values of a deleted message.
namespace DeletedState {
inline const QString userDeleted = QStringLiteral("user_deleted");
inline const QString moderationRemoved = QStringLiteral("moderation_removed");
// The sender's account is gone; the body stays readable.
inline const QString userGone = QStringLiteral("user_gone");
} // namespace DeletedState
