/*
 * Tests how ChatScreenRows turns a newest-first list of ChatMessage values into display rows, and
 * how ChatScreenRowModel publishes those rows to views. Local helpers build messages with fixed
 * chats, senders and local times. describe flattens rows to short strings, so whole layouts
 * compare as string lists. The row checks cover day labels, sender runs, image groups, drink-chip
 * groups, gallery indices and pending marks. The model checks cover minimal signals, per-row
 * revisions and how many rows each change recomputes, with every incremental result compared
 * against a full rebuild by ChatScreenRows::build.
 */
#include "screens/chat/chat_screen_row_model.h"
#include "screens/chat/chat_screen_rows.h"

#include <QAbstractItemModelTester>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

namespace {

// Emoji the chip parser gives for named drinks. Beer is also what a chip gets when it names no
// usable drink.
const QString beer = QStringLiteral("\U0001F37A");
const QString wine = QStringLiteral("\U0001F377");
const QString coffee = QStringLiteral("\u2615");

// `day` days after 2031-03-10 at `hour`:00 local time.
UtcTime localTime(int day, int hour)
{
    // The moment is built in local time, so rows split into days by the local calendar. Day 0 at
    // hour 23 and day 1 at hour 8 are nine hours apart, yet they fall on different days.
    const QDateTime moment(QDate(2031, 3, 10).addDays(day), QTime(hour, 0));
    return UtcTime::fromMSecsSinceEpoch(moment.toMSecsSinceEpoch());
}

// Every message belongs to chat-1, and its sender name is the sender id in upper case, which is
// why fallback names in the chip tests read SENDER. Only image and video messages get a media URL;
// other kinds, voice included, have none unless a test sets one.
ChatMessage message(const QString &id, const QString &type, const QString &senderId, int day = 0,
                    int hour = 12)
{
    ChatMessage result;
    result.id = id;
    result.chatId = QStringLiteral("chat-1");
    result.senderId = senderId;
    result.senderName = senderId.toUpper();
    result.type = type;
    result.body = QStringLiteral("Text %1").arg(id);
    result.createdAt = localTime(day, hour);
    if (type == MessageType::image || type == MessageType::video)
        result.mediaUrl = QStringLiteral("http://127.0.0.1/%1.jpg").arg(id);
    return result;
}

ChatMessage text(const QString &id, const QString &senderId, int day = 0, int hour = 12)
{
    return message(id, MessageType::text, senderId, day, hour);
}

ChatMessage chip(const QString &id, const QString &senderId, const QJsonObject &body)
{
    ChatMessage result = message(id, MessageType::beerChip, senderId);
    // The chip's JSON object becomes its body in compact form, so an empty object gives the body
    // {}.
    result.body = QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact));
    return result;
}

// "id kind" plus D (day label), O / N (grouped with older / newer), gN (image group of N).
QStringList describe(const QList<ChatScreenRow> &rows)
{
    QStringList lines;
    for (const ChatScreenRow &row : rows) {
        QString line = row.message.id;
        line += row.kind == ChatScreenRow::Kind::System       ? QStringLiteral(" system")
                : row.kind == ChatScreenRow::Kind::DrinkGroup ? QStringLiteral(" drinks")
                                                              : QStringLiteral(" bubble");
        if (row.showDate)
            line += QStringLiteral(" D");
        if (row.groupedWithOlder)
            line += QStringLiteral(" O");
        if (row.groupedWithNewer)
            line += QStringLiteral(" N");
        if (!row.imageGroup.isEmpty())
            line += QStringLiteral(" g%1").arg(row.imageGroup.size());
        lines.append(line);
    }
    return lines;
}

QList<ChatScreenRow> rowsOf(const QList<ChatMessage> &messages, const QSet<QString> &pending = {})
{
    // Gallery items are computed from the same messages and passed in, so each row's galleryIndex
    // can point at a position in them.
    return ChatScreenRows::build(messages, pending, ChatScreenRows::galleryItems(messages));
}

} // namespace

// The rows the conversation's list shows for its messages, newest first.
class TestChatScreenRows : public QObject
{
    Q_OBJECT

private slots:
    void rowsOfAConversation_data();
    void rowsOfAConversation();
    void drinkChipsOfTwoMembersMakeOneGroup();
    void chipsWithoutIdsGroupByName();
    void aChipBelowAGroupGivesANewKey();
    void chipBodiesFallBackKeyByKey_data();
    void chipBodiesFallBackKeyByKey();
    void galleryItemsAndIndices();
    void pendingMessagesAreMarked();
    void theModelFollowsLoadInsertPagingAndDeletion();
    void aLiveMessageAtTheFrontOf5000RowsInsertsOneRow();
    void aDrinkGroupExpandsUntilAChipJoinsBelow();
    void aChangeComputesOnlyTheRowsItAlters_data();
    void aChangeComputesOnlyTheRowsItAlters();
};

// Lists are newest first. In the first row, d, c, b and a fall on days 2, 1, 1 and 0. The day
// label goes on the oldest shown message of each day, so b and a get D and c does not. c and b
// share a sender and a day, so they link as O and N. d has the same sender but starts a new day
// and stays apart.
void TestChatScreenRows::rowsOfAConversation_data()
{
    using Messages = QList<ChatMessage>;
    const QString image = MessageType::image;
    QTest::addColumn<Messages>("messages");
    QTest::addColumn<QStringList>("rows");

    QTest::newRow("day labels at day changes and the oldest")
        << Messages{text("d", "a", 2, 9), text("c", "a", 1, 20), text("b", "a", 1, 8), text("a", "a", 0, 23)}
        << QStringList{"d bubble D", "c bubble O", "b bubble D N", "a bubble D"};
    QTest::newRow("two images of one sender are one row")
        << Messages{message("i2", image, "a"), message("i1", image, "a"), text("t", "a")}
        << QStringList{"i2 bubble O g2", "t bubble D N"};
    QTest::newRow("a single image has no group")
        << Messages{message("i1", image, "a"), text("t", "b")} << QStringList{"i1 bubble", "t bubble D"};
    QTest::newRow("alternating senders never group images")
        << Messages{message("i4", image, "a"), message("i3", image, "b"), message("i2", image, "a"),
                    message("i1", image, "b")}
        << QStringList{"i4 bubble", "i3 bubble", "i2 bubble", "i1 bubble D"};
    // System lines and drink rows between t2 and t1 do not end the sender's run, so the two texts
    // still group.
    QTest::newRow("system and drink rows keep a sender's run")
        << Messages{text("t2", "a"), message("s", MessageType::system, ""), chip("c", "b", {}),
                    text("t1", "a")}
        << QStringList{"t2 bubble O", "s system", "c drinks", "t1 bubble D N"};
    QTest::newRow("another day breaks a run")
        << Messages{text("t2", "a", 1), text("t1", "a", 0)} << QStringList{"t2 bubble D", "t1 bubble D"};
    // Card messages produce no row and are passed over when neighbours are compared.
    QTest::newRow("cards make no rows")
        << Messages{text("t2", "a"), message("r", MessageType::rideRequestCard, "b"),
                    message("o", MessageType::ticketOfferCard, "b"), text("t1", "a")}
        << QStringList{"t2 bubble O", "t1 bubble D N"};
    QTest::newRow("only cards") << Messages{message("v", MessageType::ticketReviewCard, "b"),
                                            message("r", MessageType::rideRequestCard, "b")}
                                << QStringList{};
    // The card shares t2's day, so t2's label comes from comparing it with t1, the next message
    // that makes a row.
    QTest::newRow("a card between days still shows the day")
        << Messages{text("t2", "a", 1), message("r", MessageType::rideRequestCard, "b", 1),
                    text("t1", "a", 0)}
        << QStringList{"t2 bubble D", "t1 bubble D"};
}

void TestChatScreenRows::rowsOfAConversation()
{
    QFETCH(QList<ChatMessage>, messages);
    QFETCH(QStringList, rows);
    QCOMPARE(describe(rowsOf(messages)), rows);
}

// Three consecutive chips from two people collapse into one drink row. The row counts every chip,
// and its key joins the newest and oldest ids as c3_c1. Kalle's chips share clientId dk, so they
// form one person. His emoji run newest first: coffee, then the default beer for the chip that
// names no drink. His avatar also comes from c1, and Jule's padded name is trimmed.
void TestChatScreenRows::drinkChipsOfTwoMembersMakeOneGroup()
{
    QList<ChatMessage> messages{
        text("t", "a"),
        chip("c3", "jule", {{"displayName", " Jule "}, {"drink", "wine"}, {"clientId", "dj"}}),
        chip("c2", "kalle", {{"displayName", "Kalle K"}, {"drink", "coffee"}, {"clientId", "dk"}}),
        chip("c1", "kalle", {{"displayName", "Kalle"}, {"clientId", "dk"}}),
    };
    messages[2].senderAvatarUrl = QStringLiteral("http://127.0.0.1/new.png");
    messages[3].senderAvatarUrl = QStringLiteral("http://127.0.0.1/old.png");
    const QList<ChatScreenRow> rows = rowsOf(messages);
    QCOMPARE(describe(rows), (QStringList{"t bubble", "c3 drinks"}));
    const ChatScreenRow &group = rows.at(1);
    QCOMPARE(group.drinkCount, 3);
    QCOMPARE(group.drinkGroupKey, QStringLiteral("c3_c1"));
    // The newest chip's author first; a person is named by their oldest chip.
    const QList<DrinkChipGroup::Person> expected{
        {QStringLiteral("Jule"), std::nullopt, wine},
        {QStringLiteral("Kalle"), QStringLiteral("http://127.0.0.1/old.png"),
         coffee + QLatin1Char(' ') + beer},
    };
    QCOMPARE(group.drinkPersons, expected);
}

// With no clientId and an empty sender id, chips group by display name, so the two non-adjacent
// Ute chips form one person. Her emoji read beer (no drink given) then wine, newest first, and she
// leads because she wrote the newest chip.
void TestChatScreenRows::chipsWithoutIdsGroupByName()
{
    const QList<ChatMessage> messages{
        chip("c3", "", {{"displayName", "Ute"}}),
        chip("c2", "", {{"displayName", "Kai"}, {"drink", "cola"}}),
        chip("c1", "", {{"displayName", "Ute"}, {"drink", "wine"}}),
    };
    const QList<ChatScreenRow> rows = rowsOf(messages);
    QCOMPARE(rows.size(), 1);
    const QList<DrinkChipGroup::Person> expected{
        {QStringLiteral("Ute"), std::nullopt, beer + QLatin1Char(' ') + wine},
        {QStringLiteral("Kai"), std::nullopt, QStringLiteral("\U0001F964")},
    };
    QCOMPARE(rows.first().drinkPersons, expected);
}

// A newer chip from b extends the existing group instead of adding a row. Because the key joins
// the newest and oldest ids, it changes from c2_c1 to c3_c1.
void TestChatScreenRows::aChipBelowAGroupGivesANewKey()
{
    QList<ChatMessage> messages{chip("c2", "a", {}), chip("c1", "b", {}), text("t", "a")};
    const QString before = rowsOf(messages).first().drinkGroupKey;
    messages.prepend(chip("c3", "b", {}));
    const QList<ChatScreenRow> rows = rowsOf(messages);
    QCOMPARE(describe(rows), (QStringList{"c3 drinks", "t bubble D"}));
    QCOMPARE(before, QStringLiteral("c2_c1"));
    QCOMPARE(rows.first().drinkGroupKey, QStringLiteral("c3_c1"));
    QCOMPARE(rows.first().drinkCount, 3);
}

void TestChatScreenRows::chipBodiesFallBackKeyByKey_data()
{
    // Each field of a chip body falls back on its own. A missing, non-string or blank displayName
    // uses the sender name, a missing or non-string drink gives beer, drinkSubtype takes
    // precedence over drink, and clientId defaults to empty. Names and ids are trimmed. A body
    // that is not JSON, or not a JSON object, gives all defaults.
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("displayName");
    QTest::addColumn<QString>("emoji");
    QTest::addColumn<QString>("clientId");

    QTest::newRow("complete") << R"({"displayName":" Jule ","drink":"spirits","clientId":" x1 "})"
                              << "Jule" << QStringLiteral("\U0001F943") << "x1";
    QTest::newRow("subtype") << R"({"drink":"coffee","drinkSubtype":"energy"})"
                             << "SENDER" << QStringLiteral("\u26A1") << "";
    QTest::newRow("not JSON") << "Prost!"
                              << "SENDER" << beer << "";
    QTest::newRow("not an object") << R"(["wine"])"
                                   << "SENDER" << beer << "";
    QTest::newRow("values of the wrong kind") << R"({"displayName":7,"drink":null,"clientId":false})"
                                              << "SENDER" << beer << "";
    QTest::newRow("blank name") << R"({"displayName":"  ","drink":"wine"})"
                                << "SENDER" << wine << "";
}

void TestChatScreenRows::chipBodiesFallBackKeyByKey()
{
    QFETCH(QString, body);
    QFETCH(QString, displayName);
    QFETCH(QString, emoji);
    QFETCH(QString, clientId);
    // The body is overwritten after building the chip, so the raw text under test reaches parse
    // unchanged. The sender id sender supplies the SENDER fallback.
    ChatMessage message = chip("c", "sender", {});
    message.body = body;
    const DrinkChipGroup::Chip expected{displayName, emoji, clientId};
    QCOMPARE(DrinkChipGroup::parse(message), expected);
}

// Walking newest first, the gallery collects only image and video messages: v, p and s. The voice
// note is skipped even though it has a media URL, while an image with only a localPath still
// counts. Each row's gallery index is its position in that list, or -1 for rows without media.
void TestChatScreenRows::galleryItemsAndIndices()
{
    ChatMessage video = message("v", MessageType::video, "a");
    ChatMessage photo = message("p", MessageType::image, "b");
    photo.senderAvatarUrl = QStringLiteral(" ");
    ChatMessage sending = message("s", MessageType::image, "a");
    sending.mediaUrl.reset();
    sending.localPath = QStringLiteral("/tmp/s.jpg");
    ChatMessage older = text("t", "b");
    older.senderAvatarUrl = QStringLiteral(" http://127.0.0.1/b.png ");
    ChatMessage voice = message("n", MessageType::voice, "a");
    voice.mediaUrl = QStringLiteral("http://127.0.0.1/n.ogg");
    const QList<ChatMessage> messages{video, voice, photo, text("x", "b"), sending, older};

    const QList<MediaItem> items = ChatScreenRows::galleryItems(messages);
    QCOMPARE(items.size(), 3);
    QCOMPARE(items.at(0).mediaUrl, video.mediaUrl);
    QCOMPARE(items.at(0).senderAvatarUrl, std::nullopt);
    // A blank avatar takes the sender's from another message.
    QCOMPARE(items.at(1).senderAvatarUrl, QStringLiteral("http://127.0.0.1/b.png"));
    QCOMPARE(items.at(2).localPath, sending.localPath);

    QHash<QString, int> indices;
    for (const ChatScreenRow &row : ChatScreenRows::build(messages, {}, items))
        indices.insert(row.message.id, row.galleryIndex);
    const QHash<QString, int> expected{{"v", 0}, {"n", -1}, {"p", 1}, {"x", -1}, {"s", 2}, {"t", -1}};
    QCOMPARE(indices, expected);
}

void TestChatScreenRows::pendingMessagesAreMarked()
{
    // Pending is decided by id alone, wherever the message sits. Three texts of one sender still
    // give three rows.
    const QList<ChatMessage> messages{text("local-2", "me"), text("s1", "me"), text("local-1", "me")};
    const QList<ChatScreenRow> rows =
        rowsOf(messages, {QStringLiteral("local-1"), QStringLiteral("local-2")});
    QCOMPARE(rows.size(), 3);
    QVERIFY(rows.at(0).isPending);
    QVERIFY(!rows.at(1).isPending);
    QVERIFY(rows.at(2).isPending);
}

namespace {

QStringList modelIds(const ChatScreenRowModel &model)
{
    QStringList ids;
    for (int row = 0; row < model.rowCount(); ++row)
        ids.append(model.index(row).data(ChatScreenRowModel::MessageIdRole).toString());
    return ids;
}

void show(ChatScreenRowModel &model, const QList<ChatMessage> &messages, bool reset = false)
{
    // With reset set, setRows resets the whole model. Without it, the model emits finer-grained
    // signals, as the tests below expect.
    model.setRows(rowsOf(messages), reset);
}

} // namespace

// QAbstractItemModelTester reports any inconsistent model signal as a test failure. The reset spy
// is connected before the first load, so its single count is that load. Inserting m4, appending an
// older page, removing m2 and clearing the list all happen without a reset.
void TestChatScreenRows::theModelFollowsLoadInsertPagingAndDeletion()
{
    ChatScreenRowModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);

    QList<ChatMessage> messages{text("m3", "a"), text("m2", "b"), text("m1", "a")};
    show(model, messages, true);
    QCOMPARE(modelIds(model), (QStringList{"m3", "m2", "m1"}));

    messages.prepend(text("m4", "a"));
    show(model, messages);
    QCOMPARE(model.index(1).data(ChatScreenRowModel::GroupedWithNewerRole).toBool(), true);

    messages.append({text("m0", "b", -1), chip("c0", "b", {})});
    show(model, messages);
    QCOMPARE(modelIds(model), (QStringList{"m4", "m3", "m2", "m1", "m0", "c0"}));

    messages.removeAt(2);
    show(model, messages);
    QCOMPARE(modelIds(model), (QStringList{"m4", "m3", "m1", "m0", "c0"}));
    // Removing m2, from sender b, leaves m3 and m1 of sender a adjacent, so m3 now groups with m1.
    QCOMPARE(model.index(1).data(ChatScreenRowModel::GroupedWithOlderRole).toBool(), true);

    show(model, {});
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(resets.size(), 1);
}

// Five thousand messages from one sender on one day form one long run. Prepending one more must
// emit a single rowsInserted and a single dataChanged, and never a reset or removal.
void TestChatScreenRows::aLiveMessageAtTheFrontOf5000RowsInsertsOneRow()
{
    QList<ChatMessage> messages;
    for (int i = 5000; i > 0; --i)
        messages.append(text(QStringLiteral("m%1").arg(i), "a"));
    ChatScreenRowModel model;
    show(model, messages, true);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removals(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    const auto revision = [&model](int row) {
        return model.index(row).data(ChatScreenRowModel::RevisionRole);
    };
    const QVariant formerNewest = revision(0);
    const QVariant second = revision(1);

    messages.prepend(text("new", "a"));
    show(model, messages);

    QCOMPARE(resets.size(), 0);
    QCOMPARE(removals.size(), 0);
    QCOMPARE(inserts.size(), 1);
    // The rowsInserted arguments are parent, first and last, so first and last both 0 mean row 0
    // alone.
    QCOMPARE(inserts.first().at(1).toInt(), 0);
    QCOMPARE(inserts.first().at(2).toInt(), 0);
    // Only the former newest row changes: it is grouped with a newer one now.
    QCOMPARE(changes.size(), 1);
    QCOMPARE(changes.first().at(0).toModelIndex().row(), 1);
    QCOMPARE(changes.first().at(1).toModelIndex().row(), 1);
    QCOMPARE(model.rowCount(), 5001);
    // Views rebuild what they made of a changed row, and only of it.
    QVERIFY(revision(1) != formerNewest);
    QCOMPARE(revision(2), second);
    QVERIFY(revision(0) != formerNewest && revision(0) != second);
}

// Expansion is remembered by group key. Toggling c2_c1 expands it with its two people, but a newer
// chip renames the group to c3_c1, which starts collapsed. Two toggles in a row cancel out.
void TestChatScreenRows::aDrinkGroupExpandsUntilAChipJoinsBelow()
{
    QList<ChatMessage> messages{chip("c2", "a", {}), chip("c1", "b", {}), text("t", "a")};
    ChatScreenRowModel model;
    show(model, messages, true);
    const QModelIndex group = model.index(0);
    QCOMPARE(group.data(ChatScreenRowModel::DrinkExpandedRole).toBool(), false);
    model.toggleDrinkGroup(group.data(ChatScreenRowModel::DrinkGroupKeyRole).toString());
    QCOMPARE(group.data(ChatScreenRowModel::DrinkExpandedRole).toBool(), true);
    QCOMPARE(group.data(ChatScreenRowModel::DrinkPersonsRole).toList().size(), 2);

    messages.prepend(chip("c3", "b", {}));
    show(model, messages);
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.index(0).data(ChatScreenRowModel::DrinkCountRole).toInt(), 3);
    QCOMPARE(model.index(0).data(ChatScreenRowModel::DrinkExpandedRole).toBool(), false);
    model.toggleDrinkGroup(model.index(0).data(ChatScreenRowModel::DrinkGroupKeyRole).toString());
    model.toggleDrinkGroup(model.index(0).data(ChatScreenRowModel::DrinkGroupKeyRole).toString());
    QCOMPARE(model.index(0).data(ChatScreenRowModel::DrinkExpandedRole).toBool(), false);
}

namespace {

// One change to the messages, as the conversation announces it, and the rows it may compute.
struct Step
{
    // Queue and Confirm only flip a pending mark; the other kinds edit the message list.
    enum Kind { Insert, Replace, Remove, Append, Queue, Confirm };

    Kind kind = Insert;
    qsizetype at = 0;
    QList<ChatMessage> messages;
    QString pendingId;
    // Expected rise in the model's rowsComputed() for this one change.
    qint64 computed = 0;

    // Applies the change to the test's own list and pending set, then describes it as showChange
    // takes it: the first affected position, how many messages arrived, and whether they replaced
    // existing ones. A removal reports only its position.
    ChatScreenRowChange apply(QList<ChatMessage> &list, QSet<QString> &pending) const
    {
        const auto positionOf = [&list](const QString &id) {
            for (qsizetype i = 0; i < list.size(); ++i) {
                if (list.at(i).id == id)
                    return i;
            }
            return qsizetype(-1);
        };
        switch (kind) {
        case Insert:
            list.insert(at, messages.first());
            return {.first = at, .count = 1};
        case Replace:
            list[at] = messages.first();
            return {.first = at, .count = 1, .replaced = true};
        case Remove:
            list.removeAt(at);
            return {.first = at};
        case Append:
            list.append(messages);
            // The page lands at the end, so it starts at the new size minus the page size.
            // Appending two messages to five gives first 5 and count 2.
            return {.first = list.size() - messages.size(), .count = messages.size()};
        case Queue:
            pending.insert(pendingId);
            // A pending flip changes no message, so it is reported as a one-message replacement at
            // the message's position. positionOf returns -1 when the id is not in the list.
            return {.first = positionOf(pendingId), .count = 1, .replaced = true};
        case Confirm:
            pending.remove(pendingId);
            return {.first = positionOf(pendingId), .count = 1, .replaced = true};
        }
        return {};
    }
};

using Steps = QList<Step>;

Step inserted(qsizetype at, const ChatMessage &message, qint64 computed)
{
    return {.kind = Step::Insert, .at = at, .messages = {message}, .computed = computed};
}

Step replaced(qsizetype at, const ChatMessage &message, qint64 computed)
{
    return {.kind = Step::Replace, .at = at, .messages = {message}, .computed = computed};
}

Step removed(qsizetype at, qint64 computed)
{
    return {.kind = Step::Remove, .at = at, .computed = computed};
}

Step appended(const QList<ChatMessage> &page, qint64 computed)
{
    return {.kind = Step::Append, .messages = page, .computed = computed};
}

Step pendingFlip(Step::Kind kind, const QString &id)
{
    return {.kind = kind, .pendingId = id, .computed = 1};
}

ChatMessage picture(const QString &id, const QString &senderId, int day = 0, int hour = 12)
{
    return message(id, MessageType::image, senderId, day, hour);
}

} // namespace

// Registers Steps with Qt's meta-type system so a QTest data column can hold it.
Q_DECLARE_METATYPE(Steps)

void TestChatScreenRows::aChangeComputesOnlyTheRowsItAlters_data()
{
    using Messages = QList<ChatMessage>;
    // Each row pairs a starting list with changes applied in turn. The number given with each
    // change is how many rows it may compute, so any recomputation beyond what the change touches
    // fails the count.
    QTest::addColumn<Messages>("messages");
    QTest::addColumn<QStringList>("pending");
    QTest::addColumn<Steps>("steps");

    const ChatMessage card = message("card", MessageType::rideRequestCard, "b");
    // Each front insert counts two computed rows, even though t4 comes from another sender and
    // leaves t3's content unchanged.
    QTest::newRow("live text after the sender's text of the same day")
        << Messages{text("t2", "a"), text("t1", "a"), text("t0", "b")} << QStringList{}
        << Steps{inserted(0, text("t3", "a"), 2), inserted(0, text("t4", "b"), 2)};
    QTest::newRow("live text on a new day") << Messages{text("t1", "a"), text("t0", "a")} << QStringList{}
                                            << Steps{inserted(0, text("t2", "a", 1), 2)};
    // i3 merges into the image row of i2 and i1, so one computed row covers it.
    QTest::newRow("a picture joins the run of its sender")
        << Messages{picture("i2", "a"), picture("i1", "a"), text("t", "b"), picture("j", "b")}
        << QStringList{}
        << Steps{inserted(0, picture("i3", "a"), 1), inserted(0, text("x", "a"), 2),
                 inserted(0, message("v", MessageType::video, "b"), 2)};
    QTest::newRow("a chip joins the group below")
        << Messages{chip("c2", "a", {}), chip("c1", "b", {}), text("t", "a")} << QStringList{}
        << Steps{inserted(0, chip("c3", "b", {}), 2), inserted(0, text("t2", "a"), 3)};
    // A card produces no row yet counts as one computed row. Inserting the offer between the two
    // days counts two.
    QTest::newRow("a card makes no row")
        << Messages{text("t2", "a", 1), text("t1", "a", 0)} << QStringList{}
        << Steps{inserted(0, card, 1), inserted(2, message("offer", MessageType::ticketOfferCard, "b", 1), 2),
                 removed(0, 1)};
    // withEdit, withDeletedState and withReactions each yield a modified message that is put back
    // in place, at one computed row per change.
    ChatMessage edited = text("t2", "b").withEdit(QStringLiteral("neu"), localTime(0, 13));
    ReactionCounts cheers;
    cheers.set(beer, 2);
    QTest::newRow("an edit, a reaction and a deletion in place")
        << Messages{text("t3", "a"), text("t2", "b"), text("t1", "a")} << QStringList{}
        << Steps{replaced(1, edited, 1), replaced(1, edited.withDeletedState(QStringLiteral("deleted")), 1),
                 replaced(0, text("t3", "a").withReactions(cheers, beer), 1)};
    QTest::newRow("a picture in the middle of a run is deleted, then removed")
        << Messages{picture("i3", "a"), picture("i2", "a"), picture("i1", "a"), text("t", "b")}
        << QStringList{}
        << Steps{replaced(1, picture("i2", "a").withDeletedState(QStringLiteral("deleted")), 1),
                 removed(1, 1), removed(0, 1)};
    QTest::newRow("an older page joins at the end")
        << Messages{text("t2", "a", 1), text("t1", "a", 1)} << QStringList{}
        << Steps{appended({text("t0", "a", 0), picture("p1", "b", 0), picture("p0", "b", 0)}, 3),
                 appended({chip("c", "b", {}), message("s", MessageType::system, "")}, 3)};
    // local-2 is inserted before it is queued, so positionOf can find it when its pending mark
    // flips.
    QTest::newRow("queued, then sent")
        << Messages{text("local-1", "me"), text("s1", "me"), text("t", "a")} << QStringList{"local-1"}
        << Steps{pendingFlip(Step::Confirm, "local-1"), inserted(0, text("local-2", "me"), 2),
                 pendingFlip(Step::Queue, "local-2"), pendingFlip(Step::Confirm, "local-2")};
    ChatMessage echo = text("s2", "me", 0, 13);
    // The echo s2 first overwrites the local message at the front, so s2 briefly appears twice.
    // Removing the older copy then costs two computed rows.
    QTest::newRow("the echo takes the own message's place and its copy goes")
        << Messages{text("local-2", "me", 0, 13), echo, text("t", "a")} << QStringList{"local-2"}
        << Steps{replaced(0, echo, 2), removed(1, 2)};
    QTest::newRow("system lines and chips between a sender's messages")
        << Messages{text("t2", "a"), message("s", MessageType::system, ""), chip("c", "b", {}),
                    text("t1", "a")}
        << QStringList{} << Steps{inserted(0, text("t3", "a"), 2), removed(2, 3), removed(1, 3)};
    // Moving t1 back to day 0 changes the day labels and grouping around it, which costs three
    // computed rows.
    QTest::newRow("a message moves to another day")
        << Messages{text("t2", "a", 1), text("t1", "a", 1), text("t0", "a", 0)} << QStringList{}
        << Steps{replaced(1, text("t1", "a", 0), 3)};
}

// For every step, the model is updated incrementally with showChange, and its rows and gallery
// items must equal a full rebuild. Rows equal to their earlier state keep their revision, rows
// that differ must get a new one, and ids not shown before are not checked.
void TestChatScreenRows::aChangeComputesOnlyTheRowsItAlters()
{
    QFETCH(QList<ChatMessage>, messages);
    QFETCH(QStringList, pending);
    QFETCH(Steps, steps);
    QSet<QString> pendingIds(pending.cbegin(), pending.cend());
    ChatScreenRowModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.showAll(messages, pendingIds, true);

    for (const Step &step : std::as_const(steps)) {
        // Snapshot of every shown row and its revision, keyed by message id and taken before the
        // change.
        QHash<QString, std::pair<ChatScreenRow, QVariant>> before;
        for (int row = 0; row < model.rowCount(); ++row)
            before.insert(model.row(row).message.id,
                          {model.row(row), model.index(row).data(ChatScreenRowModel::RevisionRole)});
        const qint64 computedBefore = model.rowsComputed();

        model.showChange(messages, pendingIds, step.apply(messages, pendingIds));

        // Exactly what the whole list gives.
        const QList<ChatScreenRow> expected = rowsOf(messages, pendingIds);
        QList<ChatScreenRow> shown;
        for (int row = 0; row < model.rowCount(); ++row)
            shown.append(model.row(row));
        QCOMPARE(describe(shown), describe(expected));
        for (qsizetype row = 0; row < expected.size(); ++row)
            QVERIFY2(shown.at(row) == expected.at(row), qPrintable(expected.at(row).message.id));
        QCOMPARE(model.galleryItems(), ChatScreenRows::galleryItems(messages));
        // A row whose content stayed keeps its revision; a changed one gets a new one.
        for (int row = 0; row < model.rowCount(); ++row) {
            const auto kept = before.constFind(model.row(row).message.id);
            const QVariant revision = model.index(row).data(ChatScreenRowModel::RevisionRole);
            if (kept != before.cend() && kept->first == model.row(row))
                QCOMPARE(revision, kept->second);
            else if (kept != before.cend())
                QVERIFY(revision != kept->second);
        }
        QCOMPARE(model.rowsComputed() - computedBefore, step.computed);
    }
}

QTEST_GUILESS_MAIN(TestChatScreenRows)
#include "tst_chat_screen_rows.moc"
