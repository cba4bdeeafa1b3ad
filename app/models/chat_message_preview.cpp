/*
 * Makes the one-line German preview of a chat message. humanizeMessage decides by deleted state
 * and message type, hands ride cards to humanizeRideCard and passes everything else to
 * humanizeBody. humanizeBody tests a body that looks like JSON for a voice payload, then reads an
 * object as a drink chip or a text-bearing card. Otherwise it shows the text itself. cleanText
 * shortens mentions and collapses white space in every free text that is shown.
 */
#include "models/chat_message_preview.h"

#include "data/drink_catalog.h"
#include "models/chat_message.h"
#include "utils/json_fields.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>
#include <utility>

namespace {

// These are fixed preview texts. Each emoji prefix ends with a blank so that a label can follow it
// directly.
const QString deletedText = QStringLiteral("Nachricht gelöscht");
const QString voiceText = QStringLiteral("\U0001F3A4 Sprachnachricht");
const QString audioText = QStringLiteral("\U0001F3B5 Audiodatei");
const QString photoEmoji = QStringLiteral("\U0001F4F7 ");
const QString videoEmoji = QStringLiteral("\U0001F3AC ");
const QString fileEmoji = QStringLiteral("\U0001F4CE ");
const QString carEmoji = QStringLiteral("\U0001F697 ");

// `@[Display Name|userId]`, also without the "|" part; captures the name.
const QRegularExpression &mentionPattern()
{
    // The pattern is static, so it is compiled once and shared by every call.
    static const QRegularExpression pattern(QStringLiteral("@\\[([^\\]|]+)(?:\\|[^\\]]*)?\\]"));
    return pattern;
}

bool isBlank(const QString &text)
{
    return text.trimmed().isEmpty();
}

// Mentions shortened to "@Name", every run of white space (no-break spaces included) one blank.
QString cleanText(const QString &text)
{
    QString withMentions = text;
    // The name capture replaces the whole mention: "@[Anna|u1] hi" becomes "@Anna hi".
    withMentions.replace(mentionPattern(), QStringLiteral("@\\1"));
    QString collapsed;
    collapsed.reserve(withMentions.size());
    bool inSpace = false;
    for (const QChar c : std::as_const(withMentions)) {
        if (c.isSpace()) {
            inSpace = true;
            continue;
        }
        // A blank is added only before a following character and never at the start, so leading
        // and trailing white space vanish: "  a \n b  " gives "a b".
        if (inSpace && !collapsed.isEmpty())
            collapsed += u' ';
        inSpace = false;
        collapsed += c;
    }
    return collapsed;
}

// Only texts that look like JSON are parsed; anything unparseable is plain text.
std::optional<QJsonValue> tryParseJson(const QString &text)
{
    // Only the first character is checked, so text that starts with white space is never parsed
    // here.
    if (!text.startsWith(u'{') && !text.startsWith(u'['))
        return std::nullopt;
    return parseJsonText(text.toUtf8());
}

bool isNumberList(const QJsonValue &value, qsizetype minimumSize)
{
    if (!value.isArray())
        return false;
    const QJsonArray list = value.toArray();
    // The size check comes first because all_of is true for an empty list.
    if (list.size() < minimumSize)
        return false;
    return std::all_of(list.begin(), list.end(),
                       [](const QJsonValue &element) { return element.isDouble(); });
}

bool looksLikeVoicePayload(const std::optional<QJsonValue> &json, const QString &text)
{
    // These substring tests run on the raw lower-cased text, before any parsing. A plain text
    // containing "voice" in double quotes therefore counts too.
    const QString lower = text.toLower();
    if (lower.contains(u"\"type\":\"voice\"") || lower.contains(u"\"voice\"") ||
        lower.contains(u"\"waveform\""))
        return true;
    if (!json)
        return false;
    // A bare list of at least six numbers is taken as a waveform.
    if (isNumberList(*json, 6))
        return true;
    if (!json->isObject())
        return false;
    const QJsonObject object = json->toObject();
    // The first present key among the three wins. A single number in it is enough.
    const QJsonValue samples = JsonFields(object).first({"waveform", "samples", "amps"});
    if (isNumberList(samples, 1))
        return true;
    // A duration alone is not enough; it needs a "voice" or "audio" key beside it.
    const bool hasDuration = object.contains(QStringLiteral("duration")) ||
                             object.contains(QStringLiteral("durationMs")) ||
                             object.contains(QStringLiteral("durationSeconds"));
    return hasDuration &&
           (object.contains(QStringLiteral("voice")) || object.contains(QStringLiteral("audio")));
}

QString humanizeJsonMap(const QJsonObject &object, const std::optional<QString> &senderName)
{
    const JsonFields fields(object);
    // The type is lower-cased, so "Voice" and "voice" both match.
    const QString kind = fields.textForm({"type"}).toLower();
    if (kind == u"voice")
        return voiceText;
    if (kind == u"audio")
        return audioText;
    if (kind == u"image")
        return photoEmoji + QStringLiteral("Foto");
    if (kind == u"video")
        return videoEmoji + QStringLiteral("Video");
    if (kind == u"file")
        return fileEmoji + QStringLiteral("Datei");

    // A non-empty "drink" marks a drink chip. Its label and emoji come from DrinkCatalog, using
    // the subtype when one is sent.
    const QString drink = fields.textForm({"drink"});
    if (!drink.isEmpty()) {
        const std::optional<QString> subtype = fields.optionalTextForm({"drinkSubtype"});
        // The name falls back from displayName to the sender, then to "Jemand", so the line never
        // starts with an empty name.
        QString name = fields.textForm({"displayName"}).trimmed();
        if (name.isEmpty())
            name = senderName.value_or(QString()).trimmed();
        if (name.isEmpty())
            name = QStringLiteral("Jemand");
        return DrinkCatalog::emoji(drink, subtype) + u' ' + name + QStringLiteral(": ") +
               DrinkCatalog::displayLabel(drink, subtype);
    }

    // Keys are tried in this order, and the first that is not blank wins. A card with both "text"
    // and "title" shows its text.
    for (const char *key : {"highlight", "text", "message", "content", "title", "displayName"}) {
        const QString value = fields.textForm({key});
        if (!isBlank(value))
            return cleanText(value);
    }
    // This is the result for an object with no known type, drink or text-bearing key.
    return QStringLiteral("Spezielle Nachricht");
}

QString humanizeRideCard(const ChatMessage &message)
{
    const std::optional<QJsonValue> json = tryParseJson(message.body);
    // A body that is not JSON, or not an object, gives the generic ride-request line.
    if (!json || !json->isObject())
        return carEmoji + QStringLiteral("Mitfahr-Anfrage");
    const JsonFields fields(json->toObject());
    const QString kind = fields.textForm({"requestType"});
    // Without a requesterName the message's sender name is shown.
    const QString name = fields.textForm({"requesterName"}, message.senderName);
    if (kind == u"seat_offer")
        return carEmoji + name + QStringLiteral(" bietet einen Sitzplatz an");
    if (kind == u"host_sleep_request")
        return QStringLiteral("\U0001F6CF\uFE0F ") + name + QStringLiteral(" fragt nach einem Schlafplatz");
    if (kind == u"host_couch_request")
        return QStringLiteral("\U0001F6CB\uFE0F ") + name + QStringLiteral(" fragt nach einer Saufcouch");
    // Any other requestType, including a missing one, reads as a seat request.
    return carEmoji + name + QStringLiteral(" fragt nach einem Sitzplatz");
}

QString withCaption(const QString &emoji, const QString &body, const QString &fallback)
{
    const QString caption = cleanText(body);
    // A caption that is blank after cleaning gives the fallback label: an image with body "  "
    // shows "Foto".
    return emoji + (caption.isEmpty() ? fallback : caption);
}

} // namespace

namespace ChatMessagePreview {

QString humanizeMessage(const ChatMessage &message)
{
    // A deleted message shows the deleted text whatever its type.
    if (message.deletedState)
        return deletedText;
    if (message.type == MessageType::voice)
        return voiceText;
    if (message.type == MessageType::audio)
        return audioText;
    if (message.type == MessageType::rideRequestCard)
        return humanizeRideCard(message);
    if (message.type == MessageType::image)
        return withCaption(photoEmoji, message.body, QStringLiteral("Foto"));
    if (message.type == MessageType::video)
        return withCaption(videoEmoji, message.body, QStringLiteral("Video"));
    if (message.type == MessageType::file)
        return fileEmoji + (message.fileName.isEmpty() ? QStringLiteral("Datei") : message.fileName);
    // Text and every other type are previewed from their body.
    return humanizeBody(message.body, message.senderName);
}

QString humanizeBody(const std::optional<QString> &body, const std::optional<QString> &senderName)
{
    const QString text = body.value_or(QString()).trimmed();
    // An empty or all-blank body gives "Nachricht".
    if (text.isEmpty())
        return QStringLiteral("Nachricht");
    const std::optional<QJsonValue> json = tryParseJson(text);
    // The voice test runs before the object test, so a JSON object carrying a waveform becomes a
    // voice preview, not a card text.
    if (looksLikeVoicePayload(json, text))
        return voiceText;
    if (json && json->isObject())
        return humanizeJsonMap(json->toObject(), senderName);
    return cleanText(text);
}

} // namespace ChatMessagePreview
