#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// One band of an event's line-up.
struct EventBand
{
    QString id;
    QString name;
    std::optional<QString> slug;

    // Never fails; the signature matches the other record readers.
    static std::optional<EventBand> fromJson(const QJsonObject &json, QString *error = nullptr);

    bool operator==(const EventBand &) const = default;
};
