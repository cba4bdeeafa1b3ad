#include "screens/chat_room_filter_model.h"
#include "screens/chat_room_list_model.h"

#include <QAbstractItemModelTester>
#include <QTest>

namespace {

// "id:type:unread:minutes" with minutes since 2030-01-01 of the last message, "-" for none.
QList<ChatRoom> roomsOf(const QStringList &specs)
{
    QList<ChatRoom> rooms;
    for (const QString &spec : specs) {
        const QStringList parts = spec.split(QLatin1Char(':'));
        ChatRoom room;
        room.id = parts.at(0);
        room.name = parts.at(0);
        room.type = parts.at(1);
        room.unreadCount = parts.at(2).toLongLong();
        if (parts.at(3) != QLatin1StringView("-")) {
            ChatMessage last;
            last.id = QStringLiteral("m-") + room.id;
            last.chatId = room.id;
            last.createdAt =
                UtcTime::fromMSecsSinceEpoch(1'893'456'000'000 + parts.at(3).toLongLong() * 60'000);
            room.lastMessage = last;
        }
        rooms.append(room);
    }
    return rooms;
}

QStringList ids(const QAbstractItemModel &model)
{
    QStringList values;
    for (int row = 0; row < model.rowCount(); ++row)
        values.append(model.data(model.index(row, 0), ChatRoomListModel::IdRole).toString());
    return values;
}

} // namespace

Q_DECLARE_METATYPE(ChatRoomFilterModel::Filter)

// The chat list's rows: their order and the chips and name filter.
class TestChatListRows : public QObject
{
    Q_OBJECT

private slots:
    void sortAndFilter_data();
    void sortAndFilter();
    void unreadChangesMoveRows();
};

void TestChatListRows::sortAndFilter_data()
{
    QTest::addColumn<QStringList>("rooms");
    QTest::addColumn<ChatRoomFilterModel::Filter>("filter");
    QTest::addColumn<QStringList>("shown");

    const ChatRoomFilterModel::Filter all;
    QTest::newRow("unread direct and event first, unread group by time")
        << QStringList{"g:group:4:50", "d:direct:1:10", "e:event:2:5", "r:direct:0:40"} << all
        << QStringList{"d", "e", "g", "r"};
    QTest::newRow("rooms without a message last, ties in list order")
        << QStringList{"n1:group:0:-", "a:direct:0:30", "n2:direct:0:-", "b:group:0:30", "n3:event:0:-"}
        << all << QStringList{"a", "b", "n1", "n2", "n3"};
    QTest::newRow("an unread room without a message leads only its category")
        << QStringList{"x:group:0:90", "u:direct:3:-"} << all << QStringList{"u", "x"};
    QTest::newRow("another type follows Gruppen")
        << QStringList{"f:foo:2:10", "g:group:0:20", "d:direct:0:30"}
        << ChatRoomFilterModel::Filter{.showContacts = true,
                                       .showGroups = false,
                                       .showEvents = true,
                                       .query = {}}
        << QStringList{"d"};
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
    rows.setFilter(filter);
    source.setRooms(roomsOf(rooms));
    QCOMPARE(ids(rows), shown);
}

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

QTEST_MAIN(TestChatListRows)
#include "tst_chat_list_rows.moc"
