#pragma once

#include "api/api_result.h"
#include "api/request_cancellation.h"
#include "api/request_helper.h"
#include "models/event_attendee.h"
#include "models/event_travel_status.h"
#include "models/ride_chat.h"
#include "models/ride_request_card_data.h"
#include "models/rsvp_answer.h"
#include "models/rsvp_request.h"
#include "models/rsvp_transport_payload.h"
#include "models/ticket_offer.h"
#include "models/ticket_offer_input.h"
#include "models/ticket_request.h"
#include "models/travel_request.h"

#include <QByteArray>
#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <chrono>
#include <optional>

class AppServer;

// A ticket request the seller's side took: the chat it went to, when the answer names one, and
// the text a failure to open the direct chat shows.
struct TicketRequestAnswer
{
    std::optional<QString> chatId;
    QString failureText;
};

// The REST calls of the events area: RSVP and its status, attendees, ride chat, transport, ride
// and bed requests and their answers, ticket cards, and departures waiting for confirmation.
// A failure's error is the text to show the user; it is empty where there is nothing to show,
// as after a call skipped for want of a session.
class EventsApi
{
public:
    static constexpr std::chrono::milliseconds timeout{8000};

    explicit EventsApi(const AppServer &server);

    // True when a session token is stored; calls that need one are not sent without it.
    bool hasSession() const;

    // The ids of the events the member said yes to ("eventIds"), asked with `token` rather than
    // the one stored at the moment of the call.
    // Fails silently on an answer of another shape.
    QCoro::Task<ApiResult<QStringList>> rsvpList(QString token, std::chrono::milliseconds deadline) const;
    // An event's attendance count as seen by `userId` (empty: anonymous); `token` may be empty.
    // Fails silently on a count of another shape.
    QCoro::Task<ApiResult<int>> rsvpCount(QString eventId, QString userId, QString token,
                                          std::chrono::milliseconds deadline) const;
    // Says yes or no.
    QCoro::Task<ApiResult<RsvpAnswer>> rsvp(RsvpRequest request, std::chrono::milliseconds deadline) const;
    // The member's attendance as the RSVP answer gives it; fails silently.
    QCoro::Task<ApiResult<RsvpAnswer>> rsvpStatus(QString eventId, std::optional<QString> flyer,
                                                  std::chrono::milliseconds deadline) const;
    // Replaces the member's travel plan.
    QCoro::Task<ApiResult<bool>> updateTransport(QString eventId, RsvpTransportPayload plan,
                                                 std::chrono::milliseconds deadline) const;
    // An attendee that cannot be read fails the list, naming the field. The error is empty when
    // the server answered with something else than a list.
    QCoro::Task<ApiResult<QList<EventAttendee>>> attendees(QString eventId,
                                                           std::chrono::milliseconds deadline) const;
    // The member's ride chat; none when the answer names no chat. Fails silently.
    QCoro::Task<ApiResult<std::optional<RideChat>>> rideChat(QString eventId, QString eventTitle,
                                                             std::chrono::milliseconds deadline) const;

    // Asks the driver the request names for a seat.
    QCoro::Task<ApiResult<bool>> requestRide(QString eventId, TravelRequest request) const;
    // Asks the host the request names for a place to sleep.
    QCoro::Task<ApiResult<bool>> requestHost(QString eventId, TravelRequest request) const;
    QCoro::Task<ApiResult<bool>> removeRider(QString eventId, QString riderUserId) const;

    // The open ride and bed requests addressed to the member, in the server's order; any failure
    // gives the empty list.
    QCoro::Task<ApiResult<QList<RideRequestCardData>>>
    pendingRideRequests(RequestCancellation cancellation) const;
    // "accept" or "decline" on a ride or bed request.
    QCoro::Task<ApiResult<bool>> rideRequestAction(QString requestId, QString action,
                                                   std::chrono::milliseconds deadline = timeout) const;
    // "seller_accept", "seller_decline", "buyer_accept" or "buyer_decline".
    QCoro::Task<ApiResult<bool>> ticketOfferAction(QString requestId, QString action,
                                                   std::chrono::milliseconds deadline = timeout) const;
    // "up" or "down".
    QCoro::Task<ApiResult<bool>> ticketReview(QString requestId, QString rating,
                                              std::chrono::milliseconds deadline = timeout) const;

    // The event's ticket offers; fails silently.
    QCoro::Task<ApiResult<QList<TicketOffer>>> ticketOffers(QString eventId) const;
    // Saves the member's offer for the event starting on `eventDay`; the saved own offer when
    // the answer holds one.
    QCoro::Task<ApiResult<std::optional<TicketOffer>>>
    saveTicketOffer(QString eventId, TicketOfferInput input, std::optional<QDate> eventDay,
                    std::chrono::milliseconds deadline) const;
    QCoro::Task<ApiResult<bool>> deleteTicketOffer(QString eventId) const;
    QCoro::Task<ApiResult<bool>> markTicketsSold(QString eventId, int soldCount) const;
    // Asks the seller for tickets. When the answer names no chat, the caller opens the direct
    // chat with the seller (ChatService::requestDirectChat) and reads it with `ticketChatOf`.
    QCoro::Task<ApiResult<TicketRequestAnswer>> requestTickets(QString eventId, TicketRequest request) const;
    // The direct chat opened after a ticket request: a success status with a chat id under
    // "chatId" or "chat_id"; otherwise the request's failure text.
    static ApiResult<QString> ticketChatOf(const std::optional<RequestResult> &opened,
                                           const TicketRequestAnswer &asked);

    // Today's unconfirmed departures; empty without a stored token or on any failure.
    QCoro::Task<QList<EventTravelStatus>> pendingDepartures() const;
    // "confirm", "cancel" or "snooze" (with minutes); true exactly when the server answered 200.
    QCoro::Task<bool> departureAction(QString eventId, QString action, std::optional<int> minutes = {}) const;

private:
    struct Texts
    {
        // Shown when the server refuses without a reason of its own.
        QString refused;
        // Shown when no answer arrives, or one that cannot be read.
        QString network;
    };
    QCoro::Task<ApiResult<bool>> travelPost(QString eventId, QString tail, QByteArray body,
                                            Texts texts) const;
    QCoro::Task<ApiResult<bool>> cardPost(QString path, QJsonObject body, Texts texts,
                                          std::chrono::milliseconds deadline) const;

    const AppServer &m_server;
};
