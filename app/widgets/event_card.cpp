/*
 * Derives the event card's display texts from one Event record and the list of attended ids,
 * emitting attendingChanged only when a change of either flips attendance. The flyer address is
 * worked out anew on each read from the record's path and the built-in station site, and a load
 * failure both logs and evicts that address from the engine's image cache.
 */
#include "widgets/event_card.h"

#include "api/url_encoding.h"
#include "build_settings.h"
#include "services/media/network_image_cache.h"
#include "utils/remote_image_url.h"
#include "utils/server_address.h"

#include <QDebug>
#include <QLocale>

void EventCardContent::setEvent(const Event &event)
{
    if (event == m_event)
        return;
    // Attendance is read before and after the change, so replacing one attended event with another
    // attended one leaves it true and emits nothing.
    const bool wasAttending = attending();
    m_event = event;
    emit eventChanged();
    if (attending() != wasAttending)
        emit attendingChanged();
}

void EventCardContent::setAttendedIds(const QStringList &ids)
{
    if (ids == m_attendedIds)
        return;
    const bool wasAttending = attending();
    m_attendedIds = ids;
    emit attendedIdsChanged();
    if (attending() != wasAttending)
        emit attendingChanged();
}

QString EventCardContent::resolveImageUrl(const std::optional<QString> &path, const QString &siteUrl)
{
    const std::optional<QString> address = normalizeRemoteImageUrl(path, siteUrl);
    return address ? encodeWholeUri(*address) : QString();
}

QString EventCardContent::dateText() const
{
    if (!m_event.date)
        return {};
    // The locale is built once; its day and month names give the German date format.
    static const QLocale german(QLocale::German, QLocale::Germany);
    return german.toString(m_event.date->toLocalTime().date(), QStringLiteral("ddd, d. MMM yyyy"));
}

QString EventCardContent::locationLine() const
{
    QString line = m_event.locationName.value_or(QString());
    // An empty city is left out, so no trailing separator shows.
    if (m_event.locationCity && !m_event.locationCity->isEmpty())
        line += QStringLiteral(" · ") + *m_event.locationCity;
    return line;
}

QStringList EventCardContent::bandNames() const
{
    QStringList names;
    for (const EventBand &band : m_event.bands)
        names.append(band.name);
    return names;
}

QString EventCardContent::flyerAddress() const
{
    return resolveImageUrl(m_event.flyerPath, builtInServerAddress(BuildSettings::stationWebsiteUrl));
}

void EventCardContent::reportFlyerFailure(const QString &error) const
{
    qDebug().noquote() << QStringLiteral("[IMGDBG][flyer][error] eventId=%1 title=\"%2\" url=%3 error=%4")
                              .arg(m_event.id, m_event.title, flyerAddress(), error);
    // A kept copy that fails would fail again on every later card of this flyer.
    const QQmlEngine *engine = qmlEngine(this);
    if (const auto *images =
            engine ? dynamic_cast<NetworkImageCache *>(engine->networkAccessManagerFactory()) : nullptr)
        images->evict(QUrl(flyerAddress()));
}
