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

const QString deletedText = u"Nachricht gelöscht"_qs;
const QString voiceText = u"\U0001F3A4 Sprachnachricht"_qs;
const QString audioText = u"\U0001F3B5 Audiodatei"_qs;
const QString photoEmoji = u"\U0001F4F7 "_qs;
const QString videoEmoji = u"\U0001F3AC "_qs;
const QString fileEmoji = u"\U0001F4CE "_qs;
const QString carEmoji = u"\U0001F697 "_qs;

// `@[Display Name|userId]`, also without the "|" part; captures the name.
const QRegularExpression &mentionPattern()
{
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
    withMentions.replace(mentionPattern(), QStringLiteral("@\\1"));
    QString collapsed;
    collapsed.reserve(withMentions.size());
    bool inSpace = false;
    for (const QChar c : std::as_const(withMentions)) {
        if (c.isSpace()) {
            inSpace = true;
            continue;
        }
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
    if (!text.startsWith(u'{') && !text.startsWith(u'['))
        return std::nullopt;
    return parseJsonText(text.toUtf8());
}

bool isNumberList(const QJsonValue &value, qsizetype minimumSize)
{
    if (!value.isArray())
        return false;
    const QJsonArray list = value.toArray();
    if (list.size() < minimumSize)
        return false;
    return std::all_of(list.begin(), list.end(),
                       [](const QJsonValue &element) { return element.isDouble(); });
}

bool looksLikeVoicePayload(const std::optional<QJsonValue> &json, const QString &text)
{
    const QString lower = text.toLower();
    if (lower.contains(u"\"type\":\"voice\"") || lower.contains(u"\"voice\"") ||
        lower.contains(u"\"waveform\""))
        return true;
    if (!json)
        return false;
    if (isNumberList(*json, 6))
        return true;
    if (!json->isObject())
        return false;
    const QJsonObject object = json->toObject();
    const QJsonValue samples = JsonFields(object).first({"waveform", "samples", "amps"});
    if (isNumberList(samples, 1))
        return true;
    const bool hasDuration = object.contains(u"duration"_qs) || object.contains(u"durationMs"_qs) ||
                             object.contains(u"durationSeconds"_qs);
    return hasDuration && (object.contains(u"voice"_qs) || object.contains(u"audio"_qs));
}

QString humanizeJsonMap(const QJsonObject &object, const std::optional<QString> &senderName)
{
    const JsonFields fields(object);
    const QString kind = fields.textForm({"type"}).toLower();
    if (kind == u"voice")
        return voiceText;
    if (kind == u"audio")
        return audioText;
    if (kind == u"image")
        return photoEmoji + u"Foto"_qs;
    if (kind == u"video")
        return videoEmoji + u"Video"_qs;
    if (kind == u"file")
        return fileEmoji + u"Datei"_qs;

    const QString drink = fields.textForm({"drink"});
    if (!drink.isEmpty()) {
        const std::optional<QString> subtype = fields.optionalTextForm({"drinkSubtype"});
        QString name = fields.textForm({"displayName"}).trimmed();
        if (name.isEmpty())
            name = senderName.value_or(QString()).trimmed();
        if (name.isEmpty())
            name = u"Jemand"_qs;
        return DrinkCatalog::emoji(drink, subtype) + u' ' + name + u": "_qs +
               DrinkCatalog::displayLabel(drink, subtype);
    }

    for (const char *key : {"highlight", "text", "message", "content", "title", "displayName"}) {
        const QString value = fields.textForm({key});
        if (!isBlank(value))
            return cleanText(value);
    }
    return u"Spezielle Nachricht"_qs;
}

QString humanizeRideCard(const ChatMessage &message)
{
    const std::optional<QJsonValue> json = tryParseJson(message.body);
    if (!json || !json->isObject())
        return carEmoji + u"Mitfahr-Anfrage"_qs;
    const JsonFields fields(json->toObject());
    const QString kind = fields.textForm({"requestType"});
    const QString name = fields.textForm({"requesterName"}, message.senderName);
    if (kind == u"seat_offer")
        return carEmoji + name + u" bietet einen Sitzplatz an"_qs;
    if (kind == u"host_sleep_request")
        return u"\U0001F6CF\uFE0F "_qs + name + u" fragt nach einem Schlafplatz"_qs;
    if (kind == u"host_couch_request")
        return u"\U0001F6CB\uFE0F "_qs + name + u" fragt nach einer Saufcouch"_qs;
    return carEmoji + name + u" fragt nach einem Sitzplatz"_qs;
}

QString withCaption(const QString &emoji, const QString &body, const QString &fallback)
{
    const QString caption = cleanText(body);
    return emoji + (caption.isEmpty() ? fallback : caption);
}

} // namespace

namespace ChatMessagePreview {

QString humanizeMessage(const ChatMessage &message)
{
    if (message.deletedState)
        return deletedText;
    if (message.type == MessageType::voice)
        return voiceText;
    if (message.type == MessageType::audio)
        return audioText;
    if (message.type == MessageType::rideRequestCard)
        return humanizeRideCard(message);
    if (message.type == MessageType::image)
        return withCaption(photoEmoji, message.body, u"Foto"_qs);
    if (message.type == MessageType::video)
        return withCaption(videoEmoji, message.body, u"Video"_qs);
    if (message.type == MessageType::file)
        return fileEmoji + (message.fileName.isEmpty() ? u"Datei"_qs : message.fileName);
    return humanizeBody(message.body, message.senderName);
}

QString humanizeBody(const std::optional<QString> &body, const std::optional<QString> &senderName)
{
    const QString text = body.value_or(QString()).trimmed();
    if (text.isEmpty())
        return u"Nachricht"_qs;
    const std::optional<QJsonValue> json = tryParseJson(text);
    if (looksLikeVoicePayload(json, text))
        return voiceText;
    if (json && json->isObject())
        return humanizeJsonMap(json->toObject(), senderName);
    return cleanText(text);
}

} // namespace ChatMessagePreview
