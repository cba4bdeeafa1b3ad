#pragma once

#include "api/events_api.h"
#include "models/event.h"
#include "models/ticket_offer.h"
#include "models/ticket_offer_input.h"
#include "screens/events/ticket_offer_sheet.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QStringList>
#include <QVariantList>

#include <chrono>
#include <functional>
#include <optional>

class ChatService;
class DialogHost;
class Preferences;
class Router;
class SnackBarHost;

// The event page's ticket offers: the own offer with its sheet, selling and removing it, the
// other members' open offers and asking a seller for tickets.
class EventTicketOffersState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the event page")
    // "Ticket bearbeiten" with an own offer, else "Ticket anbieten".
    Q_PROPERTY(QString ticketButtonText READ ticketButtonText NOTIFY offersChanged)
    Q_PROPERTY(bool hasOwnOffer READ hasOwnOffer NOTIFY offersChanged)
    // "Angebot: 1 von 2 verfügbar • Vor Ort • 12,50 EUR pro Ticket".
    Q_PROPERTY(QString ownOfferLine READ ownOfferLine NOTIFY offersChanged)
    Q_PROPERTY(bool canMarkSold READ canMarkSold NOTIFY offersChanged)
    // One map per open offer of another member, in order: "name", "avatarUrl", "initial",
    // "detailLine", "active", "mutualText".
    Q_PROPERTY(QVariantList otherOfferRows READ otherOfferRows NOTIFY offersChanged)
    // The open offer sheet; null while closed.
    Q_PROPERTY(TicketOfferSheetState *offerSheet READ offerSheet NOTIFY offerSheetChanged)
    // The entries of the open count sheet; empty while closed.
    Q_PROPERTY(QStringList countChoices READ countChoices NOTIFY countSheetChanged)

public:
    struct Dependencies
    {
        // The events area's calls.
        EventsApi api;
        // Opens the seller's direct chat when the request's answer names none.
        ChatService &chat;
        QPointer<Preferences> preferences;
        Router &router;
        SnackBarHost &snackBars;
        DialogHost &dialogs;
        // Avatar paths of the rows are relative to it.
        QString stationWebsiteUrl;
        // The page's slug, where the seller's chat returns to.
        QString slug;
        // The page's event; none while it loads or failed.
        std::function<std::optional<Event>()> event;
        std::chrono::milliseconds saveTimeout = std::chrono::seconds(15);
    };

    explicit EventTicketOffersState(Dependencies dependencies, QObject *parent = nullptr);

    const QList<TicketOffer> &offers() const { return m_offers; }
    std::optional<TicketOffer> ownOffer() const;
    // Other members' offers with a ticket left: active sellers first, then more mutual friends,
    // the lower price and more tickets.
    QList<TicketOffer> otherOffers() const;

    QString ticketButtonText() const;
    bool hasOwnOffer() const { return ownOffer().has_value(); }
    QString ownOfferLine() const;
    bool canMarkSold() const;
    QVariantList otherOfferRows() const;
    TicketOfferSheetState *offerSheet() const { return m_offerSheet; }
    QStringList countChoices() const { return m_countChoices; }

    // The ticket button: the offer sheet, filled from the own offer.
    Q_INVOKABLE void editOffer();
    Q_INVOKABLE void closeOfferSheet();
    // "Als verkauft markieren": the count sheet, then the sale.
    Q_INVOKABLE void markSold();
    // "Ticketangebot entfernen", at once.
    Q_INVOKABLE void removeOffer();
    // "Anfragen" on the row `index` of `otherOfferRows`.
    Q_INVOKABLE void requestTickets(int index);
    // The count sheet's entry `index` (0 for one ticket).
    Q_INVOKABLE void chooseCount(int index);
    Q_INVOKABLE void closeCountSheet();

    QCoro::Task<> load(QString eventId);
    QCoro::Task<> upsert(Event event, TicketOfferInput input);
    QCoro::Task<> deleteOffer(Event event);
    QCoro::Task<> markOfferSold(Event event, int soldCount);
    // The whole asking flow: sign-in, the count, the warning, the request and the chat.
    QCoro::Task<> contactSeller(Event event, TicketOffer offer);

signals:
    void offersChanged();
    void offerSheetChanged();
    void countSheetChanged();

private:
    void openCountSheet(QStringList choices, std::function<void(int)> chosen);
    void takeSavedOffer(const QString &eventId, const TicketOffer &saved);
    QCoro::Task<> askSeller(Event event, TicketOffer offer, int count);
    void openDirectChat(const QString &chatId, const TicketOffer &offer);

    Dependencies m_deps;
    QList<TicketOffer> m_offers;
    QPointer<TicketOfferSheetState> m_offerSheet;
    QStringList m_countChoices;
    std::function<void(int)> m_countChosen;
};
