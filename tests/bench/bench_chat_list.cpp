// Measures how long the chat list takes to apply a room list of 1,000 rooms: the rows replaced,
// filtered by a query and sorted, and the first screenful of rows read as the view reads them.
// Prints the median of the runs; a frame is 16 ms.
// Usage: bench_chat_list

#include "screens/chat/chat_room_filter_model.h"
#include "screens/chat/chat_room_list_model.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>

namespace {

// Odd, so after sorting the run at index runs / 2 (25 of 51) is the true median with no averaging.
constexpr int roomCount = 1'000;
constexpr int runs = 51;
// At most this many rows are read per run, as a view would fetch for its first visible rows.
constexpr int screenful = 20;

QList<ChatRoom> benchRooms(int run)
{
    // "direct" appears twice, so i % 4 gives direct rooms at 0 and 3: half the rooms are direct, a
    // quarter each group and event.
    static const QStringList types{QStringLiteral("direct"), QStringLiteral("group"), QStringLiteral("event"),
                                   QStringLiteral("direct")};
    QList<ChatRoom> rooms;
    rooms.reserve(roomCount);
    for (int i = 0; i < roomCount; ++i) {
        ChatRoom room;
        room.id = QStringLiteral("chat-%1").arg(i);
        room.type = types.at(i % types.size());
        room.name = QStringLiteral("Raum %1 Punk").arg(i);
        // Unread is set only when (i + run) % 7 == 0, so the unread rooms shift with each run;
        // e.g. i = 14, run = 0 gives 14 % 13 = 1, while i = 13 gives 0.
        room.unreadCount = (i + run) % 7 == 0 ? i % 13 : 0;
        // Every tenth room (i = 0, 10, 20, …) gets no last message.
        if (i % 10 != 0) {
            ChatMessage last;
            last.id = QStringLiteral("m-%1").arg(i);
            last.chatId = room.id;
            last.body = QStringLiteral("Nachricht Nummer %1 mit etwas Text").arg(i);
            // Minutes are scattered rather than following i; for run 0, i = 1 gives 919 minutes
            // and i = 2 gives 15838 % 1000 = 838, so sorting has real work to do.
            last.createdAt = UtcTime::fromMSecsSinceEpoch(1'893'456'000'000 +
                                                          qint64((i * 7919 + run) % roomCount) * 60'000);
            room.lastMessage = last;
        }
        rooms.append(room);
    }
    return rooms;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    ChatRoomListModel source;
    ChatRoomFilterModel rows(source);
    rows.setFilter({.query = QStringLiteral("punk")});

    QList<double> times;
    int shown = 0;
    for (int run = 0; run < runs; ++run) {
        // Built before the timer starts, so generating the rooms is not measured.
        QList<ChatRoom> rooms = benchRooms(run);
        QElapsedTimer timer;
        timer.start();
        source.setRooms(std::move(rooms));
        // The min keeps the loop in range when fewer than a screenful of rooms pass the filter.
        for (int row = 0; row < std::min(screenful, rows.rowCount()); ++row) {
            const QModelIndex index = rows.index(row, 0);
            // The values are discarded; only the cost of producing each role counts.
            for (const int role :
                 {int(ChatRoomListModel::NameRole), int(ChatRoomListModel::PreviewRole),
                  int(ChatRoomListModel::TimeLabelRole), int(ChatRoomListModel::UnreadCountRole),
                  int(ChatRoomListModel::VoiceCellsRole)})
                rows.data(index, role);
        }
        // Nanoseconds to milliseconds.
        times.append(double(timer.nsecsElapsed()) / 1e6);
        // Only the last run's count is printed.
        shown = rows.rowCount();
    }
    // Ascending, so times.last() is the slowest run.
    std::sort(times.begin(), times.end());
    std::printf("apply %d rooms (%d shown): median %.2f ms, max %.2f ms over %d runs\n", roomCount, shown,
                times.at(runs / 2), times.last(), runs);
    return 0;
}
