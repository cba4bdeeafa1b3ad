/*
 * Runs the answers given on chat cards through `EventsApi`, each with the deadline set at
 * construction, and turns every `ApiResult<bool>` into a `CardActionOutcome`.
 */
#include "services/events/card_action_service.h"

namespace {

// Success gives `ok` with empty text. Any failure gives `ok` false plus the result's error text to
// show.
CardActionOutcome outcomeOf(const ApiResult<bool> &result)
{
    return result.ok() ? CardActionOutcome{.ok = true} : CardActionOutcome{.text = result.error()};
}

} // namespace

CardActionService::CardActionService(const AppServer &server, std::chrono::milliseconds deadline)
    : m_api(server), m_deadline(deadline)
{}

QCoro::Task<CardActionOutcome> CardActionService::rideRequestAction(QString requestId, QString action) const
{
    co_return outcomeOf(
        co_await m_api.rideRequestAction(std::move(requestId), std::move(action), m_deadline));
}

QCoro::Task<CardActionOutcome> CardActionService::ticketOfferAction(QString requestId, QString action) const
{
    co_return outcomeOf(
        co_await m_api.ticketOfferAction(std::move(requestId), std::move(action), m_deadline));
}

QCoro::Task<CardActionOutcome> CardActionService::ticketReview(QString requestId, QString rating) const
{
    co_return outcomeOf(co_await m_api.ticketReview(std::move(requestId), std::move(rating), m_deadline));
}
