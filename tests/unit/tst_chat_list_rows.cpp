/*
 * Checks how the chat list orders and filters its rooms, and how it labels the time of each room's
 * last message. ChatRoomListModel holds the rooms and ChatRoomFilterModel is layered on it to sort
 * and hide rows. The time cases inject a fixed clock through ChatDates and run with the process
 * time zone set to Berlin in initTestCase, so every expected label is Berlin local time. roomsOf
 * builds rooms from compact strings, ids reads the visible order back through IdRole, and
 * QAbstractItemModelTester watches the models for inconsistent change signals while each case
 * runs.
 */
#include "screens/chat/chat_room_filter_model.h"
#include "screens/chat/chat_room_list_model.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include <ctime>

namespace {

// "id:type:unread:minutes" with minutes since 2030-01-01 of the last message, "-" for none.
QList<ChatRoom> roomsOf(const QStringList &descriptions)
{
    // Each description must have at least four colon-separated parts, because at(3) is read
    // unchecked; the name is set to the id so name filtering can be tested with the ids alone.
    QList<ChatRoom> rooms;
    for (const QString &description : descriptions) {
        const QStringList parts = description.split(QLatin1Char(':'));
        ChatRoom room;
        room.id = parts.at(0);
        room.name = parts.at(0);
        room.type = parts.at(1);
        // A non-numeric count parses as 0, which reads as "no unread messages".
        room.unreadCount = parts.at(2).toLongLong();
        // "-" leaves lastMessage unset, the case the sort places last within its group.
        if (parts.at(3) != QLatin1StringView("-")) {
            ChatMessage last;
            last.id = QStringLiteral("m-") + room.id;
            last.chatId = room.id;
            // The constant is the millisecond epoch of the reference moment in the format comment,
            // so "g:group:4:50" yields a last message 50 minutes after it; larger minutes mean a
            // newer message.
            last.createdAt =
                UtcTime::fromMSecsSinceEpoch(1'893'456'000'000 + parts.at(3).toLongLong() * 60'000);
            room.lastMessage = last;
        }
        rooms.append(room);
    }
    return rooms;
}

// Reads column 0 of every row through IdRole, so it works on the source model and the filter model
// alike.
QStringList ids(const QAbstractItemModel &model)
{
    QStringList values;
    for (int row = 0; row < model.rowCount(); ++row)
        values.append(model.data(model.index(row, 0), ChatRoomListModel::IdRole).toString());
    return values;
}

// With a trailing "Z" the result is a UTC QDateTime, which keeps each case's "now" independent of
// the local zone.
QDateTime utc(const char *iso)
{
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate);
}

} // namespace

// QTest::addColumn and QFETCH need the filter type registered with the meta-type system.
Q_DECLARE_METATYPE(ChatRoomFilterModel::Filter)

// The chat list's rows: their order and the chips and name filter.
class TestChatListRows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sortAndFilter_data();
    void sortAndFilter();
    void unreadChangesMoveRows();
    void timeLabels_data();
    void timeLabels();
    void timeLabelTurnsAtMidnight();
};

void TestChatListRows::initTestCase()
{
    // Berlin's two clock changes of 2024: 31 March has 23 hours, 27 October 25.
    qputenv("TZ", "Europe/Berlin");
    // tzset makes the C runtime reread TZ; without it local-time conversions could still use the
    // zone the process started with.
    tzset();
}

void TestChatListRows::sortAndFilter_data()
{
    QTest::addColumn<QStringList>("rooms");
    QTest::addColumn<ChatRoomFilterModel::Filter>("filter");
    QTest::addColumn<QStringList>("shown");

    // A default-constructed filter shows every room, as the first case relies on, so its chips
    // default to on and its query to empty.
    const ChatRoomFilterModel::Filter all;
    // d (10) comes before e (5) because newer messages come first among the unread direct and
    // event rooms, while g stays among the read rooms by its time (50) even though it has 4
    // unread.
    QTest::newRow("unread direct and event first, unread group by time")
        << QStringList{"g:group:4:50", "d:direct:1:10", "e:event:2:5", "r:direct:0:40"} << all
        << QStringList{"d", "e", "g", "r"};
    // a and b share minute 30 and keep their input order, and n1, n2, n3 have no message and
    // follow in input order, so the sort must be stable.
    QTest::newRow("rooms without a message last, ties in list order")
        << QStringList{"n1:group:0:-", "a:direct:0:30", "n2:direct:0:-", "b:group:0:30", "n3:event:0:-"}
        << all << QStringList{"a", "b", "n1", "n2", "n3"};
    // u has unread messages but no last message, and it still precedes x, whose message is newer.
    QTest::newRow("an unread room without a message leads only its category")
        << QStringList{"x:group:0:90", "u:direct:3:-"} << all << QStringList{"u", "x"};
    // A room type the model does not know is filtered under the groups chip, so switching groups
    // off hides f while d passes the contacts chip.
    QTest::newRow("another type follows Gruppen")
        << QStringList{"f:foo:2:10", "g:group:0:20", "d:direct:0:30"}
        << ChatRoomFilterModel::Filter{.showContacts = true,
                                       .showGroups = false,
                                       .showEvents = true,
                                       .query = {}}
        << QStringList{"d"};
    // The reverse case: only the groups chip is on, so f is shown and the direct room d is hidden.
    QTest::newRow("another type with Gruppen on") << QStringList{"f:foo:2:10", "d:direct:0:30"}
                                                  << ChatRoomFilterModel::Filter{.showContacts = false,
                                                                                 .showGroups = true,
                                                                                 .showEvents = false,
                                                                                 .query = {}}
                                                  << QStringList{"f"};
    QTest::newRow("all chips off") << QStringList{"g:group:0:20", "d:direct:0:30", "e:event:0:1"}
                                   << ChatRoomFilterModel::Filter{.showContacts = false,
                                                                  .showGroups = false,
                                                                  .showEvents = false,
                                                                  .query = {}}
                                   << QStringList{};
    // Only the query is set and the chips keep their defaults; "A" matches "ab" and "Ax" but not
    // "cd", so matching ignores case.
    QTest::newRow("one letter filters by name, any case")
        << QStringList{"ab:group:0:20", "cd:direct:0:30", "Ax:event:0:1"}
        << ChatRoomFilterModel::Filter{.query = QStringLiteral("A")} << QStringList{"ab", "Ax"};
}

void TestChatListRows::sortAndFilter()
{
    QFETCH(QStringList, rooms);
    QFETCH(ChatRoomFilterModel::Filter, filter);
    QFETCH(QStringList, shown);

    ChatRoomListModel source;
    ChatRoomFilterModel rows(source);
    QAbstractItemModelTester sourceTester(&source);
    QAbstractItemModelTester tester(&rows);
    // The filter is set before the rooms arrive, so the rows must be filtered while the source is
    // inserting, not only by a later setFilter.
    rows.setFilter(filter);
    source.setRooms(roomsOf(rooms));
    QCOMPARE(ids(rows), shown);
}

// Clearing the unread count of b must re-sort the filter model by itself: b (10) drops behind a
// (50) once it no longer ranks as unread.
void TestChatListRows::unreadChangesMoveRows()
{
    ChatRoomListModel source;
    ChatRoomFilterModel rows(source);
    QAbstractItemModelTester tester(&rows);
    source.setRooms(roomsOf({"a:direct:0:50", "b:direct:2:10"}));
    QCOMPARE(ids(rows), (QStringList{"b", "a"}));
    source.clearUnread(QStringLiteral("b"));
    QCOMPARE(ids(rows), (QStringList{"a", "b"}));
}

void TestChatListRows::timeLabels_data()
{
    QTest::addColumn<QDateTime>("now");
    // Empty: the room has no last message.
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QString>("label");

    // An empty sent value skips the last message, and the label must then be empty.
    QTest::newRow("no message") << utc("2024-06-11T08:00:00Z") << ""
                                << "";
    // June is UTC+2, so 05:07Z is 07:07 local on the same local day as "now" (10:00 local), and
    // same-day messages show the clock time.
    QTest::newRow("today") << utc("2024-06-11T08:00:00Z") << "2024-06-11T05:07:00Z"
                           << "07:07";
    // 22:30Z is 00:30 local of the next day, the same local day as "now", so the label follows the
    // local date, not the UTC date.
    QTest::newRow("late in UTC is early today here") << utc("2024-06-11T08:00:00Z") << "2024-06-10T22:30:00Z"
                                                     << "00:30";
    // "now" is 00:01 local and the message 23:59 local of the day before, so two minutes apart
    // already gives the previous-day word.
    QTest::newRow("one minute before midnight") << utc("2024-06-10T22:01:00Z") << "2024-06-10T21:59:00Z"
                                                << "gestern";
    // The message is 00:30 local winter time and "now" 23:30 local summer time on the same day, so
    // the 23-hour day still counts as today.
    QTest::newRow("spring day: both ends are today") << utc("2024-03-31T21:30:00Z") << "2024-03-30T23:30:00Z"
                                                     << "00:30";
    // Only 23 hours have passed, yet the local calendar date differs by one, so days are counted
    // by local date, not by 24-hour steps.
    QTest::newRow("after spring: 23 hours back is yesterday")
        << utc("2024-03-31T22:30:00Z") << "2024-03-30T23:30:00Z"
        << "gestern";
    QTest::newRow("after spring: the day before yesterday")
        << utc("2024-04-01T10:00:00Z") << "2024-03-30T10:00:00Z"
        << "vorgestern";
    // "now" is 00:30 local two days after the message's local date plus one, so it is three
    // calendar days back and the year is left out.
    QTest::newRow("after spring: three days back") << utc("2024-04-01T22:30:00Z") << "2024-03-30T12:00:00Z"
                                                   << "30.03.";
    // 01:30Z is the second 02:30 of the autumn change, in winter time; the label must show 02:30
    // rather than an hour off.
    QTest::newRow("autumn: the repeated hour, second time")
        << utc("2024-10-27T10:00:00Z") << "2024-10-27T01:30:00Z"
        << "02:30";
    // 25 hours have passed, yet it is only one local date back, the other side of the spring
    // cases.
    QTest::newRow("after autumn: 25 hours back is yesterday")
        << utc("2024-10-27T23:10:00Z") << "2024-10-26T22:10:00Z"
        << "gestern";
    QTest::newRow("after autumn: the day before yesterday")
        << utc("2024-10-28T22:30:00Z") << "2024-10-26T21:30:00Z"
        << "vorgestern";
    // Two days back across a year boundary still gives the word, so the day count does not reset
    // at the new year.
    QTest::newRow("across New Year: the day before yesterday")
        << utc("2025-01-01T00:30:00Z") << "2024-12-30T10:00:00Z"
        << "vorgestern";
    // Three or more days back into an earlier year adds the year to the date.
    QTest::newRow("last year") << utc("2025-01-01T00:30:00Z") << "2024-12-28T10:00:00Z"
                               << "28.12.2024";
    // A message from earlier in the same year shows day and month only.
    QTest::newRow("this year") << utc("2024-06-11T08:00:00Z") << "2024-01-02T10:00:00Z"
                               << "02.01.";
}

void TestChatListRows::timeLabels()
{
    QFETCH(QDateTime, now);
    QFETCH(QString, sent);

    ChatRoom room;
    room.id = QStringLiteral("a");
    if (!sent.isEmpty()) {
        ChatMessage last;
        last.id = QStringLiteral("m");
        last.chatId = room.id;
        // The data rows hold valid timestamps, so the parsed value is dereferenced without a
        // check.
        last.createdAt = *UtcTime::parse(sent);
        room.lastMessage = last;
    }
    // The clock lambda captures now by value, so every call during this case returns the row's
    // fixed time.
    ChatRoomListModel rows(ChatDates([now] { return now; }));
    rows.setRooms({room});
    // QTEST compares against the "label" column of the current data row.
    QTEST(rows.data(rows.index(0), ChatRoomListModel::TimeLabelRole).toString(), "label");
}

// The list stays open over midnight: today's "14:05" becomes "gestern" with no new room list.
void TestChatListRows::timeLabelTurnsAtMidnight()
{
    // Both QDateTimes are built in local time (Berlin), half a second before midnight.
    QDateTime now(QDate(2024, 6, 11), QTime(23, 59, 59, 500));
    ChatRoom room;
    room.id = QStringLiteral("a");
    ChatMessage last;
    last.id = QStringLiteral("m");
    last.chatId = room.id;
    // Goes through a local QDateTime so the message lands at 14:05 Berlin time whatever UTC offset
    // applies.
    last.createdAt =
        UtcTime::fromMSecsSinceEpoch(QDateTime(QDate(2024, 6, 11), QTime(14, 5)).toMSecsSinceEpoch());
    room.lastMessage = last;
    // Capturing now by reference lets the test move the clock forward after the model is built.
    ChatRoomListModel rows(ChatDates([&now] { return now; }));
    rows.setRooms({room});
    QCOMPARE(rows.data(rows.index(0), ChatRoomListModel::TimeLabelRole).toString(), QStringLiteral("14:05"));

    // The spy is created before the clock moves so it cannot miss a dataChanged emitted right
    // after.
    QSignalSpy changes(&rows, &QAbstractItemModel::dataChanged);
    now = QDateTime(QDate(2024, 6, 12), QTime(0, 0, 1));
    // No call reaches the model after the clock moves, so the model must re-check its labels on
    // its own when the day turns; wait fails after its timeout if no dataChanged comes.
    QVERIFY(changes.wait());
    // Argument 2 of dataChanged is the roles list, which must name only the time label so views
    // redraw no other role.
    QCOMPARE(changes.first().at(2).value<QList<int>>(), QList<int>{ChatRoomListModel::TimeLabelRole});
    QCOMPARE(rows.data(rows.index(0), ChatRoomListModel::TimeLabelRole).toString(),
             QStringLiteral("gestern"));
}

QTEST_MAIN(TestChatListRows)
#include "tst_chat_list_rows.moc"
