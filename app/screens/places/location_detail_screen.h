#pragma once

#include "models/location.h"
#include "screens/places/detail_page_state.h"
#include "screens/places/location_map.h"
#include "widgets/map_bridge.h"

#include <memory>

class ProviderContainer;

// The page of one venue ("/locations/:slug"): its picture, name, address, event count,
// description, upcoming and past events, and the way there: the map with "Navigation", or the
// venue's own maps link where coordinates are missing.
class LocationDetailScreenState : public DetailPageState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the route table")
    Q_PROPERTY(QString name READ name NOTIFY changed)
    // The header's avatar, the picture and the map marker; empty without a picture.
    Q_PROPERTY(QString imageAddress READ imageAddress NOTIFY changed)
    // Street, zip and city; empty without any.
    Q_PROPERTY(QString address READ address NOTIFY changed)
    // "12 Events"; empty when the server gives no count.
    Q_PROPERTY(QString eventCountText READ eventCountText NOTIFY changed)
    Q_PROPERTY(QString description READ description NOTIFY changed)
    // Both coordinates are known: the map shows.
    Q_PROPERTY(bool hasMap READ hasMap NOTIFY changed)
    Q_PROPERTY(double latitude READ latitude NOTIFY changed)
    Q_PROPERTY(double longitude READ longitude NOTIFY changed)
    // The venue map; null without both coordinates or without maps.
    Q_PROPERTY(MapBridge *map READ map NOTIFY changed)
    // "In Google Maps öffnen": a coordinate is missing and the venue has a web maps link.
    Q_PROPERTY(bool showMapsLink READ showMapsLink NOTIFY changed)

public:
    LocationDetailScreenState(Dependencies deps, ProviderContainer &providers, const QString &slug,
                              QString mapsSearchUrl, QObject *parent = nullptr);

    // The maps search at `lat`, `lng`: each in its shortest exact form, a whole number with ".0".
    static QString navigationAddress(const QString &mapsSearchUrl, double lat, double lng);

    const Location &location() const { return m_location; }
    QString name() const { return m_location.name; }
    QString imageAddress() const { return m_location.imageAddress().value_or(QString()); }
    QString address() const { return m_location.fullAddress(); }
    QString eventCountText() const;
    QString description() const { return m_location.description.value_or(QString()); }
    bool hasMap() const { return m_location.lat && m_location.lng; }
    double latitude() const { return m_location.lat.value_or(0); }
    double longitude() const { return m_location.lng.value_or(0); }
    bool showMapsLink() const;
    MapBridge *map() const { return m_map.get(); }

    // "In Google Maps öffnen".
    Q_INVOKABLE void openMapsLink() const;
    // "Navigation" on the map.
    Q_INVOKABLE void navigate() const;

protected:
    bool readRecord(const QJsonObject &answer, const QList<Event> &events, QDate today,
                    QString *error) override;

private:
    // A new map where the venue's place or picture changed.
    void showPlace(const Location &previous);

    QString m_mapsSearchUrl;
    Location m_location;
    std::unique_ptr<MapBridge> m_map;
    std::unique_ptr<LocationMap> m_mapDrawing;
};
