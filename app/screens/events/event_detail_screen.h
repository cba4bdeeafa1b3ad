#pragma once

#include "models/event.h"
#include "models/event_attendee.h"
#include "models/rsvp_transport_payload.h"
#include "providers/async_holder.h"
#include "providers/event_attendance.h"
#include "providers/events_provider.h"
#include "providers/provider_lease.h"
#include "screens/events/event_ticket_offers.h"
#include "screens/events/event_travel_lines.h"
#include "screens/events/event_travel_map.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QVariantList>

#include <chrono>
#include <functional>
#include <optional>

class ChatService;
class DialogHost;
class QNetworkAccessManager;
class MapEnvironment;
class ShareSheet;
class Preferences;
class ProviderContainer;
class ProviderSignIn;
class Router;
class SnackBarHost;
class UrlOpener;

// One event's page: the event from its holder and, from the event's attendance below the page,
// the user's attendance with the event's chat, the attendees and the ride chat, and the join or
// leave.
class EventDetailScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the route table")
    Q_PROPERTY(bool loading READ loading NOTIFY eventChanged)
    // "Fehler: " and the error; empty unless the load failed.
    Q_PROPERTY(QString errorText READ errorText NOTIFY eventChanged)
    Q_PROPERTY(bool hasEvent READ hasEvent NOTIFY eventChanged)
    Q_PROPERTY(QString title READ title NOTIFY eventChanged)
    Q_PROPERTY(QString flyerUrl READ flyerUrl NOTIFY eventChanged)
    Q_PROPERTY(QString dateText READ dateText NOTIFY eventChanged)
    Q_PROPERTY(QString priceText READ priceText NOTIFY eventChanged)
    Q_PROPERTY(bool past READ past NOTIFY eventChanged)
    // The "LOCATION" card: every event read from the server has one, its name possibly empty.
    Q_PROPERTY(bool showVenue READ showVenue NOTIFY eventChanged)
    Q_PROPERTY(QString venueName READ venueName NOTIFY eventChanged)
    // Road and city; empty without a city.
    Q_PROPERTY(QString venueLine READ venueLine NOTIFY eventChanged)
    Q_PROPERTY(QString venueImageUrl READ venueImageUrl NOTIFY eventChanged)
    // One map per band: "name", and "tappable" when it has a page.
    Q_PROPERTY(QVariantList bands READ bands NOTIFY eventChanged)
    Q_PROPERTY(QString description READ description NOTIFY eventChanged)
    Q_PROPERTY(bool hasTicketLink READ hasTicketLink NOTIFY eventChanged)
    Q_PROPERTY(bool attending READ attending NOTIFY attendanceChanged)
    Q_PROPERTY(int participantCount READ participantCount NOTIFY attendanceChanged)
    Q_PROPERTY(QString participantsText READ participantsText NOTIFY attendanceChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY attendanceChanged)
    // "Event-Chat öffnen": a known chat, and the user attends or the event is over.
    Q_PROPERTY(bool showEventChat READ showEventChat NOTIFY attendanceChanged)
    // "Fahrgemeinschaft-Chat öffnen": a known ride chat while the user attends.
    Q_PROPERTY(bool showRideChat READ showRideChat NOTIFY rideChatChanged)
    // "Anreise bearbeiten": while attending an event that is not over.
    Q_PROPERTY(bool showEditTransport READ showEditTransport NOTIFY attendanceChanged)
    // The attendee lines, their actions and the sleeping-place section.
    Q_PROPERTY(EventTravelLinesState *travelLines READ travelLines CONSTANT)
    Q_PROPERTY(EventTicketOffersState *ticketOffers READ ticketOffers CONSTANT)
    Q_PROPERTY(EventTravelMapState *travelMap READ travelMap CONSTANT)
    // A pointer is down on the travel map: the page does not scroll meanwhile.
    Q_PROPERTY(bool eventMapInteracting READ eventMapInteracting NOTIFY eventMapInteractingChanged)

public:
    // Asks for a travel plan, given the event's start day and, when editing, the user's attendee
    // entry; none: the user dismissed it.
    using PlanSeam = std::function<QCoro::Task<std::optional<RsvpTransportPayload>>(
        std::optional<QDate> startDay, std::optional<EventAttendee> initial, bool editing)>;

    struct Dependencies
    {
        // The event, its attendance and the events area's calls.
        ProviderContainer &providers;
        // Opens a seller's direct chat from the ticket offers.
        ChatService &chat;
        QPointer<Preferences> preferences;
        Router &router;
        SnackBarHost &snackBars;
        // The warning before asking a seller for tickets.
        DialogHost &dialogs;
        // None counts as no provider account.
        QPointer<ProviderSignIn> providerSignIn;
        // Opens the ticket link; none: the link opens nothing.
        QPointer<UrlOpener> urlOpener;
        // The flyer view's download and sharing; none: sharing fails.
        QNetworkAccessManager &network;
        QPointer<ShareSheet> shareSheet;
        // The share text's map link.
        QString mapsSearchUrl;
        QString stationWebsiteUrl;
        // None: the plan the wizard starts from.
        PlanSeam askPlan = {};
        // "Now", for past events and the default travel day; none: the system's clock.
        std::function<QDateTime()> clock = {};
        // Places the attendees' start texts; none: only stored points are shown.
        GeocodeFreeText geocode = {};
        // None: the travel map is not made.
        MapEnvironment *maps = nullptr;
    };

    EventDetailScreenState(Dependencies dependencies, QString slug, QObject *parent = nullptr);

    bool loading() const;
    QString errorText() const;
    bool hasEvent() const { return m_event.has_value(); }
    const std::optional<Event> &event() const { return m_event; }
    EventTravelLinesState *travelLines() const { return m_travelLines; }
    QString title() const;
    QString flyerUrl() const;
    QString dateText() const;
    QString priceText() const;
    bool past() const;
    bool showVenue() const { return m_event && m_event->locationName; }
    QString venueName() const;
    QString venueLine() const;
    QString venueImageUrl() const;
    QVariantList bands() const;
    QString description() const;
    bool hasTicketLink() const { return m_event && m_event->ticketUrl; }
    QString participantsText() const;
    bool attending() const { return m_attendance && m_attendance->attending(); }
    int participantCount() const { return m_attendance ? m_attendance->participantCount() : 0; }
    bool busy() const { return m_attendance && m_attendance->busy(); }
    std::optional<QString> eventChatId() const;
    std::optional<QString> rideChatId() const;
    std::optional<QString> rideChatTitle() const;
    std::optional<QString> myUserId() const { return m_myUserId; }
    const QList<EventAttendee> &attendees() const;
    bool showEventChat() const;
    bool showRideChat() const { return rideChatId() && attending(); }
    bool showEditTransport() const { return attending() && !past(); }
    // The user's own entry among the attendees; none without a user id.
    std::optional<EventAttendee> myAttendee() const;
    // The conversation locations of the two chat buttons; none without the chat.
    std::optional<QString> eventChatLocation() const;
    std::optional<QString> rideChatLocation() const;
    EventTicketOffersState *ticketOffers() const { return m_ticketOffers; }
    EventTravelMapState *travelMap() const { return m_travelMap; }
    bool eventMapInteracting() const { return m_eventMapInteracting; }
    void setEventMapInteracting(bool interacting);

    // The RSVP button: leaves at once, or asks for a plan and joins with it.
    Q_INVOKABLE void rsvpTap();
    Q_INVOKABLE void back();
    // Push the venue's or the band's page; nothing without one.
    Q_INVOKABLE void openVenue();
    Q_INVOKABLE void openBand(int index);
    // "Tickets kaufen": web addresses only, the link is server data.
    Q_INVOKABLE void buyTickets();
    // Pushes the flyer view over the whole window.
    Q_INVOKABLE void openFlyer();
    // Both replace the location with the conversation.
    Q_INVOKABLE void openEventChat();
    Q_INVOKABLE void openRideChat();
    // "Anreise bearbeiten": the wizard with the user's plan, then the update.
    Q_INVOKABLE void editTransportTap();

    QCoro::Task<> handleRsvpTap();
    QCoro::Task<> editTransport();
    QCoro::Task<> updateTransport(QString eventId, QString eventTitle, std::optional<QString> flyer,
                                  RsvpTransportPayload plan);
    QCoro::Task<> loadRsvpStatus(QString eventId, QString eventTitle, std::optional<QString> flyer);
    QCoro::Task<> loadAttendees(QString eventId);
    QCoro::Task<> loadRideChat(QString eventId, QString eventTitle);
    QCoro::Task<> toggleRsvp(QString eventId, QString eventTitle, std::optional<QString> flyer,
                             std::optional<EventDate> eventDate, std::optional<RsvpTransportPayload> plan);

signals:
    void eventChanged();
    void attendanceChanged();
    void attendeesChanged();
    void rideChatChanged();
    void eventMapInteractingChanged();

private:
    void eventHolderChanged();
    std::optional<QString> flyerUrlOf(const Event &event) const;
    QCoro::Task<std::optional<RsvpTransportPayload>> defaultPlan(std::optional<QDate> startDay) const;
    std::optional<QDate> startDay() const;
    // The attendance of `eventId`, watched from now on; null when it cannot be made.
    EventAttendance *attendanceOf(const QString &eventId);
    QDate today() const { return m_deps.clock().toLocalTime().date(); }

    Dependencies m_deps;
    QString m_slug;
    ProviderLease<EventDetailHolder> m_holder;
    AsyncHolder::Listening m_listening;
    std::optional<Event> m_event;

    ProviderLease<EventAttendance> m_attendance;
    std::optional<QString> m_myUserId;
    std::optional<QString> m_loadedEventId;
    EventTravelLinesState *m_travelLines = nullptr;
    EventTicketOffersState *m_ticketOffers = nullptr;
    EventTravelMapState *m_travelMap = nullptr;
    bool m_eventMapInteracting = false;
};
