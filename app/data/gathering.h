#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <optional>

// One member of a drinking gathering.
struct GatheringParticipant
{
    QString clientId;
    QString displayName = QStringLiteral("Crew");
    std::optional<QString> avatarUrl;
    std::optional<QDateTime> joinedAt;
    QStringList broughtItems;
    qint64 drinksSinceStart = 0;
    QString drink = QStringLiteral("beer");
    std::optional<QString> drinkSubtype;

    static GatheringParticipant fromJson(const QJsonObject &json);

    bool operator==(const GatheringParticipant &) const = default;
};

// A drinking gathering. Read leniently: every field has a default.
struct Gathering
{
    QString id;
    // "active" or "pending".
    QString status = QStringLiteral("active");
    QString creatorClientId;
    QString displayName = QStringLiteral("Crew");
    double lat = 0;
    double lng = 0;
    QString placeType = QStringLiteral("city");
    // Keys of what the members bring.
    QStringList inventory;
    qint64 participantCount = 0;
    QList<GatheringParticipant> participants;

    static Gathering fromJson(const QJsonObject &json);
    // An element that is no object empties the list.
    static QList<Gathering> listFromJson(const QJsonArray &array);
    // Active with at least two members; pending only for its creator or one of its members.
    bool visibleTo(const QString &ownClientId) const;

    bool operator==(const Gathering &) const = default;
};

Q_DECLARE_METATYPE(Gathering)
