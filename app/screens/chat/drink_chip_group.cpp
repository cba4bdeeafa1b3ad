/*
 * Reads drink chip messages and groups them by person. parse takes a name, an emoji and a client
 * id from each message body. persons folds a list of chips into one entry per person, in order of
 * first appearance, with all of that person's emojis joined by spaces.
 */
#include "screens/chat/drink_chip_group.h"

#include "data/drink_catalog.h"
#include "models/beer_chip_body.h"

#include <map>

namespace DrinkChipGroup {

namespace {

// Client id, else sender id, else the shown name; the prefixes keep an id from matching a name.
QString personKey(const ChatMessage &message, const Chip &chip)
{
    if (!chip.clientId.isEmpty())
        return QStringLiteral("c:") + chip.clientId;
    if (!message.senderId.isEmpty())
        return QStringLiteral("s:") + message.senderId;
    return QStringLiteral("n:") + chip.displayName;
}

} // namespace

Chip parse(const ChatMessage &message)
{
    const BeerChipBody body = BeerChipBody::read(message.body);
    Chip chip;
    // A blank name in the body falls back to the sender's name.
    chip.displayName = body.displayName.value_or(QString()).trimmed();
    if (chip.displayName.isEmpty())
        chip.displayName = message.senderName;
    // A body without a drink is shown as beer.
    chip.emoji = DrinkCatalog::emoji(body.drink.value_or(QStringLiteral("beer")), body.drinkSubtype);
    chip.clientId = body.clientId.value_or(QString()).trimmed();
    return chip;
}

QList<Person> persons(const QList<ChatMessage> &chips)
{
    struct Gathered
    {
        QStringList emojis;
        QString oldestName;
        std::optional<QString> oldestAvatarUrl;
    };
    QStringList order;
    // The map is for lookup; order keeps the first appearance, since std::map sorts by key.
    std::map<QString, Gathered> byKey;
    for (const ChatMessage &message : chips) {
        const Chip chip = parse(message);
        const QString key = personKey(message, chip);
        if (!byKey.contains(key))
            order.append(key);
        Gathered &person = byKey[key];
        person.emojis.append(chip.emoji);
        // Later chips are older; the last one seen names the person.
        person.oldestName = chip.displayName;
        // The avatar comes from the last chip seen, even when that chip has none.
        person.oldestAvatarUrl = message.senderAvatarUrl;
    }
    QList<Person> result;
    result.reserve(order.size());
    for (const QString &key : std::as_const(order)) {
        const Gathered &person = byKey.at(key);
        // A person left without any name gets a fixed fallback name.
        result.append({person.oldestName.isEmpty() ? QStringLiteral("Unbekannt") : person.oldestName,
                       person.oldestAvatarUrl, person.emojis.join(QLatin1Char(' '))});
    }
    return result;
}

} // namespace DrinkChipGroup
