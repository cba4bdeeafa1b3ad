/*
 * Starts and drives the two server doubles a call test needs. start brings up the call server
 * first, because the app server is given its address through --call-server. The other methods
 * either fetch a room token over HTTP from the app server or send JSON to the call server's
 * /__call control routes and read its answer.
 */
#include "call_servers.h"

#include <QCoroNetworkReply>
#include <QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QUrl>

bool CallServers::start(Mode mode)
{
    const QStringList demo = mode == Mode::Demo ? QStringList{QStringLiteral("--demo")} : QStringList{};
    // When the call server fails to start, the app server is never started, and errorText gives
    // the call server's reason.
    if (!calls.start(0, demo)) {
        m_error = calls.errorText();
        return false;
    }
    // The program in a test reaches every server at the app double's origin.
    if (!app.start(0, demo + QStringList{QStringLiteral("--call-server"), calls.baseUrl()})) {
        m_error = app.errorText();
        return false;
    }
    return true;
}

QString CallServers::callServerUrl() const
{
    // Keeps the host and port of the call server's base and replaces the scheme and path, so an
    // http base becomes the same host with scheme ws and path /rtc.
    QUrl url(calls.baseUrl());
    url.setScheme(QStringLiteral("ws"));
    url.setPath(QStringLiteral("/rtc"));
    return url.toString();
}

QString CallServers::roomToken(const QString &chatId, const QString &sessionToken)
{
    // This method uses a manager of its own, and waitFor blocks until the reply finishes, so the
    // token is ready on return.
    QNetworkAccessManager network;
    QNetworkRequest request(
        QUrl(app.baseUrl() + QStringLiteral("/api/chats/") + chatId + QStringLiteral("/livekit-token")));
    request.setRawHeader("Authorization", "Bearer " + sessionToken.toUtf8());
    QNetworkReply *reply = network.get(request);
    QCoro::waitFor(qCoro(reply).waitForFinished());
    // A body without a token field, or one that is not JSON at all, yields an empty string.
    const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
    reply->deleteLater();
    return answer.value(QStringLiteral("token")).toString();
}

QJsonObject CallServers::callState()
{
    return calls.control("GET", QStringLiteral("/__call/state")).toObject();
}

void CallServers::addScriptedParticipant(const QString &room, const QString &identity, const QString &name,
                                         bool video, QSize picture)
{
    QJsonObject bot{{QStringLiteral("room"), room},
                    {QStringLiteral("identity"), identity},
                    {QStringLiteral("name"), name},
                    {QStringLiteral("video"), video}};
    // A default QSize is invalid, so without a size the request carries no picture and the call
    // server chooses its own.
    if (picture.isValid()) {
        bot.insert(QStringLiteral("picture"), QJsonObject{{QStringLiteral("width"), picture.width()},
                                                          {QStringLiteral("height"), picture.height()}});
    }
    calls.control("POST", QStringLiteral("/__call/bot"), bot);
}

void CallServers::scriptedMute(const QString &room, const QString &identity, bool muted)
{
    calls.control("POST", QStringLiteral("/__call/bot/mute"),
                  QJsonObject{{QStringLiteral("room"), room},
                              {QStringLiteral("identity"), identity},
                              {QStringLiteral("muted"), muted}});
}

int CallServers::requestTrackMute(const QString &room, const QString &identity, const QString &kind,
                                  bool muted)
{
    const QJsonValue answer = calls.control("POST", QStringLiteral("/__call/track/mute"),
                                            QJsonObject{{QStringLiteral("room"), room},
                                                        {QStringLiteral("identity"), identity},
                                                        {QStringLiteral("kind"), kind},
                                                        {QStringLiteral("muted"), muted}});
    // An answer without a numeric tracks field reads as 0.
    return answer[QStringLiteral("tracks")].toInt();
}

void CallServers::scriptedSpeaking(const QString &room, const QString &identity, bool speaking)
{
    calls.control("POST", QStringLiteral("/__call/bot/speaking"),
                  QJsonObject{{QStringLiteral("room"), room},
                              {QStringLiteral("identity"), identity},
                              {QStringLiteral("speaking"), speaking}});
}

void CallServers::scriptedLeave(const QString &room, const QString &identity)
{
    calls.control("POST", QStringLiteral("/__call/bot/leave"),
                  QJsonObject{{QStringLiteral("room"), room}, {QStringLiteral("identity"), identity}});
}

void CallServers::endRoom(const QString &room)
{
    calls.control("POST", QStringLiteral("/__call/end"), QJsonObject{{QStringLiteral("room"), room}});
}

void CallServers::refuseNextJoin()
{
    calls.control("POST", QStringLiteral("/__call/refuse-next"), QJsonObject{});
}

int CallServers::rtpFrom(const QString &room, const QString &identity, const QString &kind, bool payloadBytes)
{
    const QString counter = payloadBytes ? QStringLiteral("rtpBytes") : QStringLiteral("rtpPackets");
    int packets = 0;
    const QJsonArray participants =
        callState().value(QStringLiteral("rooms")).toObject().value(room).toArray();
    // Sums over every entry with that identity and every track of that kind. For example, two
    // audio tracks with 120 and 80 packets give 200, and an unknown room gives an empty array and
    // 0.
    for (const QJsonValue &participant : participants) {
        if (participant[QStringLiteral("identity")].toString() != identity)
            continue;
        for (const QJsonValue &track : participant[QStringLiteral("tracks")].toArray()) {
            if (track[QStringLiteral("kind")].toString() == kind)
                packets += track[counter].toInt();
        }
    }
    return packets;
}
