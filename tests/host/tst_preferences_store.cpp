/*
 * Checks PreferencesStore's JSON file and its hand-off of the session token to SessionSecretStore,
 * which keeps the token in a keyring or, when none answers, in an owner-only session.json. init
 * gives every test a new temporary folder; makeStore builds a store on preferences.json with
 * chat_jwt as its secret key and a chosen flush delay, and makeSecrets builds a secret store over
 * a FakeKeyring whose availability, failures and delay the tests set. A second store built on the
 * same folder stands for the next start. Keyring work finishes in the background, so tests wait on
 * isIdle or waitUntilSettled before checking it.
 */
#include "fake_keyring.h"
#include "log_capture.h"
#include "services/preferences_store.h"
#include "services/session_secret_store.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A missing or unopenable file reads as an empty object, just like a file holding an empty object.
QJsonObject readJson(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// QVERIFY inside this void helper returns only from the helper, so the calling test carries on
// after a failed open.
void writeText(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(contents);
}

// Owner, group and others; Qt also reports the current user's rights, which are not a file mode.
bool isOwnerOnly(const QString &path)
{
    const QFileDevice::Permissions mode =
        QFile::permissions(path) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
    // Owner read and write only: nothing for group or others and no execute right.
    return mode == (QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace

// The preferences file and the home of the session token.
class TestPreferencesStore : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        // A fresh folder per test keeps files written by one test out of the next.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    void keysRoundTripExactly()
    {
        // Keys with slashes, a backslash, non-ASCII and URL-reserved characters, plus one equal to
        // the bare prefix, must all come back unchanged.
        const QStringList keys{QStringLiteral("notif_chat_a/b/c"), QStringLiteral("chat_draft_x\\y"),
                               QStringLiteral("weird key ä/ö?&=#"), QStringLiteral("chat_draft_")};
        {
            auto store = makeStore();
            for (const QString &key : keys)
                store->setString(key, key + QStringLiteral("-value"));
            store->setBool(QStringLiteral("flag/with/slash"), true);
        } // destruction flushes
        auto store = makeStore();
        QCoro::waitFor(store->load());
        for (const QString &key : keys)
            QCOMPARE(store->getString(key), std::optional<QString>(key + QStringLiteral("-value")));
        QCOMPARE(store->getBool(QStringLiteral("flag/with/slash")), std::optional<bool>(true));
        // A bool stored under a key is not returned as a string, so values keep their type.
        QCOMPARE(store->getString(QStringLiteral("flag/with/slash")), std::nullopt);
        // The bare prefix counts as having the prefix; the list is sorted because the order it
        // comes in is not fixed.
        QStringList drafts = store->keysWithPrefix(QStringLiteral("chat_draft_"));
        drafts.sort();
        QCOMPARE(drafts, (QStringList{QStringLiteral("chat_draft_"), QStringLiteral("chat_draft_x\\y")}));
        // The preferences file gets owner-only rights, not only the secret file.
        QVERIFY(isOwnerOnly(prefsPath()));
    }

    void aSecondLoadKeepsWhatWasRemoved()
    {
        {
            auto store = makeStore();
            store->setString(QStringLiteral("a"), QStringLiteral("1"));
        }
        auto store = makeStore();
        QCoro::waitFor(store->load());
        store->remove(QStringLiteral("a"));
        // A second load must not bring back a key removed since the first, even with no flush in
        // between.
        QCoro::waitFor(store->load());
        QVERIFY(!store->containsKey(QStringLiteral("a")));
    }

    // Each flushNow writes at once, so the file shows the removal first and, after clear, an empty
    // object.
    void removalAndClearingReachTheFile()
    {
        auto store = makeStore();
        store->setString(QStringLiteral("a"), QStringLiteral("1"));
        store->setString(QStringLiteral("b"), QStringLiteral("2"));
        store->flushNow();
        store->remove(QStringLiteral("a"));
        store->flushNow();
        QCOMPARE(readJson(prefsPath()).keys(), QStringList{QStringLiteral("b")});
        store->clear();
        store->flushNow();
        QVERIFY(readJson(prefsPath()).isEmpty());
        QVERIFY(store->keys().isEmpty());
    }

    void aBurstCostsOneWrite()
    {
        // Five hundred writes inside one 50 ms delay must give a single saved signal and a file
        // with all 500 keys, and no further save in the next 200 ms.
        auto store = makeStore(std::chrono::milliseconds(50));
        QSignalSpy saved(store.get(), &PreferencesStore::saved);
        for (int i = 0; i < 500; ++i)
            store->setString(QStringLiteral("key/%1").arg(i), QString::number(i));
        QVERIFY(saved.wait(2000));
        QCOMPARE(saved.count(), 1);
        QCOMPARE(readJson(prefsPath()).size(), 500);
        QVERIFY(!saved.wait(200));
    }

    void equalValueWritesNothing()
    {
        auto store = makeStore(std::chrono::milliseconds(20));
        QSignalSpy saved(store.get(), &PreferencesStore::saved);
        store->setString(QStringLiteral("a"), QStringLiteral("1"));
        QVERIFY(saved.wait(2000));
        // Setting an equal string must not schedule another save, so no signal arrives within 200
        // ms.
        store->setString(QStringLiteral("a"), QStringLiteral("1"));
        QVERIFY(!saved.wait(200));
        // Same text, other type: that is a change.
        store->setBool(QStringLiteral("a"), true);
        QVERIFY(saved.wait(2000));
    }

    void aWriteRightBeforeQuitIsOnDisk()
    {
        // An hour's delay means only flushNow can put the value on disk while the test runs.
        auto store = makeStore(std::chrono::hours(1));
        store->setString(QStringLiteral("last"), QStringLiteral("word"));
        store->flushNow(); // what the host runs on aboutToQuit
        QCOMPARE(readJson(prefsPath()).value(QStringLiteral("last")).toString(), QStringLiteral("word"));
    }

    void corruptFileGivesAnEmptyStoreAndIsKeptAside()
    {
        // Truncated JSON: load warns, starts empty and keeps the exact bytes aside under a
        // preferences.json.corrupt- name instead of overwriting them.
        writeText(prefsPath(), "{\"a\": \"1\", broken");
        auto store = makeStore();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(
                                               "^\\[Preferences\\] unreadable preferences file")));
        QCoro::waitFor(store->load());
        QVERIFY(store->keys().isEmpty());
        const QStringList aside =
            QDir(m_dir->path()).entryList({QStringLiteral("preferences.json.corrupt-*")});
        QCOMPARE(aside.size(), 1);
        QFile kept(m_dir->filePath(aside.first()));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("{\"a\": \"1\", broken"));
        // The store keeps working.
        store->setString(QStringLiteral("a"), QStringLiteral("2"));
        store->flushNow();
        QCOMPARE(readJson(prefsPath()).value(QStringLiteral("a")).toString(), QStringLiteral("2"));
    }

    void tokenGoesToTheKeyringWhenOneAnswers()
    {
        FakeKeyring keyring;
        auto secrets = makeSecrets(&keyring);
        auto store = makeStore(std::chrono::milliseconds(200), secrets.get());
        // With a keyring answering, the token lives only there: not in preferences.json and no
        // session.json, while getString still returns it.
        store->setString(QStringLiteral("chat_jwt"), QStringLiteral("secret-token"));
        store->setString(QStringLiteral("chat_user_id"), QStringLiteral("u1"));
        store->flushNow();
        // Keyring writes finish in the background, so the test polls until the secret store is
        // idle.
        QTRY_VERIFY(secrets->isIdle());
        QCOMPARE(keyring.entries.value(QStringLiteral("chat_jwt")), QStringLiteral("secret-token"));
        QVERIFY(!readJson(prefsPath()).contains(QStringLiteral("chat_jwt")));
        QVERIFY(!QFile::exists(secretPath()));
        QCOMPARE(store->getString(QStringLiteral("chat_jwt")),
                 std::optional<QString>(QStringLiteral("secret-token")));
    }

    void tokenFallsBackToAnOwnerOnlyFile()
    {
        FakeKeyring keyring;
        // The keyring does not answer, so the token goes to an owner-only session.json and a fresh
        // pair of stores reads it back, as the next start would.
        keyring.available = false;
        auto secrets = makeSecrets(&keyring);
        auto store = makeStore(std::chrono::milliseconds(200), secrets.get());
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("no keyring answered")));
        store->setString(QStringLiteral("chat_jwt"), QStringLiteral("secret-token"));
        QTRY_VERIFY(secrets->isIdle());
        store->flushNow();
        QCOMPARE(readJson(secretPath()).value(QStringLiteral("chat_jwt")).toString(),
                 QStringLiteral("secret-token"));
        QVERIFY(isOwnerOnly(secretPath()));
        QVERIFY(!readJson(prefsPath()).contains(QStringLiteral("chat_jwt")));

        // The next run reads it back from the file.
        auto secretsAgain = makeSecrets(&keyring);
        auto again = makeStore(std::chrono::milliseconds(200), secretsAgain.get());
        QCoro::waitFor(again->load());
        QCOMPARE(again->getString(QStringLiteral("chat_jwt")),
                 std::optional<QString>(QStringLiteral("secret-token")));
    }

    void tokenInTheFileMovesIntoAKeyringThatAppears()
    {
        // A token left in session.json is served on load, then moved into the keyring that now
        // answers, and the file is deleted.
        writeText(secretPath(), "{\"chat_jwt\":\"old-token\"}");
        FakeKeyring keyring;
        auto secrets = makeSecrets(&keyring);
        auto store = makeStore(std::chrono::milliseconds(200), secrets.get());
        QCoro::waitFor(store->load());
        QCOMPARE(store->getString(QStringLiteral("chat_jwt")),
                 std::optional<QString>(QStringLiteral("old-token")));
        QTRY_VERIFY(secrets->isIdle());
        QCOMPARE(keyring.entries.value(QStringLiteral("chat_jwt")), QStringLiteral("old-token"));
        QVERIFY(!QFile::exists(secretPath()));
    }

    void removalClearsBothHomes()
    {
        // Both homes hold a token; the keyring's value wins on load, and remove clears both.
        writeText(secretPath(), "{\"chat_jwt\":\"file-token\"}");
        FakeKeyring keyring;
        keyring.entries.insert(QStringLiteral("chat_jwt"), QStringLiteral("keyring-token"));
        auto secrets = makeSecrets(&keyring);
        auto store = makeStore(std::chrono::milliseconds(200), secrets.get());
        QCoro::waitFor(store->load());
        QCOMPARE(store->getString(QStringLiteral("chat_jwt")),
                 std::optional<QString>(QStringLiteral("keyring-token")));
        store->remove(QStringLiteral("chat_jwt"));
        QTRY_VERIFY(secrets->isIdle());
        QVERIFY(!keyring.entries.contains(QStringLiteral("chat_jwt")));
        QVERIFY(!QFile::exists(secretPath()));
        QCOMPARE(store->getString(QStringLiteral("chat_jwt")), std::nullopt);
    }

    void aRemovalTheKeyringRefusesStillSignsOut_data()
    {
        QTest::addColumn<bool>("refusesAgain");
        QTest::newRow("the keyring still refuses at the next start") << true;
        QTest::newRow("the keyring lets go at the next start") << false;
    }

    void aRemovalTheKeyringRefusesStillSignsOut()
    {
        // The keyring refuses to delete the token, yet it must read as gone both now and after a
        // restart; session.json is the mark that stays while the keyring keeps refusing.
        QFETCH(bool, refusesAgain);
        FakeKeyring keyring;
        keyring.entries.insert(QStringLiteral("chat_jwt"), QStringLiteral("old-token"));
        keyring.removalsFail = true;
        {
            auto secrets = makeSecrets(&keyring);
            auto store = makeStore(std::chrono::milliseconds(200), secrets.get());
            QCoro::waitFor(store->load());
            QCOMPARE(store->getString(QStringLiteral("chat_jwt")),
                     std::optional<QString>(QStringLiteral("old-token")));
            // The capture counts lines, to show the refusal is reported exactly once.
            LogCapture log;
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression(QStringLiteral("did not remove the secret chat_jwt")));
            store->remove(QStringLiteral("chat_jwt")); // what sign-out does
            QVERIFY(secrets->waitUntilSettled(std::chrono::seconds(2)));
            QCOMPARE(log.linesWithTag(QStringLiteral("[Preferences] the keyring did not remove")).size(), 1);
        }
        // The refusal left the token in the keyring past the end of the first stores.
        QVERIFY(keyring.entries.contains(QStringLiteral("chat_jwt")));

        keyring.removalsFail = refusesAgain;
        auto secrets = makeSecrets(&keyring);
        auto store = makeStore(std::chrono::milliseconds(200), secrets.get());
        if (refusesAgain)
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression(QStringLiteral(
                                     "^\\[Preferences\\] the keyring did not remove the secret chat_jwt")));
        QCoro::waitFor(store->load());
        QCOMPARE(store->getString(QStringLiteral("chat_jwt")), std::nullopt);
        QVERIFY(secrets->waitUntilSettled(std::chrono::seconds(2)));
        // Once the keyring has let it go, the mark goes too.
        QCOMPARE(keyring.entries.contains(QStringLiteral("chat_jwt")), refusesAgain);
        QCOMPARE(QFile::exists(secretPath()), refusesAgain);
    }

    void aRemovalCutShortByTheQuitStillCounts()
    {
        FakeKeyring keyring;
        keyring.entries.insert(QStringLiteral("chat_jwt"), QStringLiteral("old-token"));
        auto secrets = makeSecrets(&keyring);
        auto store = makeStore(std::chrono::milliseconds(200), secrets.get());
        QCoro::waitFor(store->load());
        // A 1.5 s keyring delay makes the removal outlast the 200 ms wait, which must return false
        // and warn, well before 1500 ms have passed.
        keyring.delay = std::chrono::milliseconds(1500);
        store->remove(QStringLiteral("chat_jwt"));
        QElapsedTimer quit;
        quit.start();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("still running after 200 ms")));
        QVERIFY(!secrets->waitUntilSettled(std::chrono::milliseconds(200)));
        QVERIFY(quit.elapsed() < 1500);

        // The next start, while the keyring still holds the token.
        QVERIFY(keyring.entries.contains(QStringLiteral("chat_jwt")));
        // The next start copies the entries still held and refuses removals; the token must still
        // read as gone, so the unfinished removal has to be recorded beyond the first process.
        FakeKeyring nextKeyring;
        nextKeyring.entries = keyring.entries;
        nextKeyring.removalsFail = true;
        auto nextSecrets = makeSecrets(&nextKeyring);
        auto next = makeStore(std::chrono::milliseconds(200), nextSecrets.get());
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("did not remove the secret chat_jwt")));
        QCoro::waitFor(next->load());
        QCOMPARE(next->getString(QStringLiteral("chat_jwt")), std::nullopt);
        QVERIFY(nextSecrets->waitUntilSettled(std::chrono::seconds(2)));
        // Gives the first secret store time to finish its delayed removal before the keyrings go
        // out of scope.
        QVERIFY(secrets->waitUntilSettled(std::chrono::seconds(5)));
    }

    void failedWritesKeepTheValueForThisRun()
    {
        FakeKeyring keyring;
        // Both homes fail: keyring writes are refused and session.json cannot be written. The
        // warning must not contain the value, which failOnWarning enforces, and the value is still
        // served from memory.
        keyring.writesFail = true;
        // A folder where the file should be makes the file write fail too.
        QDir(m_dir->path()).mkdir(QStringLiteral("session.json"));
        auto secrets = makeSecrets(&keyring);
        auto store = makeStore(std::chrono::milliseconds(200), secrets.get());
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("no keyring answered")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(
                                               "^\\[Preferences\\] could not store the secret chat_jwt")));
        QTest::failOnWarning(QRegularExpression(QStringLiteral("never-logged")));
        store->setString(QStringLiteral("chat_jwt"), QStringLiteral("never-logged"));
        QTRY_VERIFY(secrets->isIdle());
        QCOMPARE(store->getString(QStringLiteral("chat_jwt")),
                 std::optional<QString>(QStringLiteral("never-logged")));
    }

private:
    QString prefsPath() const { return m_dir->filePath(QStringLiteral("preferences.json")); }
    QString secretPath() const { return m_dir->filePath(QStringLiteral("session.json")); }

    std::unique_ptr<SessionSecretStore> makeSecrets(Keyring *keyring)
    {
        // The secret file sits in the same per-test folder as the preferences file.
        return std::make_unique<SessionSecretStore>(keyring, secretPath());
    }

    std::unique_ptr<PreferencesStore>
    makeStore(std::chrono::milliseconds delay = std::chrono::milliseconds(200),
              SessionSecretStore *secrets = nullptr)
    {
        // Every store uses chat_jwt as its only secret key and the per-test folder, so two stores
        // made in one test share the same files.
        return std::make_unique<PreferencesStore>(
            PreferencesStore::Options{.filePath = prefsPath(),
                                      .secrets = secrets,
                                      .secretKeys = {QStringLiteral("chat_jwt")},
                                      .flushDelay = delay});
    }

    std::unique_ptr<QTemporaryDir> m_dir;
};

QTEST_GUILESS_MAIN(TestPreferencesStore)
#include "tst_preferences_store.moc"
