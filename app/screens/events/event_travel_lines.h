#pragma once

#include "models/event.h"
#include "screens/events/travel_lines.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QSet>
#include <QVariantList>

#include <functional>
#include <optional>

class EventAttendance;
class SnackBarHost;

// The event page's attendee lines and what the user does from them: the action sheet of a line
// or an attendee, ride and host requests, dropping a rider, and the section of sleeping-place
// hosts. Everything is computed from the event's attendance when asked; the page says when it
// changed.
class EventTravelLinesState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the event page")
    // One map per line: "title", "subtitle" and "avatars" (the first three members' "url" and "name").
    Q_PROPERTY(QVariantList lines READ lines NOTIFY changed)
    // "Pennplatz & Saufcouch": shown while attending, not past, and looking for a place or placed.
    Q_PROPERTY(bool showSleepSection READ showSleepSection NOTIFY changed)
    // The note of a user who has a host; empty without one.
    Q_PROPERTY(QString hostNote READ hostNote NOTIFY changed)
    // One map per local with free places: "name", "freeText", "sleepButton", "couchButton".
    Q_PROPERTY(QVariantList hosts READ hosts NOTIFY changed)
    Q_PROPERTY(bool showNoHosts READ showNoHosts NOTIFY changed)
    // The open action sheet's rows: "label" and "icon" ("remove", "bed" or "car"); empty: closed.
    Q_PROPERTY(QVariantList sheetRows READ sheetRows NOTIFY sheetChanged)

public:
    struct Dependencies
    {
        SnackBarHost &snackBars;
        // The event's attendance; null until the event is known.
        std::function<EventAttendance *()> attendance;
        // The page's event; none while it loads or failed.
        std::function<std::optional<Event>()> event;
        std::function<bool()> past;
        // The user's id; empty without one.
        std::function<QString()> me;
    };

    EventTravelLinesState(Dependencies dependencies, QObject *parent);

    QVariantList lines() const;
    bool showSleepSection() const;
    QString hostNote() const;
    QVariantList hosts() const;
    bool showNoHosts() const;
    QVariantList sheetRows() const;

    // A tap on a line: the attendee's actions, or a driver's riders to drop.
    Q_INVOKABLE void tapLine(int index);
    // A row of the open sheet: closes it and runs the row's action.
    Q_INVOKABLE void chooseSheetRow(int index);
    Q_INVOKABLE void closeSheet();
    // A host card's button: "sleep" or "couch".
    Q_INVOKABLE void requestHostFromSection(int index, const QString &kind);

    QCoro::Task<> requestRide(QString targetUserId);
    QCoro::Task<> requestHost(QString targetUserId, QString hostKind);
    QCoro::Task<> removeRider(QString riderUserId, QString riderName);

signals:
    void changed();
    void sheetChanged();

private:
    struct SheetRow
    {
        RideAction action;
        QString targetName;
    };

    QString me() const;
    const QList<EventAttendee> &attendees() const;
    std::optional<EventAttendee> mine() const;
    QList<EventAttendee> hostCandidates() const;
    QString guestHostKind() const;
    void openSheet(QList<SheetRow> rows);

    Dependencies m_deps;
    QList<SheetRow> m_sheet;
    // "kind target" of the requests under way: a second tap would post a second card.
    QSet<QString> m_inFlight;
};
