#include "screens/chat/drink_chip_group.h"

#include "data/drink_catalog.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <map>

namespace DrinkChipGroup {

namespace {

std::optional<QString> textOf(const QJsonObject &body, QLatin1StringView key)
{
    const QJsonValue value = body.value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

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
    const QJsonObject body = QJsonDocument::fromJson(message.body.toUtf8()).object();
    Chip chip;
    chip.displayName = textOf(body, QLatin1StringView("displayName")).value_or(QString()).trimmed();
    if (chip.displayName.isEmpty())
        chip.displayName = message.senderName;
    const QString drink = textOf(body, QLatin1StringView("drink")).value_or(QStringLiteral("beer"));
    chip.emoji = DrinkCatalog::emoji(drink, textOf(body, QLatin1StringView("drinkSubtype")));
    chip.clientId = textOf(body, QLatin1StringView("clientId")).value_or(QString()).trimmed();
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
        person.oldestAvatarUrl = message.senderAvatarUrl;
    }
    QList<Person> result;
    result.reserve(order.size());
    for (const QString &key : std::as_const(order)) {
        const Gathered &person = byKey.at(key);
        result.append({person.oldestName.isEmpty() ? QStringLiteral("Unbekannt") : person.oldestName,
                       person.oldestAvatarUrl, person.emojis.join(QLatin1Char(' '))});
    }
    return result;
}

} // namespace DrinkChipGroup
