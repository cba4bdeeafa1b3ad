/*
 * Tests MediaFileCacheService against a local TestServer. It covers how a URL becomes a cache file
 * name and extension, and how a URL is downloaded once and then served from disk. It checks that
 * non-web URLs, failed downloads and oversized downloads are refused and leave no file behind, and
 * how local files are stored. It also covers least-recently-used eviction under a byte budget that
 * spares open files, and the removal of leftover part files at start. init gives each test a fresh
 * temporary folder and cache over one shared QNetworkAccessManager, and the helpers wrap the
 * coroutine calls in QCoro::waitFor so that every test reads as straight-line code.
 */
#include "log_capture.h"
#include "services/media/download_limits.h"
#include "services/media/media_file_cache_service.h"
#include "test_server.h"

#include <QCoroTask>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QNetworkAccessManager>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Returns an empty array when the file cannot be opened, so a missing cache file fails the content
// comparison instead of stopping the test.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestMediaCache : public QObject
{
    Q_OBJECT
private:
    // Shared by every test: started once in initTestCase and reset in init.
    TestServer m_server;
    QNetworkAccessManager m_network;
    // Re-created in init for each test; m_cache is declared after it, so at teardown the cache is
    // destroyed before its folder.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MediaFileCacheService> m_cache;

    // The cache folder lies two levels below the temporary folder, so allFiles also sees anything
    // written beside or above it.
    QString cacheFolder() const { return m_dir->filePath(QStringLiteral("data/chat_media_cache")); }
    QString fileUrl(const QString &name) const
    {
        // The name is appended without escaping, so callers can pass a query such as "?x=1" or
        // escapes such as "%2F" and they reach the server as written.
        return m_server.baseUrl() + QStringLiteral("/media/files/") + name;
    }

    // Every file below the temporary folder, relative to it.
    QStringList allFiles() const
    {
        QStringList files;
        // QDir::Hidden is needed so that dot files, such as a hidden part file, are counted too.
        QDirIterator it(m_dir->path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QDir(m_dir->path()).relativeFilePath(it.next());
        // Sorted so that comparisons with expected lists do not depend on the order in which the
        // files were found.
        files.sort();
        return files;
    }

    std::optional<QString> download(const QString &url)
    {
        // Runs the event loop until the task ends; an empty optional means the cache refused or
        // failed.
        return QCoro::waitFor(m_cache->getOrDownload(url));
    }

    // Stores a local file of 1000 bytes under the file route's URL for `name`.
    std::optional<QString> storeKilobyte(const QString &name)
    {
        // The source lives in src/, outside the cache folder, so the cache has to copy it in;
        // storesLocalFiles shows that the stored copy does not follow later changes to the source.
        QDir().mkpath(m_dir->filePath(QStringLiteral("src")));
        const QString path = m_dir->filePath(QStringLiteral("src/") + name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(QByteArray(1000, 'x'));
        file.close();
        // The URL goes through the same file route as downloads, so a later getOrDownload of it is
        // a hit.
        return QCoro::waitFor(m_cache->storeFromLocalFile(fileUrl(name), path));
    }

    // Makes the cache file at `path` look last used `hoursAgo` hours ago.
    static bool lastUsed(const std::optional<QString> &path, int hoursAgo)
    {
        // Dereferences without checking; every caller verifies the optional first.
        QFile file(*path);
        // Opened for appending so the content is kept, because setFileTime needs an open file. The
        // modification time counts as the last use: hoursAgo 2 sets it 7200 seconds back.
        return file.open(QIODevice::Append) &&
               file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600 * hoursAgo),
                                QFileDevice::FileModificationTime);
    }

private slots:
    void initTestCase() { QVERIFY2(m_server.start(), qPrintable(m_server.errorText())); }

    void init()
    {
        // Tests count requests from zero and queue their own answers, which relies on this reset.
        m_server.reset();
        m_dir = std::make_unique<QTemporaryDir>();
        // No budget argument, so the service's default budget applies.
        m_cache = std::make_unique<MediaFileCacheService>(m_network, cacheFolder());
    }

    // The file routes refuse an Authorization header: none may go out with a download.
    void cleanup() { QCOMPARE(m_server.contractFailures(), QJsonArray()); }

    void fileNames_data()
    {
        // Each row pairs a URL with the extension the cache keeps, or an empty string when it
        // keeps none.
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("extension");

        // The extension is lower-cased and the query is dropped.
        QTest::newRow("capitals and a query")
            << QStringLiteral("https://cdn.example/v/clip.MP4?x=1") << QStringLiteral(".mp4");
        QTest::newRow("fragment") << QStringLiteral("https://cdn.example/a/photo.jpeg#top")
                                  << QStringLiteral(".jpeg");
        // Only the part after the last dot counts.
        QTest::newRow("last extension only")
            << QStringLiteral("https://cdn.example/a.tar.gz") << QStringLiteral(".gz");
        // Nine characters is the longest extension that is kept; ten give none.
        QTest::newRow("nine letters")
            << QStringLiteral("https://cdn.example/a.abcdefghi") << QStringLiteral(".abcdefghi");
        QTest::newRow("ten letters is too long")
            << QStringLiteral("https://cdn.example/a.abcdefghij") << QString();
        QTest::newRow("no extension") << QStringLiteral("https://cdn.example/media/12345") << QString();
        // A dot earlier in the path is ignored; only the last path segment is looked at.
        QTest::newRow("dot in a folder only") << QStringLiteral("https://cdn.example/v1.2/file") << QString();
        // A name that is nothing but a dot and letters has no extension.
        QTest::newRow("hidden file") << QStringLiteral("https://cdn.example/.mp4") << QString();
        QTest::newRow("a dash is no extension letter")
            << QStringLiteral("https://cdn.example/a.p-g") << QString();
        // The decoded "/" starts a new last segment, "x", which has no dot.
        QTest::newRow("encoded slash ends the name")
            << QStringLiteral("https://cdn.example/a.mp4%2F..%2Fx") << QString();
        // Percent escapes are decoded first, so "%34" becomes the digit 4.
        QTest::newRow("encoded letters")
            << QStringLiteral("https://cdn.example/a.m%34a") << QStringLiteral(".m4a");
        // Not a parseable URL: no extension.
        QTest::newRow("no url") << QStringLiteral("::::") << QString();
    }

    void fileNames()
    {
        QFETCH(QString, url);
        QFETCH(QString, extension);
        QCOMPARE(MediaFileCacheService::extensionFromUrl(url), extension);

        // For these short URLs the name is the whole URL in URL-safe Base64 without padding,
        // followed by the extension; that alphabet has no '/'.
        const QString name = MediaFileCacheService::fileNameForUrl(url);
        QVERIFY(name.endsWith(extension));
        // Strips the extension's length from the end, for example 4 characters for ".mp4"; with no
        // extension the whole name is the stem.
        const QString stem = name.left(name.size() - extension.size());
        // The stem encodes the full URL, query included, so "?x=1" and "?x=2" would get different
        // files.
        QCOMPARE(stem.toLatin1(),
                 url.toUtf8().toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
        QVERIFY(!name.contains(QLatin1Char('/')));
    }

    void longUrlsGetTheirOwnHashedNames()
    {
        // With 100 added characters the encoded URL is longer than maxEncodedUrlLength, so the
        // name is hashed.
        const QString start = QStringLiteral("https://cdn.example/") + QString(100, QLatin1Char('a'));
        const QString first = MediaFileCacheService::fileNameForUrl(start + QStringLiteral("1.mp4"));
        const QString second = MediaFileCacheService::fileNameForUrl(start + QStringLiteral("2.mp4"));
        QVERIFY(first != second);
        // A hashed name is a 43-character stem plus the 4 characters of ".mp4", whatever the URL's
        // length.
        QCOMPARE(first.size(), 43 + 4);
        QVERIFY(first.endsWith(QStringLiteral(".mp4")));
        // The 10 spare characters fit a dot plus the nine-character longest extension.
        QVERIFY(first.size() <= MediaFileCacheService::maxEncodedUrlLength + 10);
    }

    void downloadsOnceAndKeepsTheFile()
    {
        // The route answers with "file " and the decoded name; the query is not part of the served
        // name.
        const QString url = fileUrl(QStringLiteral("clip.MP4?x=1"));
        const std::optional<QString> path = download(url);
        QVERIFY(path.has_value());
        // The upper-case ".MP4" from the URL is stored as ".mp4".
        QVERIFY(path->endsWith(QStringLiteral(".mp4")));
        QCOMPARE(QFileInfo(*path).absolutePath(), QDir(cacheFolder()).absolutePath());
        QCOMPARE(readAll(*path), QByteArray("file clip.MP4"));

        // The second call finds the file on disk, so the server still saw only one request.
        QCOMPARE(download(url), path);
        QCOMPARE(m_server.requests(QStringLiteral("/media/files/clip.MP4")).size(), 1);
    }

    void failedDownloadsLeaveNothing_data()
    {
        QTest::addColumn<QString>("url");
        // The test server answers 404 for this name.
        QTest::newRow("404") << QStringLiteral("/media/files/missing.mp4");
        QTest::newRow("server error") << QStringLiteral("/media/files/broken.mp4");
        // Nothing listens on port 1, so the connection itself fails.
        QTest::newRow("nobody listening") << QStringLiteral("http://127.0.0.1:1/a.mp4");
    }

    void failedDownloadsLeaveNothing()
    {
        QFETCH(QString, url);
        // Rows with a bare path get the server's base URL; the last row is already absolute.
        if (url.startsWith(QLatin1Char('/')))
            url = m_server.baseUrl() + url;
        // Queued in every row, but only the "server error" row requests this path.
        m_server.setNextAnswer({.path = QStringLiteral("/media/files/broken.mp4"),
                                .status = 500,
                                .raw = QStringLiteral("kaputt")});
        QCOMPARE(download(url), std::optional<QString>());
        // Nothing at all is left in the temporary folder, neither a part file nor an empty cache
        // file.
        QCOMPARE(allFiles(), QStringList());
    }

    void tooLargeFilesAreNotKept_data()
    {
        QTest::addColumn<QString>("query");
        QTest::newRow("size announced") << QString();
        QTest::newRow("size not announced") << QStringLiteral("?unannounced");
    }

    void tooLargeFilesAreNotKept()
    {
        QFETCH(QString, query);
        // The sized route serves the given number of bytes, here one byte more than the download
        // limit.
        const QString url = m_server.baseUrl() +
                            QStringLiteral("/media/sized/%1/big.mp4").arg(DownloadLimits::mediaBytes + 1) +
                            query;
        // Collects log lines while it is alive, so that exactly one tagged line can be required.
        LogCapture log;
        QCOMPARE(download(url), std::optional<QString>());
        QCOMPARE(allFiles(), QStringList());
        QCOMPARE(log.linesWithTag(QStringLiteral("[MediaCache]")),
                 QStringList{QStringLiteral("[MediaCache] download failed: Datei zu groß")});
    }

    // Without a folders service the cache's folder is empty; the working directory is no cache.
    void withoutAnAbsoluteFolderNothingIsKept_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::newRow("no folder") << QString();
        QTest::newRow("relative folder") << QStringLiteral("chat_media_cache");
    }

    void withoutAnAbsoluteFolderNothingIsKept()
    {
        QFETCH(QString, folder);
        // The working directory is moved to a fresh folder so that any file written relative to it
        // shows up in the check below.
        QTemporaryDir workingDirectory;
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(workingDirectory.path()));
        // Restores the previous working directory even when a QVERIFY returns early.
        const auto back = qScopeGuard([previous] { QDir::setCurrent(previous); });
        const QString local = QDir(workingDirectory.path()).filePath(QStringLiteral("sent.jpg"));
        QFile file(local);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("jpeg");
        file.close();

        // The cache is built with an empty or relative folder instead of the fixture's absolute
        // one.
        MediaFileCacheService cache(m_network, folder);
        QCOMPARE(QCoro::waitFor(cache.getOrDownload(fileUrl(QStringLiteral("a.bin")))), std::nullopt);
        QCOMPARE(QCoro::waitFor(cache.storeFromLocalFile(fileUrl(QStringLiteral("b.bin")), local)),
                 std::nullopt);
        // Only the source file remains; neither call wrote anything beside it.
        QCOMPARE(QDir(workingDirectory.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("sent.jpg")});
        // The download was refused before any request went out.
        QCOMPARE(m_server.requests().size(), 0);
    }

    void onlyWebUrlsAreDownloaded_data()
    {
        QTest::addColumn<QString>("url");
        // Rows cover an empty URL, a file URL, another scheme, a path without scheme or host, and
        // http without a host.
        QTest::newRow("empty") << QString();
        QTest::newRow("local file") << QStringLiteral("file:///etc/passwd");
        QTest::newRow("ftp") << QStringLiteral("ftp://cdn.example/a.mp4");
        QTest::newRow("relative path") << QStringLiteral("/media/files/a.mp4");
        QTest::newRow("no host") << QStringLiteral("http:///etc/passwd");
    }

    void onlyWebUrlsAreDownloaded()
    {
        QFETCH(QString, url);
        QCOMPARE(download(url), std::optional<QString>());
        QCOMPARE(allFiles(), QStringList());
        QCOMPARE(m_server.requests().size(), 0);
    }

    void pathTricksStayInsideTheFolder()
    {
        // The double decodes the name to "../../escape.bin" and serves it.
        const std::optional<QString> path = download(fileUrl(QStringLiteral("..%2F..%2Fescape.bin")));
        QVERIFY(path.has_value());
        QCOMPARE(QFileInfo(*path).absolutePath(), QDir(cacheFolder()).absolutePath());
        QCOMPARE(readAll(*path), QByteArray("file ../../escape.bin"));
        // The cache file is the only file written anywhere in the temporary folder.
        QCOMPARE(allFiles(), QStringList{QDir(m_dir->path()).relativeFilePath(*path)});
    }

    void longUrlsWithACommonStartKeepTheirOwnFiles()
    {
        // 100 shared characters put both URLs past maxEncodedUrlLength, so their hashed names must
        // still differ.
        const QString common = QString(100, QLatin1Char('x'));
        const std::optional<QString> first = download(fileUrl(common + QStringLiteral("-1.bin")));
        const std::optional<QString> second = download(fileUrl(common + QStringLiteral("-2.bin")));
        QVERIFY(first && second);
        QVERIFY(*first != *second);
        QCOMPARE(readAll(*first), "file " + common.toLatin1() + "-1.bin");
        QCOMPARE(readAll(*second), "file " + common.toLatin1() + "-2.bin");
    }

    void concurrentDownloadsOfOneUrlShareOneCompleteFile()
    {
        const QString url = fileUrl(QStringLiteral("same.bin"));
        // Both requests are answered, each after 200 ms, so the two downloads overlap.
        m_server.setNextAnswer({.path = QStringLiteral("/media/files/same.bin"),
                                .status = 200,
                                .raw = QStringLiteral("complete body"),
                                .delayMs = 200,
                                .times = 2});
        std::optional<QString> first;
        std::optional<QString> second;
        int done = 0;
        // The values are taken as parameters and not as captures: a coroutine lambda's captures
        // die with the temporary lambda while the task is suspended, but parameters are copied
        // into the coroutine frame.
        auto fetch = [](MediaFileCacheService *cache, QString address, std::optional<QString> *result,
                        int *finished) -> QCoro::Task<> {
            *result = co_await cache->getOrDownload(address);
            ++*finished;
        };
        // Started without awaiting; the results land through pointers to locals that outlive both
        // tasks, because the line below waits for both.
        fetch(m_cache.get(), url, &first, &done);
        fetch(m_cache.get(), url, &second, &done);
        QTRY_COMPARE_WITH_TIMEOUT(done, 2, 10000);

        QVERIFY(first.has_value());
        QCOMPARE(first, second);
        QCOMPARE(readAll(*first), QByteArray("complete body"));
        // No half-written files are left under other names.
        QCOMPARE(QDir(cacheFolder()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }

    void storesLocalFiles()
    {
        const QString local = m_dir->filePath(QStringLiteral("sent.jpg"));
        QFile file(local);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("my picture");
        file.close();
        const QString url = fileUrl(QStringLiteral("uploaded.jpg"));

        // The stored path takes its extension from the URL, not from the local file's name.
        const std::optional<QString> stored = QCoro::waitFor(m_cache->storeFromLocalFile(url, local));
        QVERIFY(stored.has_value());
        QVERIFY(stored->endsWith(QStringLiteral(".jpg")));
        QCOMPARE(readAll(*stored), QByteArray("my picture"));
        // The source is copied and not moved.
        QVERIFY(QFileInfo::exists(local));

        // Already cached: kept as it is, and no download needed.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("changed");
        file.close();
        QCOMPARE(QCoro::waitFor(m_cache->storeFromLocalFile(url, local)), stored);
        QCOMPARE(readAll(*stored), QByteArray("my picture"));
        // A stored file also serves getOrDownload, with no request.
        QCOMPARE(download(url), stored);
        QCOMPARE(m_server.requests().size(), 0);
    }

    void storeRefusesMissingInput_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("local");
        // The "no url" row uses a file that is never created, so only the missing URL is certain
        // to matter.
        QTest::newRow("no url") << QString() << QStringLiteral("sent.jpg");
        QTest::newRow("no path") << QStringLiteral("https://cdn.example/a.jpg") << QString();
        QTest::newRow("no such file")
            << QStringLiteral("https://cdn.example/a.jpg") << QStringLiteral("gone.jpg");
        QTest::newRow("a folder") << QStringLiteral("https://cdn.example/a.jpg") << QStringLiteral("folder");
    }

    void storeRefusesMissingInput()
    {
        QFETCH(QString, url);
        QFETCH(QString, local);
        // Made in every row; only the "folder" row points at it, and allFiles ignores folders.
        QDir(m_dir->path()).mkdir(QStringLiteral("folder"));
        // Relative names are resolved inside the temporary folder; an empty name stays empty to
        // test an empty path.
        const QString path = local.isEmpty() ? QString() : m_dir->filePath(local);
        QCOMPARE(QCoro::waitFor(m_cache->storeFromLocalFile(url, path)), std::optional<QString>());
        QCOMPARE(allFiles(), QStringList());
    }

    // Past its budget the cache drops the files used least recently. A hit counts as a use, and
    // the order outlives a restart: a, used last in an earlier run two hours ago, is hit after
    // the restart, so b (an hour ago) goes when c comes.
    void evictsTheLeastRecentlyUsedPastItsBudget()
    {
        // Two 1000-byte files fit in 2500 bytes; a third one brings the total to 3000 and forces
        // one eviction.
        const qint64 budget = 2500;
        m_cache = std::make_unique<MediaFileCacheService>(m_network, cacheFolder(), budget);
        const std::optional<QString> a = storeKilobyte(QStringLiteral("a.bin"));
        const std::optional<QString> b = storeKilobyte(QStringLiteral("b.bin"));
        QVERIFY(a && b);
        QVERIFY(lastUsed(a, 2));
        QVERIFY(lastUsed(b, 1));

        // A new service over the same folder stands for the restart; it learns the last uses from
        // the file times.
        m_cache = std::make_unique<MediaFileCacheService>(m_network, cacheFolder(), budget);
        QCOMPARE(download(fileUrl(QStringLiteral("a.bin"))), a);
        // The 3000 bytes exceed 2500: b is now the least recently used, since a was just hit.
        const std::optional<QString> c = storeKilobyte(QStringLiteral("c.bin"));
        QVERIFY(c);
        QVERIFY(QFile::exists(*a));
        QVERIFY(!QFile::exists(*b));
        QVERIFY(QFile::exists(*c));
        // The hit needed no download.
        QCOMPARE(m_server.requests(QStringLiteral("/media/files/a.bin")).size(), 0);

        // A download past the budget evicts too, never the file it just placed.
        const std::optional<QString> d =
            download(m_server.baseUrl() + QStringLiteral("/media/sized/1000/d.bin"));
        QVERIFY(d);
        QVERIFY(QFile::exists(*d));
        // QDir::Files without Hidden counts only complete entries; two remain, d among them.
        QCOMPARE(QDir(cacheFolder()).entryList(QDir::Files).size(), 2);
    }

    // A file that a page shows or plays stays while it is open, however long ago it was used:
    // the next least recently used one goes instead. Closed, it is an ordinary file again.
    void keepsOpenFilesPastItsBudget()
    {
        const qint64 budget = 2500;
        m_cache = std::make_unique<MediaFileCacheService>(m_network, cacheFolder(), budget);
        const std::optional<QString> shown = storeKilobyte(QStringLiteral("shown.jpg"));
        const std::optional<QString> older = storeKilobyte(QStringLiteral("older.jpg"));
        QVERIFY(shown && older);
        // shown is the oldest at three hours, so without its open mark it would be evicted first.
        QVERIFY(lastUsed(shown, 3));
        QVERIFY(lastUsed(older, 2));
        // Two marks: the file stays protected until it has been closed twice, as the later steps
        // show.
        m_cache->markOpen(*shown);
        m_cache->markOpen(*shown);

        // 3000 bytes past 2500: older is dropped instead of the open shown.
        QVERIFY(storeKilobyte(QStringLiteral("c.jpg")));
        QVERIFY(QFile::exists(*shown));
        QVERIFY(!QFile::exists(*older));

        // Still open once.
        m_cache->markClosed(*shown);
        // One open mark is still left, so another file is dropped instead.
        QVERIFY(storeKilobyte(QStringLiteral("d.jpg")));
        QVERIFY(QFile::exists(*shown));

        m_cache->markClosed(*shown);
        // The count is now zero and shown is the least recently used, so it goes.
        QVERIFY(storeKilobyte(QStringLiteral("e.jpg")));
        QVERIFY(!QFile::exists(*shown));
        QCOMPARE(QDir(cacheFolder()).entryList(QDir::Files).size(), 2);
    }

    // Part files that a killed program left go when the cache starts; complete files stay, and
    // a download after the start works as ever.
    void removesPartFilesAtStart()
    {
        // The folder exists with files in it before the cache is created.
        QVERIFY(QDir().mkpath(cacheFolder()));
        const QString complete = QDir(cacheFolder()).filePath(QStringLiteral("done.jpg"));
        const QStringList parts{
            QDir(cacheFolder()).filePath(QStringLiteral("a.jpg.part-00000000deadbeef")),
            QDir(cacheFolder()).filePath(QStringLiteral(".hidden.part-0123456789abcdef"))};
        // Each QFile closes when its loop pass ends, so the files are complete before the cache
        // starts.
        for (const QString &path : QStringList{complete} + parts) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(100, 'x'));
        }
        // The cleanup happens when the service is built.
        m_cache = std::make_unique<MediaFileCacheService>(m_network, cacheFolder());
        QVERIFY(download(fileUrl(QStringLiteral("clip.MP4"))));
        for (const QString &path : parts)
            QVERIFY2(!QFile::exists(path), qPrintable(path));
        QVERIFY(QFile::exists(complete));
        // done.jpg plus the clip just downloaded; hidden files are counted, so a surviving part
        // file would show.
        QCOMPARE(QDir(cacheFolder()).entryList(QDir::Files | QDir::Hidden).size(), 2);
    }

    // Pictures and voice messages up to the small size are fetched ahead; files, videos, audio
    // files and larger media wait for a tap.
    void primesOnlySmallPicturesAndVoice_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("primed");
        // -1 becomes an empty optional in the test below, meaning the size is unknown.
        const qint64 unknown = -1;
        QTest::newRow("picture") << "image" << qint64(200'000) << true;
        QTest::newRow("picture of unknown size") << "image" << unknown << true;
        // One byte past primeMaxBytes is too large to prime.
        QTest::newRow("large picture") << "image" << MediaFileCacheService::primeMaxBytes + 1 << false;
        QTest::newRow("voice") << "voice" << qint64(40'000) << true;
        // Only images and voice are primed, whatever their size.
        QTest::newRow("file") << "file" << qint64(1000) << false;
        QTest::newRow("video") << "video" << qint64(1000) << false;
        QTest::newRow("audio file") << "audio" << qint64(1000) << false;
    }

    void primesOnlySmallPicturesAndVoice()
    {
        QFETCH(QString, type);
        QFETCH(qint64, size);
        // Negative sizes turn into an unknown size; QTEST compares the result with the "primed"
        // column.
        QTEST(MediaFileCacheService::primesAhead(type, size < 0 ? std::nullopt : std::optional(size)),
              "primed");
    }

    // A prime stops past the small size even when the size was not known before.
    void primeStopsPastItsSize()
    {
        // Without an announced size the prime must count bytes and stop one byte past
        // primeMaxBytes.
        const QString url = m_server.baseUrl() + QStringLiteral("/media/sized/%1/big.jpg?unannounced")
                                                     .arg(MediaFileCacheService::primeMaxBytes + 1);
        // This test object is passed as the prime's context; a stopped prime yields no path and no
        // file.
        QCOMPARE(QCoro::waitFor(m_cache->prime(url, this)), std::nullopt);
        QCOMPARE(allFiles(), QStringList());
    }
};

// Creates the application object, which the event loop used by QCoro::waitFor needs.
QTEST_MAIN(TestMediaCache)
#include "tst_media_cache.moc"
