/*
 * Unit tests for the chat model readers. Each slot writes a JSON text, turns it into a QJsonObject
 * through parse, hands it to a record's fromJson (or to a helper such as normalizeRemoteImageUrl
 * or sanitizeUtf16), then checks either the fields or whether the read was refused. Data-driven
 * slots come in pairs: X_data declares columns and rows, and X fetches them with QFETCH and
 * compares them with QTEST. Two shared helpers exist: readMessage aborts the run when a message
 * that must be readable is refused, and station builds expected image URLs from the built-in
 * server address so that expectations follow the build settings. The slots share no state.
 */
#include "build_settings.h"
#include "models/chat_member.h"
#include "models/chat_message.h"
#include "models/chat_room.h"
#include "models/chat_user.h"
#include "models/chat_user_profile.h"
#include "models/friend_overview.h"
#include "models/gathering_chat_session.h"
#include "models/message_deleted_event.h"
#include "models/message_edited_event.h"
#include "models/message_reaction_detail.h"
#include "models/mutual_data.h"
#include "models/presence_event.h"
#include "models/public_channel.h"
#include "models/reaction_event.h"
#include "models/recent_drinker24h.h"
#include "models/streamer_info.h"
#include "models/typing_event.h"
#include "models/upload_result.h"
#include "models/voice_participants_event.h"
#include "utils/remote_image_url.h"
#include "utils/server_address.h"
#include "utils/utf16_repair.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

// Server JSON goes through the same parser the program uses, escapes and all.
QJsonObject parse(const QByteArray &text)
{
    // QJsonDocument::fromJson reports syntax errors only through this struct. Checking it turns a
    // typo in a test's JSON into a hard stop instead of an empty object that a reader would
    // quietly accept.
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError)
        qFatal("bad fixture: %s", qPrintable(error.errorString()));
    // object() returns an empty object when the top level is not an object, so every fixture here
    // is written as a JSON object.
    return document.object();
}

// A complete message in the server's shape. It mixes camelCase keys with one snake_case key,
// media_height, so one read covers both spellings. It also carries a relative avatar path and a
// creation time with six fraction digits, which the test checks are normalised and kept.
const QByteArray messageJson = R"({
    "id": "9b1c0d52-5e0f-4a8e-9d7c-3f4e5a6b7c8d",
    "chatId": "c-42",
    "senderId": "3b8e5f0a-7c21-4d9e-8f36-1a2b3c4d5e6f",
    "senderName": "Alice",
    "senderAvatarUrl": "/uploads/avatars/alice.png",
    "body": "Wer kommt mit zum Konzert?",
    "type": "text",
    "createdAt": "2024-05-01T12:00:00.123456Z",
    "replyToId": "m-7",
    "reactions": [{"emoji": "🔥", "count": 2}],
    "myReaction": "🔥",
    "localId": "5d2f6a1e-8c3b-4f7a-9e0d-1b2c3d4e5f60",
    "mediaWidth": 800,
    "media_height": 600
})";

// Builds the expected absolute form of a server-relative image path by appending the path,
// unchanged, to the built-in station address. Paths passed here therefore start with a slash, e.g.
// "/uploads/a.png" gives the address followed by /uploads/a.png.
QString station(const char *path)
{
    return builtInServerAddress(BuildSettings::stationWebsiteUrl) + QString::fromUtf8(path);
}

// Reads a message the test needs to succeed. A refusal stops the run with the reader's own error
// text, so callers never hold an empty optional. Slots that expect a refusal call
// ChatMessage::fromJson directly instead.
ChatMessage readMessage(const QJsonObject &json)
{
    QString error;
    const std::optional<ChatMessage> message = ChatMessage::fromJson(json, &error);
    if (!message)
        qFatal("message not read: %s", qPrintable(error));
    return *message;
}

} // namespace

// QtTest runs each private slot as a test function. A slot named X_data supplies the rows for slot
// X, which then runs once per row.
class TestChatModels : public QObject
{
    Q_OBJECT
private slots:
    void readsARealMessage()
    {
        const ChatMessage message = readMessage(parse(messageJson));
        QCOMPARE(message.id, QStringLiteral("9b1c0d52-5e0f-4a8e-9d7c-3f4e5a6b7c8d"));
        QCOMPARE(message.chatId, QStringLiteral("c-42"));
        // The relative avatar path comes back as an absolute URL on the station address.
        QCOMPARE(message.senderAvatarUrl, station("/uploads/avatars/alice.png"));
        // All six fraction digits survive the round trip, so the time keeps microseconds rather
        // than being cut to milliseconds.
        QCOMPARE(message.createdAt.toIsoString(), QStringLiteral("2024-05-01T12:00:00.123456Z"));
        // The flag is set because the time was read from the payload, not made up;
        // fallbackTimeIsMarked covers the opposite case.
        QVERIFY(message.createdAtFromServer);
        // A list of {emoji, count} objects becomes a lookup by emoji.
        QCOMPARE(message.reactions.value(QStringLiteral("🔥")), 2);
        QCOMPARE(message.mediaWidth, 800);
        // The height comes from the snake_case key media_height, while the width came from
        // camelCase mediaWidth.
        QCOMPARE(message.mediaHeight, 600);
        // Absent texts are empty, absent optionals stay absent.
        QCOMPARE(message.replyBody, QString());
        QCOMPARE(message.fileName, QString());
        QVERIFY(!message.editedAt);
        QVERIFY(!message.fileSize);
        QVERIFY(!message.deletedState);
        // isMedia is false because the type is text; mediaTypes lists which types count as media.
        QVERIFY(!message.isMedia());
    }

    // The first key whose value is present and not null wins.
    void firstPresentKey_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("chatId");
        QTest::addColumn<QString>("senderId");
        // An absent optional in the expected column matches an absent width in the read message.
        QTest::addColumn<std::optional<qint64>>("mediaWidth");

        // Both spellings are present with different values, and the camelCase value is the one
        // read.
        QTest::newRow("camel case wins")
            << QByteArray(R"({"chatId":"a","chat_id":"b","senderId":"s","sender_id":"t",
            "mediaWidth":10,"media_width":20})")
            << QStringLiteral("a") << QStringLiteral("s") << std::optional<qint64>(10);
        // A null camelCase value counts as missing, so the snake_case value is taken instead: chat
        // id b, sender t, width 20.
        QTest::newRow("null falls through")
            << QByteArray(R"({"chatId":null,"chat_id":"b","senderId":null,
            "sender_id":"t","mediaWidth":null,"media_width":20})")
            << QStringLiteral("b") << QStringLiteral("t") << std::optional<qint64>(20);
        QTest::newRow("snake case alone")
            << QByteArray(R"({"chat_id":"b","sender_id":"t","media_width":20})") << QStringLiteral("b")
            << QStringLiteral("t") << std::optional<qint64>(20);
        // No usable value exists under either spelling. The texts fall back to empty and the width
        // to none, and the read still succeeds because null is not treated as a wrong kind.
        QTest::newRow("all null") << QByteArray(R"({"chatId":null,"chat_id":null,"media_width":null})")
                                  << QString() << QString() << std::optional<qint64>();
    }

    void firstPresentKey()
    {
        QFETCH(QByteArray, json);
        // readMessage is fatal on refusal, so each row also proves that the read is accepted.
        const ChatMessage message = readMessage(parse(json));
        QTEST(message.chatId, "chatId");
        QTEST(message.senderId, "senderId");
        QTEST(message.mediaWidth, "mediaWidth");
    }

    void memberAndUserNames()
    {
        // The null under display_name does not hide the other spelling, so the member's name comes
        // from displayName.
        const std::optional<ChatMember> member = ChatMember::fromJson(
            parse(R"({"id":"u1","display_name":null,"displayName":"Bob","role":"owner"})"));
        QVERIFY(member);
        QCOMPARE(member->displayName, QStringLiteral("Bob"));
        QCOMPARE(member->role, QStringLiteral("owner"));
        const std::optional<ChatUser> user =
            ChatUser::fromJson(parse(R"({"id":"u2","display_name":"Carla"})"));
        QVERIFY(user);
        QCOMPARE(user->displayName, QStringLiteral("Carla"));
    }

    // Where a field must be a string, any other kind fails the whole read.
    void strictString_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("record");

        // Every row puts a wrong JSON kind where a string is required. The record column picks
        // which reader runs.
        QTest::newRow("message id number") << QByteArray(R"({"id":5})") << QStringLiteral("message");
        QTest::newRow("message chat id list")
            << QByteArray(R"({"id":"m","chat_id":["c"]})") << QStringLiteral("message");
        // A numeric epoch for the creation time is refused, although missing or unreadable time
        // text only falls back to now.
        QTest::newRow("message time number")
            << QByteArray(R"({"createdAt":1714564800})") << QStringLiteral("message");
        QTest::newRow("message edit time bool")
            << QByteArray(R"({"editedAt":true})") << QStringLiteral("message");
        QTest::newRow("room partner number")
            << QByteArray(R"({"id":"c","partner_id":7})") << QStringLiteral("room");
        QTest::newRow("room type number") << QByteArray(R"({"id":"c","type":1})") << QStringLiteral("room");
        QTest::newRow("member role bool")
            << QByteArray(R"({"id":"u","role":true})") << QStringLiteral("member");
        QTest::newRow("member name number")
            << QByteArray(R"({"id":"u","displayName":3})") << QStringLiteral("member");
        // For a profile, a null name would read as absent, but an object is a wrong kind and fails
        // the read.
        QTest::newRow("profile name null is fine, object is not")
            << QByteArray(R"({"id":"u","displayName":{}})") << QStringLiteral("profile");
        // The streamer rows include id, name and station_id, so the only fault in each is the
        // mistyped field.
        QTest::newRow("streamer link number")
            << QByteArray(R"({"id":1,"name":"DJ","station_id":"kellerfunk","linked_user_id":1})")
            << QStringLiteral("streamer");
        QTest::newRow("streamer last live number")
            << QByteArray(R"({"id":1,"name":"DJ","station_id":"kellerfunk","last_live":17})")
            << QStringLiteral("streamer");
    }

    void strictString()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, record);
        const QJsonObject object = parse(json);
        QString error;
        bool read = true;
        // Any record value other than message, room, member or profile goes to the streamer
        // reader.
        if (record == u"message")
            read = ChatMessage::fromJson(object, &error).has_value();
        else if (record == u"room")
            read = ChatRoom::fromJson(object, &error).has_value();
        else if (record == u"member")
            read = ChatMember::fromJson(object, &error).has_value();
        else if (record == u"profile")
            read = ChatUserProfile::fromJson(object, &error).has_value();
        else
            read = StreamerInfo::fromJson(object, &error).has_value();
        QVERIFY(!read);
        // The error text must contain "is not"; QVERIFY2 prints the actual text when it does not.
        QVERIFY2(error.contains(u"is not"), qPrintable(error));
    }

    // Flags that count only the JSON literal true. The string "true", the number 1, false and null
    // all give false, and none of them fails the read.
    void exactlyTrue_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("expected");

        QTest::newRow("true") << QByteArray("true") << true;
        QTest::newRow("text true") << QByteArray("\"true\"") << false;
        QTest::newRow("one") << QByteArray("1") << false;
        QTest::newRow("false") << QByteArray("false") << false;
        QTest::newRow("null") << QByteArray("null") << false;
    }

    void exactlyTrue()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, expected);
        // The value is pasted in as raw JSON, e.g. the "text true" row yields "is_public":"true".
        // The same value fills every flag of all three records.
        const std::optional<ChatRoom> room =
            ChatRoom::fromJson(parse("{\"id\":\"c\",\"is_public\":" + value + ",\"is_global\":" + value +
                                     ",\"is_superadmin\":" + value + "}"));
        QVERIFY(room);
        QCOMPARE(room->isPublic, expected);
        QCOMPARE(room->isGlobal, expected);
        QCOMPARE(room->isSuperadmin, expected);
        const std::optional<ChatMember> member = ChatMember::fromJson(
            parse("{\"id\":\"u\",\"online\":" + value + ",\"is_friend\":" + value + "}"));
        QVERIFY(member);
        QCOMPARE(member->online, expected);
        QCOMPARE(member->isFriend, expected);
        const std::optional<PublicChannel> channel =
            PublicChannel::fromJson(parse("{\"joined\":" + value + "}"));
        QVERIFY(channel);
        QCOMPARE(channel->joined, expected);
    }

    // Streamer flags are stricter than the room flags. Absent or null give false, but a string or
    // a number refuses the whole streamer. The read column says whether fromJson succeeds; the
    // flag columns are checked only then.
    void jsonBoolean_data()
    {
        QTest::addColumn<QByteArray>("extra");
        QTest::addColumn<bool>("read");
        QTest::addColumn<bool>("isLive");
        QTest::addColumn<bool>("subscribed");

        // An empty extra leaves only the three required fields, so both flags are absent.
        QTest::newRow("absent") << QByteArray() << true << false << false;
        QTest::newRow("null") << QByteArray(R"(,"is_live":null,"subscribed":null)") << true << false << false;
        QTest::newRow("booleans") << QByteArray(R"(,"is_live":true,"subscribed":true)") << true << true
                                  << true;
        QTest::newRow("text true") << QByteArray(R"(,"is_live":"true")") << false << false << false;
        QTest::newRow("number") << QByteArray(R"(,"subscribed":1)") << false << false << false;
    }

    void jsonBoolean()
    {
        QFETCH(QByteArray, extra);
        QFETCH(bool, read);
        const std::optional<StreamerInfo> streamer = StreamerInfo::fromJson(
            parse(R"({"id":3,"name":"DJ Rotz","station_id":"radio-kalvory")" + extra + "}"));
        QCOMPARE(streamer.has_value(), read);
        // A refused read has no flags to compare, so the row ends after the read check.
        if (!streamer)
            return;
        QTEST(streamer->isLive, "isLive");
        QTEST(streamer->subscribed, "subscribed");
    }

    // Values read "as text" keep integral numbers without a fraction.
    void numberTextForm_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("text");

        QTest::newRow("integer") << QByteArray("4") << QStringLiteral("4");
        // The JSON text 4.0 still reads back as plain 4, with no trailing .0.
        QTest::newRow("integral double") << QByteArray("4.0") << QStringLiteral("4");
        QTest::newRow("fraction") << QByteArray("4.5") << QStringLiteral("4.5");
        QTest::newRow("negative") << QByteArray("-12") << QStringLiteral("-12");
        // A double cannot hold 2^53 + 1 exactly, so getting the digits back unchanged requires the
        // reader to keep the integer value rather than go through a double.
        QTest::newRow("beyond 2^53") << QByteArray("9007199254740993") << QStringLiteral("9007199254740993");
        QTest::newRow("tiny") << QByteArray("0.1") << QStringLiteral("0.1");
        // Non-numbers are read as text as well: booleans as true or false, strings as they are,
        // and lists as compact JSON without spaces.
        QTest::newRow("boolean") << QByteArray("true") << QStringLiteral("true");
        QTest::newRow("text") << QByteArray("\"x\"") << QStringLiteral("x");
        QTest::newRow("list") << QByteArray("[1, \"a\"]") << QStringLiteral("[1,\"a\"]");
    }

    void numberTextForm()
    {
        QFETCH(QByteArray, value);
        // The same raw value goes into three message fields, e.g. the "integer" row makes body,
        // replyToId and type all equal "4".
        const QByteArray body = "\"body\":" + value + ",\"replyToId\":" + value + ",\"type\":" + value;
        const ChatMessage message = readMessage(parse("{" + body + "}"));
        QTEST(message.body, "text");
        // replyToId is optional; value_or turns it into plain text so it can be compared with the
        // column.
        QTEST(message.replyToId.value_or(QString()), "text");
        QTEST(message.type, "text");
        // The public channel's id is read the same way, whatever JSON kind it arrives as.
        const std::optional<PublicChannel> channel = PublicChannel::fromJson(parse("{\"id\":" + value + "}"));
        QVERIFY(channel);
        QTEST(channel->id, "text");
    }

    // Unread counts are lenient. A whole number or a numeric string is taken. Anything else,
    // including a fraction, null, a word, a boolean or digits that overflow qint64, gives 0 and
    // the room is still read.
    void unreadCount_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<qint64>("count");

        QTest::newRow("number") << QByteArray("4") << qint64(4);
        QTest::newRow("text") << QByteArray("\"3\"") << qint64(3);
        QTest::newRow("fraction") << QByteArray("4.5") << qint64(0);
        QTest::newRow("null") << QByteArray("null") << qint64(0);
        QTest::newRow("word") << QByteArray("\"viele\"") << qint64(0);
        QTest::newRow("boolean") << QByteArray("true") << qint64(0);
        // Twenty nines exceed the qint64 maximum of about 9.2e18, so the text conversion fails and
        // the count is 0 rather than a wrapped value.
        QTest::newRow("too big for a count") << QByteArray("\"99999999999999999999\"") << qint64(0);
    }

    void unreadCount()
    {
        QFETCH(QByteArray, value);
        const std::optional<ChatRoom> room =
            ChatRoom::fromJson(parse("{\"id\":\"c\",\"unread_count\":" + value + "}"));
        QVERIFY(room);
        QTEST(room->unreadCount, "count");
    }

    // Numbers are cut towards zero; a number where none can be (text, infinite) fails the read.
    void wholeNumbers_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("read");
        QTest::addColumn<qint64>("number");

        QTest::newRow("integer") << QByteArray("1024") << true << qint64(1024);
        // Cutting towards zero turns 1024.9 into 1024.
        QTest::newRow("fraction") << QByteArray("1024.9") << true << qint64(1024);
        // -3.7 becomes -3, where flooring would have given -4.
        QTest::newRow("negative fraction") << QByteArray("-3.7") << true << qint64(-3);
        QTest::newRow("text") << QByteArray("\"1024\"") << false << qint64(0);
        // 1e300 is far outside qint64, so the read is refused rather than clamped.
        QTest::newRow("absurd") << QByteArray("1e300") << false << qint64(0);
        QTest::newRow("boolean") << QByteArray("false") << false << qint64(0);
    }

    // One value is fed to four readers. The first three share the strict rule and refuse what they
    // cannot read, while the upload reader only drops the size.
    void wholeNumbers()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, read);
        const std::optional<ChatMessage> message =
            ChatMessage::fromJson(parse("{\"fileSize\":" + value + "}"));
        QCOMPARE(message.has_value(), read);
        const std::optional<PublicChannel> channel =
            PublicChannel::fromJson(parse("{\"member_count\":" + value + ",\"child_count\":" + value + "}"));
        QCOMPARE(channel.has_value(), read);
        const std::optional<RecentDrinker24h> drinker =
            RecentDrinker24h::fromJson(parse("{\"lastTs\":" + value + "}"));
        QCOMPARE(drinker.has_value(), read);
        // The upload answer's reader is lenient: a size it cannot read is none, the answer stays.
        const std::optional<UploadResult> upload = UploadResult::fromServerJson(
            parse(R"({"url":"/u/1.bin","fileSize":)" + value + "}"), QStringLiteral("file"));
        QVERIFY(upload);
        // The presence of the size mirrors whether the strict readers succeeded. For the "text"
        // row, that means three refusals and an upload with no size.
        QCOMPARE(upload->fileSize.has_value(), read);
        // After a refusal, message, channel and drinker are empty, so they are dereferenced only
        // on readable rows.
        if (!read)
            return;
        // value_or(-1) makes a missing size show as -1 instead of slipping through as some other
        // value.
        QTEST(message->fileSize.value_or(-1), "number");
        // member_count is checked; child_count received the same value but is only required to be
        // readable.
        QTEST(channel->memberCount, "number");
        QTEST(drinker->lastTs, "number");
        QTEST(*upload->fileSize, "number");
    }

    void normalizedUrl_data()
    {
        QTest::addColumn<std::optional<QString>>("input");
        QTest::addColumn<std::optional<QString>>("expected");

        // Wraps a literal as a present optional, so rows can tell an empty string apart from an
        // absent value.
        const auto text = [](const char *value) { return std::optional<QString>(QString::fromUtf8(value)); };
        QTest::newRow("https stays") << text("https://cdn.example.org/a.png")
                                     << text("https://cdn.example.org/a.png");
        // The scheme is matched regardless of letter case, and the whole URL is returned
        // unchanged, case included.
        QTest::newRow("any letter case stays")
            << text("HtTpS://CDN.example.org/A.png") << text("HtTpS://CDN.example.org/A.png");
        QTest::newRow("http stays") << text("http://example.org/a.png") << text("http://example.org/a.png");
        // A protocol-relative URL gets https: prefixed.
        QTest::newRow("protocol relative")
            << text("//cdn.example.org/a.png") << text("https://cdn.example.org/a.png");
        QTest::newRow("absolute path")
            << text("/uploads/a.png") << std::optional<QString>(station("/uploads/a.png"));
        // A path without a leading slash gets one before it is joined to the station address.
        QTest::newRow("relative path")
            << text("uploads/a.png") << std::optional<QString>(station("/uploads/a.png"));
        // Surrounding spaces and the newline are trimmed before the other rules apply.
        QTest::newRow("trimmed") << text("  /uploads/a.png\n")
                                 << std::optional<QString>(station("/uploads/a.png"));
        // Whitespace only, empty text and an absent value all give an absent URL.
        QTest::newRow("blanks") << text("   ") << std::optional<QString>();
        QTest::newRow("empty") << text("") << std::optional<QString>();
        QTest::newRow("absent") << std::optional<QString>() << std::optional<QString>();
        // Only http and https count as schemes. Anything else is treated as a relative path, given
        // a slash and put after the station address.
        QTest::newRow("ftp is a path")
            << text("ftp://x/a.png") << std::optional<QString>(station("/ftp://x/a.png"));
    }

    void normalizedUrl()
    {
        QFETCH(std::optional<QString>, input);
        QFETCH(std::optional<QString>, expected);
        // With no base given, the results are expected to use the same address that station()
        // builds.
        QCOMPARE(normalizeRemoteImageUrl(input), expected);
    }

    void normalizedUrlResolvesAgainstAnyBase()
    {
        // Joining a base and a path gives exactly one slash between them, whether the base ends
        // with a slash or the path starts with one.
        QCOMPARE(normalizeRemoteImageUrl(QStringLiteral("a.png"), QStringLiteral("https://station.example/")),
                 QStringLiteral("https://station.example/a.png"));
        QCOMPARE(normalizeRemoteImageUrl(QStringLiteral("/a.png"), QStringLiteral("https://station.example")),
                 QStringLiteral("https://station.example/a.png"));
    }

    void recordsNormaliseTheirImages()
    {
        // A raw JSON string with its quotes, so it can be pasted in as a value.
        const QByteArray avatar = R"("//cdn.example.org/x.png")";
        const QString expected = QStringLiteral("https://cdn.example.org/x.png");
        // Every record below normalises its avatar the same way, whichever key spelling it uses.
        // Each optional from fromJson is dereferenced without a check.
        QCOMPARE(ChatRoom::fromJson(parse("{\"avatar_url\":" + avatar + "}"))->avatarUrl, expected);
        QCOMPARE(ChatMember::fromJson(parse("{\"avatar_url\":" + avatar + "}"))->avatarUrl, expected);
        QCOMPARE(ChatUserProfile::fromJson(parse("{\"avatarUrl\":" + avatar + "}"))->avatarUrl, expected);
        QCOMPARE(RecentDrinker24h::fromJson(parse("{\"avatarUrl\":" + avatar + "}"))->avatarUrl, expected);
        QCOMPARE(FriendOverviewEntry::fromJson(parse("{\"avatar_url\":" + avatar + "}"))->avatarUrl,
                 expected);
        QCOMPARE(VoiceParticipant::fromJson(parse("{\"avatarUrl\":" + avatar + "}"))->avatarUrl, expected);
        // The streamer's linked avatar is taken as sent.
        const std::optional<StreamerInfo> streamer = StreamerInfo::fromJson(
            parse(R"({"id":1,"name":"DJ","station_id":"kellerfunk","linked_avatar_url":"/u/a.png"})"));
        QCOMPARE(streamer->linkedAvatarUrl, QStringLiteral("/u/a.png"));
        // A blank avatar is no avatar.
        QVERIFY(!ChatMessage::fromJson(parse(R"({"senderAvatarUrl":"  "})"))->senderAvatarUrl);
    }

    // Lone surrogates come through the JSON parser as they are and are repaired in the records.
    void repairedText_data()
    {
        QTest::addColumn<QByteArray>("escaped");
        QTest::addColumn<QString>("expected");

        QTest::newRow("lone high at the end")
            << QByteArray(R"(Hallo \ud83d)") << QStringLiteral("Hallo \uFFFD");
        QTest::newRow("lone low at the start")
            << QByteArray(R"(\ude00 Hallo)") << QStringLiteral("\uFFFD Hallo");
        QTest::newRow("valid pair") << QByteArray(R"(Prost \ud83c\udf7a)") << QStringLiteral("Prost 🍺");
        // The first high surrogate has no low after it and is replaced. The second pairs with the
        // low and forms one emoji.
        QTest::newRow("two highs then a low")
            << QByteArray(R"(\ud83d\ud83d\ude00)") << QStringLiteral("\uFFFD😀");
        // A low followed by a high is not a pair, so both are replaced, giving two replacement
        // characters.
        QTest::newRow("low then high") << QByteArray(R"(\ude00\ud83d)") << QStringLiteral("\uFFFD\uFFFD");
    }

    void repairedText()
    {
        QFETCH(QByteArray, escaped);
        QFETCH(QString, expected);
        // The escapes go between quotes unchanged, so the JSON parser itself produces the lone
        // code units that the readers must repair.
        const QByteArray value = "\"" + escaped + "\"";
        const ChatMessage message =
            readMessage(parse("{\"body\":" + value + ",\"senderName\":" + value + ",\"replyBody\":" + value +
                              ",\"fileName\":" + value + "}"));
        QCOMPARE(message.body, expected);
        QCOMPARE(message.senderName, expected);
        QCOMPARE(message.replyBody, expected);
        QCOMPARE(message.fileName, expected);
        // The room name, the session title and the edit event's body receive the same repair as
        // the message texts.
        QCOMPARE(ChatRoom::fromJson(parse("{\"name\":" + value + "}"))->name, expected);
        QCOMPARE(GatheringChatSession::fromJson(parse("{\"title\":" + value + "}"))->title, expected);
        QCOMPARE(MessageEditedEvent::fromJson(parse("{\"body\":" + value + "}"))->body, expected);
        // sanitizeUtf16 turns an absent value into an empty string.
        QCOMPARE(sanitizeUtf16(std::nullopt), QString());
    }

    void reactions_data()
    {
        QTest::addColumn<QByteArray>("reactions");
        QTest::addColumn<bool>("read");
        QTest::addColumn<QStringList>("emojis");
        QTest::addColumn<QList<qint64>>("counts");

        // For a repeated emoji, the later count replaces the earlier one (2, then 5, gives 5), and
        // the emoji keeps its first position. An entry with no count or a null count counts as 1.
        // Entries that are not objects, lack an emoji or have a null emoji are dropped. The result
        // here is three entries in order of first appearance: 5, 1 and 1.
        QTest::newRow("list with repeats and junk")
            << QByteArray(
                   R"([{"emoji":"👍","count":2},{"emoji":"🔥"},{"emoji":"👍","count":5},"❤️",{"count":3},
                             {"emoji":null,"count":1},{"emoji":"😂","count":null}])")
            << true << QStringList{QStringLiteral("👍"), QStringLiteral("🔥"), QStringLiteral("😂")}
            << QList<qint64>{5, 1, 1};
        // The object form maps each emoji straight to its count.
        QTest::newRow("map") << QByteArray(R"({"👍":3})") << true << QStringList{QStringLiteral("👍")}
                             << QList<qint64>{3};
        // A string or null reactions field gives no reactions but does not fail the message.
        QTest::newRow("text") << QByteArray(R"("👍")") << true << QStringList() << QList<qint64>();
        QTest::newRow("null") << QByteArray("null") << true << QStringList() << QList<qint64>();
        // A count given as text fails the whole message, in both the object form and the list
        // form.
        QTest::newRow("map with text count")
            << QByteArray(R"({"👍":"3"})") << false << QStringList() << QList<qint64>();
        QTest::newRow("list with text count")
            << QByteArray(R"([{"emoji":"👍","count":"2"}])") << false << QStringList() << QList<qint64>();
    }

    void reactions()
    {
        QFETCH(QByteArray, reactions);
        QFETCH(bool, read);
        QFETCH(QStringList, emojis);
        QFETCH(QList<qint64>, counts);
        const std::optional<ChatMessage> message =
            ChatMessage::fromJson(parse("{\"reactions\":" + reactions + "}"));
        QCOMPARE(message.has_value(), read);
        if (!read)
            return;
        QStringList readEmojis;
        QList<qint64> readCounts;
        // entries() is walked in its own order, so the check covers order as well as content.
        for (const ReactionCounts::Entry &entry : message->reactions.entries()) {
            readEmojis << entry.emoji;
            readCounts << entry.count;
        }
        QCOMPARE(readEmojis, emojis);
        QCOMPARE(readCounts, counts);
    }

    void chatTimes_data()
    {
        QTest::addColumn<QByteArray>("fields");
        QTest::addColumn<QString>("createdAtUtc");
        QTest::addColumn<QString>("editedAtUtc");

        // A time with no zone designator is taken as UTC, and a space works as the separator
        // between date and time. Milliseconds print as .000.
        QTest::newRow("blank separator, no zone is UTC")
            << QByteArray(R"("createdAt":"2024-05-01 12:00:00")")
            << QStringLiteral("2024-05-01T12:00:00.000Z") << QString();
        // +02:00 means two hours ahead of UTC, so 12:00 becomes 10:00 UTC.
        QTest::newRow("offset") << QByteArray(R"("created_at":"2024-05-01T12:00:00+02:00")")
                                << QStringLiteral("2024-05-01T10:00:00.000Z") << QString();
        // -02:00 goes the other way, so 12:00 becomes 14:00 UTC and the .123 is kept.
        QTest::newRow("fraction and negative offset")
            << QByteArray(R"("createdAt":"2024-05-01T12:00:00.123-02:00")")
            << QStringLiteral("2024-05-01T14:00:00.123Z") << QString();
        QTest::newRow("edited")
            << QByteArray(R"("createdAt":"2024-05-01T12:00:00Z","editedAt":"2024-05-01T12:05:00")")
            << QStringLiteral("2024-05-01T12:00:00.000Z") << QStringLiteral("2024-05-01T12:05:00.000Z");
        // An unreadable edit time gives no edit time and does not fail the read, unlike the
        // creation time, which falls back to now.
        QTest::newRow("edit time not a date")
            << QByteArray(R"("createdAt":"2024-05-01T12:00:00Z","editedAt":"gestern")")
            << QStringLiteral("2024-05-01T12:00:00.000Z") << QString();
        QTest::newRow("empty edit time") << QByteArray(R"("createdAt":"2024-05-01T12:00:00Z","editedAt":"")")
                                         << QStringLiteral("2024-05-01T12:00:00.000Z") << QString();
    }

    void chatTimes()
    {
        QFETCH(QByteArray, fields);
        QFETCH(QString, createdAtUtc);
        QFETCH(QString, editedAtUtc);
        const ChatMessage message = readMessage(parse("{" + fields + "}"));
        QCOMPARE(message.createdAt.toIsoString(), createdAtUtc);
        // Even the zoneless row counts as a time that came from the server.
        QVERIFY(message.createdAtFromServer);
        // Converting to local time must match what QDateTime makes of the same UTC text, so the
        // instant agrees in whatever zone the test runs.
        QCOMPARE(message.createdAt.toLocalTime(),
                 QDateTime::fromString(createdAtUtc, Qt::ISODateWithMs).toLocalTime());
        // An absent edit time compares as an empty string.
        QCOMPARE(message.editedAt ? message.editedAt->toIsoString() : QString(), editedAtUtc);
    }

    // Without a readable time the message is "now", and says so.
    void fallbackTimeIsMarked_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("absent") << QByteArray("{}");
        QTest::newRow("null") << QByteArray(R"({"createdAt":null})");
        QTest::newRow("empty") << QByteArray(R"({"createdAt":""})");
        QTest::newRow("unreadable") << QByteArray(R"({"createdAt":"letzten Dienstag"})");
        // A well-formed text naming a day the month does not have is unreadable too, rather than
        // rolling over into the next month.
        QTest::newRow("no such day") << QByteArray(R"({"createdAt":"2024-02-30T12:00:00Z"})");
    }

    void fallbackTimeIsMarked()
    {
        QFETCH(QByteArray, json);
        // Clock readings taken before and after the read bound the fallback time, so the test does
        // not depend on the exact clock value.
        const UtcTime before = UtcTime::now();
        const ChatMessage message = readMessage(parse(json));
        const UtcTime after = UtcTime::now();
        QVERIFY(!message.createdAtFromServer);
        QVERIFY(before <= message.createdAt && message.createdAt <= after);
    }

    void lastMessageBelongsToItsRoom()
    {
        const std::optional<ChatRoom> room = ChatRoom::fromJson(parse(R"({
            "id": "c-7", "type": "group", "name": "Pogo-Crew", "avatar_url": "uploads/crew.png",
            "last_message": {"id": "m-1", "senderName": "Bob", "body": "Bin da", "createdAt": "2024-05-01T20:00:00Z"},
            "unread_count": "3", "my_role": "moderator", "event_id": "e-9"})"));
        QVERIFY(room);
        QCOMPARE(room->type, QStringLiteral("group"));
        // The relative avatar path without a slash gets one and is put after the station address.
        QCOMPARE(room->avatarUrl, station("/uploads/crew.png"));
        QVERIFY(room->lastMessage);
        // The nested message carries no chat id of its own, so it takes the room's id.
        QCOMPARE(room->lastMessage->chatId, QStringLiteral("c-7"));
        QCOMPARE(room->lastMessage->body, QStringLiteral("Bin da"));
        // An unread count sent as the text "3" is read as the number 3.
        QCOMPARE(room->unreadCount, 3);
        QCOMPARE(room->myRole, QStringLiteral("moderator"));
        QCOMPARE(room->eventId, QStringLiteral("e-9"));

        // The room's id wins over a chat id the message brings along.
        const std::optional<ChatRoom> other =
            ChatRoom::fromJson(parse(R"({"id":"c-8","last_message":{"chatId":"elsewhere"}})"));
        QCOMPARE(other->lastMessage->chatId, QStringLiteral("c-8"));
        const std::optional<ChatRoom> plain =
            ChatRoom::fromJson(parse(R"({"id":"c-9","last_message":null})"));
        QVERIFY(plain);
        QVERIFY(!plain->lastMessage);
        // When absent, the type defaults to direct and the role to member.
        QCOMPARE(plain->type, QStringLiteral("direct"));
        QCOMPARE(plain->myRole, QStringLiteral("member"));
    }

    void brokenLastMessageFailsTheRoom_data()
    {
        QTest::addColumn<QByteArray>("lastMessage");
        QTest::newRow("text") << QByteArray(R"("Bin da")");
        QTest::newRow("list") << QByteArray("[]");
        // An object with a wrong-kind field fails the inner message read, and that failure fails
        // the room.
        QTest::newRow("bad field inside") << QByteArray(R"({"id":42})");
    }

    void brokenLastMessageFailsTheRoom()
    {
        QFETCH(QByteArray, lastMessage);
        QString error;
        QVERIFY(!ChatRoom::fromJson(parse("{\"id\":\"c\",\"last_message\":" + lastMessage + "}"), &error));
        // The room's error names the last_message key, whether the value was the wrong kind or its
        // contents were refused.
        QVERIFY(error.contains(u"last_message"));
    }

    // withEdit and withReactions return copies that change only the fields they are given, and
    // they clear localId. Each copy is compared with a hand-edited copy of the original, which
    // checks that nothing else is lost.
    void copiesKeepWhatTheyDoNotReplace()
    {
        ChatMessage message = readMessage(parse(R"({"id":"m","type":"image","body":"Pogo!","replyToId":"r",
            "replyBody":"vorher","reactions":{"👍":2},"myReaction":"👍","localId":"l-1","mediaUrl":"/m/1.jpg",
            "fileName":"1.jpg","fileSize":2048,"editedAt":"2024-05-01T12:00:00Z","createdAt":"2024-05-01T11:00:00Z"})"));
        // localPath does not come from JSON; it is set after reading, so the copies must carry
        // over a field set later.
        message.localPath = QStringLiteral("/tmp/1.jpg");

        // UtcTime::parse returns an optional, which is dereferenced because the text is a valid
        // UTC time.
        const UtcTime edited = *UtcTime::parse(u"2024-05-01T13:00:00Z");
        const ChatMessage editedCopy = message.withEdit(QStringLiteral("Pogo!!"), edited);
        QCOMPARE(editedCopy.body, QStringLiteral("Pogo!!"));
        QCOMPARE(editedCopy.editedAt, edited);
        QVERIFY(!editedCopy.localId);
        ChatMessage expected = message;
        expected.body = editedCopy.body;
        expected.editedAt = edited;
        expected.localId.reset();
        // Comparing whole messages checks every field at once, not only the ones just asserted.
        QCOMPARE(editedCopy, expected);

        ReactionCounts fire;
        fire.set(QStringLiteral("🔥"), 1);
        // Passing nullopt leaves the copy with no myReaction, so the expected message resets it
        // too.
        const ChatMessage reacted = message.withReactions(fire, std::nullopt);
        expected = message;
        expected.reactions = fire;
        expected.myReaction.reset();
        expected.localId.reset();
        QCOMPARE(reacted, expected);
    }

    void deletedStates_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("body");

        // Only user_gone keeps the body; the other two states clear it.
        QTest::newRow("user gone keeps the body") << QStringLiteral("user_gone") << QStringLiteral("Pogo!");
        QTest::newRow("user deleted") << QStringLiteral("user_deleted") << QString();
        QTest::newRow("moderation removed") << QStringLiteral("moderation_removed") << QString();
    }

    void deletedStates()
    {
        QFETCH(QString, state);
        ChatMessage message =
            readMessage(parse(R"({"id":"m","body":"Pogo!","reactions":{"👍":2},"myReaction":"👍",
            "localId":"l-1","replyBody":"vorher","mediaUrl":"/m/1.jpg","editedAt":"2024-05-01T12:00:00Z"})"));
        message.localPath = QStringLiteral("/tmp/1.jpg");
        const ChatMessage deleted = message.withDeletedState(state);
        QCOMPARE(deleted.deletedState, state);
        QTEST(deleted.body, "body");
        // For every state, reactions, myReaction and localId are dropped, while localPath,
        // replyBody, mediaUrl and editedAt are kept.
        QVERIFY(deleted.reactions.isEmpty());
        QVERIFY(!deleted.myReaction);
        QVERIFY(!deleted.localId);
        QCOMPARE(deleted.localPath, QStringLiteral("/tmp/1.jpg"));
        QCOMPARE(deleted.replyBody, QStringLiteral("vorher"));
        QCOMPARE(deleted.mediaUrl, QStringLiteral("/m/1.jpg"));
        QCOMPARE(deleted.editedAt, message.editedAt);
    }

    void mediaTypes()
    {
        // isMedia is true for the five types in this list and false for the four tried below,
        // including the card-like types.
        for (const QString &type : {QStringLiteral("image"), QStringLiteral("video"), QStringLiteral("audio"),
                                    QStringLiteral("voice"), QStringLiteral("file")})
            QVERIFY2(readMessage(parse("{\"type\":\"" + type.toUtf8() + "\"}")).isMedia(), qPrintable(type));
        for (const QString &type : {QStringLiteral("text"), QStringLiteral("system"),
                                    QStringLiteral("beer_chip"), QStringLiteral("ride_request_card")})
            QVERIFY2(!readMessage(parse("{\"type\":\"" + type.toUtf8() + "\"}")).isMedia(), qPrintable(type));
    }

    void streamerRequiredFields_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("read");

        // id, name and station_id are all required. A missing or null value for any of them fails
        // the read.
        QTest::newRow("complete") << QByteArray(R"({"id":7,"name":"DJ Rotz","station_id":"kellerfunk"})")
                                  << true;
        QTest::newRow("no station") << QByteArray(R"({"id":7,"name":"DJ Rotz"})") << false;
        QTest::newRow("null station")
            << QByteArray(R"({"id":7,"name":"DJ Rotz","station_id":null})") << false;
        QTest::newRow("no name") << QByteArray(R"({"id":7,"station_id":"kellerfunk"})") << false;
        QTest::newRow("no id") << QByteArray(R"({"name":"DJ Rotz","station_id":"kellerfunk"})") << false;
        // The streamer id must be a JSON number; numeric text is refused, unlike the readers that
        // accept any kind as text.
        QTest::newRow("id as text") << QByteArray(R"({"id":"7","name":"DJ Rotz","station_id":"kellerfunk"})")
                                    << false;
    }

    void streamerRequiredFields()
    {
        QFETCH(QByteArray, json);
        // QTEST compares the boolean from has_value with the read column of the current row.
        QTEST(StreamerInfo::fromJson(parse(json)).has_value(), "read");
    }

    void streamerLastLive()
    {
        // head stops right after "last_live":, and each call appends a value and the closing
        // brace.
        const QByteArray head =
            R"({"id":7,"name":"DJ Rotz","station_id":"kellerfunk","is_live":true,"last_live":)";
        const std::optional<StreamerInfo> zoned =
            StreamerInfo::fromJson(parse(head + R"("2024-05-01T20:00:00+02:00"})"));
        // 20:00 at +02:00 is 18:00 UTC.
        QCOMPARE(zoned->lastLive->toIsoString(), QStringLiteral("2024-05-01T18:00:00.000Z"));
        QVERIFY(zoned->isLive);
        // Without a zone it is the local wall-clock time, not UTC.
        const std::optional<StreamerInfo> local =
            StreamerInfo::fromJson(parse(head + R"("2024-05-01T20:00:00"})"));
        // This differs from message times, which read a zoneless text as UTC.
        QCOMPARE(local->lastLive->toLocalTime(), QDateTime(QDate(2024, 5, 1), QTime(20, 0), Qt::LocalTime));
        // An unreadable last_live gives no time without refusing the streamer, while a number
        // there is refused (see strictString).
        const std::optional<StreamerInfo> unreadable = StreamerInfo::fromJson(parse(head + R"("bald"})"));
        QVERIFY(unreadable);
        QVERIFY(!unreadable->lastLive);

        // copyWith(true) sets subscribed and leaves every other field equal to the source.
        const StreamerInfo subscribed = zoned->copyWith(true);
        QVERIFY(subscribed.subscribed);
        StreamerInfo expected = *zoned;
        expected.subscribed = true;
        QCOMPARE(subscribed, expected);
    }

    void memberTravelAndCopy()
    {
        const std::optional<ChatMember> member =
            ChatMember::fromJson(parse(R"({"id":"u1","display_name":"Bob",
            "online":true,"transport_mode":"car","car_seats_free":3,"train_station_name":null,
            "pickup_station_name":"Leipzig Hbf"})"));
        QVERIFY(member);
        QCOMPARE(member->transportMode, QStringLiteral("car"));
        QCOMPARE(member->carSeatsFree, 3);
        // A null station name reads as absent.
        QVERIFY(!member->trainStationName);
        QCOMPARE(member->pickupStationName, QStringLiteral("Leipzig Hbf"));
        // The member's copyWith changes only online.
        const ChatMember offline = member->copyWith(false);
        QVERIFY(!offline.online);
        ChatMember expected = *member;
        expected.online = false;
        QCOMPARE(offline, expected);
    }

    void profileRatings_data()
    {
        QTest::addColumn<QByteArray>("ratings");
        QTest::addColumn<bool>("read");
        QTest::addColumn<QList<qint64>>("counts");

        // Counts are compared in the order seller up, seller down, buyer up, buyer down.
        QTest::newRow("both") << QByteArray(
                                     R"("sellerRating":{"up":4,"down":1},"buyerRating":{"up":2,"down":0})")
                              << true << QList<qint64>{4, 1, 2, 0};
        // Missing or null entries count as 0.
        QTest::newRow("one entry missing")
            << QByteArray(R"("sellerRating":{"up":4},"buyerRating":{"down":null})") << true
            << QList<qint64>{4, 0, 0, 0};
        // A rating that is not an object counts as all zeros without failing the profile.
        QTest::newRow("not objects") << QByteArray(R"("sellerRating":5,"buyerRating":[1,2])") << true
                                     << QList<qint64>{0, 0, 0, 0};
        // A count given as text fails the whole profile.
        QTest::newRow("count as text")
            << QByteArray(R"("sellerRating":{"up":"4"})") << false << QList<qint64>();
    }

    void profileRatings()
    {
        QFETCH(QByteArray, ratings);
        QFETCH(bool, read);
        QFETCH(QList<qint64>, counts);
        const std::optional<ChatUserProfile> profile = ChatUserProfile::fromJson(
            parse(R"({"id":"u","displayName":"Bob","isFriend":true,"online":"yes",)" + ratings + "}"));
        QCOMPARE(profile.has_value(), read);
        if (!read)
            return;
        QVERIFY(profile->isFriend);
        QVERIFY(!profile->online);
        QCOMPARE(
            (QList<qint64>{profile->sellerUp, profile->sellerDown, profile->buyerUp, profile->buyerDown}),
            counts);
    }

    void listsOfRecords()
    {
        // Friend lists and reaction users skip what is not an object.
        const std::optional<FriendOverview> overview = FriendOverview::fromJson(parse(R"({
            "accepted": [{"id": 12, "display_name": "Bob", "last_seen": 1714564800}, "junk", null],
            "pending_in": [{"id": "u3"}], "pending_out": "none"})"));
        QVERIFY(overview);
        QCOMPARE(overview->accepted.size(), 1);
        // A numeric id is turned into text, so 12 becomes "12", while last_seen stays a number.
        QCOMPARE(overview->accepted.first().id, QStringLiteral("12"));
        QCOMPARE(overview->accepted.first().lastSeen, 1714564800);
        QCOMPARE(overview->pendingIn.size(), 1);
        // pending_out given as a string produces an empty list, not a refusal.
        QVERIFY(overview->pendingOut.isEmpty());

        const std::optional<MessageReactionDetail> detail = MessageReactionDetail::fromJson(parse(
            R"({"emoji":"🔥","count":2,"users":[{"userId":"u1","displayName":"Bob"},7,{"displayName":"Eve"}]})"));
        QVERIFY(detail);
        // The number 7 is skipped, but the entry without a userId is kept, which leaves two users.
        QCOMPARE(detail->users.size(), 2);
        QCOMPARE(detail->users.at(1).displayName, QStringLiteral("Eve"));

        const std::optional<RecentDrinker24h> drinker = RecentDrinker24h::fromJson(parse(R"({
            "key": "k1", "clientId": "b-1", "drinks": [{"drink": "wine", "drinkSubtype": "rot", "ts": 1714564800},
            {"ts": 1714564900}, false], "isActive": true})"));
        QVERIFY(drinker);
        QCOMPARE(drinker->drinks.size(), 2);
        // A drink entry with no drink name gets the default "beer". The false entry is skipped,
        // which leaves two drinks.
        QCOMPARE(drinker->drinks.at(1).drink, QStringLiteral("beer"));
        // With no name in the payload, the display name takes its default.
        QCOMPARE(drinker->displayName, QStringLiteral("Trinker"));
        QVERIFY(drinker->isActive);

        // Mutual data takes objects only.
        const std::optional<MutualData> mutual = MutualData::fromJson(parse(R"({
            "groups": [{"id": "g1", "name": "Pogo-Crew", "type": "group"}],
            "events": [{"id": "e1", "name": "Punk im Park", "event_id": "101"}],
            "mutualFriends": [{"id": "u2", "display_name": "Eve"}]})"));
        QVERIFY(mutual);
        // eventId is read from the snake_case key event_id.
        QCOMPARE(mutual->events.first().eventId, QStringLiteral("101"));
        QCOMPARE(mutual->mutualFriends.first().displayName, QStringLiteral("Eve"));
        // Unlike friend lists, a list entry that is not an object fails the whole MutualData read.
        QVERIFY(!MutualData::fromJson(parse(R"({"groups":[{"id":"g1","name":"x"},"g2"]})")));
        // An event with a numeric id is refused as well.
        QVERIFY(!MutualData::fromJson(parse(R"({"events":[{"id":1}]})")));
    }

    // Every socket event reader, by the event it reads; true when the payload was read.
    void socketEventShapes_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("read");

        // The presence reader accepts any payload shape, because userId is kept as a raw
        // QJsonValue.
        QTest::newRow("presence, anything")
            << "presence" << QByteArray(R"({"userId":[1],"online":"ja"})") << true;
        QTest::newRow("typing") << "typing" << QByteArray(R"({"chatId":"c","userId":"u"})") << true;
        // Empty ids are accepted; the typing reader only requires both ids to be strings.
        QTest::newRow("typing, empty ids") << "typing" << QByteArray(R"({"chatId":"","userId":""})") << true;
        QTest::newRow("typing, null user")
            << "typing" << QByteArray(R"({"chatId":"c","userId":null})") << false;
        QTest::newRow("typing, no chat") << "typing" << QByteArray(R"({"userId":"u"})") << false;
        QTest::newRow("typing, numeric user")
            << "typing" << QByteArray(R"({"chatId":"c","userId":2})") << false;
        // An empty payload reads, since every reaction field is optional.
        QTest::newRow("reaction, empty") << "reaction" << QByteArray("{}") << true;
        QTest::newRow("reaction, list of counts")
            << "reaction" << QByteArray(R"({"messageId":"m","reactions":[{"emoji":"🔥","count":2}]})") << true;
        QTest::newRow("reaction, numeric message") << "reaction" << QByteArray(R"({"messageId":1})") << false;
        QTest::newRow("reaction, text count")
            << "reaction" << QByteArray(R"({"reactions":[{"emoji":"🔥","count":"2"}]})") << false;
        QTest::newRow("reaction, numeric member")
            << "reaction" << QByteArray(R"({"changedByUserId":3})") << false;
        QTest::newRow("deleted") << "deleted" << QByteArray(R"({"messageId":"m"})") << true;
        // A deletion event must carry messageId.
        QTest::newRow("deleted, no id")
            << "deleted" << QByteArray(R"({"deletedState":"user_gone"})") << false;
        QTest::newRow("deleted, numeric state")
            << "deleted" << QByteArray(R"({"messageId":"m","deletedState":1})") << false;
        QTest::newRow("edited, empty") << "edited" << QByteArray("{}") << true;
        // The edit reader takes a numeric body as text, but refuses a numeric message id or a
        // numeric time.
        QTest::newRow("edited, numeric body")
            << "edited" << QByteArray(R"({"messageId":"m","body":7})") << true;
        QTest::newRow("edited, numeric id") << "edited" << QByteArray(R"({"messageId":7})") << false;
        QTest::newRow("edited, numeric time")
            << "edited" << QByteArray(R"({"editedAt":1714564800})") << false;
        QTest::newRow("voice, empty") << "voice" << QByteArray("{}") << true;
        // participants that is not a list gives no participants without failing the event.
        QTest::newRow("voice, participants no list")
            << "voice" << QByteArray(R"({"chatId":"c","participants":"u1"})") << true;
        QTest::newRow("voice, numeric chat") << "voice" << QByteArray(R"({"chatId":1})") << false;
        // A participant whose name is not a string fails the whole event.
        QTest::newRow("voice, participant name not a text")
            << "voice" << QByteArray(R"({"participants":[{"identity":"u1","name":false}]})") << false;
    }

    void socketEventShapes()
    {
        QFETCH(QString, event);
        QFETCH(QByteArray, json);
        const QJsonObject object = parse(json);
        QString error;
        // read starts false, so a row naming an unknown event would fail.
        bool read = false;
        if (event == u"presence")
            read = PresenceEvent::fromJson(object, &error).has_value();
        else if (event == u"typing")
            read = TypingEvent::fromJson(object, TypingEvent::State::Start, &error).has_value();
        else if (event == u"reaction")
            read = ReactionEvent::fromJson(object, &error).has_value();
        else if (event == u"deleted")
            read = MessageDeletedEvent::fromJson(object, &error).has_value();
        else if (event == u"edited")
            read = MessageEditedEvent::fromJson(object, &error).has_value();
        else if (event == u"voice")
            read = VoiceParticipantsEvent::fromJson(object, &error).has_value();
        QTEST(read, "read");
        // A refused payload says why.
        QCOMPARE(error.isEmpty(), read);
    }

    void socketEventFields()
    {
        const std::optional<PresenceEvent> presence =
            PresenceEvent::fromJson(parse(R"({"userId":42,"online":true})"));
        // The number 42 is kept as a JSON number, not converted to text.
        QCOMPARE(presence->userId, QJsonValue(42));
        QVERIFY(presence->online);
        // A null userId gives a null value rather than a refusal.
        QVERIFY(PresenceEvent::fromJson(parse(R"({"userId":null})"))->userId.isNull());

        const std::optional<TypingEvent> typing =
            TypingEvent::fromJson(parse(R"({"chatId":"c1","userId":"u2"})"), TypingEvent::State::Stop);
        // The state in the result is the one passed as the argument.
        QCOMPARE(typing, (TypingEvent{QStringLiteral("c1"), QStringLiteral("u2"), TypingEvent::State::Stop}));

        const std::optional<ReactionEvent> reaction = ReactionEvent::fromJson(
            parse(R"({"messageId":"m1","reactions":{"🔥":2,"👍":1},"changedByUserId":"u2"})"));
        QCOMPARE(reaction->messageId, QStringLiteral("m1"));
        QCOMPARE(reaction->reactions.value(QStringLiteral("🔥")), 2);
        QCOMPARE(reaction->reactions.value(QStringLiteral("👍")), 1);
        QCOMPARE(reaction->changedByUserId, QStringLiteral("u2"));
        // changedToEmoji stays absent when the payload does not send it.
        QVERIFY(!reaction->changedToEmoji);

        // Without deletedState in the payload, the event reports user_deleted.
        QCOMPARE(MessageDeletedEvent::fromJson(parse(R"({"messageId":"m1"})"))->deletedState,
                 QStringLiteral("user_deleted"));

        const std::optional<MessageEditedEvent> edit =
            MessageEditedEvent::fromJson(parse(R"({"messageId":"m1","editedAt":"2024-05-01 12:00:00"})"));
        // An absent body reads as empty text.
        QCOMPARE(edit->body, QString());
        // The zoneless edit time is read as UTC, as it is for messages.
        QCOMPARE(edit->editedAt->toIsoString(), QStringLiteral("2024-05-01T12:00:00.000Z"));
        QVERIFY(!MessageEditedEvent::fromJson(parse(R"({"editedAt":"gestern"})"))->editedAt);

        const std::optional<VoiceParticipantsEvent> voice = VoiceParticipantsEvent::fromJson(parse(R"({
            "chatId": "c1", "participants": [{"identity": "u1", "name": "Bea"}, "u2", null]})"));
        QCOMPARE(voice->chatId, QStringLiteral("c1"));
        // Non-object participants are dropped, leaving one.
        QCOMPARE(voice->participants.size(), 1);
        QCOMPARE(voice->participants.first().name, QStringLiteral("Bea"));
    }

    void defaults()
    {
        const std::optional<GatheringChatSession> session =
            GatheringChatSession::fromJson(parse(R"({"chatId":77})"));
        // A numeric chatId becomes the text "77".
        QCOMPARE(session->chatId, QStringLiteral("77"));
        QCOMPARE(session->chatType, QStringLiteral("group"));
        QCOMPARE(session->title, QStringLiteral("Session-Chat"));
        // An empty object still reads as a message, with type text, an empty body and no
        // reactions.
        const ChatMessage message = readMessage(parse("{}"));
        QCOMPARE(message.type, QStringLiteral("text"));
        QCOMPARE(message.body, QString());
        QVERIFY(message.reactions.isEmpty());
        const std::optional<PublicChannel> channel = PublicChannel::fromJson(parse("{}"));
        // An absent member_count gives 0.
        QCOMPARE(channel->memberCount, 0);
    }
};

// Creates a QCoreApplication without a GUI and runs every slot. The moc include that follows is
// needed because the Q_OBJECT class lives in this .cpp file.
QTEST_GUILESS_MAIN(TestChatModels)
#include "tst_chat_models.moc"
