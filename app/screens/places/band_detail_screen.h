#pragma once

#include "models/band.h"
#include "screens/places/band_location_points.h"
#include "screens/places/band_locations_map.h"
#include "screens/places/detail_page_state.h"
#include "widgets/map_bridge.h"

#include <QStringList>

#include <memory>

class ProviderContainer;

// The page of one band ("/bands/:slug"): its name, genres, counts, web links, description,
// upcoming and past events, and the places of its events for the map.
class BandDetailScreenState : public DetailPageState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the route table")
    Q_PROPERTY(QString name READ name NOTIFY changed)
    // The header's avatar; empty without a picture.
    Q_PROPERTY(QString imageAddress READ imageAddress NOTIFY changed)
    Q_PROPERTY(QStringList genres READ genres NOTIFY changed)
    // "12 Events": the band's count, else the number of events in the answer.
    Q_PROPERTY(QString eventCountText READ eventCountText NOTIFY changed)
    // "3 Locations"; empty when the server gives no count.
    Q_PROPERTY(QString locationCountText READ locationCountText NOTIFY changed)
    // One {label, glyph} per web link, in the fixed order.
    Q_PROPERTY(QVariantList links READ links NOTIFY changed)
    Q_PROPERTY(QString description READ description NOTIFY changed)
    // Whether the map shows: some event has coordinates.
    Q_PROPERTY(bool hasMapPoints READ hasMapPoints NOTIFY changed)
    // The band map; null without places or without maps.
    Q_PROPERTY(MapBridge *map READ map NOTIFY changed)

public:
    BandDetailScreenState(Dependencies deps, ProviderContainer &providers, const QString &slug,
                          QObject *parent = nullptr);

    QString name() const { return m_band.name; }
    QString imageAddress() const { return m_band.imageAddressText(); }
    QStringList genres() const { return m_band.genres; }
    QString eventCountText() const;
    QString locationCountText() const;
    QVariantList links() const;
    QString description() const { return m_band.description; }
    const QList<BandLocationPoint> &mapPoints() const { return m_points; }
    bool hasMapPoints() const { return !m_points.isEmpty(); }
    MapBridge *map() const { return m_map.get(); }

    // A tap on the link button at `index` of `links`.
    Q_INVOKABLE void openLink(int index) const;

protected:
    bool readRecord(const QJsonObject &answer, const QList<Event> &events, QDate today,
                    QString *error) override;

private:
    struct Link
    {
        QString label;
        QString glyph;
        QString address;
    };
    // The links that open: web addresses only, in the fixed order.
    QList<Link> webLinks() const;
    // A new map for new places.
    void showPlaces(QList<BandLocationPoint> points);

    Band m_band;
    qsizetype m_eventsInAnswer = 0;
    QList<BandLocationPoint> m_points;
    // Made again only when the places change.
    std::unique_ptr<MapBridge> m_map;
    std::unique_ptr<BandLocationsMap> m_mapDrawing;
};
