/*
 * Holds the state of one event's detail page. The page watches the event holder for its slug, and
 * each holder change refreshes m_event. The first time an event id appears, the page also switches
 * to that event's attendance and schedules the status chain: status, attendees, ticket offers,
 * then ride chat. Each awaited step checks that the page still exists before the next one. Three
 * child states (travel lines, ticket offers and travel map) read the page through lambdas and are
 * refreshed by the page's own signals. The RSVP and transport actions take a plan through the
 * askPlan seam and then resolve through the attendance.
 */
#include "screens/events/event_detail_screen.h"

#include "navigation/app_locations.h"
#include "navigation/route_page.h"
#include "navigation/router.h"
#include "navigation/snack_bar_host.h"
#include "platform/preferences.h"
#include "platform/provider_sign_in.h"
#include "platform/url_opener.h"
#include "providers/app_providers.h"
#include "providers/provider_container.h"
#include "screens/events/event_page_values.h"
#include "screens/events/event_share_text.h"
#include "screens/events/event_travel_lines.h"
#include "screens/events/fullscreen_image_screen.h"
#include "screens/events/travel_lines.h"
#include "services/session/signed_in_account.h"
#include "utils/external_link.h"

#include <QTimer>

namespace {

// The event's local calendar day as "yyyy-MM-dd", the form sent as the RSVP's event date.
QString dayOf(const EventDate &date)
{
    return date.toLocalTime().date().toString(QStringLiteral("yyyy-MM-dd"));
}

// Completes when the flyer view leaves the stack; nothing waits for its result.
QCoro::Task<> showFlyer(QPointer<Router> router, FullscreenImageScreenState *viewer)
{
    // The viewer is the sender and the router the context, so the connection ends when either
    // object is destroyed.
    QObject::connect(viewer, &FullscreenImageScreenState::closeRequested, router, [router, viewer] {
        // Another page may lie above the flyer by now: close only the flyer.
        if (router && router->currentPage() && router->currentPage()->state() == viewer)
            router->pop();
    });
    const QUrl view(QStringLiteral("qrc:/Lumtra/screens/events/FullscreenImageScreen.qml"));
    co_await router->pushPage(view, viewer);
}

} // namespace

EventDetailScreenState::EventDetailScreenState(Dependencies dependencies, QString slug, QObject *parent)
    : QObject(parent), m_deps(std::move(dependencies)), m_slug(std::move(slug))
{
    // Defaults are filled before any child state or lambda can read them, because today() calls
    // the clock without checking it.
    if (!m_deps.clock)
        m_deps.clock = &QDateTime::currentDateTime;
    // The default seam opens no wizard: it ignores the attendee and the editing flag and returns
    // the default payload for the start day, so a join goes straight through.
    if (!m_deps.askPlan)
        m_deps.askPlan = [this](std::optional<QDate> startDay, std::optional<EventAttendee>, bool) {
            return defaultPlan(startDay);
        };
    // The child receives lambdas rather than values, so it always reads the page's current event,
    // attendance and user id. It is parented to the page, so the captured `this` outlives it.
    m_travelLines = new EventTravelLinesState({.snackBars = m_deps.snackBars,
                                               .attendance = [this] { return m_attendance.get(); },
                                               .event = [this] { return m_event; },
                                               .past = [this] { return past(); },
                                               .me = [this] { return m_myUserId.value_or(QString()); }},
                                              this);
    // Each of these three signals can change what the lines show, so each one is forwarded to the
    // child's changed.
    for (auto changed : {&EventDetailScreenState::attendeesChanged,
                         &EventDetailScreenState::attendanceChanged, &EventDetailScreenState::eventChanged})
        connect(this, changed, m_travelLines, &EventTravelLinesState::changed);
    // The container's api is made by a factory: its read cannot fail.
    m_ticketOffers = new EventTicketOffersState({.api = *m_deps.providers.read(eventsApiProvider).value(),
                                                 .chat = m_deps.chat,
                                                 .preferences = m_deps.preferences,
                                                 .router = m_deps.router,
                                                 .snackBars = m_deps.snackBars,
                                                 .dialogs = m_deps.dialogs,
                                                 .stationWebsiteUrl = m_deps.stationWebsiteUrl,
                                                 .slug = m_slug,
                                                 .event = [this] { return m_event; }},
                                                this);
    m_travelMap = new EventTravelMapState(
        *this,
        {.event = [this]() -> const std::optional<Event> & { return m_event; },
         .attendees = [this]() -> const QList<EventAttendee> & { return attendees(); },
         .setMapInteracting = [this](bool interacting) { setEventMapInteracting(interacting); }},
        {.geocode = m_deps.geocode, .maps = m_deps.maps, .pictures = PictureFetch(m_deps.network)});
    // The map rebuilds on event and attendee changes, and attendee changes from the attendance
    // also resolve map points.
    connect(this, &EventDetailScreenState::eventChanged, m_travelMap, &EventTravelMapState::rebuild);
    connect(this, &EventDetailScreenState::attendeesChanged, m_travelMap, &EventTravelMapState::rebuild);
    // The lease keeps the event's holder watched for as long as the page lives, and m_listening
    // keeps the subscription.
    m_holder = m_deps.providers.watch(eventDetailProvider, m_slug);
    m_listening = m_holder->listen([this] { eventHolderChanged(); });
    // Runs once right away, so a value the holder already has is shown without waiting for a
    // change.
    eventHolderChanged();
}

bool EventDetailScreenState::loading() const
{
    // Loading counts only before any event exists, so a reload of a shown event keeps the page in
    // place.
    return m_holder->loading() && !m_event;
}

QString EventDetailScreenState::errorText() const
{
    // No error text while a load runs, even if the previous load failed.
    if (m_holder->loading() || !m_holder->error())
        return {};
    return QStringLiteral("Fehler: ") + *m_holder->error();
}

QString EventDetailScreenState::title() const
{
    return m_event ? m_event->title : QString();
}

QString EventDetailScreenState::flyerUrl() const
{
    return m_event ? flyerUrlOf(*m_event).value_or(QString()) : QString();
}

QString EventDetailScreenState::dateText() const
{
    return m_event ? EventPageValues::dateText(*m_event).value_or(QString()) : QString();
}

QString EventDetailScreenState::priceText() const
{
    return m_event ? EventPageValues::priceText(*m_event).value_or(QString()) : QString();
}

bool EventDetailScreenState::past() const
{
    return m_event && EventPageValues::isPast(*m_event, today());
}

QString EventDetailScreenState::venueName() const
{
    return m_event ? m_event->locationName.value_or(QString()) : QString();
}

QString EventDetailScreenState::venueLine() const
{
    return m_event ? EventPageValues::venueLine(*m_event).value_or(QString()) : QString();
}

QString EventDetailScreenState::venueImageUrl() const
{
    if (!m_event)
        return {};
    return EventPageValues::stationUrl(m_deps.stationWebsiteUrl, m_event->locationImageUrl)
        .value_or(QString());
}

QVariantList EventDetailScreenState::bands() const
{
    QVariantList rows;
    if (!m_event)
        return rows;
    // "tappable" uses the same bandLocation check as openBand, so a tappable row always navigates.
    for (const EventBand &band : m_event->bands) {
        rows.append(
            QVariantMap{{QStringLiteral("name"), band.name},
                        {QStringLiteral("tappable"), EventPageValues::bandLocation(band).has_value()}});
    }
    return rows;
}

QString EventDetailScreenState::description() const
{
    return m_event ? m_event->description.value_or(QString()) : QString();
}

QString EventDetailScreenState::participantsText() const
{
    return EventPageValues::participantsText(participantCount());
}

void EventDetailScreenState::openVenue()
{
    if (!m_event)
        return;
    if (const std::optional<QString> location = EventPageValues::venueLocation(*m_event))
        m_deps.router.push(*location);
}

void EventDetailScreenState::openBand(int index)
{
    // The range check guards against an index coming from QML that does not fit the current band
    // list.
    if (!m_event || index < 0 || index >= m_event->bands.size())
        return;
    if (const std::optional<QString> location = EventPageValues::bandLocation(m_event->bands.at(index)))
        m_deps.router.push(*location);
}

void EventDetailScreenState::buyTickets()
{
    if (!m_event || !m_event->ticketUrl || !m_deps.urlOpener)
        return;
    // Only web addresses pass, with mail links refused. Anything else ends here with a debug line
    // and no message to the user.
    const std::optional<QUrl> url = externalLinkUrl(*m_event->ticketUrl, MailLinks::Refused);
    if (!url) {
        qDebug() << "[EventDetailScreen] ticket link is no web address";
        return;
    }
    // The callback may run after the page is gone, so it holds a QPointer and checks it before
    // showing the message.
    const auto noBrowser = [self = QPointer(this)] {
        if (self)
            self->m_deps.snackBars.show(QStringLiteral("Kein Browser gefunden."), true);
    };
    // The same message covers an open refused at once (false) and a failure reported later through
    // the callback.
    if (!m_deps.urlOpener->openUrl(*url, noBrowser))
        noBrowser();
}

void EventDetailScreenState::openFlyer()
{
    if (!m_event)
        return;
    const std::optional<QString> flyer = flyerUrlOf(*m_event);
    if (!flyer)
        return;
    // The viewer is created without a parent, and showFlyer is started without being awaited.
    auto *viewer = new FullscreenImageScreenState(
        {.network = m_deps.network, .snackBars = m_deps.snackBars, .shareSheet = m_deps.shareSheet}, *flyer,
        EventShareText::flyerShareText(*m_event, m_deps.mapsSearchUrl));
    showFlyer(&m_deps.router, viewer);
}

void EventDetailScreenState::rsvpTap()
{
    handleRsvpTap();
}

void EventDetailScreenState::back()
{
    m_deps.router.back(QString(AppLocations::events));
}

bool EventDetailScreenState::showEventChat() const
{
    // After the event is over the chat button shows even for users who did not attend.
    return eventChatId() && (attending() || past());
}

std::optional<QString> EventDetailScreenState::eventChatId() const
{
    return m_attendance ? m_attendance->eventChatId() : std::nullopt;
}

std::optional<QString> EventDetailScreenState::rideChatId() const
{
    if (!m_attendance || !m_attendance->rideChat())
        return std::nullopt;
    return m_attendance->rideChat()->chatId;
}

std::optional<QString> EventDetailScreenState::rideChatTitle() const
{
    if (!m_attendance || !m_attendance->rideChat())
        return std::nullopt;
    return m_attendance->rideChat()->title;
}

const QList<EventAttendee> &EventDetailScreenState::attendees() const
{
    // A static empty list lets the method return a reference when no attendance exists.
    static const QList<EventAttendee> none;
    return m_attendance ? m_attendance->attendees() : none;
}

std::optional<QString> EventDetailScreenState::eventChatLocation() const
{
    const std::optional<QString> chatId = eventChatId();
    if (!chatId || !m_event)
        return std::nullopt;
    // returnTo leads the conversation back to this event's page.
    AppLocations::Query query{{QLatin1StringView("title"), m_event->title},
                              {QLatin1StringView("chatType"), QStringLiteral("event")},
                              {QLatin1StringView("returnTo"), AppLocations::event(m_slug)}};
    if (const std::optional<QString> flyer = flyerUrlOf(*m_event))
        query.append({QLatin1StringView("avatarUrl"), *flyer});
    return AppLocations::chat(*chatId, query);
}

std::optional<QString> EventDetailScreenState::rideChatLocation() const
{
    const std::optional<QString> chatId = rideChatId();
    if (!chatId)
        return std::nullopt;
    const std::optional<QString> chatTitle = rideChatTitle();
    // A stored title is trimmed but kept even when it is empty; the default title is used only
    // when no title is known at all.
    const QString title = chatTitle ? chatTitle->trimmed() : QStringLiteral("🚗 Fahrgemeinschaft");
    return AppLocations::chat(*chatId, {{QLatin1StringView("title"), title},
                                        {QLatin1StringView("chatType"), QStringLiteral("group")},
                                        {QLatin1StringView("returnTo"), AppLocations::event(m_slug)}});
}

void EventDetailScreenState::openEventChat()
{
    if (const std::optional<QString> location = eventChatLocation())
        m_deps.router.go(*location);
}

void EventDetailScreenState::openRideChat()
{
    if (const std::optional<QString> location = rideChatLocation())
        m_deps.router.go(*location);
}

void EventDetailScreenState::eventHolderChanged()
{
    // An error clears the event even if the holder still has a value, so the page shows the error
    // instead of stale data.
    m_event = m_holder->error() ? std::nullopt : m_holder->value();
    emit eventChanged();
    // A refresh of the same event id stops here, so the attendance and the status chain load once
    // per id.
    if (!m_event || m_event->id == m_loadedEventId)
        return;
    m_loadedEventId = m_event->id;
    // Switches the attendance at once, so attendance-based properties follow the new event right
    // away.
    attendanceOf(m_event->id);
    // After the current frame, once per event id.
    QTimer::singleShot(
        0, this, [this, event = *m_event] { loadRsvpStatus(event.id, event.title, flyerUrlOf(event)); });
}

std::optional<QString> EventDetailScreenState::flyerUrlOf(const Event &event) const
{
    return EventPageValues::flyerUrl(m_deps.stationWebsiteUrl, event.flyerPath);
}

QCoro::Task<std::optional<RsvpTransportPayload>>
EventDetailScreenState::defaultPlan(std::optional<QDate> startDay) const
{
    // Without a start day, the default travel day is today by the page's clock.
    co_return RsvpTransportPayload::defaultFor(startDay.value_or(today()));
}

QCoro::Task<> EventDetailScreenState::handleRsvpTap()
{
    if (!m_event)
        co_return;
    // The event is copied before any await, because m_event can change or the page can vanish
    // meanwhile.
    const Event event = *m_event;
    const std::optional<QString> flyer = flyerUrlOf(event);
    // An attendee leaves right away: no plan is asked and none is sent.
    if (attending()) {
        co_await toggleRsvp(event.id, event.title, flyer, event.date, std::nullopt);
        co_return;
    }
    QPointer<EventDetailScreenState> self(this);
    // The seam may keep a wizard open for a long time, and the page can be destroyed meanwhile,
    // hence the self check afterwards.
    const std::optional<RsvpTransportPayload> plan = co_await m_deps.askPlan(startDay(), std::nullopt, false);
    // A dismissed wizard (no plan) ends here without any request.
    if (!self || !plan)
        co_return;
    co_await toggleRsvp(event.id, event.title, flyer, event.date, plan);
}

std::optional<QDate> EventDetailScreenState::startDay() const
{
    if (!m_event || !m_event->date)
        return std::nullopt;
    return m_event->date->toLocalTime().date();
}

std::optional<EventAttendee> EventDetailScreenState::myAttendee() const
{
    // Without a known user id, an empty id is looked up.
    return TravelLines::find(attendees(), m_myUserId.value_or(QString()));
}

void EventDetailScreenState::editTransportTap()
{
    editTransport();
}

QCoro::Task<> EventDetailScreenState::editTransport()
{
    // Does nothing while the attendance reports busy.
    if (!m_event || busy())
        co_return;
    const Event event = *m_event;
    QPointer<EventDetailScreenState> self(this);
    const std::optional<RsvpTransportPayload> plan = co_await m_deps.askPlan(startDay(), myAttendee(), true);
    if (!self || !plan)
        co_return;
    // Uses the copied event, not m_event, which may have changed during the wizard.
    co_await updateTransport(event.id, event.title, flyerUrlOf(event), *plan);
}

QCoro::Task<> EventDetailScreenState::updateTransport(QString eventId, QString eventTitle,
                                                      std::optional<QString> flyer, RsvpTransportPayload plan)
{
    // If eventId differs from the current attendance, this switches the page to that event's
    // attendance.
    EventAttendance *attendance = attendanceOf(eventId);
    if (!attendance || !attendance->hasSession())
        co_return;
    QPointer<EventDetailScreenState> self(this);
    const ApiResult<bool> result = co_await attendance->updateTransport(std::move(plan));
    if (!self)
        co_return;
    if (!result.ok()) {
        m_deps.snackBars.show(result.error(), true);
        co_return;
    }
    m_deps.snackBars.show(QStringLiteral("Anreise aktualisiert"));
    // After a successful update the whole status chain reloads, so attendees and the ride chat
    // reflect the new plan.
    co_await loadRsvpStatus(eventId, eventTitle, flyer);
}

QCoro::Task<> EventDetailScreenState::loadRsvpStatus(QString eventId, QString eventTitle,
                                                     std::optional<QString> flyer)
{
    EventAttendance *attendance = attendanceOf(eventId);
    if (!attendance)
        co_return;
    QPointer<EventDetailScreenState> self(this);
    // A failed status load stops the chain: no attendees, ticket offers or ride chat are loaded.
    const bool loaded = co_await attendance->loadStatus(flyer);
    if (!self || !loaded)
        co_return;
    co_await loadAttendees(eventId);
    if (!self)
        co_return;
    co_await m_ticketOffers->load(eventId);
    // Without a title the ride chat is not looked up.
    if (!self || eventTitle.isEmpty())
        co_return;
    co_await loadRideChat(eventId, eventTitle);
}

EventAttendance *EventDetailScreenState::attendanceOf(const QString &eventId)
{
    // Same id: the current attendance is reused, with no signals.
    if (m_attendance && m_attendance->eventId() == eventId)
        return m_attendance.get();
    // Cuts the old attendance's connections to this page, so its late signals cannot reach the
    // page after the switch.
    if (m_attendance)
        disconnect(m_attendance.get(), nullptr, this, nullptr);
    // The lease may be empty, and then every attendance-based property reads as absent.
    m_attendance = m_deps.providers.watch(eventAttendanceProvider, eventId);
    if (m_attendance) {
        EventAttendance *attendance = m_attendance.get();
        connect(attendance, &EventAttendance::attendanceChanged, this,
                &EventDetailScreenState::attendanceChanged);
        connect(attendance, &EventAttendance::rideChatChanged, this,
                &EventDetailScreenState::rideChatChanged);
        connect(attendance, &EventAttendance::attendeesChanged, this, [this] {
            emit attendeesChanged();
            m_travelMap->resolveAttendeeMapPoints();
        });
    }
    // Emitted even when no attendance was made, so bindings drop the previous event's values.
    emit attendanceChanged();
    emit attendeesChanged();
    emit rideChatChanged();
    return m_attendance.get();
}

QCoro::Task<> EventDetailScreenState::loadAttendees(QString eventId)
{
    // The user id is read again before each attendee load, so myAttendee and the travel lines
    // follow the account now signed in.
    if (m_deps.preferences)
        m_myUserId = SignedInAccount(m_deps.preferences).userId();
    if (EventAttendance *attendance = attendanceOf(eventId))
        co_await attendance->loadAttendees();
}

void EventDetailScreenState::setEventMapInteracting(bool interacting)
{
    // An unchanged value emits nothing.
    if (interacting == m_eventMapInteracting)
        return;
    m_eventMapInteracting = interacting;
    emit eventMapInteractingChanged();
}

QCoro::Task<> EventDetailScreenState::loadRideChat(QString eventId, QString eventTitle)
{
    if (EventAttendance *attendance = attendanceOf(eventId))
        co_await attendance->loadRideChat(eventTitle);
}

QCoro::Task<> EventDetailScreenState::toggleRsvp(QString eventId, QString eventTitle,
                                                 std::optional<QString> flyer,
                                                 std::optional<EventDate> eventDate,
                                                 std::optional<RsvpTransportPayload> plan)
{
    EventAttendance *attendance = attendanceOf(eventId);
    // A missing provider sign-in counts as no account.
    const bool hasAccount = m_deps.providerSignIn && m_deps.providerSignIn->currentUserId().has_value();
    if (!hasAccount || !attendance || !attendance->hasSession()) {
        // After signing in the member comes back here to say yes again; the plan is not kept.
        m_deps.router.push(QString(AppLocations::oauthLogin), AppLocations::event(m_slug));
        co_return;
    }
    QPointer<EventDetailScreenState> self(this);
    // Outlives the page; the attendance reaches the app-wide holders itself.
    SnackBarHost &snackBars = m_deps.snackBars;
    // A named request: g++ 12 frees a braced temporary inside a co_await twice.
    RsvpRequest request{.eventId = eventId,
                        .eventTitle = eventTitle,
                        .flyerUrl = flyer,
                        .eventDate = eventDate ? std::optional<QString>(dayOf(*eventDate)) : std::nullopt,
                        .plan = std::move(plan)};
    // After this await the page may be gone. The error still shows through the reference taken
    // above, but the ticket offers reload only while the page lives.
    const ApiResult<RsvpAnswer> result = co_await attendance->rsvp(std::move(request));
    if (!result.ok())
        snackBars.show(result.error(), true);
    else if (self)
        m_ticketOffers->load(eventId);
}
