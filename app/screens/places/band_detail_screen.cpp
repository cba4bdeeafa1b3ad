/*
 * Holds the band page. readRecord runs on each answer the shared detail page reads: it takes the
 * band, counts the answer's events and derives their map places. The map bridge and its drawing
 * are rebuilt only when the places change or no map exists yet, so an unchanged refresh keeps the
 * live map. Links are filtered to openable web addresses each time they are read, and a tap looks
 * up the same filtered list by index.
 */
#include "screens/places/band_detail_screen.h"

#include "providers/bands_provider.h"
#include "providers/provider_container.h"
#include "theme/app_icons.h"
#include "utils/external_link.h"
#include "widgets/map_environment.h"

BandDetailScreenState::BandDetailScreenState(Dependencies deps, ProviderContainer &providers,
                                             const QString &slug, QObject *parent)
    : DetailPageState(std::move(deps), parent)
{
    watch(providers.watch(bandDetailProvider, slug));
}

bool BandDetailScreenState::readRecord(const QJsonObject &answer, const QList<Event> &events, QDate today,
                                       QString *error)
{
    const QJsonValue band = answer.value(QLatin1StringView("band"));
    std::optional<Band> read = Band::fromJson(band.isObject() ? band.toObject() : answer, error);
    if (!read)
        return false;
    m_band = std::move(*read);
    m_eventsInAnswer = events.size();
    QList<BandLocationPoint> points = bandLocationPoints(events, today);
    // This also covers equal places that made no map before; a try with no maps environment simply
    // leaves the map null again.
    if (points != m_points || (!m_map && !points.isEmpty()))
        showPlaces(std::move(points));
    return true;
}

void BandDetailScreenState::showPlaces(QList<BandLocationPoint> points)
{
    // The drawing is released before the bridge it was built on. Both are cleared even when no new
    // map can follow, so empty places leave map() null.
    m_mapDrawing.reset();
    m_map.reset();
    m_points = std::move(points);
    MapEnvironment *maps = dependencies().maps;
    if (!maps || m_points.isEmpty())
        return;
    m_map = std::make_unique<MapBridge>(*maps,
                                        MapBridge::Options{.styleUrl = maps->styleUrl(),
                                                           .camera = BandLocationsMap::startCamera(m_points),
                                                           .settings = MapSettings::standard()});
    m_mapDrawing = std::make_unique<BandLocationsMap>(*m_map, m_points);
}

QString BandDetailScreenState::eventCountText() const
{
    // The server's count wins; with no count given and 4 events read, the text is "4 Events".
    return QString::number(m_band.eventCount.value_or(m_eventsInAnswer)) + QStringLiteral(" Events");
}

QString BandDetailScreenState::locationCountText() const
{
    return m_band.locationCount ? QString::number(*m_band.locationCount) + QStringLiteral(" Locations")
                                : QString();
}

QList<BandDetailScreenState::Link> BandDetailScreenState::webLinks() const
{
    const QList<Link> all{
        {QStringLiteral("Facebook"), AppIcons::facebook(), m_band.facebookUrl.value_or(QString())},
        {QStringLiteral("Instagram"), AppIcons::instagram(), m_band.instagramUrl.value_or(QString())},
        {QStringLiteral("Spotify"), AppIcons::playlistPlay(), m_band.spotifyUrl.value_or(QString())},
        {QStringLiteral("YouTube"), AppIcons::playCircle(), m_band.youtubeUrl.value_or(QString())},
        {QStringLiteral("Bandcamp"), AppIcons::album(), m_band.bandcampUrl.value_or(QString())},
        {QStringLiteral("Discogs"), AppIcons::libraryMusic(), m_band.discogsUrl.value_or(QString())},
        {QStringLiteral("Website"), AppIcons::web(), m_band.website.value_or(QString())}};
    QList<Link> shown;
    for (const Link &link : all) {
        // Only addresses that externalLinkUrl turns into a URL are kept, with mail links refused;
        // an absent field is tested as an empty string.
        if (externalLinkUrl(link.address, MailLinks::Refused))
            shown.append(link);
    }
    return shown;
}

QVariantList BandDetailScreenState::links() const
{
    QVariantList rows;
    for (const Link &link : webLinks())
        rows.append(
            QVariantMap{{QStringLiteral("label"), link.label}, {QStringLiteral("glyph"), link.glyph}});
    return rows;
}

void BandDetailScreenState::openLink(int index) const
{
    // The list is built again here so `index` matches the order `links` reported; an index outside
    // it is ignored.
    const QList<Link> shown = webLinks();
    if (index >= 0 && index < shown.size())
        openWebLink(shown.at(index).address);
}
