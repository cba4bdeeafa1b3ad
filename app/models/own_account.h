#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// What the server says of the signed-in account.
struct OwnAccount
{
    // A number is taken as its text.
    QString id;
    std::optional<QString> avatarUrl;
    std::optional<QString> role;

    // Fields of another type count as missing.
    static OwnAccount fromJson(const QJsonObject &json);

    bool operator==(const OwnAccount &) const = default;
};
