#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// One member in a chat's voice call.
struct VoiceParticipant
{
    // The member's identity in the call.
    QString identity;
    QString name;
    std::optional<QString> avatarUrl;

    static std::optional<VoiceParticipant> fromJson(const QJsonObject &json, QString *error = nullptr);

    bool operator==(const VoiceParticipant &) const = default;
};
