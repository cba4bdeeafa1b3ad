#include "memory_preferences.h"
#include "services/chat/notif_prefs.h"

#include <QTest>

using Stored = QList<QPair<QString, QVariant>>;

class TestNotifPrefs : public QObject
{
    Q_OBJECT
private slots:
    void chatLevel_data()
    {
        QTest::addColumn<Stored>("stored");
        QTest::addColumn<QString>("chatType");
        QTest::addColumn<bool>("isGlobal");
        QTest::addColumn<bool>("isPublic");
        QTest::addColumn<NotifLevel>("expected");

        QTest::newRow("direct default") << Stored{} << u"direct"_qs << false << false << NotifLevel::loud;
        QTest::newRow("group default") << Stored{} << u"group"_qs << false << false << NotifLevel::silent;
        QTest::newRow("event default") << Stored{} << u"event"_qs << false << false << NotifLevel::silent;
        QTest::newRow("public group default")
            << Stored{} << u"group"_qs << false << true << NotifLevel::silent;
        QTest::newRow("global default") << Stored{} << u"group"_qs << true << false << NotifLevel::off;
        QTest::newRow("public and global is global") << Stored{{u"notif_regional_groups"_qs, u"loud"_qs}}
                                                     << u"group"_qs << true << true << NotifLevel::off;
        QTest::newRow("public direct is direct") << Stored{{u"notif_regional_groups"_qs, u"off"_qs}}
                                                 << u"direct"_qs << false << true << NotifLevel::loud;
        QTest::newRow("regional level for public event") << Stored{{u"notif_regional_groups"_qs, u"off"_qs}}
                                                         << u"event"_qs << false << true << NotifLevel::off;
        QTest::newRow("override silences direct")
            << Stored{{u"notif_chat_c1"_qs, u"off"_qs}} << u"direct"_qs << false << false << NotifLevel::off;
        QTest::newRow("override beats global")
            << Stored{{u"notif_chat_c1"_qs, u"loud"_qs}} << u"group"_qs << true << false << NotifLevel::loud;
        QTest::newRow("override default is none") << Stored{{u"notif_chat_c1"_qs, u"default"_qs}}
                                                  << u"group"_qs << false << false << NotifLevel::silent;
        QTest::newRow("unknown override reads loud")
            << Stored{{u"notif_chat_c1"_qs, u"laut"_qs}} << u"group"_qs << false << false << NotifLevel::loud;
        QTest::newRow("capital letters read loud") << Stored{{u"notif_groups"_qs, u"Silent"_qs}}
                                                   << u"group"_qs << false << false << NotifLevel::loud;
        QTest::newRow("stored direct level") << Stored{{u"notif_direct"_qs, u"silent"_qs}} << u"direct"_qs
                                             << false << false << NotifLevel::silent;
        QTest::newRow("unknown chat type is direct")
            << Stored{{u"notif_direct"_qs, u"off"_qs}} << u"channel"_qs << false << true << NotifLevel::off;
    }

    void chatLevel()
    {
        QFETCH(Stored, stored);
        QFETCH(QString, chatType);
        QFETCH(bool, isGlobal);
        QFETCH(bool, isPublic);
        QFETCH(NotifLevel, expected);
        MemoryPreferences preferences;
        for (const auto &[key, value] : stored)
            preferences.setValue(key, value);
        QCOMPARE(NotifPrefs(preferences).effectiveChatLevel(u"c1"_qs, chatType, isGlobal, isPublic),
                 expected);
    }

    void beerLevel_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("relation");
        QTest::addColumn<NotifLevel>("expected");
        // Stored: friends off, group silent, all loud, so each rule shows which key it read.
        QTest::newRow("friend relation") << u"beer_map"_qs << u"friend"_qs << NotifLevel::off;
        QTest::newRow("beer_friends whatever the relation")
            << u"beer_friends"_qs << u"group"_qs << NotifLevel::off;
        QTest::newRow("group relation") << u"beer_map"_qs << u"group"_qs << NotifLevel::silent;
        QTest::newRow("anything else") << u"beer_map"_qs << u"stranger"_qs << NotifLevel::loud;
    }

    void beerLevel()
    {
        QFETCH(QString, action);
        QFETCH(QString, relation);
        QFETCH(NotifLevel, expected);
        MemoryPreferences preferences;
        NotifPrefs prefs(preferences);
        prefs.setBeerFriend(NotifLevel::off);
        prefs.setBeerGroup(NotifLevel::silent);
        prefs.setBeerAll(NotifLevel::loud);
        QCOMPARE(prefs.effectiveBeerLevel(action, relation), expected);
    }

    void beerDefaults()
    {
        MemoryPreferences preferences;
        NotifPrefs prefs(preferences);
        QCOMPARE(prefs.effectiveBeerLevel(u"beer_map"_qs, u"friend"_qs), NotifLevel::loud);
        QCOMPARE(prefs.effectiveBeerLevel(u"beer_map"_qs, u"group"_qs), NotifLevel::loud);
        QCOMPARE(prefs.effectiveBeerLevel(u"beer_map"_qs, u"other"_qs), NotifLevel::silent);
    }

    void levelsAreStoredByName()
    {
        MemoryPreferences preferences;
        NotifPrefs prefs(preferences);
        prefs.setGroups(NotifLevel::off);
        prefs.setGlobalGroup(NotifLevel::loud);
        QCOMPARE(preferences.getString(u"notif_groups"_qs), std::optional<QString>(u"off"_qs));
        QCOMPARE(preferences.getString(u"notif_global_group"_qs), std::optional<QString>(u"loud"_qs));
        QCOMPARE(prefs.getGroups(), NotifLevel::off);
    }

    void overrideRawAndRemoval()
    {
        MemoryPreferences preferences;
        NotifPrefs prefs(preferences);
        const QString chat = u"room/with/slash"_qs;
        QCOMPARE(prefs.getChatOverrideRaw(chat), u"default"_qs);
        prefs.setChatOverride(chat, u"silent"_qs);
        QCOMPARE(preferences.getString(u"notif_chat_room/with/slash"_qs),
                 std::optional<QString>(u"silent"_qs));
        QCOMPARE(prefs.getChatOverrideRaw(chat), u"silent"_qs);
        prefs.setChatOverride(chat, u"default"_qs);
        QVERIFY(!preferences.containsKey(u"notif_chat_room/with/slash"_qs));
        QCOMPARE(prefs.getChatOverride(chat), std::nullopt);
    }

    void metaFlags()
    {
        MemoryPreferences preferences;
        NotifPrefs prefs(preferences);
        QVERIFY(!prefs.getChatMetaIsGlobal(u"c"_qs));
        QVERIFY(!prefs.getChatMetaIsPublic(u"c"_qs));
        prefs.setChatMetaFlags(u"c"_qs, true, false);
        QCOMPARE(preferences.getBool(u"notif_chat_meta_global_c"_qs), std::optional<bool>(true));
        QCOMPARE(preferences.getBool(u"notif_chat_meta_public_c"_qs), std::optional<bool>(false));
        QVERIFY(prefs.getChatMetaIsGlobal(u"c"_qs));
        QVERIFY(!prefs.getChatMetaIsPublic(u"c"_qs));
    }
};

QTEST_GUILESS_MAIN(TestNotifPrefs)
#include "tst_notif_prefs.moc"
