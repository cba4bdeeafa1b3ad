#pragma once

#include <QString>

// One entry of a call page's participant lists: the lobby's as the app server reports it, the
// joined call's as the room sees it.
struct VoiceCallParticipant
{
    static constexpr double defaultAspectRatio = 16.0 / 9.0;

    // The member's user id.
    QString identity;
    QString name;
    bool isLocal = false;
    bool isMuted = false;
    bool isSpeaking = false;
    // The video to show; empty for none.
    QString videoTrack;
    // Width divided by height of the video.
    double aspectRatio = defaultAspectRatio;

    // The name as tiles and badges show it: the own entry with " (Du)".
    QString label() const { return isLocal ? name + QStringLiteral(" (Du)") : name; }

    bool operator==(const VoiceCallParticipant &) const = default;
};
