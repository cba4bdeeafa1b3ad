#include "providers/rsvp_notifier.h"

#include "api/request_helper.h"
#include "api/url_encoding.h"
#include "platform/session_keys.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// A JSON array of texts, without repeats; nothing when any entry is not a text.
std::optional<QStringList> idsOf(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    QStringList ids;
    for (const QJsonValue &entry : value.toArray()) {
        if (!entry.isString())
            return std::nullopt;
        if (!ids.contains(entry.toString()))
            ids.append(entry.toString());
    }
    return ids;
}

} // namespace

RsvpNotifier::RsvpNotifier(QNetworkAccessManager &network, QPointer<Preferences> preferences,
                           QString serverBaseUrl, QObject *parent)
    : QObject(parent), m_network(network), m_preferences(std::move(preferences)),
      m_baseUrl(std::move(serverBaseUrl))
{
    load();
}

QCoro::Task<> RsvpNotifier::load()
{
    if (!m_preferences)
        co_return;
    const std::optional<QString> stored = m_preferences->getString(QString::fromLatin1(storageKey));
    if (stored) {
        if (const std::optional<QStringList> ids = idsOf(QJsonDocument::fromJson(stored->toUtf8()).array()))
            m_eventIds = *ids;
    }
    const QString token =
        m_preferences->getString(QString::fromLatin1(SessionKeys::token)).value_or(QString());
    if (!token.isEmpty())
        co_await loadAll(token);
}

QCoro::Task<> RsvpNotifier::loadAll(QString token)
{
    if (token.isEmpty())
        co_return;
    QPointer<RsvpNotifier> self(this);
    const RequestHelper requests(m_network, m_preferences);
    // The token is the one given, not the one stored at the moment of the call.
    RequestOptions options{.url = buildUrl(m_baseUrl, QStringLiteral("/api/event-rsvp-list")),
                           .authenticated = false,
                           .deadline = timeout};
    options.headers.append({QByteArrayLiteral("Authorization"), "Bearer " + token.toUtf8()});
    const RequestResult result = co_await requests.send(options);
    if (!self || !result.ok() || result.status != 200 || !result.jsonBody.isObject())
        co_return;
    const std::optional<QStringList> ids =
        idsOf(result.jsonBody.toObject().value(QStringLiteral("eventIds")));
    if (ids)
        setEventIds(*ids);
}

void RsvpNotifier::setEventIds(QStringList ids)
{
    m_eventIds = std::move(ids);
    if (m_preferences) {
        const QByteArray json =
            QJsonDocument(QJsonArray::fromStringList(m_eventIds)).toJson(QJsonDocument::Compact);
        m_preferences->setString(QString::fromLatin1(storageKey), QString::fromUtf8(json));
    }
    emit eventIdsChanged();
}
