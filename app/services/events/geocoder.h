#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointF>
#include <QString>

#include <chrono>
#include <optional>

class QNetworkAccessManager;

// Places a free text on the map through the public geocoder. Its users may ask once a second and
// it blocks programs that ask faster, so lookups go one at a time, for every caller, each a gap
// after the previous answer: counting from the answer keeps the gap the service sees even when the
// first request waited for its connection.
class Geocoder : public QObject
{
    Q_OBJECT
public:
    struct Settings
    {
        QString baseUrl;
        // Named in the User-Agent, as the service asks.
        QString contactUrl;
        std::chrono::milliseconds gap{1000};
        std::chrono::milliseconds timeout{5000};
    };

    Geocoder(QNetworkAccessManager &network, Settings settings, QObject *parent = nullptr);

    // The one wired to the real platform; defined in app/app/app_wiring.cpp.
    static Geocoder &instance();

    // The first match as (latitude, longitude); none for no match, an unusable answer or a failure.
    QCoro::Task<std::optional<QPointF>> lookup(QString text);

signals:
    void turnEnded();

private:
    QCoro::Task<std::optional<QPointF>> request(QString text);

    QNetworkAccessManager &m_network;
    Settings m_settings;
    // Tickets in call order: a lookup runs when its ticket is served.
    quint64 m_issued = 0;
    quint64 m_served = 0;
    std::optional<std::chrono::steady_clock::time_point> m_lastAnswer;
};
