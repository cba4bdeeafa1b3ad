/*
 * Base state for the band and venue pages. On each holder change it clears its error, readiness
 * and event lists and rebuilds them from the latest answer. The events are read and sorted first,
 * then the subclass reads its record, and only then are the events split at today and the page
 * marked ready.
 */
#include "screens/places/detail_page_state.h"

#include "navigation/app_locations.h"
#include "navigation/router.h"
#include "platform/url_opener.h"
#include "utils/event_days.h"
#include "utils/external_link.h"
#include "utils/json_fields.h"

#include <QDebug>

namespace {

QVariantList recordsOf(const QList<Event> &events)
{
    QVariantList records;
    for (const Event &event : events)
        records.append(QVariant::fromValue(event));
    return records;
}

} // namespace

DetailPageState::DetailPageState(Dependencies deps, QObject *parent)
    : QObject(parent), m_deps(std::move(deps))
{}

void DetailPageState::watch(ProviderLease<PageHolder> holder)
{
    m_holder = std::move(holder);
    if (m_holder)
        m_listening = m_holder->listen([this] { rebuild(); });
    // rebuild also runs right away, so an answer the holder already has shows without waiting for
    // a change.
    rebuild();
}

bool DetailPageState::loading() const
{
    // Only a first load counts: when a value or an error is already at hand, a reload shows it
    // instead of a spinner.
    return m_holder && m_holder->loading() && !m_holder->value() && !m_holder->error();
}

QDate DetailPageState::today() const
{
    return m_deps.today ? m_deps.today() : QDate::currentDate();
}

void DetailPageState::rebuild()
{
    m_error.clear();
    m_ready = false;
    m_upcoming.clear();
    m_past.clear();
    if (m_holder) {
        // A holder error wins over reading the answer; either reason gets the prefix.
        const QString reason = m_holder->error() ? *m_holder->error() : readAnswer();
        if (!reason.isEmpty())
            m_error = QStringLiteral("Fehler: ") + reason;
    }
    emit changed();
}

QString DetailPageState::readAnswer()
{
    const std::optional<QJsonObject> &answer = m_holder->value();
    if (!answer)
        return {};
    JsonFields fields(*answer);
    const QList<Event> events =
        EventDays::newestFirst(fields.records<Event>({"events"}, JsonFields::ListRule::ObjectsIfList));
    // A malformed events field fails the whole answer before the record is read.
    if (fields.failed())
        return fields.error();
    const QDate day = today();
    QString reason;
    if (!readRecord(*answer, events, day, &reason))
        return reason;
    const EventDays::Split<Event> parts = EventDays::split(events, day);
    m_upcoming = recordsOf(parts.upcoming);
    m_past = recordsOf(parts.past);
    m_ready = true;
    return {};
}

void DetailPageState::back()
{
    m_deps.router.back();
}

void DetailPageState::openEvent(const QVariant &event)
{
    if (!event.canConvert<Event>())
        return;
    const Event record = event.value<Event>();
    m_deps.router.push(AppLocations::event(record.slugOrId()));
}

void DetailPageState::openWebLink(const std::optional<QString> &address) const
{
    const std::optional<QUrl> url = address ? externalLinkUrl(*address, MailLinks::Refused) : std::nullopt;
    if (!url || !m_deps.opener)
        return;
    qDebug() << "[DetailPageState] opening" << url->host();
    // The fallback guards this object with a QPointer, since the opener may call it later.
    const auto noBrowser = [self = QPointer(this)] {
        if (!self)
            return;
        qDebug() << "[DetailPageState] no browser could be opened";
        if (self->m_deps.showNote)
            self->m_deps.showNote(QStringLiteral("Kein Browser gefunden."));
    };
    if (!m_deps.opener->openUrl(*url, noBrowser))
        noBrowser();
}
