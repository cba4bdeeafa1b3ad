#pragma once

#include "api/api_result.h"
#include "api/events_api.h"
#include "models/event_attendee.h"
#include "models/ride_chat.h"
#include "models/rsvp_answer.h"
#include "models/rsvp_request.h"
#include "models/rsvp_transport_payload.h"
#include "models/travel_request.h"
#include "providers/provider_family.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <optional>

class EventRsvpCounts;
class RsvpNotifier;

// The member's attendance of one event below its page: attending, the count, the event chat,
// the attendees and the ride chat, and the requests that change them. Every attendance the
// server reports reaches the app-wide set and both count holders from here, also when the page
// that asked has closed in the meantime.
class EventAttendance : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds loadTimeout{8000};
    static constexpr std::chrono::milliseconds rsvpTimeout{10000};
    static constexpr std::chrono::milliseconds updateTransportTimeout{10000};

    struct Dependencies
    {
        EventsApi api;
        // Kept for the whole run; none in tests that do without.
        QPointer<RsvpNotifier> rsvp;
        // The events list's and home's counts.
        QList<QPointer<EventRsvpCounts>> counts;
    };

    EventAttendance(Dependencies dependencies, QString eventId, QObject *parent = nullptr);

    const QString &eventId() const { return m_eventId; }
    bool hasSession() const { return m_deps.api.hasSession(); }
    bool attending() const { return m_attending; }
    std::optional<QString> eventChatId() const { return m_eventChatId; }
    int participantCount() const { return m_participantCount; }
    // An RSVP or a plan update runs.
    bool busy() const { return m_busy; }
    const QList<EventAttendee> &attendees() const { return m_attendees; }
    const std::optional<RideChat> &rideChat() const { return m_rideChat; }

    // The attendance as the server sees it; false when it gave none (nothing else is loaded then).
    QCoro::Task<bool> loadStatus(std::optional<QString> flyer);
    // Without a session the list empties; failures keep it.
    QCoro::Task<> loadAttendees();
    // Without a session or on any failure the ride chat is cleared.
    QCoro::Task<> loadRideChat(QString eventTitle);

    // Joins with the request's plan or leaves without one; the answer's attendance is taken and
    // the attendees reloaded. The failure's error is the text to show.
    QCoro::Task<ApiResult<RsvpAnswer>> rsvp(RsvpRequest request);
    // Replaces the member's plan.
    QCoro::Task<ApiResult<bool>> updateTransport(RsvpTransportPayload plan);
    QCoro::Task<ApiResult<bool>> requestRide(TravelRequest request);
    QCoro::Task<ApiResult<bool>> requestHost(TravelRequest request);
    QCoro::Task<ApiResult<bool>> removeRider(QString riderUserId);

signals:
    void attendanceChanged();
    void attendeesChanged();
    void rideChatChanged();

private:
    // The app-wide holders learn the answer whether or not this one still exists.
    static void report(const Dependencies &deps, const QString &eventId, const RsvpAnswer &answer);
    void take(const RsvpAnswer &answer);
    void setBusy(bool busy);
    void clearRideChat();

    Dependencies m_deps;
    QString m_eventId;
    bool m_attending = false;
    std::optional<QString> m_eventChatId;
    int m_participantCount = 0;
    bool m_busy = false;
    QList<EventAttendee> m_attendees;
    std::optional<RideChat> m_rideChat;
};

// The attendance of one event by its id; the api is `eventsApiProvider`'s, the holders the
// app-wide ones. Released with its last watcher.
extern const ProviderFamily<EventAttendance, QString> eventAttendanceProvider;
