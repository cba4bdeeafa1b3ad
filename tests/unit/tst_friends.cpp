/*
 * Checks the pure logic of FriendEntry against a fixed current time. It covers whether a friend
 * counts as online, which status text a given age of last activity produces, which label stands
 * for a member, and how friend and request rows are built from one overview entry.
 */
#include "screens/friends/friend_entry.h"

#include <QTest>

// Lets QTest data columns hold optional values, where an empty optional means no value at all.
Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// Fixed Unix time in seconds passed to every call, so the ages below are exact.
constexpr qint64 now = 1'750'000'000;

} // namespace

class TestFriends : public QObject
{
    Q_OBJECT
private slots:
    // Online and the status text use different bounds.
    void statusFollowsLastActivity_data()
    {
        QTest::addColumn<std::optional<qint64>>("secondsAgo");
        QTest::addColumn<bool>("online");
        QTest::addColumn<QString>("status");
        QTest::newRow("unknown") << std::optional<qint64>() << false << "Offline";
        QTest::newRow("just now") << std::optional<qint64>(0) << true << "Gerade unterwegs";
        // Online holds up to and including 900 seconds, while the text stays "Gerade unterwegs" up
        // to 959, so 901 to 959 s read as active yet not online.
        QTest::newRow("900 s") << std::optional<qint64>(900) << true << "Gerade unterwegs";
        QTest::newRow("901 s") << std::optional<qint64>(901) << false << "Gerade unterwegs";
        QTest::newRow("959 s") << std::optional<qint64>(959) << false << "Gerade unterwegs";
        // From 960 s the text gives whole minutes rounded down (960 → 16, 3599 → 59), and from
        // 3600 s whole hours rounded down (7199 → 1, 7200 → 2).
        QTest::newRow("960 s") << std::optional<qint64>(960) << false << "Zuletzt vor 16 Min aktiv";
        QTest::newRow("59 min") << std::optional<qint64>(3599) << false << "Zuletzt vor 59 Min aktiv";
        QTest::newRow("3600 s") << std::optional<qint64>(3600) << false << "Zuletzt vor 1 Std aktiv";
        QTest::newRow("7199 s") << std::optional<qint64>(7199) << false << "Zuletzt vor 1 Std aktiv";
        QTest::newRow("7200 s") << std::optional<qint64>(7200) << false << "Zuletzt vor 2 Std aktiv";
        // A last activity after now, a negative age, counts as online with the just-now text.
        QTest::newRow("in the future") << std::optional<qint64>(-3600) << true << "Gerade unterwegs";
    }

    void statusFollowsLastActivity()
    {
        QFETCH(std::optional<qint64>, secondsAgo);
        QFETCH(bool, online);
        QFETCH(QString, status);
        FriendEntry entry{.id = QStringLiteral("f1")};
        // Without a value lastSeen stays unset, which reads as unknown and "Offline".
        if (secondsAgo)
            entry.lastSeen = now - *secondsAgo;
        QCOMPARE(entry.isOnline(now), online);
        QCOMPARE(entry.statusLabel(now), status);
    }

    void labels_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<std::optional<QString>>("displayName");
        QTest::addColumn<QString>("label");
        QTest::newRow("name") << "3f2b8c1e-9a7d" << std::optional<QString>(QStringLiteral("Kalle"))
                              << "Kalle";
        // A missing or empty display name falls back to the prefix plus the id's first eight
        // characters; a shorter id is used whole.
        QTest::newRow("no name") << "3f2b8c1e-9a7d" << std::optional<QString>() << "Trinker #3f2b8c1e";
        QTest::newRow("empty name") << "3f2b8c1e-9a7d" << std::optional<QString>(QString())
                                    << "Trinker #3f2b8c1e";
        QTest::newRow("eight characters") << "abcdefgh" << std::optional<QString>() << "Trinker #abcdefgh";
        QTest::newRow("short id") << "abc" << std::optional<QString>() << "Trinker #abc";
    }

    void labels()
    {
        QFETCH(QString, id);
        QFETCH(std::optional<QString>, displayName);
        QFETCH(QString, label);
        const FriendEntry entry{.id = id, .displayName = displayName};
        QCOMPARE(entry.label(), label);
    }

    // Request rows carry no last activity, so they read "Offline" whatever the server sent.
    void requestsDropTheLastActivity()
    {
        const FriendOverviewEntry row{.id = QStringLiteral("f1"),
                                      .displayName = QStringLiteral("Kalle"),
                                      .avatarUrl = QStringLiteral("https://example.org/a.png"),
                                      .lastSeen = now,
                                      .createdAt = now};
        const FriendEntry request = FriendEntry::requestFrom(row);
        QCOMPARE(request.statusLabel(now), QStringLiteral("Offline"));
        // The avatar is carried over unchanged.
        QCOMPARE(request.avatarUrl, row.avatarUrl);
        // A friend row built from the same entry keeps its activity, age 0 here, so it reads as
        // just active.
        QCOMPARE(FriendEntry::friendFrom(row).statusLabel(now), QStringLiteral("Gerade unterwegs"));
    }
};

QTEST_MAIN(TestFriends)
#include "tst_friends.moc"
