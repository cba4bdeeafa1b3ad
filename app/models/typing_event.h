#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// A member started or stopped typing in a chat.
struct TypingEvent
{
    enum class State { Start, Stop };

    QString chatId;
    QString userId;
    State state = State::Start;

    // The state is the event's own ("typing:start" or "typing:stop"); fails unless "chatId" and
    // "userId" are texts.
    static std::optional<TypingEvent> fromJson(const QJsonObject &json, State state,
                                               QString *error = nullptr);

    bool operator==(const TypingEvent &) const = default;
};
