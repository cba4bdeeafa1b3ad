#include "services/media/media_file_cache_service.h"
#include "test_server.h"

#include <QCoroTask>
#include <QDir>
#include <QDirIterator>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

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
    TestServer m_server;
    QNetworkAccessManager m_network;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MediaFileCacheService> m_cache;

    QString cacheFolder() const { return m_dir->filePath(QStringLiteral("data/chat_media_cache")); }
    QString fileUrl(const QString &name) const { return m_server.baseUrl() + u"/media/files/"_qs + name; }

    // Every file below the temporary folder, relative to it.
    QStringList allFiles() const
    {
        QStringList files;
        QDirIterator it(m_dir->path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QDir(m_dir->path()).relativeFilePath(it.next());
        files.sort();
        return files;
    }

    std::optional<QString> download(const QString &url)
    {
        return QCoro::waitFor(m_cache->getOrDownload(url));
    }

private slots:
    void initTestCase() { QVERIFY2(m_server.start(), qPrintable(m_server.errorText())); }

    void init()
    {
        m_server.reset();
        m_dir = std::make_unique<QTemporaryDir>();
        m_cache = std::make_unique<MediaFileCacheService>(m_network, cacheFolder());
    }

    // The file routes refuse an Authorization header: none may go out with a download.
    void cleanup() { QCOMPARE(m_server.contractFailures(), QJsonArray()); }

    void fileNames_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("extension");

        QTest::newRow("capitals and a query") << u"https://cdn.example/v/clip.MP4?x=1"_qs << u".mp4"_qs;
        QTest::newRow("fragment") << u"https://cdn.example/a/photo.jpeg#top"_qs << u".jpeg"_qs;
        QTest::newRow("last extension only") << u"https://cdn.example/a.tar.gz"_qs << u".gz"_qs;
        QTest::newRow("nine letters") << u"https://cdn.example/a.abcdefghi"_qs << u".abcdefghi"_qs;
        QTest::newRow("ten letters is too long") << u"https://cdn.example/a.abcdefghij"_qs << QString();
        QTest::newRow("no extension") << u"https://cdn.example/media/12345"_qs << QString();
        QTest::newRow("dot in a folder only") << u"https://cdn.example/v1.2/file"_qs << QString();
        QTest::newRow("hidden file") << u"https://cdn.example/.mp4"_qs << QString();
        QTest::newRow("a dash is no extension letter") << u"https://cdn.example/a.p-g"_qs << QString();
        QTest::newRow("encoded slash ends the name") << u"https://cdn.example/a.mp4%2F..%2Fx"_qs << QString();
        QTest::newRow("encoded letters") << u"https://cdn.example/a.m%34a"_qs << u".m4a"_qs;
        QTest::newRow("no url") << u"::::"_qs << QString();
    }

    void fileNames()
    {
        QFETCH(QString, url);
        QFETCH(QString, extension);
        QCOMPARE(MediaFileCacheService::extensionFromUrl(url), extension);

        const QString name = MediaFileCacheService::fileNameForUrl(url);
        QVERIFY(name.endsWith(extension));
        const QString stem = name.left(name.size() - extension.size());
        QCOMPARE(stem.toLatin1(),
                 url.toUtf8().toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
        QVERIFY(!name.contains(QLatin1Char('/')));
    }

    void longUrlsGetTheirOwnHashedNames()
    {
        const QString start = u"https://cdn.example/"_qs + QString(100, QLatin1Char('a'));
        const QString first = MediaFileCacheService::fileNameForUrl(start + u"1.mp4"_qs);
        const QString second = MediaFileCacheService::fileNameForUrl(start + u"2.mp4"_qs);
        QVERIFY(first != second);
        QCOMPARE(first.size(), 43 + 4);
        QVERIFY(first.endsWith(u".mp4"_qs));
        QVERIFY(first.size() <= MediaFileCacheService::maxEncodedUrlLength + 10);
    }

    void downloadsOnceAndKeepsTheFile()
    {
        const QString url = fileUrl(u"clip.MP4?x=1"_qs);
        const std::optional<QString> path = download(url);
        QVERIFY(path.has_value());
        QVERIFY(path->endsWith(u".mp4"_qs));
        QCOMPARE(QFileInfo(*path).absolutePath(), QDir(cacheFolder()).absolutePath());
        QCOMPARE(readAll(*path), QByteArray("file clip.MP4"));

        QCOMPARE(download(url), path);
        QCOMPARE(m_server.requests(u"/media/files/clip.MP4"_qs).size(), 1);
    }

    void failedDownloadsLeaveNothing_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("404") << u"/media/files/missing.mp4"_qs;
        QTest::newRow("server error") << u"/media/files/broken.mp4"_qs;
        QTest::newRow("nobody listening") << u"http://127.0.0.1:1/a.mp4"_qs;
    }

    void failedDownloadsLeaveNothing()
    {
        QFETCH(QString, url);
        if (url.startsWith(QLatin1Char('/')))
            url = m_server.baseUrl() + url;
        m_server.setNextAnswer({.path = u"/media/files/broken.mp4"_qs, .status = 500, .raw = u"kaputt"_qs});
        QCOMPARE(download(url), std::optional<QString>());
        QCOMPARE(allFiles(), QStringList());
    }

    void onlyWebUrlsAreDownloaded_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("empty") << QString();
        QTest::newRow("local file") << u"file:///etc/passwd"_qs;
        QTest::newRow("ftp") << u"ftp://cdn.example/a.mp4"_qs;
        QTest::newRow("relative path") << u"/media/files/a.mp4"_qs;
        QTest::newRow("no host") << u"http:///etc/passwd"_qs;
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
        const std::optional<QString> path = download(fileUrl(u"..%2F..%2Fescape.bin"_qs));
        QVERIFY(path.has_value());
        QCOMPARE(QFileInfo(*path).absolutePath(), QDir(cacheFolder()).absolutePath());
        QCOMPARE(readAll(*path), QByteArray("file ../../escape.bin"));
        QCOMPARE(allFiles(), QStringList{QDir(m_dir->path()).relativeFilePath(*path)});
    }

    void longUrlsWithACommonStartKeepTheirOwnFiles()
    {
        const QString common = QString(100, QLatin1Char('x'));
        const std::optional<QString> first = download(fileUrl(common + u"-1.bin"_qs));
        const std::optional<QString> second = download(fileUrl(common + u"-2.bin"_qs));
        QVERIFY(first && second);
        QVERIFY(*first != *second);
        QCOMPARE(readAll(*first), "file " + common.toLatin1() + "-1.bin");
        QCOMPARE(readAll(*second), "file " + common.toLatin1() + "-2.bin");
    }

    void concurrentDownloadsOfOneUrlShareOneCompleteFile()
    {
        const QString url = fileUrl(u"same.bin"_qs);
        m_server.setNextAnswer({.path = u"/media/files/same.bin"_qs,
                                .status = 200,
                                .raw = u"complete body"_qs,
                                .delayMs = 200,
                                .times = 2});
        std::optional<QString> first;
        std::optional<QString> second;
        int done = 0;
        auto fetch = [](MediaFileCacheService *cache, QString address, std::optional<QString> *result,
                        int *finished) -> QCoro::Task<> {
            *result = co_await cache->getOrDownload(address);
            ++*finished;
        };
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
        const QString local = m_dir->filePath(u"sent.jpg"_qs);
        QFile file(local);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("my picture");
        file.close();
        const QString url = fileUrl(u"uploaded.jpg"_qs);

        const std::optional<QString> stored = QCoro::waitFor(m_cache->storeFromLocalFile(url, local));
        QVERIFY(stored.has_value());
        QVERIFY(stored->endsWith(u".jpg"_qs));
        QCOMPARE(readAll(*stored), QByteArray("my picture"));
        QVERIFY(QFileInfo::exists(local));

        // Already cached: kept as it is, and no download needed.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("changed");
        file.close();
        QCOMPARE(QCoro::waitFor(m_cache->storeFromLocalFile(url, local)), stored);
        QCOMPARE(readAll(*stored), QByteArray("my picture"));
        QCOMPARE(download(url), stored);
        QCOMPARE(m_server.requests().size(), 0);
    }

    void storeRefusesMissingInput_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("local");
        QTest::newRow("no url") << QString() << u"sent.jpg"_qs;
        QTest::newRow("no path") << u"https://cdn.example/a.jpg"_qs << QString();
        QTest::newRow("no such file") << u"https://cdn.example/a.jpg"_qs << u"gone.jpg"_qs;
        QTest::newRow("a folder") << u"https://cdn.example/a.jpg"_qs << u"folder"_qs;
    }

    void storeRefusesMissingInput()
    {
        QFETCH(QString, url);
        QFETCH(QString, local);
        QDir(m_dir->path()).mkdir(u"folder"_qs);
        const QString path = local.isEmpty() ? QString() : m_dir->filePath(local);
        QCOMPARE(QCoro::waitFor(m_cache->storeFromLocalFile(url, path)), std::optional<QString>());
        QCOMPARE(allFiles(), QStringList());
    }
};

QTEST_MAIN(TestMediaCache)
#include "tst_media_cache.moc"
