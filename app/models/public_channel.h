#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// One entry of the public channel browser.
struct PublicChannel
{
    QString id;
    QString name;
    std::optional<QString> avatarUrl;
    bool joined = false;
    qint64 memberCount = 0;
    // The number of sub-channels.
    qint64 childCount = 0;

    static std::optional<PublicChannel> fromJson(const QJsonObject &json, QString *error = nullptr);

    bool operator==(const PublicChannel &) const = default;
};
