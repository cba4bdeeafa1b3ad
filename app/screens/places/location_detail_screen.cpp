/*
 * Holds the venue page. readRecord reads the location and rebuilds the map only when the
 * coordinates or the picture changed. The venue marker is loaded through a callback that captures
 * the picture address and a fetcher on the network manager. Without a map, a plain maps link may
 * show instead; with one, navigation opens a maps search at the venue's coordinates.
 */
#include "screens/places/location_detail_screen.h"

#include "providers/locations_provider.h"
#include "providers/provider_container.h"
#include "screens/places/venue_marker_image.h"
#include "utils/external_link.h"
#include "widgets/map_environment.h"

#include <QLocale>

namespace {

QString shortestExact(double value)
{
    // Gives the shortest exact digits, adding ".0" to whole numbers: 48.5 stays "48.5", while 11
    // becomes "11.0".
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

} // namespace

LocationDetailScreenState::LocationDetailScreenState(Dependencies deps, ProviderContainer &providers,
                                                     const QString &slug, QString mapsSearchUrl,
                                                     QObject *parent)
    : DetailPageState(std::move(deps), parent), m_mapsSearchUrl(std::move(mapsSearchUrl))
{
    watch(providers.watch(locationDetailProvider, slug));
}

QString LocationDetailScreenState::navigationAddress(const QString &mapsSearchUrl, double lat, double lng)
{
    // For 48.5 and 11 this gives the base followed by "/?q=48.5,11.0".
    return mapsSearchUrl + QStringLiteral("/?q=") + shortestExact(lat) + QLatin1Char(',') +
           shortestExact(lng);
}

bool LocationDetailScreenState::readRecord(const QJsonObject &answer, const QList<Event> &, QDate,
                                           QString *error)
{
    const QJsonValue location = answer.value(QLatin1StringView("location"));
    std::optional<Location> read =
        Location::fromJson(location.isObject() ? location.toObject() : answer, error);
    if (!read)
        return false;
    // The previous record is kept so its coordinates and picture can be compared with the new one.
    const Location previous = std::exchange(m_location, std::move(*read));
    showPlace(previous);
    return true;
}

void LocationDetailScreenState::showPlace(const Location &previous)
{
    const bool same = previous.lat == m_location.lat && previous.lng == m_location.lng &&
                      previous.imageAddress() == m_location.imageAddress();
    // With an unchanged place and a live map nothing is rebuilt; with no map yet, building is
    // tried again.
    if (same && m_map)
        return;
    m_mapDrawing.reset();
    m_map.reset();
    MapEnvironment *maps = dependencies().maps;
    QNetworkAccessManager *network = dependencies().network;
    // Both maps and network are needed; missing either leaves the page without a map.
    if (!maps || !network || !hasMap())
        return;
    const MapPoint venue{*m_location.lat, *m_location.lng};
    m_map = std::make_unique<MapBridge>(*maps, MapBridge::Options{.styleUrl = maps->styleUrl(),
                                                                  .camera = LocationMap::startCamera(venue),
                                                                  .settings = MapSettings::standard()});
    const PictureFetch pictures(*network);
    const std::optional<QString> picture = m_location.imageAddress();
    m_mapDrawing = std::make_unique<LocationMap>(
        *m_map, venue, [pictures, picture] { return VenueMarkerImage::load(pictures, picture); });
}

QString LocationDetailScreenState::eventCountText() const
{
    return m_location.eventCount ? QString::number(*m_location.eventCount) + QStringLiteral(" Events")
                                 : QString();
}

bool LocationDetailScreenState::showMapsLink() const
{
    // The outside link shows only when the page has no map of its own and the address is an
    // accepted web link.
    return !hasMap() && m_location.googleMapsUrl &&
           externalLinkUrl(*m_location.googleMapsUrl, MailLinks::Refused).has_value();
}

void LocationDetailScreenState::openMapsLink() const
{
    if (showMapsLink())
        openWebLink(m_location.googleMapsUrl);
}

void LocationDetailScreenState::navigate() const
{
    if (hasMap())
        openWebLink(navigationAddress(m_mapsSearchUrl, *m_location.lat, *m_location.lng));
}
