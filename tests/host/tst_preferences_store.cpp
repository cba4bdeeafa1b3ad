#include "fake_keyring.h"
#include "services/preferences_store.h"
#include "services/session_secret_store.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

QJsonObject readJson(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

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
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    void keysRoundTripExactly()
    {
        const QStringList keys{u"notif_chat_a/b/c"_qs, u"chat_draft_x\\y"_qs, u"weird key ä/ö?&=#"_qs,
                               u"chat_draft_"_qs};
        {
            auto store = makeStore();
            for (const QString &key : keys)
                store->setString(key, key + u"-value"_qs);
            store->setBool(u"flag/with/slash"_qs, true);
        } // destruction flushes
        auto store = makeStore();
        QCoro::waitFor(store->load());
        for (const QString &key : keys)
            QCOMPARE(store->getString(key), std::optional<QString>(key + u"-value"_qs));
        QCOMPARE(store->getBool(u"flag/with/slash"_qs), std::optional<bool>(true));
        QCOMPARE(store->getString(u"flag/with/slash"_qs), std::nullopt);
        QStringList drafts = store->keysWithPrefix(u"chat_draft_"_qs);
        drafts.sort();
        QCOMPARE(drafts, (QStringList{u"chat_draft_"_qs, u"chat_draft_x\\y"_qs}));
        QVERIFY(isOwnerOnly(prefsPath()));
    }

    void aSecondLoadKeepsWhatWasRemoved()
    {
        {
            auto store = makeStore();
            store->setString(u"a"_qs, u"1"_qs);
        }
        auto store = makeStore();
        QCoro::waitFor(store->load());
        store->remove(u"a"_qs);
        QCoro::waitFor(store->load());
        QVERIFY(!store->containsKey(u"a"_qs));
    }

    void removalAndClearingReachTheFile()
    {
        auto store = makeStore();
        store->setString(u"a"_qs, u"1"_qs);
        store->setString(u"b"_qs, u"2"_qs);
        store->flushNow();
        store->remove(u"a"_qs);
        store->flushNow();
        QCOMPARE(readJson(prefsPath()).keys(), QStringList{u"b"_qs});
        store->clear();
        store->flushNow();
        QVERIFY(readJson(prefsPath()).isEmpty());
        QVERIFY(store->keys().isEmpty());
    }

    void aBurstCostsOneWrite()
    {
        auto store = makeStore(std::chrono::milliseconds(50));
        QSignalSpy saved(store.get(), &PreferencesStore::saved);
        for (int i = 0; i < 500; ++i)
            store->setString(u"key/%1"_qs.arg(i), QString::number(i));
        QVERIFY(saved.wait(2000));
        QCOMPARE(saved.count(), 1);
        QCOMPARE(readJson(prefsPath()).size(), 500);
        QVERIFY(!saved.wait(200));
    }

    void equalValueWritesNothing()
    {
        auto store = makeStore(std::chrono::milliseconds(20));
        QSignalSpy saved(store.get(), &PreferencesStore::saved);
        store->setString(u"a"_qs, u"1"_qs);
        QVERIFY(saved.wait(2000));
        store->setString(u"a"_qs, u"1"_qs);
        QVERIFY(!saved.wait(200));
        // Same text, other type: that is a change.
        store->setBool(u"a"_qs, true);
        QVERIFY(saved.wait(2000));
    }

    void aWriteRightBeforeQuitIsOnDisk()
    {
        auto store = makeStore(std::chrono::hours(1));
        store->setString(u"last"_qs, u"word"_qs);
        store->flushNow(); // what the host runs on aboutToQuit
        QCOMPARE(readJson(prefsPath()).value(u"last"_qs).toString(), u"word"_qs);
    }

    void corruptFileGivesAnEmptyStoreAndIsKeptAside()
    {
        writeText(prefsPath(), "{\"a\": \"1\", broken");
        auto store = makeStore();
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(u"^\\[Preferences\\] unreadable preferences file"_qs));
        QCoro::waitFor(store->load());
        QVERIFY(store->keys().isEmpty());
        const QStringList aside = QDir(m_dir->path()).entryList({u"preferences.json.corrupt-*"_qs});
        QCOMPARE(aside.size(), 1);
        QFile kept(m_dir->filePath(aside.first()));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("{\"a\": \"1\", broken"));
        // The store keeps working.
        store->setString(u"a"_qs, u"2"_qs);
        store->flushNow();
        QCOMPARE(readJson(prefsPath()).value(u"a"_qs).toString(), u"2"_qs);
    }

    void tokenGoesToTheKeyringWhenOneAnswers()
    {
        FakeKeyring keyring;
        auto secrets = makeSecrets(&keyring);
        auto store = makeStore(std::chrono::milliseconds(200), secrets.get());
        store->setString(u"chat_jwt"_qs, u"secret-token"_qs);
        store->setString(u"chat_user_id"_qs, u"u1"_qs);
        store->flushNow();
        QTRY_VERIFY(secrets->isIdle());
        QCOMPARE(keyring.entries.value(u"chat_jwt"_qs), u"secret-token"_qs);
        QVERIFY(!readJson(prefsPath()).contains(u"chat_jwt"_qs));
        QVERIFY(!QFile::exists(secretPath()));
        QCOMPARE(store->getString(u"chat_jwt"_qs), std::optional<QString>(u"secret-token"_qs));
    }

    void tokenFallsBackToAnOwnerOnlyFile()
    {
        FakeKeyring keyring;
        keyring.available = false;
        auto secrets = makeSecrets(&keyring);
        auto store = makeStore(std::chrono::milliseconds(200), secrets.get());
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression(u"no keyring answered"_qs));
        store->setString(u"chat_jwt"_qs, u"secret-token"_qs);
        QTRY_VERIFY(secrets->isIdle());
        store->flushNow();
        QCOMPARE(readJson(secretPath()).value(u"chat_jwt"_qs).toString(), u"secret-token"_qs);
        QVERIFY(isOwnerOnly(secretPath()));
        QVERIFY(!readJson(prefsPath()).contains(u"chat_jwt"_qs));

        // The next run reads it back from the file.
        auto secretsAgain = makeSecrets(&keyring);
        auto again = makeStore(std::chrono::milliseconds(200), secretsAgain.get());
        QCoro::waitFor(again->load());
        QCOMPARE(again->getString(u"chat_jwt"_qs), std::optional<QString>(u"secret-token"_qs));
    }

    void tokenInTheFileMovesIntoAKeyringThatAppears()
    {
        writeText(secretPath(), "{\"chat_jwt\":\"old-token\"}");
        FakeKeyring keyring;
        auto secrets = makeSecrets(&keyring);
        auto store = makeStore(std::chrono::milliseconds(200), secrets.get());
        QCoro::waitFor(store->load());
        QCOMPARE(store->getString(u"chat_jwt"_qs), std::optional<QString>(u"old-token"_qs));
        QTRY_VERIFY(secrets->isIdle());
        QCOMPARE(keyring.entries.value(u"chat_jwt"_qs), u"old-token"_qs);
        QVERIFY(!QFile::exists(secretPath()));
    }

    void removalClearsBothHomes()
    {
        writeText(secretPath(), "{\"chat_jwt\":\"file-token\"}");
        FakeKeyring keyring;
        keyring.entries.insert(u"chat_jwt"_qs, u"keyring-token"_qs);
        auto secrets = makeSecrets(&keyring);
        auto store = makeStore(std::chrono::milliseconds(200), secrets.get());
        QCoro::waitFor(store->load());
        QCOMPARE(store->getString(u"chat_jwt"_qs), std::optional<QString>(u"keyring-token"_qs));
        store->remove(u"chat_jwt"_qs);
        QTRY_VERIFY(secrets->isIdle());
        QVERIFY(!keyring.entries.contains(u"chat_jwt"_qs));
        QVERIFY(!QFile::exists(secretPath()));
        QCOMPARE(store->getString(u"chat_jwt"_qs), std::nullopt);
    }

    void failedWritesKeepTheValueForThisRun()
    {
        FakeKeyring keyring;
        keyring.writesFail = true;
        // A folder where the file should be makes the file write fail too.
        QDir(m_dir->path()).mkdir(u"session.json"_qs);
        auto secrets = makeSecrets(&keyring);
        auto store = makeStore(std::chrono::milliseconds(200), secrets.get());
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression(u"no keyring answered"_qs));
        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression(u"^\\[Preferences\\] could not store the secret chat_jwt"_qs));
        QTest::failOnWarning(QRegularExpression(u"never-logged"_qs));
        store->setString(u"chat_jwt"_qs, u"never-logged"_qs);
        QTRY_VERIFY(secrets->isIdle());
        QCOMPARE(store->getString(u"chat_jwt"_qs), std::optional<QString>(u"never-logged"_qs));
    }

private:
    QString prefsPath() const { return m_dir->filePath(u"preferences.json"_qs); }
    QString secretPath() const { return m_dir->filePath(u"session.json"_qs); }

    std::unique_ptr<SessionSecretStore> makeSecrets(Keyring *keyring)
    {
        return std::make_unique<SessionSecretStore>(keyring, secretPath());
    }

    std::unique_ptr<PreferencesStore>
    makeStore(std::chrono::milliseconds delay = std::chrono::milliseconds(200),
              SessionSecretStore *secrets = nullptr)
    {
        return std::make_unique<PreferencesStore>(PreferencesStore::Options{.filePath = prefsPath(),
                                                                            .secrets = secrets,
                                                                            .secretKeys = {u"chat_jwt"_qs},
                                                                            .flushDelay = delay});
    }

    std::unique_ptr<QTemporaryDir> m_dir;
};

QTEST_GUILESS_MAIN(TestPreferencesStore)
#include "tst_preferences_store.moc"
