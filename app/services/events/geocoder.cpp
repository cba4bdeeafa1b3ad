/*
 * Looks up free text with the geocoding service, one request at a time. `lookup` takes a ticket in
 * call order, waits on `turnEnded` until its ticket is served, then waits out the gap since the
 * last answer before calling `request`. When the request is done it records the answer time,
 * serves the next ticket and emits `turnEnded` to wake the waiters. `request` builds the search
 * query and reduces the JSON answer to one point through `firstPoint`.
 */
#include "services/events/geocoder.h"

#include "api/request_helper.h"
#include "api/url_encoding.h"
#include "utils/signal_awaiter.h"

#include <QCoroTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>

#include <cmath>

namespace {

// "lat" and "lon" come as decimal text.
std::optional<double> coordinate(const QJsonValue &value)
{
    bool ok = false;
    // A value that is not a string reads as empty text and fails to convert.
    const double number = value.toString().toDouble(&ok);
    return ok ? std::optional<double>(number) : std::nullopt;
}

std::optional<QPointF> firstPoint(const QJsonValue &answer)
{
    const QJsonValue first = answer.toArray().first();
    if (!answer.isArray() || !first.isObject())
        return std::nullopt;
    const std::optional<double> latitude = coordinate(first[QLatin1StringView("lat")]);
    const std::optional<double> longitude = coordinate(first[QLatin1StringView("lon")]);
    // Non-finite and out-of-range coordinates are refused; a latitude of 91, for example, gives no
    // point.
    if (!latitude || !longitude || !std::isfinite(*latitude) || !std::isfinite(*longitude) ||
        std::abs(*latitude) > 90 || std::abs(*longitude) > 180)
        return std::nullopt;
    // The point holds the latitude as x and the longitude as y.
    return QPointF(*latitude, *longitude);
}

} // namespace

Geocoder::Geocoder(QNetworkAccessManager &network, Settings settings, QObject *parent)
    : QObject(parent), m_network(network), m_settings(std::move(settings))
{}

QCoro::Task<std::optional<QPointF>> Geocoder::lookup(QString text)
{
    QPointer<Geocoder> self(this);
    // The first caller takes ticket 0 while `m_served` is 0 and runs at once. The second takes
    // ticket 1 and waits until the first has finished.
    const quint64 ticket = m_issued++;
    while (self && m_served != ticket)
        co_await awaitSignal(this, &Geocoder::turnEnded);
    if (!self)
        co_return std::nullopt;
    // Coarse timers may fire a little early: wait until the gap has really passed.
    while (m_lastAnswer && std::chrono::steady_clock::now() - *m_lastAnswer < m_settings.gap) {
        // For example, with a gap of 1000 ms and the last answer 400 ms ago, it sleeps 601 ms and
        // the loop checks again.
        const auto left = m_settings.gap - (std::chrono::steady_clock::now() - *m_lastAnswer);
        co_await QCoro::sleepFor(std::chrono::duration_cast<std::chrono::milliseconds>(left) +
                                 std::chrono::milliseconds(1));
        if (!self)
            co_return std::nullopt;
    }
    const std::optional<QPointF> point = co_await request(text);
    // With the object gone there are no tickets left to serve, so the point is returned as it is.
    if (!self)
        co_return point;
    m_lastAnswer = std::chrono::steady_clock::now();
    ++m_served;
    emit turnEnded();
    co_return point;
}

QCoro::Task<std::optional<QPointF>> Geocoder::request(QString text)
{
    const QueryItems query{{QStringLiteral("q"), text},
                           {QStringLiteral("format"), QStringLiteral("jsonv2")},
                           {QStringLiteral("limit"), QStringLiteral("1")},
                           {QStringLiteral("countrycodes"), QStringLiteral("de")}};
    const QByteArray agent = "lumtra-app/1.0 (+" + m_settings.contactUrl.toUtf8() + ")";
    // The request is unauthenticated and unlogged, asks for one match, and caps the answer body at
    // `otherHostAnswerBytes`.
    RequestOptions options{.url = buildUrl(m_settings.baseUrl, QStringLiteral("/search"), query),
                           .authenticated = false,
                           .deadline = m_settings.timeout,
                           .headers = {{"User-Agent", agent}},
                           .maxBodyBytes = otherHostAnswerBytes,
                           .log = false};
    const RequestHelper helper(m_network, nullptr);
    const RequestResult result = co_await helper.send(options);
    if (result.status != 200 || !result.error.isEmpty()) {
        qDebug() << "[Geocoder] lookup failed, status" << result.status << result.error;
        co_return std::nullopt;
    }
    co_return firstPoint(result.jsonBody);
}
