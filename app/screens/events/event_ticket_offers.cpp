/*
 * Backs the event page's ticket exchange for QML. It keeps the offers loaded for the event and
 * derives the own offer, the sorted other offers and their rows from them. It drives two sheets,
 * the offer editor and a count picker. QML actions open a sheet or start a coroutine; each
 * coroutine calls the events API, checks a QPointer after every await, reports through snack bars
 * and reloads the offers, whose signal refreshes every derived property. The count sheet stores
 * its entries with a callback, and chooseCount hands the picked count to that callback.
 */
#include "screens/events/event_ticket_offers.h"

#include "navigation/app_locations.h"
#include "navigation/dialog_host.h"
#include "navigation/router.h"
#include "navigation/snack_bar_host.h"
#include "platform/preferences.h"
#include "services/chat/chat_service.h"
#include "utils/euro_text.h"
#include "utils/initials.h"
#include "utils/ticket_transfer.h"

#include <algorithm>

namespace {

// "1 Ticket", "3 Tickets".
QString ticketsText(int count)
{
    return QString::number(count) + (count == 1 ? QStringLiteral(" Ticket") : QStringLiteral(" Tickets"));
}

// The entries of a count sheet: one per available ticket, no more than an offer can hold, so a
// count from the server such as 2,000,000,000 builds no endless sheet.
int countSheetEntries(int available)
{
    return qMin(available, TicketOfferSheetState::maxCount);
}

} // namespace

EventTicketOffersState::EventTicketOffersState(Dependencies dependencies, QObject *parent)
    : QObject(parent), m_deps(std::move(dependencies))
{}

std::optional<TicketOffer> EventTicketOffersState::ownOffer() const
{
    // The first offer flagged isMine is the own offer; every own-offer property and action goes
    // through here, so they all agree on it.
    const auto own = std::find_if(m_offers.cbegin(), m_offers.cend(),
                                  [](const TicketOffer &offer) { return offer.isMine; });
    return own == m_offers.cend() ? std::nullopt : std::optional<TicketOffer>(*own);
}

QList<TicketOffer> EventTicketOffersState::otherOffers() const
{
    QList<TicketOffer> others;
    std::copy_if(m_offers.cbegin(), m_offers.cend(), std::back_inserter(others),
                 [](const TicketOffer &offer) { return !offer.isMine && offer.ticketCountAvailable >= 1; });
    // stable_sort keeps the server's order for offers that tie on all four keys. For example, two
    // active sellers with one mutual friend each, asking 10 and 15 euros, list the 10 euro offer
    // first.
    std::stable_sort(others.begin(), others.end(), [](const TicketOffer &a, const TicketOffer &b) {
        if (a.hasActivity != b.hasActivity)
            return a.hasActivity;
        if (a.mutualFriendsCount != b.mutualFriendsCount)
            return a.mutualFriendsCount > b.mutualFriendsCount;
        if (a.priceEur != b.priceEur)
            return a.priceEur < b.priceEur;
        return a.ticketCountAvailable > b.ticketCountAvailable;
    });
    return others;
}

QString EventTicketOffersState::ticketButtonText() const
{
    return hasOwnOffer() ? QStringLiteral("Ticket bearbeiten") : QStringLiteral("Ticket anbieten");
}

QString EventTicketOffersState::ownOfferLine() const
{
    const std::optional<TicketOffer> own = ownOffer();
    if (!own)
        return {};
    // The counts fill %1 and %2; both labels go into a single arg call, so a "%" inside a label is
    // not read as a placeholder.
    return QStringLiteral("Angebot: %1 von %2 verfügbar • %3 • %4")
        .arg(own->ticketCountAvailable)
        .arg(own->ticketCountTotal)
        .arg(ticketTransferLabel(own->transferMethod), ticketPriceText(own->priceEur));
}

bool EventTicketOffersState::canMarkSold() const
{
    const std::optional<TicketOffer> own = ownOffer();
    return own && own->ticketCountAvailable >= 1;
}

QVariantList EventTicketOffersState::otherOfferRows() const
{
    QVariantList rows;
    for (const TicketOffer &offer : otherOffers()) {
        // An avatar path that does not start with "http" gets the station website in front of it;
        // a blank or whitespace-only avatar stays empty.
        QString avatar = offer.avatarUrl.value_or(QString()).trimmed();
        if (!avatar.isEmpty() && !avatar.startsWith(QLatin1StringView("http")))
            avatar = m_deps.stationWebsiteUrl + avatar;
        const QString initial = initialOf(offer.displayName);
        rows.append(QVariantMap{
            {QStringLiteral("name"), offer.displayName},
            {QStringLiteral("avatarUrl"), avatar},
            {QStringLiteral("initial"), initial.isEmpty() ? QStringLiteral("?") : initial},
            {QStringLiteral("detailLine"), ticketsText(offer.ticketCountAvailable) + QStringLiteral(" • ") +
                                               ticketTransferLabel(offer.transferMethod) +
                                               QStringLiteral(" • ") + ticketPriceText(offer.priceEur)},
            {QStringLiteral("active"), offer.hasActivity},
            {QStringLiteral("mutualText"),
             offer.mutualFriendsCount > 0
                 ? QString::number(offer.mutualFriendsCount) + QStringLiteral(" gemeinsame Kontakte")
                 : QString()},
        });
    }
    return rows;
}

void EventTicketOffersState::editOffer()
{
    // Without a loaded event there is nothing to save against, so no sheet opens.
    if (!m_deps.event())
        return;
    // Any open sheet is closed first, so only one sheet exists at a time.
    closeOfferSheet();
    m_offerSheet = new TicketOfferSheetState({.snackBars = m_deps.snackBars,
                                              .onSave =
                                                  [this](TicketOfferInput input) {
                                                      // The event is fetched again at save time, so the
                                                      // offer is saved against the page's event as it is
                                                      // then.
                                                      closeOfferSheet();
                                                      if (const std::optional<Event> event = m_deps.event())
                                                          upsert(*event, std::move(input));
                                                  }},
                                             ownOffer(), this);
    emit offerSheetChanged();
}

void EventTicketOffersState::closeOfferSheet()
{
    if (!m_offerSheet)
        return;
    // The sheet's own button may be what closes it.
    m_offerSheet->deleteLater();
    m_offerSheet = nullptr;
    emit offerSheetChanged();
}

void EventTicketOffersState::markSold()
{
    const std::optional<TicketOffer> own = ownOffer();
    if (!own || own->ticketCountAvailable < 1)
        return;
    QStringList choices;
    // Entry i offers i tickets, up to the countSheetEntries cap; chooseCount later turns the
    // picked index back into index + 1 tickets.
    for (int count = 1; count <= countSheetEntries(own->ticketCountAvailable); ++count)
        choices.append(ticketsText(count) + QStringLiteral(" als verkauft markieren"));
    openCountSheet(choices, [this](int count) {
        if (const std::optional<Event> event = m_deps.event())
            markOfferSold(*event, count);
    });
}

void EventTicketOffersState::removeOffer()
{
    // The offer is removed without asking for confirmation.
    if (const std::optional<Event> event = m_deps.event())
        deleteOffer(*event);
}

void EventTicketOffersState::requestTickets(int index)
{
    // The index is looked up in a fresh otherOffers(), which has the same order that
    // otherOfferRows builds its rows from.
    const QList<TicketOffer> others = otherOffers();
    const std::optional<Event> event = m_deps.event();
    if (!event || index < 0 || index >= others.size())
        return;
    contactSeller(*event, others.at(index));
}

void EventTicketOffersState::chooseCount(int index)
{
    if (index < 0 || index >= m_countChoices.size())
        return;
    // The callback is copied before closeCountSheet clears m_countChosen, so it can still run
    // afterwards and may open a new sheet itself.
    const std::function<void(int)> chosen = m_countChosen;
    closeCountSheet();
    chosen(index + 1);
}

void EventTicketOffersState::closeCountSheet()
{
    // Closing a sheet that is already closed emits nothing.
    if (m_countChoices.isEmpty())
        return;
    m_countChoices.clear();
    m_countChosen = nullptr;
    emit countSheetChanged();
}

void EventTicketOffersState::openCountSheet(QStringList choices, std::function<void(int)> chosen)
{
    m_countChoices = std::move(choices);
    m_countChosen = std::move(chosen);
    emit countSheetChanged();
}

QCoro::Task<> EventTicketOffersState::load(QString eventId)
{
    // self is taken before the first await, so the code can tell afterwards whether the state was
    // destroyed while waiting.
    QPointer<EventTicketOffersState> self(this);
    // Without a session no offers are shown and no request is made.
    if (!m_deps.api.hasSession()) {
        m_offers.clear();
        emit offersChanged();
        co_return;
    }
    ApiResult<QList<TicketOffer>> result = co_await m_deps.api.ticketOffers(eventId);
    // A failed load keeps the previous offers rather than clearing them.
    if (!self || !result.ok())
        co_return;
    m_offers = std::move(result.value());
    emit offersChanged();
}

QCoro::Task<> EventTicketOffersState::upsert(Event event, TicketOfferInput input)
{
    if (!m_deps.api.hasSession()) {
        m_deps.router.push(QString(AppLocations::oauthLogin));
        co_return;
    }
    QPointer<EventTicketOffersState> self(this);
    // The event's local day is sent along, or none when the event has no date.
    const std::optional<QDate> eventDay =
        event.date ? std::optional<QDate>(event.date->toLocalTime().date()) : std::nullopt;
    const ApiResult<std::optional<TicketOffer>> result =
        co_await m_deps.api.saveTicketOffer(event.id, input, eventDay, m_deps.saveTimeout);
    if (!self)
        co_return;
    if (result.ok()) {
        // When the save answer carries the offer, it replaces the local own offer at once, before
        // the reload below returns.
        if (result.value())
            takeSavedOffer(event.id, *result.value());
        m_deps.snackBars.show(QStringLiteral("Ticketangebot gespeichert"), SnackBarHost::Kind::Success);
        // The reload is started but not awaited, so the success snack bar does not wait for it.
        load(event.id);
    } else {
        m_deps.snackBars.show(result.error(), true);
    }
}

void EventTicketOffersState::takeSavedOffer(const QString &eventId, const TicketOffer &saved)
{
    // Every own offer for this event is dropped before the saved one is added, so no older own
    // copy for this event stays beside it.
    m_offers.removeIf(
        [&eventId](const TicketOffer &offer) { return offer.isMine && offer.eventId == eventId; });
    m_offers.append(saved);
    emit offersChanged();
}

QCoro::Task<> EventTicketOffersState::deleteOffer(Event event)
{
    if (!m_deps.api.hasSession())
        co_return;
    QPointer<EventTicketOffersState> self(this);
    const ApiResult<bool> result = co_await m_deps.api.deleteTicketOffer(event.id);
    if (!self)
        co_return;
    if (result.ok()) {
        m_deps.snackBars.show(QStringLiteral("Ticketangebot entfernt"), SnackBarHost::Kind::Success);
        load(event.id);
        co_return;
    }
    m_deps.snackBars.show(result.error(), true);
}

QCoro::Task<> EventTicketOffersState::markOfferSold(Event event, int soldCount)
{
    if (!m_deps.api.hasSession())
        co_return;
    QPointer<EventTicketOffersState> self(this);
    const ApiResult<bool> result = co_await m_deps.api.markTicketsSold(event.id, soldCount);
    if (!self)
        co_return;
    if (result.ok()) {
        m_deps.snackBars.show(ticketsText(soldCount) + QStringLiteral(" als verkauft markiert"),
                              SnackBarHost::Kind::Success);
        load(event.id);
        co_return;
    }
    m_deps.snackBars.show(result.error(), true);
}

QCoro::Task<> EventTicketOffersState::contactSeller(Event event, TicketOffer offer)
{
    if (!m_deps.api.hasSession()) {
        m_deps.router.push(QString(AppLocations::oauthLogin));
        co_return;
    }
    // With one ticket or none left, the count sheet is skipped and one ticket is asked for
    // directly.
    if (offer.ticketCountAvailable <= 1) {
        co_await askSeller(std::move(event), std::move(offer), 1);
        co_return;
    }
    QStringList choices;
    for (int count = 1; count <= countSheetEntries(offer.ticketCountAvailable); ++count)
        choices.append(ticketsText(count) + QStringLiteral(" anfragen"));
    // The callback holds copies of the event and the offer, so the request uses them as they were
    // when the sheet opened, even if the offers reload in between.
    openCountSheet(choices, [this, event, offer](int count) { askSeller(event, offer, count); });
}

QCoro::Task<> EventTicketOffersState::askSeller(Event event, TicketOffer offer, int count)
{
    QPointer<EventTicketOffersState> self(this);
    ConfirmDialog warning{
        .title = QStringLiteral("Vorsicht beim Ticketkauf"),
        .text =
            QStringLiteral("Kaufe Tickets nur von szenebekannten Menschen. Im Zweifel lieber die Finger "
                           "davon lassen.\n\nBesonders vorsichtig sein, wenn es keine gemeinsamen Freunde "
                           "oder keine erkennbare Aktivität des Anbieters in der App gibt."),
        .cancelLabel = QStringLiteral("Abbrechen"),
        .confirmLabel = QStringLiteral("Trotzdem ") + ticketsText(count) + QStringLiteral(" anfragen")};
    // Nothing is sent unless the buyer confirms the warning; a cancelled dialog ends the flow with
    // no message.
    const bool confirmed = co_await m_deps.dialogs.confirm(std::move(warning));
    if (!self || !confirmed)
        co_return;

    TicketRequest request{.sellerUserId = offer.userId, .ticketCount = count, .event = event};
    const ApiResult<TicketRequestAnswer> asked =
        co_await m_deps.api.requestTickets(event.id, std::move(request));
    if (!self)
        co_return;
    if (!asked.ok()) {
        m_deps.snackBars.show(asked.error(), true);
        co_return;
    }
    // chatId starts as a failure carrying the answer's failure text. It becomes a success when the
    // answer names a chat; otherwise ticketChatOf derives the result from the attempt to open a
    // direct chat with the seller.
    ApiResult<QString> chatId = ApiResult<QString>::failure(asked.value().failureText);
    if (asked.value().chatId) {
        chatId = ApiResult<QString>::success(*asked.value().chatId);
    } else {
        QCoro::Task<std::optional<RequestResult>> opening =
            m_deps.chat.requestDirectChat(offer.userId, EventsApi::timeout);
        const std::optional<RequestResult> opened = co_await opening;
        if (!self)
            co_return;
        chatId = EventsApi::ticketChatOf(opened, asked.value());
    }
    if (chatId.ok())
        openDirectChat(chatId.value(), offer);
    else
        m_deps.snackBars.show(chatId.error(), true);
}

void EventTicketOffersState::openDirectChat(const QString &chatId, const TicketOffer &offer)
{
    // The chat's returnTo leads back to this event page through its slug.
    m_deps.router.go(
        AppLocations::chat(chatId, {{QLatin1StringView("chatType"), QStringLiteral("direct")},
                                    {QLatin1StringView("title"), offer.displayName},
                                    {QLatin1StringView("returnTo"), AppLocations::event(m_deps.slug)}}));
}
