/*
 * Tests the avatar download path from the network up to QML images. AvatarImageCache downloads
 * pictures into a folder inside a fresh temporary directory and keeps an index of URLs, reading a
 * clock the test moves by hand. AvatarCacheManager stores each user's avatar URL in
 * MemoryPreferences under av_url_ plus the user id and removes replaced pictures through the
 * cache, while AvatarImageProvider serves cached files to QML Image items. FileDownload is checked
 * on its own for cancellation, dropped connections and size limits. Each test gets a new cache,
 * preferences and manager, and cleanup tears them down before checking the server noted no
 * contract failures.
 */
#include "dropped_connection_queue.h"
#include "log_capture.h"
#include "memory_preferences.h"
#include "qml_test_setup.h"
#include "services/media/avatar_cache_manager.h"
#include "services/media/avatar_image_cache.h"
#include "services/media/avatar_image_provider.h"
#include "services/media/download_limits.h"
#include "services/media/file_download.h"
#include "test_server.h"
#include "utils/app_paths.h"

#include <QCoroTask>
#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

using namespace std::chrono_literals;

namespace {

// A manager that notes each request it is asked for, so a test knows a request is on its way.
class NotingNetwork : public QNetworkAccessManager
{
public:
    // Every URL passed to createRequest, in order; a test polls it to know Qt has taken the
    // request before the server side acts.
    QList<QUrl> asked;

protected:
    // Only records and defers to the base class, so requests behave as with a plain manager.
    QNetworkReply *createRequest(Operation operation, const QNetworkRequest &request,
                                 QIODevice *outgoingData) override
    {
        asked.append(request.url());
        return QNetworkAccessManager::createRequest(operation, request, outgoingData);
    }
};

} // namespace

class TestMediaAvatars : public QObject
{
    Q_OBJECT
private:
    TestServer m_server;
    QNetworkAccessManager m_network;
    std::unique_ptr<QTemporaryDir> m_dir;
    // The clock the cache reads through its now setting; tests advance it to age entries without
    // waiting.
    QDateTime m_now;
    std::unique_ptr<AvatarImageCache> m_cache;
    std::unique_ptr<MemoryPreferences> m_preferences;
    std::unique_ptr<AvatarCacheManager> m_manager;

    QString folder() const { return m_dir->filePath(QStringLiteral("lumtra_avatars")); }
    QString avatarUrl(const QString &name) const
    {
        return m_server.baseUrl() + QStringLiteral("/media/files/") + name;
    }
    int downloadsOf(const QString &name)
    {
        // Counts every request the server received for this file's path during the current test.
        return int(m_server.requests(QStringLiteral("/media/files/") + name).size());
    }

    // A save delay of 0ms, so a second cache built on the same folder, as in
    // indexSurvivesARestart, can read the first one's index.
    std::unique_ptr<AvatarImageCache> makeCache(int maxEntries = 500)
    {
        return std::make_unique<AvatarImageCache>(m_network, AvatarImageCache::Settings{
                                                                 .folder = folder(),
                                                                 .maxEntries = maxEntries,
                                                                 .now = [this] { return m_now; },
                                                                 .saveDelay = 0ms,
                                                             });
    }

    // Blocks on the coroutine; nullopt means the cache refused or failed the URL.
    std::optional<QString> fileOf(const QString &url) { return QCoro::waitFor(m_cache->file(url)); }
    QStringList cached() { return QCoro::waitFor(m_cache->cachedUrls()); }
    // Image files in the folder; the index is not one.
    QStringList imageFiles() const
    {
        // Hidden files are listed too, so a leftover temporary file would show up in the checks.
        QStringList files = QDir(folder()).entryList(QDir::Files | QDir::Hidden);
        files.removeAll(QString::fromLatin1(AvatarImageCache::indexFileName));
        return files;
    }

private slots:
    void initTestCase() { QVERIFY2(m_server.start(), qPrintable(m_server.errorText())); }

    void init()
    {
        m_server.reset();
        m_dir = std::make_unique<QTemporaryDir>();
        // A fixed clock makes the thirty-day ageing in staleEntriesAreDownloadedAgain independent
        // of the real time.
        m_now = QDateTime(QDate(2030, 5, 1), QTime(12, 0), Qt::UTC);
        m_cache = makeCache();
        m_preferences = std::make_unique<MemoryPreferences>();
        m_manager = std::make_unique<AvatarCacheManager>(m_preferences.get(), *m_cache);
    }

    void cleanup()
    {
        // The cache finishes its disk work before its folder goes.
        m_manager.reset();
        m_cache.reset();
        m_dir.reset();
        // Any contract failure the server noted during the test fails it here.
        QCOMPARE(m_server.contractFailures(), QJsonArray());
    }

    void downloadsOnceAndReuses()
    {
        const QString url = avatarUrl(QStringLiteral("alice.png"));
        const std::optional<QString> path = fileOf(url);
        QVERIFY(path.has_value());
        QVERIFY(path->startsWith(folder()));
        QCOMPARE(QImage(*path).size(), QSize(4, 4));
        // The second call is answered from the cache: same path and still one request at the
        // server.
        QCOMPARE(fileOf(url), path);
        QCOMPARE(downloadsOf(QStringLiteral("alice.png")), 1);
        QCOMPARE(cached(), QStringList{url});
    }

    void refusesWhatItCannotHave_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("404") << QStringLiteral("/media/files/missing.png");
        QTest::newRow("local file") << QStringLiteral("file:///etc/passwd");
        QTest::newRow("empty") << QString();
    }

    void refusesWhatItCannotHave()
    {
        QFETCH(QString, url);
        // Relative rows are made absolute against the server; the file: URL and the empty row go
        // in as they are.
        if (url.startsWith(QLatin1Char('/')))
            url = m_server.baseUrl() + url;
        QCOMPARE(fileOf(url), std::optional<QString>());
        QCOMPARE(cached(), QStringList());
        // A refusal leaves neither an index entry nor a file behind.
        QCOMPARE(imageFiles(), QStringList());
    }

    void staleEntriesAreDownloadedAgain()
    {
        const QString url = avatarUrl(QStringLiteral("bob.png"));
        QVERIFY(fileOf(url));
        // Day 29 still uses the stored file; day 30 after the first download forces a second
        // request, so the use on day 29 did not renew the entry.
        m_now = m_now.addDays(29);
        QVERIFY(fileOf(url));
        QCOMPARE(downloadsOf(QStringLiteral("bob.png")), 1);
        // Thirty days after it was stored, however often it was used in between.
        m_now = m_now.addDays(1);
        QVERIFY(fileOf(url));
        QCOMPARE(downloadsOf(QStringLiteral("bob.png")), 2);
    }

    void leastRecentlyUsedGoFirst()
    {
        // A limit of two entries. The order of use is b, a, b, c: the second use of b makes a the
        // least recently used, so adding c evicts a and leaves b and c.
        m_cache = makeCache(2);
        const QString a = avatarUrl(QStringLiteral("a.png"));
        const QString b = avatarUrl(QStringLiteral("b.png"));
        const QString c = avatarUrl(QStringLiteral("c.png"));
        const std::optional<QString> pathOfB = fileOf(b);
        // Each step moves the clock one second so the uses get distinct times.
        m_now = m_now.addSecs(1);
        QVERIFY(fileOf(a));
        m_now = m_now.addSecs(1);
        QVERIFY(fileOf(b));
        m_now = m_now.addSecs(1);
        QVERIFY(fileOf(c));

        QCOMPARE(cached(), (QStringList{b, c}));
        QCOMPARE(imageFiles().size(), 2);
        // The file of b from its first download is still on disk after the eviction.
        QVERIFY(QFileInfo::exists(*pathOfB));
    }

    void oneDownloadForSimultaneousRequests()
    {
        const QString url = avatarUrl(QStringLiteral("crowd.png"));
        // The 200 ms delay keeps the first download open while the other two requests join it.
        m_server.setNextAnswer({.path = QStringLiteral("/media/files/crowd.png"),
                                .status = 200,
                                .raw = QStringLiteral("not yet"),
                                .delayMs = 200});
        int done = 0;
        std::optional<QString> results[3];
        // Takes its inputs by pointer and by value because the coroutine outlives the loop
        // iteration that starts it.
        auto load = [](AvatarImageCache *cache, QString address, std::optional<QString> *into,
                       int *finished) -> QCoro::Task<> {
            *into = co_await cache->file(address);
            ++*finished;
        };
        // Each call starts the coroutine without awaiting it; done counts how many of the three
        // finished.
        for (auto &result : results)
            load(m_cache.get(), url, &result, &done);
        QTRY_COMPARE_WITH_TIMEOUT(done, 3, 10000);
        QVERIFY(results[0].has_value());
        QCOMPARE(results[1], results[0]);
        QCOMPARE(results[2], results[0]);
        QCOMPARE(downloadsOf(QStringLiteral("crowd.png")), 1);
    }

    void indexSurvivesARestart()
    {
        const QString url = avatarUrl(QStringLiteral("carol.png"));
        const std::optional<QString> path = fileOf(url);
        // The manager is dropped before the cache is replaced; the new cache must find the file
        // through the index on disk, not by downloading again.
        m_manager.reset();
        m_cache = makeCache();
        QCOMPARE(fileOf(url), path);
        QCOMPARE(downloadsOf(QStringLiteral("carol.png")), 1);
    }

    void removedWhileDownloadingIsNotKept()
    {
        const QString url = avatarUrl(QStringLiteral("slow.png"));
        m_server.setNextAnswer({.path = QStringLiteral("/media/files/slow.png"),
                                .status = 200,
                                .raw = QStringLiteral("png"),
                                .held = true});
        bool done = false;
        // Starts non-empty so the check below shows the coroutine wrote nullopt rather than never
        // finishing.
        std::optional<QString> result = QStringLiteral("pending");
        auto load = [](AvatarImageCache *cache, QString address, std::optional<QString> *into,
                       bool *finished) -> QCoro::Task<> {
            *into = co_await cache->file(address);
            *finished = true;
        };
        load(m_cache.get(), url, &result, &done);
        // Removal happens only after the request reached the server, so it hits a download in
        // progress.
        QTRY_COMPARE(m_server.requests(QStringLiteral("/media/files/slow.png")).size(), 1);
        QCoro::waitFor(m_cache->removeFile(url));
        // A count of 1 shows the held answer was still waiting when removeFile returned.
        QCOMPARE(m_server.releaseHeld(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
        QCOMPARE(result, std::optional<QString>());
        QCOMPARE(cached(), QStringList());
        QCOMPARE(imageFiles(), QStringList());
    }

    void track_data()
    {
        QTest::addColumn<QString>("userId");
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<std::optional<QString>>("newUrl");
        QTest::addColumn<std::optional<QString>>("storedAfter");
        QTest::addColumn<bool>("oldImageKept");

        // Rows use short file names; full() turns them into server URLs and leaves an empty string
        // or nullopt unchanged.
        const auto url = [](const char *name) { return std::optional<QString>(QString::fromLatin1(name)); };
        QTest::newRow("first sight") << QStringLiteral("u1") << std::optional<QString>() << url("a.png")
                                     << url("a.png") << true;
        QTest::newRow("unchanged") << QStringLiteral("u1") << url("a.png") << url("a.png") << url("a.png")
                                   << true;
        QTest::newRow("changed") << QStringLiteral("u1") << url("a.png") << url("b.png") << url("b.png")
                                 << false;
        // An empty new URL is treated like none: the stored URL and its picture stay.
        QTest::newRow("empty new url")
            << QStringLiteral("u1") << url("a.png") << url("") << url("a.png") << true;
        QTest::newRow("no new url") << QStringLiteral("u1") << url("a.png") << std::optional<QString>()
                                    << url("a.png") << true;
        // With no user id nothing is stored, so the preferences hold no key afterwards.
        QTest::newRow("no user") << QString() << std::optional<QString>() << url("b.png")
                                 << std::optional<QString>() << true;
    }

    void track()
    {
        QFETCH(QString, userId);
        QFETCH(std::optional<QString>, stored);
        QFETCH(std::optional<QString>, newUrl);
        QFETCH(std::optional<QString>, storedAfter);
        QFETCH(bool, oldImageKept);
        const auto full = [this](const std::optional<QString> &name) {
            return name && !name->isEmpty() ? std::optional<QString>(avatarUrl(*name)) : name;
        };
        const QString key = QStringLiteral("av_url_") + userId;
        // The old picture is a.png when nothing is stored, so every row starts with a cached image
        // whose fate oldImageKept decides.
        const QString old = avatarUrl(stored.value_or(QStringLiteral("a.png")));
        QVERIFY(fileOf(old));
        if (stored)
            m_preferences->setString(key, *full(stored));

        QCoro::waitFor(m_manager->track(userId, full(newUrl)));

        QCOMPARE(m_preferences->getString(key), full(storedAfter));
        QCOMPARE(cached().contains(old), oldImageKept);
        // At most one key per row, and none when nothing should be stored.
        QCOMPARE(m_preferences->keys().size(), storedAfter ? 1 : 0);
    }

    void trackSelfDropsTheOldPicture()
    {
        const QString old = avatarUrl(QStringLiteral("me-old.png"));
        const QString other = avatarUrl(QStringLiteral("other.png"));
        QVERIFY(fileOf(old));
        QVERIFY(fileOf(other));
        // The old URL's picture leaves the cache, the other picture stays, and the new URL is
        // stored without being downloaded here.
        QCoro::waitFor(
            m_manager->trackSelf(QStringLiteral("me"), old, avatarUrl(QStringLiteral("me-new.png"))));
        QCOMPARE(m_preferences->getString(QStringLiteral("av_url_me")),
                 avatarUrl(QStringLiteral("me-new.png")));
        QCOMPARE(cached(), QStringList{other});

        // No old picture: only the URL is noted.
        QCoro::waitFor(
            m_manager->trackSelf(QStringLiteral("me"), QString(), avatarUrl(QStringLiteral("me-newer.png"))));
        QCOMPARE(m_preferences->getString(QStringLiteral("av_url_me")),
                 avatarUrl(QStringLiteral("me-newer.png")));
        QCOMPARE(cached(), QStringList{other});
    }

    void purgeAllTrackedEmptiesTheAvatarCacheOnly()
    {
        m_preferences->setString(QStringLiteral("av_url_u1"), avatarUrl(QStringLiteral("a.png")));
        m_preferences->setString(QStringLiteral("av_url_u2"), avatarUrl(QStringLiteral("b.png")));
        // A key outside the av_url_ prefix, which the purge must leave in place.
        m_preferences->setString(QStringLiteral("chat_draft_7"), QStringLiteral("Hallo"));
        QVERIFY(fileOf(avatarUrl(QStringLiteral("a.png"))));
        QVERIFY(fileOf(avatarUrl(QStringLiteral("b.png"))));
        // The chat media cache lives beside the avatars and is not theirs to empty.
        const QString media = m_dir->filePath(QStringLiteral("chat_media_cache"));
        QVERIFY(QDir().mkpath(media));
        QFile mediaFile(media + QStringLiteral("/aGVsbG8.mp4"));
        QVERIFY(mediaFile.open(QIODevice::WriteOnly));
        mediaFile.close();

        QCoro::waitFor(m_manager->purgeAllTracked());

        QCOMPARE(m_preferences->keysWithPrefix(QStringLiteral("av_url_")), QStringList());
        QCOMPARE(m_preferences->keys(), QStringList{QStringLiteral("chat_draft_7")});
        QCOMPARE(cached(), QStringList());
        // The avatar folder holds no file at all afterwards, the index included.
        QCOMPARE(QDir(folder()).entryList(QDir::Files | QDir::Hidden), QStringList());
        QVERIFY(mediaFile.exists());

        // The next showing downloads again.
        QVERIFY(fileOf(avatarUrl(QStringLiteral("a.png"))));
        // The count reaches 2 because the purge removed both the file and its index entry.
        QCOMPARE(downloadsOf(QStringLiteral("a.png")), 2);
    }

    void imageProviderLoadsThroughTheCache_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("loads");
        QTest::newRow("picture") << QStringLiteral("face.png") << true;
        QTest::newRow("not a picture") << QStringLiteral("face.bin") << false;
        QTest::newRow("missing") << QStringLiteral("missing.png") << false;
    }

    void imageProviderLoadsThroughTheCache()
    {
        QFETCH(QString, name);
        QFETCH(bool, loads);
        // A query with "&" and "=" must survive the trip through the image URL.
        const QString url = avatarUrl(name) + QStringLiteral("?x=1&v=2");

        QQmlEngine engine;
        engine.addImageProvider(QString::fromLatin1(AvatarImageProvider::providerId),
                                new AvatarImageProvider(*m_cache));
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nImage { property string url; asynchronous: true; "
                          "source: 'image://avatars/' + encodeURIComponent(url); sourceSize.width: 2 }",
                          QUrl());
        std::unique_ptr<QObject> image(component.createWithInitialProperties({{QStringLiteral("url"), url}}));
        QVERIFY2(image, qPrintable(component.errorString()));

        const int expectedStatus = loads ? 1 : 3; // Image.Ready, Image.Error
        // Each failing row must produce this warning; ignoreMessage also fails the test if it
        // never appears.
        if (!loads)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(
                                                   "QML Image: Avatar nicht (ladbar|lesbar): ")));
        QTRY_COMPARE_WITH_TIMEOUT(image->property("status").toInt(), expectedStatus, 10000);
        if (loads) {
            // An implicit width equal to sourceSize.width shows the requested size reached the
            // provider.
            QCOMPARE(image->property("implicitWidth").toReal(), 2.0);
            QCOMPARE(cached(), QStringList{url});
            // The server saw the query as x=1 and v=2, so it survived encoding and decoding
            // intact.
            QCOMPARE(m_server.requests(QStringLiteral("/media/files/") + name)
                         .first()
                         .toObject()
                         .value(QStringLiteral("query"))
                         .toObject(),
                     (QJsonObject{{QStringLiteral("x"), QStringLiteral("1")},
                                  {QStringLiteral("v"), QStringLiteral("2")}}));
        } else {
            // Nothing of the failed picture stays, so the next showing tries again.
            QCOMPARE(cached(), QStringList());
            QCOMPARE(imageFiles(), QStringList());
        }
    }

    // A room list whose avatars fail as servers do, shown 50 times over. Three rooms share each
    // picture, so two of them wait for the download of the first while other downloads end.
    void aRoomListWithBrokenAvatarsShowsEveryTime()
    {
        QQmlEngine engine;
        engine.addImageProvider(QString::fromLatin1(AvatarImageProvider::providerId),
                                new AvatarImageProvider(*m_cache));
        QQmlComponent component(&engine);
        // Repeater, not ListView: a list view lays out its rows only in a window.
        component.setData(
            "import QtQuick\nColumn { property var urls; Repeater { model: urls; "
            "Image { objectName: 'avatar'; width: 4; height: 4; asynchronous: true; "
            "source: 'image://avatars/' + encodeURIComponent(modelData); sourceSize.width: 2 } } }",
            QUrl());
        // Each round shows five kinds of URL three times each: fifteen images, nine of them from
        // the three failing kinds.
        const QStringList failing{QStringLiteral("404"), QStringLiteral("500"), QStringLiteral("reset")};
        const QStringList showing{QStringLiteral("slow"), QStringLiteral("ok")};
        for (int round = 0; round < 50; ++round) {
            QStringList urls;
            for (const QString &kind : failing + showing) {
                // The round number in v= makes every round's URLs new, so each round downloads
                // again instead of reusing an earlier round's result.
                const QString url =
                    kind == QLatin1StringView("ok")
                        ? avatarUrl(QStringLiteral("room.png?v=%1").arg(round))
                        : m_server.baseUrl() +
                              QStringLiteral("/media/broken/%1/room.png?v=%2").arg(kind).arg(round);
                urls << url << url << url;
            }
            // One expected warning per failing image: three kinds times three copies gives nine.
            for (int n = 0; n < 3 * int(failing.size()); ++n)
                QTest::ignoreMessage(QtWarningMsg,
                                     QRegularExpression(QStringLiteral("QML Image: Avatar nicht ladbar: ")));
            std::unique_ptr<QObject> list(
                component.createWithInitialProperties({{QStringLiteral("urls"), urls}}));
            QVERIFY2(list, qPrintable(component.errorString()));
            const auto statuses = [&list] {
                QList<int> all;
                const QList<QQuickItem *> images =
                    findItems(qobject_cast<QQuickItem *>(list.get()), QStringLiteral("avatar"));
                for (QQuickItem *image : images)
                    all << image->property("status").toInt();
                std::sort(all.begin(), all.end());
                return all;
            };
            // Image.Ready for the slow and the good picture, Image.Error for the others.
            const QList<int> expected{1, 1, 1, 1, 1, 1, 3, 3, 3, 3, 3, 3, 3, 3, 3};
            // Statuses are sorted, so the check ignores which row each image sits in.
            QTRY_COMPARE_WITH_TIMEOUT(statuses(), expected, 20000);
        }
    }

    // A manager that goes deletes its replies unfinished; the download ends with it and leaves no file.
    void aDownloadEndsWithItsNetwork()
    {
        m_server.setNextAnswer({.path = QStringLiteral("/media/files/late.png"), .held = true});
        // A manager of its own, so destroying it leaves m_network, which the cache uses,
        // untouched.
        auto network = std::make_unique<QNetworkAccessManager>();
        const QString path = m_dir->filePath(QStringLiteral("late.png"));
        std::optional<FileDownload::Result> result;
        QCoro::Task<FileDownload::Result> download = FileDownload::toFile(
            *network, QUrl(avatarUrl(QStringLiteral("late.png"))), path, DownloadLimits::avatarBytes);
        // QCoro::connect runs the lambda when the task ends without blocking, so the test can act
        // while the download runs.
        QCoro::connect(std::move(download), this,
                       [&result](const FileDownload::Result &ended) { result = ended; });
        QTRY_COMPARE(m_server.requests(QStringLiteral("/media/files/late.png")).size(), 1);
        // Destroyed while the server still holds the answer; the download must end with an error
        // and remove its partial file.
        network.reset();
        QTRY_VERIFY(result.has_value());
        QCOMPARE(result->error, QStringLiteral("Anfrage abgebrochen"));
        QTRY_VERIFY(!QFileInfo::exists(path));
        // A count of 1 shows the answer was still held, so the result came from destroying the
        // manager, not from the server.
        QCOMPARE(m_server.releaseHeld(), 1);
    }

    // A download Qt ended unsent, because a connection the server dropped ended the host's queue,
    // still arrives.
    void aDownloadQueuedBehindADroppedConnectionArrives()
    {
        NotingNetwork network;
        DroppedConnectionQueue queue(m_server, network);
        QVERIFY(queue.fill());
        const QString path = m_dir->filePath(QStringLiteral("queued.png"));
        const QUrl queued(avatarUrl(QStringLiteral("queued.png")));
        std::optional<FileDownload::Result> result;
        QCoro::Task<FileDownload::Result> download =
            FileDownload::toFile(network, queued, path, DownloadLimits::avatarBytes);
        QCoro::connect(std::move(download), this,
                       [&result](const FileDownload::Result &ended) { result = ended; });
        // The download must already be with the manager before release, so it is queued when the
        // connection drops.
        QTRY_VERIFY(network.asked.contains(queued));
        queue.release();

        QVERIFY(queue.droppedAsExpected());
        QTRY_VERIFY(result.has_value());
        QCOMPARE(result->error, QString());
        QCOMPARE(result->status, 200);
        QCOMPARE(QImage(path).size(), QSize(4, 4));
        // Exactly one request reached the server: the queued download was sent once after the
        // drop.
        QCOMPARE(m_server.requests(QStringLiteral("/media/files/queued.png")).size(), 1);
    }

    void downloadsStopAtTheLimit_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("kept");
        const qint64 limit = DownloadLimits::avatarBytes;
        // A body of exactly the limit is kept; one byte more is refused whether or not the size
        // was announced ahead.
        QTest::newRow("at the limit") << limit << QString() << true;
        QTest::newRow("announced beyond it") << limit + 1 << QString() << false;
        QTest::newRow("unannounced beyond it") << limit + 1 << QStringLiteral("?unannounced") << false;
    }

    void downloadsStopAtTheLimit()
    {
        QFETCH(qint64, size);
        QFETCH(QString, query);
        QFETCH(bool, kept);
        const QString url = m_server.baseUrl() + QStringLiteral("/media/sized/%1/face.png").arg(size) + query;
        // Captures log output for the refused rows, which must log exactly one line with the
        // cache's tag.
        LogCapture log;
        const std::optional<QString> path = fileOf(url);
        QCOMPARE(path.has_value(), kept);
        if (kept) {
            QCOMPARE(QFileInfo(*path).size(), size);
            QCOMPARE(imageFiles().size(), 1);
        } else {
            QCOMPARE(imageFiles(), QStringList());
            QCOMPARE(cached(), QStringList());
            QCOMPARE(log.linesWithTag(QStringLiteral("[AvatarCache]")),
                     QStringList{QStringLiteral("[AvatarCache] download failed: Datei zu groß")});
        }
    }

    // Without a folders service the cache has no folder; the working directory is not one.
    void aCacheWithoutFolderDeletesNothing()
    {
        QTemporaryDir workingDirectory;
        const QString previous = QDir::currentPath();
        // The process works in a temporary directory for this test, and the guard restores the
        // previous one even when a check fails.
        QVERIFY(QDir::setCurrent(workingDirectory.path()));
        const auto back = qScopeGuard([previous] { QDir::setCurrent(previous); });
        // Three files, one of them an index naming abc as an entry's file, so a cache reading this
        // directory would find an entry and a file to delete.
        for (const char *name : {"notes.txt", "index.json", "abc"}) {
            QFile file(QString::fromLatin1(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("{\"entries\":[{\"url\":\"http://x/a.png\",\"file\":\"abc\"}]}");
        }

        AvatarImageCache cache(m_network,
                               {.folder = appDataFilePath(nullptr, QStringLiteral("lumtra_avatars"))});
        AvatarCacheManager manager(m_preferences.get(), cache);
        // No folder means no download either: the server saw no request for this file.
        QCOMPARE(QCoro::waitFor(cache.file(avatarUrl(QStringLiteral("alice.png")))), std::nullopt);
        QCoro::waitFor(cache.removeFile(QStringLiteral("http://x/a.png")));
        QCoro::waitFor(manager.purgeAllTracked());
        QCoro::waitFor(cache.emptyCache());

        // After file, removeFile, purgeAllTracked and emptyCache, all three files are still there.
        QStringList left = QDir(workingDirectory.path()).entryList(QDir::Files);
        left.sort();
        QCOMPARE(left, (QStringList{QStringLiteral("abc"), QStringLiteral("index.json"),
                                    QStringLiteral("notes.txt")}));
        QCOMPARE(downloadsOf(QStringLiteral("alice.png")), 0);
    }
};

QTEST_MAIN(TestMediaAvatars)
#include "tst_media_avatars.moc"
