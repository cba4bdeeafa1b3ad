/*
 * Backs the departure confirmation dialog. It builds the prompt from the travel status, lists a
 * fixed set of answers as buttons, and sends the chosen one through the travel service. It stays
 * busy until the reply arrives and signals finished only on acceptance.
 */
#include "widgets/departure_dialog.h"

#include "services/events/event_travel_service.h"

#include <QPointer>

DepartureDialogState::DepartureDialogState(EventTravelStatus status, EventTravelService &travel,
                                           QObject *parent)
    : QObject(parent), m_status(std::move(status)), m_travel(travel)
{}

QString DepartureDialogState::modeLabel(const std::optional<QString> &mode)
{
    // Comparing the optional with text is false when the optional is empty, so a missing mode
    // reads as the generic label.
    if (mode == QLatin1StringView("car"))
        return QStringLiteral("Auto");
    if (mode == QLatin1StringView("train"))
        return QStringLiteral("Zug");
    if (mode == QLatin1StringView("need_ride"))
        return QStringLiteral("Abholung");
    return QStringLiteral("Anreise");
}

const QList<DepartureDialogState::Choice> &DepartureDialogState::choices()
{
    static const QList<Choice> list{
        {QStringLiteral("+30min"), QStringLiteral("snooze"), 30},
        {QStringLiteral("+1h"), QStringLiteral("snooze"), 60},
        {QStringLiteral("+2h"), QStringLiteral("snooze"), 120},
        {QStringLiteral("Absagen"), QStringLiteral("cancel"), std::nullopt},
        {QStringLiteral("Bestätigen"), QStringLiteral("confirm"), std::nullopt, true},
    };
    return list;
}

QString DepartureDialogState::text() const
{
    // For mode "train" and event id "e1" this reads: Bitte bestätige jetzt deine geplante
    // Zug-Abfahrt für Event e1.
    return QStringLiteral("Bitte bestätige jetzt deine geplante %1-Abfahrt für Event %2.")
        .arg(modeLabel(m_status.mode), m_status.eventId);
}

QVariantList DepartureDialogState::buttons()
{
    QVariantList list;
    for (const Choice &choice : choices())
        list.append(
            QVariantMap{{QStringLiteral("label"), choice.label}, {QStringLiteral("filled"), choice.filled}});
    return list;
}

void DepartureDialogState::choose(int index)
{
    // The index is the button's position in choices(), so 1 sends snooze with 60 minutes; an index
    // out of range is ignored.
    if (m_busy || index < 0 || index >= choices().size())
        return;
    send(choices().at(index));
}

QCoro::Task<> DepartureDialogState::send(Choice choice)
{
    QPointer<DepartureDialogState> self(this);
    // Busy is raised before the await so that a second choose during the request is ignored.
    setBusy(true);
    const bool accepted = co_await m_travel.departureAction(m_status.eventId, choice.action, choice.minutes);
    // The dialog may be destroyed while the request is awaited; nothing is touched then.
    if (!self)
        co_return;
    setBusy(false);
    if (accepted)
        emit finished();
}

void DepartureDialogState::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    emit busyChanged();
}
