/*
 * Checks how NotifPrefs works out notification levels from preferences held in memory. Each
 * chat-level row stores some keys, then asks for the level of chat "c1" with a chat type and
 * global and public flags. The beer rows set the friend, group and all levels to three different
 * values, so each result shows which key was read. Further tests check that levels are stored as
 * text under fixed keys, that per-chat overrides and meta flags land under keys built from the
 * chat id, and that storing "default" removes an override.
 */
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

        // With nothing stored, direct chats default to loud, and groups and events default to
        // silent.
        QTest::newRow("direct default")
            << Stored{} << QStringLiteral("direct") << false << false << NotifLevel::loud;
        QTest::newRow("group default")
            << Stored{} << QStringLiteral("group") << false << false << NotifLevel::silent;
        QTest::newRow("event default")
            << Stored{} << QStringLiteral("event") << false << false << NotifLevel::silent;
        QTest::newRow("public group default")
            << Stored{} << QStringLiteral("group") << false << true << NotifLevel::silent;
        // A global group defaults to off, below the silent used for other groups.
        QTest::newRow("global default")
            << Stored{} << QStringLiteral("group") << true << false << NotifLevel::off;
        // The global flag wins over the public one: a stored regional level of loud is ignored,
        // and the result is the global default off.
        QTest::newRow("public and global is global")
            << Stored{{QStringLiteral("notif_regional_groups"), QStringLiteral("loud")}}
            << QStringLiteral("group") << true << true << NotifLevel::off;
        // The public flag only affects group-like chats; a public direct chat keeps the direct
        // default loud despite a regional off.
        QTest::newRow("public direct is direct")
            << Stored{{QStringLiteral("notif_regional_groups"), QStringLiteral("off")}}
            << QStringLiteral("direct") << false << true << NotifLevel::loud;
        // A public event reads notif_regional_groups just like a public group, so here it becomes
        // off.
        QTest::newRow("regional level for public event")
            << Stored{{QStringLiteral("notif_regional_groups"), QStringLiteral("off")}}
            << QStringLiteral("event") << false << true << NotifLevel::off;
        // The per-chat key is "notif_chat_" followed by the chat id, and an override beats the
        // type's default level.
        QTest::newRow("override silences direct")
            << Stored{{QStringLiteral("notif_chat_c1"), QStringLiteral("off")}} << QStringLiteral("direct")
            << false << false << NotifLevel::off;
        // An override is checked before the global rule, so loud here wins over the global default
        // off.
        QTest::newRow("override beats global")
            << Stored{{QStringLiteral("notif_chat_c1"), QStringLiteral("loud")}} << QStringLiteral("group")
            << true << false << NotifLevel::loud;
        // The stored word "default" counts as no override, so the group default silent applies.
        QTest::newRow("override default is none")
            << Stored{{QStringLiteral("notif_chat_c1"), QStringLiteral("default")}} << QStringLiteral("group")
            << false << false << NotifLevel::silent;
        // An unrecognised level name falls back to loud rather than to the type's default.
        QTest::newRow("unknown override reads loud")
            << Stored{{QStringLiteral("notif_chat_c1"), QStringLiteral("laut")}} << QStringLiteral("group")
            << false << false << NotifLevel::loud;
        // Level names are matched case-sensitively: "Silent" is not recognised, so it reads as
        // loud.
        QTest::newRow("capital letters read loud")
            << Stored{{QStringLiteral("notif_groups"), QStringLiteral("Silent")}} << QStringLiteral("group")
            << false << false << NotifLevel::loud;
        QTest::newRow("stored direct level")
            << Stored{{QStringLiteral("notif_direct"), QStringLiteral("silent")}} << QStringLiteral("direct")
            << false << false << NotifLevel::silent;
        // A chat type that is not group or event is handled as direct, so notif_direct applies
        // even though the chat is public.
        QTest::newRow("unknown chat type is direct")
            << Stored{{QStringLiteral("notif_direct"), QStringLiteral("off")}} << QStringLiteral("channel")
            << false << true << NotifLevel::off;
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
        // The chat id is always "c1", to match the notif_chat_c1 keys stored by the rows above.
        QCOMPARE(
            NotifPrefs(preferences).effectiveChatLevel(QStringLiteral("c1"), chatType, isGlobal, isPublic),
            expected);
    }

    void beerLevel_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("relation");
        QTest::addColumn<NotifLevel>("expected");
        // Stored: friends off, group silent, all loud, so each rule shows which key it read.
        QTest::newRow("friend relation")
            << QStringLiteral("beer_map") << QStringLiteral("friend") << NotifLevel::off;
        // The beer_friends action reads the friend level whatever relation is given.
        QTest::newRow("beer_friends whatever the relation")
            << QStringLiteral("beer_friends") << QStringLiteral("group") << NotifLevel::off;
        QTest::newRow("group relation")
            << QStringLiteral("beer_map") << QStringLiteral("group") << NotifLevel::silent;
        // Any relation other than friend or group falls through to the level set by setBeerAll.
        QTest::newRow("anything else")
            << QStringLiteral("beer_map") << QStringLiteral("stranger") << NotifLevel::loud;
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

    // With nothing stored, friend and group relations default to loud and any other relation to
    // silent.
    void beerDefaults()
    {
        MemoryPreferences preferences;
        NotifPrefs prefs(preferences);
        QCOMPARE(prefs.effectiveBeerLevel(QStringLiteral("beer_map"), QStringLiteral("friend")),
                 NotifLevel::loud);
        QCOMPARE(prefs.effectiveBeerLevel(QStringLiteral("beer_map"), QStringLiteral("group")),
                 NotifLevel::loud);
        QCOMPARE(prefs.effectiveBeerLevel(QStringLiteral("beer_map"), QStringLiteral("other")),
                 NotifLevel::silent);
    }

    // Setters store the level's name as text, and the getter parses that text back into the same
    // level.
    void levelsAreStoredByName()
    {
        MemoryPreferences preferences;
        NotifPrefs prefs(preferences);
        prefs.setGroups(NotifLevel::off);
        prefs.setGlobalGroup(NotifLevel::loud);
        QCOMPARE(preferences.getString(QStringLiteral("notif_groups")),
                 std::optional<QString>(QStringLiteral("off")));
        QCOMPARE(preferences.getString(QStringLiteral("notif_global_group")),
                 std::optional<QString>(QStringLiteral("loud")));
        QCOMPARE(prefs.getGroups(), NotifLevel::off);
    }

    // The chat id goes into the key unchanged, slashes included. Storing "default" removes the
    // key, so the parsed override is empty and the raw getter reports "default" again.
    void overrideRawAndRemoval()
    {
        MemoryPreferences preferences;
        NotifPrefs prefs(preferences);
        const QString chat = QStringLiteral("room/with/slash");
        // With no key stored, the raw override reads "default".
        QCOMPARE(prefs.getChatOverrideRaw(chat), QStringLiteral("default"));
        prefs.setChatOverride(chat, QStringLiteral("silent"));
        QCOMPARE(preferences.getString(QStringLiteral("notif_chat_room/with/slash")),
                 std::optional<QString>(QStringLiteral("silent")));
        QCOMPARE(prefs.getChatOverrideRaw(chat), QStringLiteral("silent"));
        prefs.setChatOverride(chat, QStringLiteral("default"));
        QVERIFY(!preferences.containsKey(QStringLiteral("notif_chat_room/with/slash")));
        QCOMPARE(prefs.getChatOverride(chat), std::nullopt);
    }

    // Both flags read false when nothing is stored. setChatMetaFlags writes two booleans, whose
    // keys are the global and public prefixes followed by the chat id.
    void metaFlags()
    {
        MemoryPreferences preferences;
        NotifPrefs prefs(preferences);
        QVERIFY(!prefs.getChatMetaIsGlobal(QStringLiteral("c")));
        QVERIFY(!prefs.getChatMetaIsPublic(QStringLiteral("c")));
        prefs.setChatMetaFlags(QStringLiteral("c"), true, false);
        QCOMPARE(preferences.getBool(QStringLiteral("notif_chat_meta_global_c")), std::optional<bool>(true));
        QCOMPARE(preferences.getBool(QStringLiteral("notif_chat_meta_public_c")), std::optional<bool>(false));
        QVERIFY(prefs.getChatMetaIsGlobal(QStringLiteral("c")));
        QVERIFY(!prefs.getChatMetaIsPublic(QStringLiteral("c")));
    }
};

QTEST_GUILESS_MAIN(TestNotifPrefs)
#include "tst_notif_prefs.moc"
