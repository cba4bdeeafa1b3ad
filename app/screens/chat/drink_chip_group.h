#pragma once

#include "models/chat_message.h"

#include <QList>
#include <QString>

#include <optional>

// A run of drink check-in messages that the conversation shows as one chip: one line per person
// with the emojis of their check-ins.
namespace DrinkChipGroup {

// One check-in as its message body announces it; a body that is not a JSON object, or a key of
// the wrong kind, falls back key by key.
struct Chip
{
    QString displayName;
    QString emoji;
    // Empty when the body names none.
    QString clientId;

    bool operator==(const Chip &) const = default;
};

struct Person
{
    QString name;
    std::optional<QString> avatarUrl;
    // Newest first, joined by single blanks.
    QString emojis;

    bool operator==(const Person &) const = default;
};

Chip parse(const ChatMessage &message);

// `chips` newest first; persons in the order they first appear, so the newest chip's author leads.
QList<Person> persons(const QList<ChatMessage> &chips);

} // namespace DrinkChipGroup
