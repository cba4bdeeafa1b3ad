/*
 * Runs MessageCacheService against real SQLite files, each test in a fresh temporary directory
 * made by init. openCache builds the service on the shared DatabaseWorker and waits for its init.
 * closeCache drops the service and waits until the worker is idle, so the file is closed before it
 * is inspected or reopened. Every asynchronous call is awaited with QCoro::waitFor. RawFile opens
 * a second connection on the same file for several jobs: reading the stored text, planting
 * triggers or damage, and writing the older layouts built by writeOldCache. That lets each test
 * check what the service returns as well as what it wrote.
 */
#include "record_ids.h"
#include "services/store/database/database_worker.h"
#include "services/store/database/sqlite_database.h"
#include "services/store/message_cache_service.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>

#include <sys/resource.h>

namespace {

// A malformed fixture time aborts the run instead of silently becoming a default time.
UtcTime at(const char *text)
{
    const std::optional<UtcTime> time = UtcTime::parse(QString::fromLatin1(text));
    if (!time)
        qFatal("bad time in fixture: %s", text);
    return *time;
}

// An empty body is replaced by "Text <id>", so this helper never makes a message with an empty
// body. createdAtFromServer is set, as for synced messages.
ChatMessage message(const QString &id, const QString &chatId, const char *createdAt, const QString &body = {})
{
    ChatMessage m;
    m.id = id;
    m.chatId = chatId;
    m.senderId = QStringLiteral("u1");
    m.senderName = QStringLiteral("Alice");
    m.body = body.isEmpty() ? QStringLiteral("Text ") + id : body;
    m.createdAt = at(createdAt);
    m.createdAtFromServer = true;
    return m;
}

// Every room is a group named "Raum <id>". The optional last message is what upsertRooms receives
// with it.
ChatRoom room(const QString &id, std::optional<ChatMessage> last = std::nullopt)
{
    ChatRoom r;
    r.id = id;
    r.type = QStringLiteral("group");
    r.name = QStringLiteral("Raum ") + id;
    r.lastMessage = std::move(last);
    return r;
}

// A second connection that looks at (or prepares) the file the way the tests need.
class RawFile
{
public:
    // Any failure to open aborts the run, so every later query can assume a working connection.
    explicit RawFile(const QString &path)
    {
        if (!m_db.open(path))
            qFatal("cannot open %s: %s", qPrintable(path), qPrintable(m_db.errorText()));
    }

    void exec(const QString &sql)
    {
        if (!m_db.exec(sql))
            qFatal("fixture SQL failed: %s: %s", qPrintable(sql), qPrintable(m_db.errorText()));
    }

    // The first column of every row, as text ("NULL" for NULL), joined by "|".
    QString column(const QString &sql)
    {
        // Errors are checked only after the loop, so a failure while stepping is caught as well as
        // one in prepare. No rows gives an empty string, which tests compare with QString().
        SqliteStatement select = m_db.prepare(sql);
        QStringList values;
        while (select.next())
            values.append(select.isNull(0) ? QStringLiteral("NULL") : select.text(0));
        if (!select.isValid() || select.failed())
            qFatal("query failed: %s: %s", qPrintable(sql), qPrintable(select.errorText()));
        return values.join(QLatin1Char('|'));
    }

    int count(const QString &table)
    {
        // count() goes through column(), so a missing table aborts with the query error.
        return column(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
    }

    SqliteDatabase &db() { return m_db; }

private:
    SqliteDatabase m_db;
};

// The first fifteen columns, as the oldest cache had them.
const char *const messagesV1 = "CREATE TABLE cached_messages (id TEXT PRIMARY KEY, chat_id TEXT NOT NULL, "
                               "sender_id TEXT NOT NULL, sender_name TEXT NOT NULL, sender_avatar_url TEXT, "
                               "body TEXT NOT NULL, type TEXT NOT NULL, created_at TEXT NOT NULL, "
                               "reply_to_id TEXT, reply_body TEXT, reply_sender_name TEXT, "
                               "reactions TEXT DEFAULT '{}', my_reaction TEXT, deleted_state TEXT, "
                               "edited_at TEXT)";
// Before the rebuild: no super-administrator flag or event id, no defaults.
const char *const roomsV2 = "CREATE TABLE cached_rooms (id TEXT PRIMARY KEY, type TEXT, name TEXT, "
                            "partner_id TEXT, avatar_url TEXT, unread_count INTEGER, my_role TEXT)";
// The layout after the rebuild, with the super-administrator flag, event_id and column defaults.
const char *const roomsV3 = "CREATE TABLE cached_rooms (id TEXT PRIMARY KEY, type TEXT NOT NULL, name TEXT, "
                            "partner_id TEXT, avatar_url TEXT, unread_count INTEGER DEFAULT 0, "
                            "my_role TEXT DEFAULT 'member', is_superadmin INTEGER DEFAULT 0, event_id TEXT)";

// Writes a cache file as the program of `version` left it, with a room, two messages and a cursor.
void writeOldCache(const QString &path, int version)
{
    // Every version gets the first-layout messages table, its index and the cursor table. m1
    // carries reactions and an edit time, while m2 has neither. Version 1 has no rooms table at
    // all.
    RawFile file(path);
    file.exec(QString::fromLatin1(messagesV1));
    file.exec(QStringLiteral("CREATE INDEX idx_cache_chat_created ON cached_messages (chat_id, created_at)"));
    file.exec(
        QStringLiteral("CREATE TABLE chat_cursor (chat_id TEXT PRIMARY KEY, last_synced_at TEXT NOT NULL)"));
    file.exec(QStringLiteral(
        "INSERT INTO cached_messages (id, chat_id, sender_id, sender_name, body, type, created_at, "
        "reactions, edited_at) VALUES ('m1', 'c1', 'u1', 'Alice', 'Hallo', 'text', "
        "'2024-05-01T12:00:00.000Z', '{\"👍\":2}', '2024-05-01T12:05:00.000Z')"));
    file.exec(QStringLiteral(
        "INSERT INTO cached_messages (id, chat_id, sender_id, sender_name, body, type, created_at) "
        "VALUES ('m2', 'c1', 'u2', 'Bob', 'Servus', 'text', '2024-05-01T12:01:00.000Z')"));
    file.exec(QStringLiteral("INSERT INTO chat_cursor VALUES ('c1', '2024-05-01T12:01:00.000Z')"));
    // Version 2 uses the old rooms layout, so its row has no flag or event id.
    if (version == 2) {
        file.exec(QString::fromLatin1(roomsV2));
        file.exec(QStringLiteral(
            "INSERT INTO cached_rooms VALUES ('c1', 'group', 'Punks', NULL, NULL, 3, 'owner')"));
    }
    // From version 3 on, the room row carries is_superadmin 1 and event id 'e9'.
    if (version >= 3) {
        file.exec(QString::fromLatin1(roomsV3));
        file.exec(QStringLiteral(
            "INSERT INTO cached_rooms VALUES ('c1', 'group', 'Punks', NULL, NULL, 3, 'owner', 1, 'e9')"));
    }
    // From version 4 on, the messages table has the media columns, and only m2 gets values in
    // them. Version 5 writes the same tables as 4; only its user_version differs.
    if (version >= 4) {
        file.exec(QStringLiteral("ALTER TABLE cached_messages ADD COLUMN media_url TEXT"));
        file.exec(QStringLiteral("ALTER TABLE cached_messages ADD COLUMN file_name TEXT"));
        file.exec(QStringLiteral("ALTER TABLE cached_messages ADD COLUMN file_size INTEGER"));
        file.exec(QStringLiteral(
            "UPDATE cached_messages SET media_url = '/m/1.jpg', file_name = 'a.jpg', file_size = 12 "
            "WHERE id = 'm2'"));
    }
    // user_version is written last, after all the tables it describes exist.
    file.db().setUserVersion(version);
}

// A file that cannot be opened reads as empty, so comparing a missing file gives an empty array.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The message cache: what is stored, how it reads back, and how older or broken files are opened.
class TestMessageCache : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void messagesRoundTripWithEveryField();
    void timesAreStoredAsUtcTextWithMicrosecondsOnlyWhenPresent_data();
    void timesAreStoredAsUtcTextWithMicrosecondsOnlyWhenPresent();
    void getMessagesGivesTheNewestFiftyOldestFirst();
    void upsertSkipsMergedQueuedTexts();
    void storedReactions_data();
    void storedReactions();
    void roomsReadBackSortedWithDefaults();
    void upsertRoomsMakesTheCachedSetEqual();
    void anEmptyRoomListEmptiesEverything();
    void aFailingBatchLeavesTheTablesAsTheyWere();
    void cursorsAreStoredVerbatimAndPurged();
    void updateEdited_data();
    void updateEdited();
    void updateDeletedEmptiesTheBody();
    void beforeInitNothingIsReadOrWritten();
    void openingDropsRowsWithoutId();
    void upgradesKeepWhatTheyShould_data();
    void upgradesKeepWhatTheyShould();
    void halfUpgradedFilesUpgrade_data();
    void halfUpgradedFilesUpgrade();
    void unusableFilesAreMovedAside_data();
    void unusableFilesAreMovedAside();
    void filesBusyElsewhereOrOnAFullDiskAreKept_data();
    void filesBusyElsewhereOrOnAFullDiskAreKept();

private:
    MessageCacheService &openCache();
    void closeCache();
    // The file name comes from the service's own constant, so the tests look at the file it really
    // uses.
    QString path() const { return m_dir->filePath(QString::fromLatin1(MessageCacheService::fileName)); }
    QList<ChatMessage> messages(const QString &chatId);
    QList<ChatRoom> rooms();

    // Replaced in every init, which also deletes the previous test's directory.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MessageCacheService> m_cache;
};

void TestMessageCache::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
}

void TestMessageCache::cleanup()
{
    closeCache();
}

// A failed init only warns. Tests on busy or full files still get a service, and can check how it
// behaves without a database.
MessageCacheService &TestMessageCache::openCache()
{
    m_cache = std::make_unique<MessageCacheService>(path(), DatabaseWorker::instance());
    if (!QCoro::waitFor(m_cache->init()))
        qWarning("cache did not open");
    return *m_cache;
}

void TestMessageCache::closeCache()
{
    m_cache.reset();
    // The connection closes with the last job that holds it.
    DatabaseWorker::instance().waitForIdle();
}

// A failure is logged and turned into an empty list, so it shows up as a mismatch in the caller's
// QCOMPARE.
QList<ChatMessage> TestMessageCache::messages(const QString &chatId)
{
    const ApiResult<QList<ChatMessage>> result = QCoro::waitFor(m_cache->getMessages(chatId));
    if (!result.ok())
        qWarning() << "getMessages failed:" << result.error();
    return result.ok() ? result.value() : QList<ChatMessage>();
}

QList<ChatRoom> TestMessageCache::rooms()
{
    const ApiResult<QList<ChatRoom>> result = QCoro::waitFor(m_cache->getRooms());
    if (!result.ok())
        qWarning() << "getRooms failed:" << result.error();
    return result.ok() ? result.value() : QList<ChatRoom>();
}

// Every stored field is set on one message, next to a bare one. Both must read back equal to what
// was written.
void TestMessageCache::messagesRoundTripWithEveryField()
{
    MessageCacheService &cache = openCache();
    ChatMessage full = message(QStringLiteral("m1"), QStringLiteral("c1"), "2024-05-01T12:00:00.123456Z",
                               QStringLiteral("Hallo 😀"));
    full.senderAvatarUrl = QStringLiteral("https://example.org/a.png");
    full.type = QStringLiteral("image");
    full.replyToId = QStringLiteral("m0");
    full.replyBody = QStringLiteral("vorher");
    full.replySenderName = QStringLiteral("Bob");
    full.reactions.set(QStringLiteral("👍"), 2);
    full.myReaction = QStringLiteral("👍");
    full.deletedState = QStringLiteral("user_gone");
    full.editedAt = at("2024-05-01T12:03:00.5Z");
    full.mediaUrl = QStringLiteral("/media/1.jpg");
    full.fileName = QStringLiteral("bild.jpg");
    full.fileSize = 123456;
    full.mediaWidth = 800;
    full.mediaHeight = 600;
    full.mediaPreviewBase64 = QStringLiteral("AAEC");
    const ChatMessage bare = message(QStringLiteral("m2"), QStringLiteral("c1"), "2024-05-01T12:01:00Z");
    QVERIFY(QCoro::waitFor(cache.upsertMessages({full, bare})));

    // The client-only fields are never stored.
    ChatMessage sent = full;
    sent.localId = QStringLiteral("l1");
    sent.localPath = QStringLiteral("/tmp/bild.jpg");
    // Writing the same message again with localId and localPath set must still read back equal to
    // `full`, which lacks both. This shows those fields are not stored.
    QVERIFY(QCoro::waitFor(cache.upsertMessages({sent})));

    const QList<ChatMessage> read = messages(QStringLiteral("c1"));
    QCOMPARE(read.size(), 2);
    // Messages come back oldest first: m1 at 12:00:00.123456 before m2 at 12:01.
    QCOMPARE(read.at(0), full);
    QCOMPARE(read.at(1), bare);

    RawFile raw(path());
    // Reactions are stored as a JSON object text keyed by emoji.
    QCOMPARE(raw.column(QStringLiteral("SELECT reactions FROM cached_messages WHERE id = 'm1'")),
             QStringLiteral("{\"👍\":2}"));
    // The edit time ".5Z" is stored as ".500Z", normalized to milliseconds.
    QCOMPARE(raw.column(QStringLiteral(
                 "SELECT reply_body || '|' || edited_at FROM cached_messages WHERE id = 'm1'")),
             QStringLiteral("vorher|2024-05-01T12:03:00.500Z"));
    // An unset file name is stored as SQL NULL, not as an empty text.
    QCOMPARE(
        raw.column(QStringLiteral("SELECT COALESCE(file_name, 'NULL') FROM cached_messages WHERE id = 'm2'")),
        QStringLiteral("NULL"));
}

// Six fraction digits are kept only when the last three are not zero. An offset is converted to Z,
// and a time with no zone is taken as UTC with ".000" added.
void TestMessageCache::timesAreStoredAsUtcTextWithMicrosecondsOnlyWhenPresent_data()
{
    QTest::addColumn<QString>("serverTime");
    QTest::addColumn<QString>("stored");
    QTest::newRow("zero microseconds") << "2024-05-01T12:00:00.123000Z"
                                       << "2024-05-01T12:00:00.123Z";
    QTest::newRow("microseconds") << "2024-05-01T12:00:00.123456Z"
                                  << "2024-05-01T12:00:00.123456Z";
    QTest::newRow("offset") << "2024-05-01T14:00:00.000001+02:00"
                            << "2024-05-01T12:00:00.000001Z";
    QTest::newRow("no fraction, no zone") << "2024-05-01T12:00:00"
                                          << "2024-05-01T12:00:00.000Z";
}

void TestMessageCache::timesAreStoredAsUtcTextWithMicrosecondsOnlyWhenPresent()
{
    QFETCH(QString, serverTime);
    QFETCH(QString, stored);

    MessageCacheService &cache = openCache();
    // The message is parsed with fromJson, as a server message would be, so the test covers that
    // parsing as well.
    const std::optional<ChatMessage> fromServer =
        ChatMessage::fromJson({{QStringLiteral("id"), QStringLiteral("m1")},
                               {QStringLiteral("chatId"), QStringLiteral("c1")},
                               {QStringLiteral("createdAt"), serverTime}});
    QVERIFY(fromServer);
    QVERIFY(QCoro::waitFor(cache.upsertMessages({*fromServer})));
    QCOMPARE(RawFile(path()).column(QStringLiteral("SELECT created_at FROM cached_messages")), stored);
    // The value read back equals the parsed one, so the stored text loses no precision.
    QCOMPARE(messages(QStringLiteral("c1")).value(0).createdAt, fromServer->createdAt);
}

// Chat A gets 61 messages: a00–a59 at minutes 0–59, plus a60 one millisecond and one microsecond
// after a59. The newest 50 are a11–a60, oldest first.
void TestMessageCache::getMessagesGivesTheNewestFiftyOldestFirst()
{
    MessageCacheService &cache = openCache();
    QList<ChatMessage> batch;
    // Written out of order, one time with microseconds among them.
    for (int i = 59; i >= 0; --i) {
        const QByteArray time =
            QStringLiteral("2024-05-01T12:%1:00Z").arg(i, 2, 10, QLatin1Char('0')).toLatin1();
        batch.append(message(QStringLiteral("a%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("A"),
                             time.constData()));
    }
    batch.append(message(QStringLiteral("a60"), QStringLiteral("A"), "2024-05-01T12:59:00.001001Z"));
    batch.append(message(QStringLiteral("b1"), QStringLiteral("B"), "2024-06-01T00:00:00Z"));
    QVERIFY(QCoro::waitFor(cache.upsertMessages(batch)));
    // An empty id can be written later; it is never read back.
    QVERIFY(QCoro::waitFor(cache.upsertMessages({message({}, QStringLiteral("A"), "2030-01-01T00:00:00Z")})));

    const QList<ChatMessage> read = messages(QStringLiteral("A"));
    QCOMPARE(read.size(), 50);
    QCOMPARE(read.first().id, QStringLiteral("a11"));
    QCOMPARE(read.at(48).id, QStringLiteral("a59"));
    QCOMPARE(read.last().id, QStringLiteral("a60"));
    QCOMPARE(idsOf(messages(QStringLiteral("B"))), QStringList{"b1"});
    QVERIFY(messages(QStringLiteral("nobody")).isEmpty());
}

// The queued text "l1" and its echo "m1", which carries localId "l1", are in the same batch. Only
// m1 is stored. The final call shows that an empty batch also succeeds.
void TestMessageCache::upsertSkipsMergedQueuedTexts()
{
    MessageCacheService &cache = openCache();
    ChatMessage queued = message(QStringLiteral("l1"), QStringLiteral("c1"), "2024-05-01T12:00:00Z");
    queued.localId = queued.id;
    ChatMessage echoed = message(QStringLiteral("m1"), QStringLiteral("c1"), "2024-05-01T12:00:01Z");
    echoed.localId = QStringLiteral("l1");
    QVERIFY(QCoro::waitFor(cache.upsertMessages({queued, echoed})));
    QCOMPARE(idsOf(messages(QStringLiteral("c1"))), QStringList{"m1"});
    QVERIFY(QCoro::waitFor(cache.upsertMessages({})));
}

void TestMessageCache::storedReactions_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("read");
    // Counts are read as whole numbers: 1.9 becomes 1. Anything but an object of numeric counts,
    // whether empty text, bad JSON, a list or a text count, reads as no reactions.
    QTest::newRow("counts") << R"({"❤":1.9,"👍":2})" << QStringList{"❤=1", "👍=2"};
    QTest::newRow("empty text") << "" << QStringList();
    QTest::newRow("not JSON") << "{kaputt" << QStringList();
    QTest::newRow("a list") << R"([{"emoji":"👍","count":2}])" << QStringList();
    QTest::newRow("a text count") << R"({"👍":"2"})" << QStringList();
}

void TestMessageCache::storedReactions()
{
    QFETCH(QString, stored);
    QFETCH(QStringList, read);

    MessageCacheService &cache = openCache();
    QVERIFY(QCoro::waitFor(
        cache.upsertMessages({message(QStringLiteral("m1"), QStringLiteral("c1"), "2024-05-01T12:00:00Z")})));
    {
        RawFile raw(path());
        SqliteStatement update =
            raw.db().prepare(QStringLiteral("UPDATE cached_messages SET reactions = ?1"));
        QVERIFY(update.bindText(1, stored).exec());
    }
    QStringList counts;
    const ChatMessage cached = messages(QStringLiteral("c1")).value(0);
    for (const ReactionCounts::Entry &entry : cached.reactions.entries())
        counts.append(entry.emoji + QLatin1Char('=') + QString::number(entry.count));
    QCOMPARE(counts, read);
}

// Rooms are sorted by their newest cached message, and rooms with none come last. Read-back fills
// in defaults for NULL columns. isPublic and isGlobal do not survive a round trip.
void TestMessageCache::roomsReadBackSortedWithDefaults()
{
    MessageCacheService &cache = openCache();
    ChatRoom quiet = room(QStringLiteral("quiet"));
    quiet.isPublic = true;
    quiet.isGlobal = true;
    ChatRoom older = room(QStringLiteral("older"),
                          message(QStringLiteral("o1"), QStringLiteral("older"), "2024-05-01T10:00:00Z"));
    older.partnerId = QStringLiteral("u9");
    older.avatarUrl = QStringLiteral("https://example.org/o.png");
    older.unreadCount = 4;
    older.myRole = QStringLiteral("owner");
    older.isSuperadmin = true;
    older.eventId = QStringLiteral("e1");
    older.type = QStringLiteral("event");
    const ChatRoom newer =
        room(QStringLiteral("newer"),
             message(QStringLiteral("n1"), QStringLiteral("newer"), "2024-05-01T11:00:00Z"));
    // `older` goes in with o1 at 10:00 and `newer` with n1 at 11:00; `quiet` has no last message.
    QVERIFY(QCoro::waitFor(cache.upsertRooms({quiet, older, newer})));
    // A later message of the older room, cached by a sync, moves it to the top.
    QVERIFY(QCoro::waitFor(cache.upsertMessages(
        {message(QStringLiteral("o2"), QStringLiteral("older"), "2024-05-01T12:00:00Z")})));
    // With both columns NULL, `newer` must read back as role "member" with 0 unread.
    RawFile(path()).exec(
        QStringLiteral("UPDATE cached_rooms SET my_role = NULL, unread_count = NULL WHERE id = 'newer'"));

    const QList<ChatRoom> read = rooms();
    QCOMPARE(idsOf(read), (QStringList{"older", "newer", "quiet"}));
    ChatRoom expectedOlder = older;
    // The room's last message is now o2, the latest cached message of that chat, not the o1 it was
    // stored with.
    expectedOlder.lastMessage =
        message(QStringLiteral("o2"), QStringLiteral("older"), "2024-05-01T12:00:00Z");
    QCOMPARE(read.at(0), expectedOlder);
    QCOMPARE(read.at(1).myRole, QStringLiteral("member"));
    QCOMPARE(read.at(1).unreadCount, 0);
    QCOMPARE(read.at(1).lastMessage, newer.lastMessage);
    QVERIFY(!read.at(2).isPublic);
    QVERIFY(!read.at(2).isGlobal);
    QCOMPARE(read.at(2).lastMessage, std::nullopt);

    // clearUnreadCount takes `older` from 4 to 0.
    QVERIFY(QCoro::waitFor(cache.clearUnreadCount(QStringLiteral("older"))));
    QCOMPARE(rooms().at(0).unreadCount, 0);
}

// Upserting a room list makes it the whole cached set. A room that is left out loses its messages
// and cursor. The cached copy of a kept room's last message wins over the stale one sent with the
// list.
void TestMessageCache::upsertRoomsMakesTheCachedSetEqual()
{
    MessageCacheService &cache = openCache();
    QVERIFY(QCoro::waitFor(
        cache.upsertRooms({room(QStringLiteral("keep"), message(QStringLiteral("k1"), QStringLiteral("keep"),
                                                                "2024-05-01T10:00:00Z")),
                           room(QStringLiteral("drop"))})));
    QVERIFY(QCoro::waitFor(cache.upsertMessages(
        {message(QStringLiteral("d1"), QStringLiteral("drop"), "2024-05-01T10:00:00Z")})));
    QVERIFY(QCoro::waitFor(
        cache.setSyncCursor(QStringLiteral("drop"), QStringLiteral("2024-05-01T10:00:00.000Z"))));
    QVERIFY(QCoro::waitFor(
        cache.setSyncCursor(QStringLiteral("keep"), QStringLiteral("2024-05-01T10:00:00.000Z"))));
    // The cached last message was edited and reacted to meanwhile.
    QVERIFY(QCoro::waitFor(cache.updateEdited(QStringLiteral("k1"), QStringLiteral("bearbeitet"),
                                              QStringLiteral("2024-05-01T10:30:00Z"))));

    ChatMessage staleCopy = message(QStringLiteral("k1"), QStringLiteral("keep"), "2024-05-01T10:00:00Z",
                                    QStringLiteral("alter Text"));
    // A whitespace-only id: the room "new" is kept, but this message is not stored, so only k1
    // remains.
    ChatMessage blankId = message(QStringLiteral("  "), QStringLiteral("new"), "2024-05-01T11:00:00Z");
    QVERIFY(QCoro::waitFor(
        cache.upsertRooms({room(QStringLiteral("keep"), staleCopy), room(QStringLiteral("new"), blankId)})));

    QCOMPARE(idsOf(rooms()), (QStringList{"keep", "new"}));
    QCOMPARE(messages(QStringLiteral("keep")).value(0).body, QStringLiteral("bearbeitet"));
    QVERIFY(messages(QStringLiteral("drop")).isEmpty());
    RawFile raw(path());
    QCOMPARE(raw.column(QStringLiteral("SELECT chat_id FROM chat_cursor")), QStringLiteral("keep"));
    QCOMPARE(raw.count(QStringLiteral("cached_messages")), 1);
}

// An empty list also removes x1, whose chat "x" never had a room, and every cursor.
void TestMessageCache::anEmptyRoomListEmptiesEverything()
{
    MessageCacheService &cache = openCache();
    QVERIFY(QCoro::waitFor(cache.upsertRooms({room(
        QStringLiteral("a"), message(QStringLiteral("a1"), QStringLiteral("a"), "2024-05-01T10:00:00Z"))})));
    QVERIFY(QCoro::waitFor(
        cache.upsertMessages({message(QStringLiteral("x1"), QStringLiteral("x"), "2024-05-01T10:00:00Z")})));
    QVERIFY(QCoro::waitFor(cache.setSyncCursor(QStringLiteral("a"), QStringLiteral("c"))));
    QVERIFY(QCoro::waitFor(cache.upsertRooms({})));
    RawFile raw(path());
    QCOMPARE(raw.count(QStringLiteral("cached_rooms")), 0);
    QCOMPARE(raw.count(QStringLiteral("cached_messages")), 0);
    QCOMPARE(raw.count(QStringLiteral("chat_cursor")), 0);
}

// A trigger on a second connection aborts any insert of id 'bad'. The message batch and the room
// upsert must each fail as a whole, leaving the rows and the cursor as they were.
void TestMessageCache::aFailingBatchLeavesTheTablesAsTheyWere()
{
    MessageCacheService &cache = openCache();
    QVERIFY(QCoro::waitFor(cache.upsertRooms({room(
        QStringLiteral("a"), message(QStringLiteral("a1"), QStringLiteral("a"), "2024-05-01T10:00:00Z"))})));
    QVERIFY(QCoro::waitFor(cache.setSyncCursor(QStringLiteral("a"), QStringLiteral("cursor"))));
    RawFile(path()).exec(
        QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON cached_messages WHEN NEW.id = 'bad' "
                       "BEGIN SELECT RAISE(ABORT, 'refused'); END"));

    // QTest::ignoreMessage also requires the message to appear: each failure must be logged once
    // as a debug line with the "[MessageCache]" prefix and "refused".
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^\\[MessageCache\\] .*refused"));
    // "ok" comes before "bad" in the batch and must be rolled back with it.
    QVERIFY(!QCoro::waitFor(
        cache.upsertMessages({message(QStringLiteral("ok"), QStringLiteral("a"), "2024-05-01T11:00:00Z"),
                              message(QStringLiteral("bad"), QStringLiteral("a"), "2024-05-01T12:00:00Z")})));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^\\[MessageCache\\] .*refused"));
    // Room b fails because its last message is 'bad', so the room itself is not stored either.
    QVERIFY(!QCoro::waitFor(cache.upsertRooms({room(
        QStringLiteral("b"), message(QStringLiteral("bad"), QStringLiteral("b"), "2024-05-01T12:00:00Z"))})));

    QCOMPARE(idsOf(rooms()), QStringList{"a"});
    QCOMPARE(idsOf(messages(QStringLiteral("a"))), QStringList{"a1"});
    QCOMPARE(QCoro::waitFor(cache.getSyncCursor(QStringLiteral("a"))).value(), QStringLiteral("cursor"));
}

// An unknown chat has no cursor. A second set replaces the first, and any text is kept exactly as
// given. purgeChat removes one chat's cursor, messages and room; purgeAll removes everything.
void TestMessageCache::cursorsAreStoredVerbatimAndPurged()
{
    MessageCacheService &cache = openCache();
    QCOMPARE(QCoro::waitFor(cache.getSyncCursor(QStringLiteral("a"))).value(), std::nullopt);
    QVERIFY(QCoro::waitFor(
        cache.setSyncCursor(QStringLiteral("a"), QStringLiteral("2024-05-01T12:00:00.123456Z"))));
    QVERIFY(QCoro::waitFor(
        cache.setSyncCursor(QStringLiteral("a"), QStringLiteral("2024-05-01T12:00:00.123457Z"))));
    QVERIFY(QCoro::waitFor(cache.setSyncCursor(QStringLiteral("b"), QStringLiteral("ein beliebiger Text"))));
    QCOMPARE(QCoro::waitFor(cache.getSyncCursor(QStringLiteral("a"))).value(),
             QStringLiteral("2024-05-01T12:00:00.123457Z"));
    QCOMPARE(QCoro::waitFor(cache.getSyncCursor(QStringLiteral("b"))).value(),
             QStringLiteral("ein beliebiger Text"));

    QVERIFY(QCoro::waitFor(
        cache.upsertRooms({room(QStringLiteral("a"),
                                message(QStringLiteral("a1"), QStringLiteral("a"), "2024-05-01T10:00:00Z")),
                           room(QStringLiteral("b"), message(QStringLiteral("b1"), QStringLiteral("b"),
                                                             "2024-05-01T10:00:00Z"))})));
    QVERIFY(QCoro::waitFor(cache.purgeChat(QStringLiteral("a"))));
    QCOMPARE(QCoro::waitFor(cache.getSyncCursor(QStringLiteral("a"))).value(), std::nullopt);
    QVERIFY(messages(QStringLiteral("a")).isEmpty());
    QCOMPARE(idsOf(rooms()), QStringList{"b"});

    QVERIFY(QCoro::waitFor(cache.purgeAll()));
    QCOMPARE(QCoro::waitFor(cache.getSyncCursor(QStringLiteral("b"))).value(), std::nullopt);
    QVERIFY(rooms().isEmpty());
    QCOMPARE(RawFile(path()).count(QStringLiteral("cached_messages")), 0);
}

// Edit times are normalized like creation times. An empty time is stored as NULL, and unreadable
// text is stored as it is.
void TestMessageCache::updateEdited_data()
{
    QTest::addColumn<QString>("editTime");
    QTest::addColumn<QString>("stored");
    QTest::newRow("no zone counts as UTC") << "2024-05-01T10:00:00"
                                           << "2024-05-01T10:00:00.000Z";
    QTest::newRow("offset") << "2024-05-01T12:00:00.250+02:00"
                            << "2024-05-01T10:00:00.250Z";
    QTest::newRow("microseconds") << "2024-05-01T10:00:00.123456Z"
                                  << "2024-05-01T10:00:00.123456Z";
    QTest::newRow("empty") << ""
                           << "NULL";
    QTest::newRow("unreadable") << "gestern"
                                << "gestern";
}

void TestMessageCache::updateEdited()
{
    QFETCH(QString, editTime);
    QFETCH(QString, stored);

    MessageCacheService &cache = openCache();
    QVERIFY(QCoro::waitFor(
        cache.upsertMessages({message(QStringLiteral("m1"), QStringLiteral("c1"), "2024-05-01T09:00:00Z")})));
    QVERIFY(QCoro::waitFor(cache.updateEdited(QStringLiteral("m1"), QStringLiteral("neu"), editTime)));
    QCOMPARE(RawFile(path()).column(
                 QStringLiteral("SELECT body || '|' || COALESCE(edited_at, 'NULL') FROM cached_messages")),
             QStringLiteral("neu|") + stored);
}

// Marking a message deleted also clears its body in the cache.
void TestMessageCache::updateDeletedEmptiesTheBody()
{
    MessageCacheService &cache = openCache();
    QVERIFY(QCoro::waitFor(
        cache.upsertMessages({message(QStringLiteral("m1"), QStringLiteral("c1"), "2024-05-01T09:00:00Z")})));
    QVERIFY(QCoro::waitFor(cache.updateDeleted(QStringLiteral("m1"), QStringLiteral("moderation_removed"))));
    const ChatMessage read = messages(QStringLiteral("c1")).value(0);
    QCOMPARE(read.body, QString());
    QCOMPARE(read.deletedState, QStringLiteral("moderation_removed"));
}

// Without init, writes still report success but touch nothing, reads come back empty, and no file
// is created.
void TestMessageCache::beforeInitNothingIsReadOrWritten()
{
    MessageCacheService cache(path(), DatabaseWorker::instance());
    QVERIFY(QCoro::waitFor(
        cache.upsertMessages({message(QStringLiteral("m1"), QStringLiteral("c1"), "2024-05-01T09:00:00Z")})));
    QVERIFY(QCoro::waitFor(cache.upsertRooms({room(QStringLiteral("c1"))})));
    QVERIFY(QCoro::waitFor(cache.setSyncCursor(QStringLiteral("c1"), QStringLiteral("x"))));
    QVERIFY(QCoro::waitFor(cache.getMessages(QStringLiteral("c1"))).value().isEmpty());
    QVERIFY(QCoro::waitFor(cache.getRooms()).value().isEmpty());
    QCOMPARE(QCoro::waitFor(cache.getSyncCursor(QStringLiteral("c1"))).value(), std::nullopt);
    QVERIFY(!QFile::exists(path()));
}

// The empty-id message is the newer one, so the room list shows it as the last message until the
// next open.
void TestMessageCache::openingDropsRowsWithoutId()
{
    MessageCacheService &cache = openCache();
    QVERIFY(QCoro::waitFor(
        cache.upsertMessages({message({}, QStringLiteral("c1"), "2024-05-01T09:00:00Z"),
                              message(QStringLiteral("m1"), QStringLiteral("c1"), "2024-05-01T08:00:00Z")})));
    // Still there for the room list until the next open.
    QVERIFY(QCoro::waitFor(cache.upsertRooms({room(QStringLiteral("c1"))})));
    QCOMPARE(rooms().value(0).lastMessage->id, QString());
    // Calling init again on the open service keeps both rows. Only a fresh open drops the empty-id
    // row.
    QVERIFY(QCoro::waitFor(cache.init()));
    QCOMPARE(RawFile(path()).count(QStringLiteral("cached_messages")), 2);

    // The old service must be closed before reopening, so the new one runs its open-time cleanup
    // on a file nothing else holds.
    closeCache();
    openCache();
    QCOMPARE(RawFile(path()).column(QStringLiteral("SELECT id FROM cached_messages")), QStringLiteral("m1"));
}

// Version 1 has no rooms table, so no room row survives. A version 2 room gets is_superadmin 0 and
// a NULL event id. Only a version 5 file keeps its sync cursor.
void TestMessageCache::upgradesKeepWhatTheyShould_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("roomRow");
    QTest::addColumn<bool>("cursorKept");
    QTest::newRow("1") << 1 << "" << false;
    QTest::newRow("2") << 2 << "c1|group|Punks|3|owner|0|NULL" << false;
    QTest::newRow("3") << 3 << "c1|group|Punks|3|owner|1|e9" << false;
    QTest::newRow("4") << 4 << "c1|group|Punks|3|owner|1|e9" << false;
    QTest::newRow("5") << 5 << "c1|group|Punks|3|owner|1|e9" << true;
}

void TestMessageCache::upgradesKeepWhatTheyShould()
{
    QFETCH(int, version);
    QFETCH(QString, roomRow);
    QFETCH(bool, cursorKept);

    writeOldCache(path(), version);
    MessageCacheService &cache = openCache();

    RawFile raw(path());
    // Every older file ends at user_version 6 after opening.
    QCOMPARE(raw.db().userVersion(), 6);
    QCOMPARE(raw.column(QStringLiteral(
                 "SELECT id || '|' || type || '|' || name || '|' || unread_count || '|' || my_role || '|' "
                 "|| is_superadmin || '|' || COALESCE(event_id, 'NULL') FROM cached_rooms")),
             roomRow);
    // The rebuilt table has the defaults of today's layout.
    raw.exec(QStringLiteral("INSERT INTO cached_rooms (id, type) VALUES ('fresh', 'direct')"));
    QCOMPARE(raw.column(QStringLiteral(
                 "SELECT unread_count || my_role || is_superadmin FROM cached_rooms WHERE id = 'fresh'")),
             QStringLiteral("0member0"));
    // A dropped cursor leaves the table empty, which column() returns as an empty string.
    QCOMPARE(raw.column(QStringLiteral("SELECT last_synced_at FROM chat_cursor")),
             cursorKept ? QStringLiteral("2024-05-01T12:01:00.000Z") : QString());
    // Only user-named indexes are listed (automatic "sqlite_" ones are excluded), and exactly this
    // one must remain.
    QCOMPARE(raw.column(QStringLiteral(
                 "SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 'cached_messages' "
                 "AND name NOT LIKE 'sqlite_%'")),
             QStringLiteral("idx_cache_chat_created"));

    const QList<ChatMessage> read = messages(QStringLiteral("c1"));
    QCOMPARE(idsOf(read), (QStringList{"m1", "m2"}));
    // Reactions and the edit time of m1 survive every upgrade; m2's media fields exist only where
    // version 4 or later wrote them.
    QCOMPARE(read.at(0).reactions.value(QStringLiteral("👍")), 2);
    QCOMPARE(read.at(0).editedAt, at("2024-05-01T12:05:00Z"));
    QCOMPARE(read.at(1).mediaUrl, version >= 4 ? std::optional(QStringLiteral("/m/1.jpg")) : std::nullopt);
    QCOMPARE(read.at(1).fileSize, version >= 4 ? std::optional<qint64>(12) : std::nullopt);

    // The newest columns work.
    ChatMessage image = message(QStringLiteral("m3"), QStringLiteral("c1"), "2024-05-01T12:02:00Z");
    image.mediaWidth = 640;
    image.mediaPreviewBase64 = QStringLiteral("AAEC");
    QVERIFY(QCoro::waitFor(cache.upsertMessages({image})));
    QCOMPARE(messages(QStringLiteral("c1")).last(), image);
}

// Each row is a file left part-way through an upgrade, with its user_version still the old number.
// Expected rooms: none from the empty early table, c1 from the unrenamed copy, and c1 from the
// version 3 row.
void TestMessageCache::halfUpgradedFilesUpgrade_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("interruptedWork");
    QTest::addColumn<QString>("roomIds");
    QTest::newRow("rooms table made, version not yet set") << 1 << QString::fromLatin1(roomsV3) << "";
    QTest::newRow("rooms copied, old table gone, copy not renamed")
        << 2
        << "DROP TABLE cached_rooms; CREATE TABLE cached_rooms_v3 (id TEXT PRIMARY KEY, type TEXT NOT NULL, "
           "name TEXT, partner_id TEXT, avatar_url TEXT, unread_count INTEGER DEFAULT 0, my_role TEXT "
           "DEFAULT "
           "'member', is_superadmin INTEGER DEFAULT 0, event_id TEXT); INSERT INTO cached_rooms_v3 (id, "
           "type) "
           "VALUES ('c1', 'group')"
        << "c1";
    QTest::newRow("new columns added, version not yet set")
        << 3
        << "ALTER TABLE cached_messages ADD COLUMN media_url TEXT; ALTER TABLE cached_messages ADD COLUMN "
           "file_name TEXT; ALTER TABLE cached_messages ADD COLUMN media_width INTEGER"
        << "c1";
}

void TestMessageCache::halfUpgradedFilesUpgrade()
{
    QFETCH(int, version);
    QFETCH(QString, interruptedWork);
    QFETCH(QString, roomIds);

    writeOldCache(path(), version);
    RawFile(path()).exec(interruptedWork);
    openCache();
    // No ".broken" copy means the file was upgraded, not treated as unusable.
    QVERIFY(!QFile::exists(path() + QStringLiteral(".broken")));
    QCOMPARE(RawFile(path()).db().userVersion(), 6);
    QCOMPARE(idsOf(rooms()).join(QLatin1Char('|')), roomIds);
    QCOMPARE(idsOf(messages(QStringLiteral("c1"))), (QStringList{"m1", "m2"}));
    ChatMessage image = message(QStringLiteral("m3"), QStringLiteral("c1"), "2024-05-01T12:02:00Z");
    image.mediaUrl = QStringLiteral("/m/3.jpg");
    image.mediaHeight = 480;
    QVERIFY(QCoro::waitFor(m_cache->upsertMessages({image})));
    QCOMPARE(messages(QStringLiteral("c1")).last(), image);
}

// The damage is one of three kinds: 16 KiB of 'x', a real cache whose bytes after the first 4096
// are overwritten, or a user_version of 7, above the 6 that opening produces.
void TestMessageCache::unusableFilesAreMovedAside_data()
{
    QTest::addColumn<QString>("damage");
    QTest::newRow("not a database") << "garbage";
    QTest::newRow("damaged pages") << "pages";
    QTest::newRow("newer version") << "newer";
}

void TestMessageCache::unusableFilesAreMovedAside()
{
    QFETCH(QString, damage);

    // An older ".broken" file with other content exists beforehand; it must be replaced by the new
    // unusable copy.
    const QString aside = path() + QStringLiteral(".broken");
    QFile previous(aside);
    QVERIFY(previous.open(QIODevice::WriteOnly));
    previous.write("an older broken copy");
    previous.close();

    if (damage == u"garbage") {
        QFile file(path());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(16384, 'x'));
    } else {
        MessageCacheService &cache = openCache();
        QList<ChatMessage> batch;
        // 400 messages with 200-character bodies make the file larger than three 4096-byte blocks,
        // which the damage step checks.
        for (int i = 0; i < 400; ++i)
            batch.append(message(QStringLiteral("m%1").arg(i), QStringLiteral("c1"), "2024-05-01T12:00:00Z",
                                 QString(200, QLatin1Char('x'))));
        QVERIFY(QCoro::waitFor(cache.upsertMessages(batch)));
        closeCache();
        if (damage == u"newer") {
            RawFile(path()).db().setUserVersion(7);
        } else {
            QFile file(path());
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.size() > 3 * 4096);
            // The first 4096 bytes, holding the file header, are left intact and the rest is
            // overwritten.
            file.seek(4096);
            file.write(QByteArray(file.size() - 4096, '\x5a'));
        }
    }
    // This is the unusable file exactly as it is before opening, to compare with the copy moved
    // aside.
    const QByteArray unusable = readAll(path());

    MessageCacheService &cache = openCache();
    QCOMPARE(readAll(aside), unusable);
    // The moved-aside file is replaced by a new file at version 6 that accepts writes.
    QCOMPARE(RawFile(path()).db().userVersion(), 6);
    QVERIFY(QCoro::waitFor(
        cache.upsertMessages({message(QStringLiteral("m1"), QStringLiteral("c1"), "2024-05-01T12:00:00Z")})));
    QCOMPARE(idsOf(messages(QStringLiteral("c1"))), QStringList{"m1"});
}

void TestMessageCache::filesBusyElsewhereOrOnAFullDiskAreKept_data()
{
    QTest::addColumn<QString>("trouble");
    QTest::newRow("another process holds the lock") << "busy";
    QTest::newRow("the disk takes no more bytes") << "full";
}

// The second case limits file size to the first 1024 bytes, an RLIMIT_FSIZE soft limit of 1024.
void TestMessageCache::filesBusyElsewhereOrOnAFullDiskAreKept()
{
    QFETCH(QString, trouble);
    // An older file, so that opening it has to write.
    writeOldCache(path(), 4);
    const QByteArray before = readAll(path());

    std::unique_ptr<RawFile> holder;
    if (trouble == u"busy") {
        // A second connection takes an exclusive lock and holds an open write transaction, so the
        // service can neither read nor upgrade the file.
        holder = std::make_unique<RawFile>(path());
        holder->exec(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE"));
        holder->exec(QStringLiteral("BEGIN EXCLUSIVE"));
        holder->exec(QStringLiteral("DELETE FROM chat_cursor"));
    }
    rlimit previous{};
    QVERIFY(getrlimit(RLIMIT_FSIZE, &previous) == 0);
    if (trouble == u"full") {
        // Writes past the first kilobyte of any file fail, as on a full disk.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit tight = previous;
        tight.rlim_cur = 1024;
        QVERIFY(setrlimit(RLIMIT_FSIZE, &tight) == 0);
    }
    MessageCacheService &cache = openCache();
    // The limit is lifted right after opening, so the test's own later writes work.
    QVERIFY(setrlimit(RLIMIT_FSIZE, &previous) == 0);

    // The program runs on without the cache, and does not try again in this run.
    QVERIFY(QCoro::waitFor(
        cache.upsertMessages({message(QStringLiteral("m9"), QStringLiteral("c1"), "2024-05-01T12:09:00Z")})));
    QVERIFY(messages(QStringLiteral("c1")).isEmpty());
    QElapsedTimer again;
    again.start();
    // A second init returns at once (under 2000 ms) instead of trying the file again.
    QVERIFY(QCoro::waitFor(cache.init()));
    QVERIFY(again.elapsed() < 2000);
    // Even with the lock released, init still succeeds and the rooms stay empty, so this service
    // does not retry.
    holder.reset();
    QVERIFY(QCoro::waitFor(cache.init()));
    QVERIFY(rooms().isEmpty());
    closeCache();

    QVERIFY(!QFile::exists(path() + QStringLiteral(".broken")));
    // The file is neither moved aside nor changed. The holder's uncommitted DELETE disappears when
    // its connection closes.
    QCOMPARE(readAll(path()), before);
    // The next start uses it.
    openCache();
    // A fresh open upgrades the kept file to version 6, with both original messages.
    QCOMPARE(idsOf(messages(QStringLiteral("c1"))), (QStringList{"m1", "m2"}));
    QCOMPARE(RawFile(path()).db().userVersion(), 6);
}

QTEST_GUILESS_MAIN(TestMessageCache)
#include "tst_message_cache.moc"
