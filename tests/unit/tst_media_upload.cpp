/*
 * Tests MediaUploadService and MultipartUpload against TestServer. It covers how upload answers
 * become Upload results or error texts, what the multipart request carries, and refusing to send
 * without a token or along a redirect to another host. It also covers typing picked files by
 * extension, image size and preview data, shrinking large picked images, and transcoding video and
 * voice with cleanup of the work folder. The rest covers voice uploads run one at a time and the
 * timeout and cancellation paths of MultipartUpload. init builds fresh preferences holding the
 * token, a picker, a transcoder and a service over a new AppServer for every test.
 */
#include "api/app_server.h"
#include "api/multipart_upload.h"
#include "api/session_refusal.h"
#include "fake_media_picker.h"
#include "fake_transcoder.h"
#include "memory_preferences.h"
#include "services/media/media_upload_service.h"
#include "test_server.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Stored under "chat_jwt" in init; the upload must carry it as a bearer token.
const QString token = QStringLiteral("test-token-alice");
const QString uploadPath = QStringLiteral("/api/media/upload");

// Lower-case hex, the form in which the server double records each uploaded part's "sha256".
QString sha256Of(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestMediaUpload : public QObject
{
    Q_OBJECT
private:
    TestServer m_server;
    QNetworkAccessManager m_network;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MemoryPreferences> m_preferences;
    std::unique_ptr<FakeMediaPicker> m_picker;
    std::unique_ptr<FakeTranscoder> m_transcoder;
    // One road per service made, with the preferences of its test.
    std::vector<std::unique_ptr<AppServer>> m_appServers;
    std::unique_ptr<MediaUploadService> m_service;

    QString workFolder() const { return m_dir->filePath(QStringLiteral("work")); }

    // Aborts the whole run on a short write, since tests compare exact bytes and hashes.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir->filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    QString writeImage(const QString &name, QSize size, const char *format)
    {
        // A solid image of the given size, encoded in memory in the given format and written out.
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::darkRed);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, format);
        return writeFile(name, bytes);
    }

    // Qt writes no GIF; a header with the screen size and an empty image is all a reader needs.
    static QByteArray emptyGif(QSize size)
    {
        QByteArray gif("GIF89a");
        // Appends the low byte and then the high byte: 2000, which is 0x07D0, gives 0xD0 and then
        // 0x07.
        const auto le16 = [&gif](int value) { gif += char(value & 0xff), gif += char(value >> 8); };
        // The size is written once for the screen and again for the image itself.
        le16(size.width());
        le16(size.height());
        gif += QByteArray::fromHex("800000"
                                   "000000ffffff"
                                   "2c00000000");
        le16(size.width());
        le16(size.height());
        gif += QByteArray::fromHex("00"
                                   "02"
                                   "012c00"
                                   "3b");
        return gif;
    }

    const AppServer &appServer(const QString &baseUrl)
    {
        // Each AppServer reads its token from this test's preferences.
        m_appServers.push_back(std::make_unique<AppServer>(m_network, m_preferences.get(), baseUrl));
        return *m_appServers.back();
    }

    std::unique_ptr<MediaUploadService> makeService(const QString &baseUrl)
    {
        // Picker and transcoder are passed as raw pointers from the fixture, which owns them.
        return std::make_unique<MediaUploadService>(MediaUploadService::Dependencies{
            .server = appServer(baseUrl),
            .picker = m_picker.get(),
            .transcoder = m_transcoder.get(),
            .workFolder = workFolder(),
        });
    }

    // Warns instead of failing when the count is not one, so the caller's own comparison shows the
    // mismatch; with no upload it returns an empty object.
    QJsonObject onlyUpload()
    {
        const QJsonArray uploads = m_server.requests(uploadPath);
        if (uploads.size() != 1)
            qWarning() << "expected one upload, got" << uploads.size();
        return uploads.isEmpty() ? QJsonObject() : uploads.first().toObject();
    }

    QJsonObject uploadedFile(const QJsonObject &request)
    {
        // The double records the multipart "file" part under body.file, with filename, contentType
        // and sha256.
        return request.value(QLatin1StringView("body"))
            .toObject()
            .value(QLatin1StringView("file"))
            .toObject();
    }

    // Lists only files, so an emptied work folder compares equal to an empty list.
    QStringList workFiles() const { return QDir(workFolder()).entryList(QDir::Files); }

private slots:
    void initTestCase() { QVERIFY2(m_server.start(), qPrintable(m_server.errorText())); }

    void init()
    {
        m_server.reset();
        m_dir = std::make_unique<QTemporaryDir>();
        m_preferences = std::make_unique<MemoryPreferences>();
        m_preferences->setString(QStringLiteral("chat_jwt"), token);
        m_picker = std::make_unique<FakeMediaPicker>();
        m_transcoder = std::make_unique<FakeTranscoder>();
        m_service = makeService(m_server.baseUrl());
    }

    void cleanup() { QCOMPARE(m_server.contractFailures(), QJsonArray()); }

    void answers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonValue>("body");
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("type");
        QTest::addColumn<std::optional<QString>>("fileName");
        QTest::addColumn<std::optional<qint64>>("fileSize");
        QTest::addColumn<std::optional<QString>>("mimeType");

        // Shorthand for an absent optional string in the rows below.
        const auto none = std::optional<QString>();
        // Only ok and url: the type falls back to "image", the kind this call uploads.
        QTest::newRow("ok and url alone")
            << 200 << QJsonValue(QJsonObject{{"ok", true}, {"url", "https://m/1.bin"}}) << QString()
            << QString() << "image" << none << std::optional<qint64>() << none;
        // 12.7 is cut to 12, and the type from the answer replaces the default.
        QTest::newRow("every field, server type wins")
            << 200
            << QJsonValue(QJsonObject{{"ok", true},
                                      {"url", "https://m/2.bin"},
                                      {"type", "file"},
                                      {"fileName", "a.bin"},
                                      {"fileSize", 12.7},
                                      {"mimeType", "application/octet-stream"}})
            << QString() << QString() << "file" << std::optional<QString>("a.bin")
            << std::optional<qint64>(12) << std::optional<QString>("application/octet-stream");
        QTest::newRow("null size is none")
            << 200
            << QJsonValue(QJsonObject{{"ok", true}, {"url", "https://m/3.bin"}, {"fileSize", QJsonValue()}})
            << QString() << QString() << "image" << none << std::optional<qint64>() << none;
        // A status of 200 with an invalid answer gives "Upload fehlgeschlagen: " followed by the
        // raw body.
        QTest::newRow("ok false") << 200 << QJsonValue()
                                  << QStringLiteral("{\"ok\":false,\"error\":\"voll\"}")
                                  << QStringLiteral(
                                         "Upload fehlgeschlagen: {\"ok\":false,\"error\":\"voll\"}")
                                  << QString() << none << std::optional<qint64>() << none;
        // "true" as a string is not the boolean true, so the answer counts as a failure.
        QTest::newRow("ok as text is not true")
            << 200 << QJsonValue() << QStringLiteral("{\"ok\":\"true\",\"url\":\"u\"}")
            << QStringLiteral("Upload fehlgeschlagen: {\"ok\":\"true\",\"url\":\"u\"}") << QString() << none
            << std::optional<qint64>() << none;
        QTest::newRow("ok without url") << 200 << QJsonValue() << QStringLiteral("{\"ok\":true}")
                                        << QStringLiteral("Upload fehlgeschlagen: {\"ok\":true}") << QString()
                                        << none << std::optional<qint64>() << none;
        QTest::newRow("not json") << 200 << QJsonValue() << QStringLiteral("<html>gateway</html>")
                                  << QStringLiteral("Upload fehlgeschlagen: <html>gateway</html>")
                                  << QString() << none << std::optional<qint64>() << none;
        QTest::newRow("a json list") << 200 << QJsonValue() << QStringLiteral("[true]")
                                     << QStringLiteral("Upload fehlgeschlagen: [true]") << QString() << none
                                     << std::optional<qint64>() << none;
        // Any other status gives "Server <status>: " followed by the body.
        QTest::newRow("too large") << 413 << QJsonValue() << QStringLiteral("Datei zu groß")
                                   << QStringLiteral("Server 413: Datei zu groß") << QString() << none
                                   << std::optional<qint64>() << none;
        // A 500 fails even when its body would be a valid answer.
        QTest::newRow("server error, ok true ignored")
            << 500 << QJsonValue() << QStringLiteral("{\"ok\":true,\"url\":\"u\"}")
            << QStringLiteral("Server 500: {\"ok\":true,\"url\":\"u\"}") << QString() << none
            << std::optional<qint64>() << none;
    }

    void answers()
    {
        QFETCH(int, status);
        QFETCH(QJsonValue, body);
        QFETCH(QString, raw);
        QFETCH(QString, error);
        QFETCH(QString, type);
        QFETCH(std::optional<QString>, fileName);
        QFETCH(std::optional<qint64>, fileSize);
        QFETCH(std::optional<QString>, mimeType);

        // JSON rows use body and the others use raw, so malformed bodies reach the client as
        // written.
        m_server.setNextAnswer(
            {.method = "POST", .path = uploadPath, .status = status, .body = body, .raw = raw});
        // A text file is uploaded as an image; it cannot be decoded, so no size or preview is
        // added.
        const QString path = writeFile(QStringLiteral("notes.txt"), "not a picture");
        const MediaUploadService::Upload upload = QCoro::waitFor(m_service->uploadImageAtPath(path));

        QCOMPARE(upload.error(), error);
        // A result succeeds exactly when it has no error text.
        QCOMPARE(upload.ok(), error.isEmpty());
        if (upload.ok()) {
            QCOMPARE(upload.value().type, type);
            QCOMPARE(upload.value().fileName, fileName);
            QCOMPARE(upload.value().fileSize, fileSize);
            QCOMPARE(upload.value().mimeType, mimeType);
            // Not an image: no size and no preview.
            QCOMPARE(upload.value().mediaWidth, std::optional<int>());
            QCOMPARE(upload.value().mediaPreviewBase64, std::optional<QString>());
        }
        QCOMPARE(m_server.requests(uploadPath).size(), 1);
    }

    void requestCarriesTheFileAndOnlyTheToken()
    {
        // The CR LF and "--" inside the body could pass for a multipart boundary; the hash proves
        // the 13 bytes arrived unchanged (3 from hex plus 10).
        const QByteArray bytes = QByteArray::fromHex("0001ff") + "binary\r\n--";
        const QString path = writeFile(QStringLiteral("Photo.JPG"), bytes);

        const MediaUploadService::Upload upload = QCoro::waitFor(m_service->uploadImageAtPath(path));
        QVERIFY2(upload.ok(), qPrintable(upload.error()));

        const QJsonObject request = onlyUpload();
        const QJsonObject headers = request.value(QLatin1StringView("headers")).toObject();
        QCOMPARE(headers.value(QLatin1StringView("authorization")).toString(),
                 QStringLiteral("Bearer ") + token);
        QVERIFY(headers.value(QLatin1StringView("content-type"))
                    .toString()
                    .startsWith(QStringLiteral("multipart/form-data")));
        const QJsonObject file = uploadedFile(request);
        QCOMPARE(file.value(QLatin1StringView("filename")).toString(), QStringLiteral("Photo.JPG"));
        // The type comes from the upper-case ".JPG" extension.
        QCOMPARE(file.value(QLatin1StringView("contentType")).toString(), QStringLiteral("image/jpeg"));
        QCOMPARE(file.value(QLatin1StringView("sha256")).toString(), sha256Of(bytes));
        // The double answers with the stored file's address; it serves the same bytes.
        QVERIFY(upload.value().url.startsWith(m_server.baseUrl() + QStringLiteral("/media/uploads/")));
        QCOMPARE(upload.value().type, QStringLiteral("image"));
        QCOMPARE(upload.value().fileSize, std::optional<qint64>(bytes.size()));
    }

    void missingTokenSendsNothing_data()
    {
        QTest::addColumn<bool>("storeEmpty");
        // Rows: the key is removed, or it is stored empty; both count as having no token.
        QTest::newRow("no token") << false;
        QTest::newRow("empty token") << true;
    }

    void missingTokenSendsNothing()
    {
        QFETCH(bool, storeEmpty);
        m_preferences->remove(QStringLiteral("chat_jwt"));
        if (storeEmpty)
            m_preferences->setString(QStringLiteral("chat_jwt"), QString());
        const QString path = writeFile(QStringLiteral("a.mp3"), "x");
        // The pick succeeds, so the failure comes only from the missing token.
        m_picker->answers = {{path}};

        const MediaUploadService::PickedUpload upload = QCoro::waitFor(m_service->pickAndUploadAudio({}));
        QCOMPARE(upload.error(), QStringLiteral("Nicht eingeloggt (kein JWT)"));
        QCOMPARE(m_server.requests(uploadPath).size(), 0);
    }

    void uploadFollowsNoRedirectToAnotherServer()
    {
        QTcpServer elsewhere;
        QVERIFY(elsewhere.listen(QHostAddress(QStringLiteral("127.0.0.2"))));
        m_server.setNextAnswer(
            {.method = "POST",
             .path = uploadPath,
             .status = 307,
             .headers = {
                 {QStringLiteral("location"),
                  QStringLiteral("http://127.0.0.2:%1/api/media/upload").arg(elsewhere.serverPort())}}});

        const QString path = writeFile(QStringLiteral("a.png"), "x");
        const MediaUploadService::Upload upload = QCoro::waitFor(m_service->uploadImageAtPath(path));
        QCOMPARE(upload.error(), QStringLiteral("Weiterleitung zu einem anderen Server abgelehnt"));
        // Nothing connected to the other host; only the first POST was recorded.
        QVERIFY(!elsewhere.waitForNewConnection(0));
        QCOMPARE(m_server.requests(uploadPath).size(), 1);
    }

    void networkErrorPassesThrough()
    {
        QTcpServer closed;
        // Listening and then closing yields a port on which nothing listens.
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        m_service = makeService(QStringLiteral("http://127.0.0.1:%1").arg(port));

        const QString path = writeFile(QStringLiteral("a.png"), "x");
        const MediaUploadService::Upload upload = QCoro::waitFor(m_service->uploadImageAtPath(path));
        QVERIFY(!upload.ok());
        // The error text comes through from the network layer.
        QVERIFY2(upload.error().contains(QStringLiteral("refused")), qPrintable(upload.error()));
    }

    void pickedFilesAreTypedByExtension_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("mimeType");
        QTest::addColumn<QString>("type");

        // Only the last extension counts, in any case.
        QTest::newRow("last extension, capitals")
            << QStringLiteral("report.final.PDF") << QStringLiteral("application/pdf")
            << QStringLiteral("file");
        QTest::newRow("audio") << QStringLiteral("song.mp3") << QStringLiteral("audio/mpeg")
                               << QStringLiteral("audio");
        QTest::newRow("video") << QStringLiteral("clip.MOV") << QStringLiteral("video/quicktime")
                               << QStringLiteral("video");
        QTest::newRow("image") << QStringLiteral("pic.heic") << QStringLiteral("image/heic")
                               << QStringLiteral("image");
        QTest::newRow("word")
            << QStringLiteral("brief.docx")
            << QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document")
            << QStringLiteral("file");
        QTest::newRow("unknown extension")
            << QStringLiteral("data.xyz") << QStringLiteral("application/octet-stream")
            << QStringLiteral("file");
        QTest::newRow("no extension") << QStringLiteral("README")
                                      << QStringLiteral("application/octet-stream") << QStringLiteral("file");
        // A name without a dot has no extension, even if it spells one.
        QTest::newRow("a bare extension as name")
            << QStringLiteral("mp4") << QStringLiteral("application/octet-stream") << QStringLiteral("file");
        // A name that starts with a dot has no extension either.
        QTest::newRow("dot file") << QStringLiteral(".mp3") << QStringLiteral("application/octet-stream")
                                  << QStringLiteral("file");
    }

    void pickedFilesAreTypedByExtension()
    {
        QFETCH(QString, name);
        QFETCH(QString, mimeType);
        QFETCH(QString, type);
        const QString path = writeFile(name, "content");
        m_picker->answers = {{path}};
        QStringList picked;
        int requestsWhenPicked = -1;

        const MediaUploadService::PickedUpload upload =
            QCoro::waitFor(m_service->pickAndUploadFile([&](const QString &file) {
                picked.append(file);
                requestsWhenPicked = int(m_server.requests(uploadPath).size());
            }));

        QVERIFY2(upload.ok(), qPrintable(upload.error()));
        QVERIFY(upload.value().has_value());
        QCOMPARE(upload.value()->type, type);
        QCOMPARE(picked, QStringList{path});
        QCOMPARE(requestsWhenPicked, 0);
        QCOMPARE(m_picker->requests.size(), 1);
        // Each picker request records the kind asked for as its first element.
        QCOMPARE(m_picker->requests.first().first, MediaPicker::Kind::AnyFile);
        const QJsonObject file = uploadedFile(onlyUpload());
        QCOMPARE(file.value(QLatin1StringView("filename")).toString(), name);
        QCOMPARE(file.value(QLatin1StringView("contentType")).toString(), mimeType);
    }

    void fileNameCannotBreakOutOfItsQuotes()
    {
        // A quote and a line break in the name would end the quoted filename in the part header
        // and start a header line of its own.
        const QString path = writeFile(QStringLiteral("say \"hi\"\r\nX-Evil: 1.mp3"), "x");
        m_picker->answers = {{path}};

        const MediaUploadService::PickedUpload upload = QCoro::waitFor(m_service->pickAndUploadAudio({}));
        QVERIFY2(upload.ok(), qPrintable(upload.error()));
        const QJsonObject file = uploadedFile(onlyUpload());
        // These characters are percent-encoded: '"' becomes %22 and CR LF becomes %0D%0A; the rest
        // stays as written.
        QCOMPARE(file.value(QLatin1StringView("filename")).toString(),
                 QStringLiteral("say %22hi%22%0D%0AX-Evil: 1.mp3"));
        QCOMPARE(file.value(QLatin1StringView("contentType")).toString(), QStringLiteral("audio/mpeg"));
        QCOMPARE(upload.value()->type, QStringLiteral("audio"));
    }

    void cancelledPickIsNoFailure()
    {
        bool called = false;
        const auto onPicked = [&called](const QString &) { called = true; };
        // The fake has no answers, so each pick is cancelled: success with no upload, and the
        // callback is never called.
        QVERIFY(!QCoro::waitFor(m_service->pickAndUploadImage(onPicked)).value().has_value());
        QVERIFY(!QCoro::waitFor(m_service->pickAndUploadVideo(onPicked)).value().has_value());
        QVERIFY(!QCoro::waitFor(m_service->pickAndUploadAudio(onPicked)).value().has_value());
        QVERIFY(!QCoro::waitFor(m_service->pickAndUploadFile(onPicked)).value().has_value());
        QCOMPARE(QCoro::waitFor(m_service->pickImagesFromGallery()), QStringList());
        QVERIFY(!called);
        QCOMPARE(m_server.requests(uploadPath).size(), 0);
    }

    void missingPickerFails()
    {
        // The service keeps running without a picker; picks then fail with a text naming
        // "media_picker".
        m_picker.reset();
        const MediaUploadService::PickedUpload upload = QCoro::waitFor(m_service->pickAndUploadFile({}));
        QVERIFY(!upload.ok());
        QVERIFY(upload.error().contains(QStringLiteral("media_picker")));
        QCOMPARE(QCoro::waitFor(m_service->pickImagesFromGallery()), QStringList());
    }

    void imageMeta_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("preview");

        // The preview is at most 48 wide and keeps the aspect ratio: 4000/48 is about 83.3, and
        // 3000 divided by that is 36.
        QTest::newRow("large") << QSize(4000, 3000) << QSize(48, 36);
        // Narrower images are not enlarged, and the height is not limited.
        QTest::newRow("narrow keeps its width") << QSize(30, 200) << QSize(30, 200);
        QTest::newRow("exactly 48") << QSize(48, 10) << QSize(48, 10);
    }

    void imageMeta()
    {
        QFETCH(QSize, size);
        QFETCH(QSize, preview);
        const QString path = writeImage(QStringLiteral("shot.png"), size, "PNG");

        const MediaUploadService::Upload upload = QCoro::waitFor(m_service->uploadImageAtPath(path));
        QVERIFY2(upload.ok(), qPrintable(upload.error()));
        QCOMPARE(upload.value().mediaWidth, std::optional<int>(size.width()));
        QCOMPARE(upload.value().mediaHeight, std::optional<int>(size.height()));
        QVERIFY(upload.value().mediaPreviewBase64.has_value());
        const QByteArray jpeg = QByteArray::fromBase64(upload.value().mediaPreviewBase64->toLatin1());
        // FF D8 is the start marker of every JPEG stream.
        QVERIFY(jpeg.startsWith("\xff\xd8"));
        QCOMPARE(QImage::fromData(jpeg, "JPEG").size(), preview);
        // Standard Base64 with its padding, not the URL-safe form.
        QCOMPARE(upload.value().mediaPreviewBase64->toLatin1(), jpeg.toBase64());
        // The content type follows the ".png" extension.
        QCOMPARE(uploadedFile(onlyUpload()).value(QLatin1StringView("contentType")).toString(),
                 QStringLiteral("image/png"));
    }

    void pickerLimits_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QSize>("expected");
        QTest::addColumn<bool>("copied");

        // The longest side is capped at 1600: 2000x1000 is scaled by 0.8 to 1600x800.
        QTest::newRow("wide jpeg") << QStringLiteral("wide.JPG") << QSize(2000, 1000) << QByteArray("JPEG")
                                   << QSize(1600, 800) << true;
        // 3200 tall is halved, so 900 becomes 450.
        QTest::newRow("tall png") << QStringLiteral("tall.png") << QSize(900, 3200) << QByteArray("PNG")
                                  << QSize(450, 1600) << true;
        // Already within 1600: the original path is returned and no copy is made.
        QTest::newRow("small jpeg") << QStringLiteral("small.jpg") << QSize(1600, 1200) << QByteArray("JPEG")
                                    << QSize(1600, 1200) << false;
        // GIF files are never resized or copied, whatever their size.
        QTest::newRow("large gif stays") << QStringLiteral("anim.gif") << QSize(2000, 2000)
                                         << QByteArray("GIF") << QSize(2000, 2000) << false;
    }

    void pickerLimits()
    {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        QFETCH(QByteArray, format);
        QFETCH(QSize, expected);
        QFETCH(bool, copied);
        const QString path =
            format == "GIF" ? writeFile(name, emptyGif(size)) : writeImage(name, size, format.constData());
        const QByteArray original = readAll(path);
        m_picker->answers = {{path}};

        const QStringList paths = QCoro::waitFor(m_service->pickImagesFromGallery());
        QCOMPARE(paths.size(), 1);
        QCOMPARE(m_picker->requests.first(), qMakePair(MediaPicker::Kind::Image, true));
        // A resized image comes back as a new path and an unchanged one as the original path.
        QCOMPARE(paths.first() != path, copied);
        if (copied) {
            // The copy keeps the original name and lies in the work folder.
            QCOMPARE(QFileInfo(paths.first()).dir().absolutePath(), QDir(workFolder()).absolutePath());
            QCOMPARE(QFileInfo(paths.first()).fileName(), name);
        }
        QImageReader reader(paths.first());
        QCOMPARE(reader.format(), format.toLower());
        QCOMPARE(reader.size(), expected);
        // The user's own file is never changed.
        QCOMPARE(readAll(path), original);
        if (copied && format == "JPEG") {
            // Quality 85, well above the 25 of the previews: the copy is far from tiny.
            QVERIFY(QFileInfo(paths.first()).size() > 10000);
        }
    }

    void pickAndUploadImageSendsTheShrunkCopy()
    {
        // 3200x2400 is scaled by one half to 1600x1200.
        const QString path = writeImage(QStringLiteral("big.jpg"), QSize(3200, 2400), "JPEG");
        m_picker->answers = {{path}};
        QString picked;

        const MediaUploadService::PickedUpload upload =
            QCoro::waitFor(m_service->pickAndUploadImage([&picked](const QString &file) { picked = file; }));

        QVERIFY2(upload.ok(), qPrintable(upload.error()));
        QVERIFY(picked.startsWith(workFolder()));
        QCOMPARE(upload.value()->type, QStringLiteral("image"));
        QCOMPARE(upload.value()->mediaWidth, std::optional<int>(1600));
        QCOMPARE(upload.value()->mediaHeight, std::optional<int>(1200));
        const QJsonObject file = uploadedFile(onlyUpload());
        QCOMPARE(file.value(QLatin1StringView("filename")).toString(), QStringLiteral("big.jpg"));
        // The hash of the picked copy shows that the shrunk copy, not the original, was uploaded.
        QCOMPARE(file.value(QLatin1StringView("sha256")).toString(), sha256Of(readAll(picked)));
        // The picked copy stays for the conversation to show.
        QVERIFY(QFileInfo::exists(picked));
    }

    void videoIsTranscodedBeforeUpload_data()
    {
        QTest::addColumn<bool>("transcodes");
        QTest::addColumn<int>("status");
        QTest::newRow("transcoded") << true << 200;
        QTest::newRow("transcoding fails") << false << 200;
        QTest::newRow("upload refused") << true << 500;
    }

    void videoIsTranscodedBeforeUpload()
    {
        QFETCH(bool, transcodes);
        QFETCH(int, status);
        // When it fails, the original is uploaded in its place.
        m_transcoder->succeed = transcodes;
        if (status != 200)
            m_server.setNextAnswer(
                {.method = "POST", .path = uploadPath, .status = status, .raw = QStringLiteral("kaputt")});
        // The fake writes "transcoded:" followed by the input, which the hash check below relies
        // on.
        const QByteArray original("original video bytes");
        const QString path = writeFile(QStringLiteral("Holiday Clip.MOV"), original);
        m_picker->answers = {{path}};
        QStringList picked;

        const MediaUploadService::PickedUpload upload =
            QCoro::waitFor(m_service->pickAndUploadVideo([&picked](const QString &file) { picked << file; }));

        QCOMPARE(picked, QStringList{path});
        QCOMPARE(m_picker->requests.first(), qMakePair(MediaPicker::Kind::Video, false));
        // Called once in every row, including the one where transcoding fails.
        QCOMPARE(m_transcoder->calls.size(), 1);
        const QStringList arguments = m_transcoder->calls.first();
        const QString output = FakeTranscoder::outputOf(arguments);
        QCOMPARE(arguments, MediaUploadService::videoTranscodeArguments(path, output));
        // The output is "vc_", thirteen digits and ".mp4", inside the work folder.
        QVERIFY2(QRegularExpression(QStringLiteral("^vc_\\d{13}\\.mp4$"))
                     .match(QFileInfo(output).fileName())
                     .hasMatch(),
                 qPrintable(output));
        QCOMPARE(QFileInfo(output).dir().absolutePath(), QDir(workFolder()).absolutePath());

        const QJsonObject file = uploadedFile(onlyUpload());
        // On success the converted file goes up as video/mp4; otherwise the original goes up with
        // its own name and type.
        if (transcodes) {
            QCOMPARE(file.value(QLatin1StringView("filename")).toString(), QFileInfo(output).fileName());
            QCOMPARE(file.value(QLatin1StringView("contentType")).toString(), QStringLiteral("video/mp4"));
            QCOMPARE(file.value(QLatin1StringView("sha256")).toString(), sha256Of("transcoded:" + original));
        } else {
            QCOMPARE(file.value(QLatin1StringView("filename")).toString(),
                     QStringLiteral("Holiday Clip.MOV"));
            QCOMPARE(file.value(QLatin1StringView("contentType")).toString(),
                     QStringLiteral("video/quicktime"));
            QCOMPARE(file.value(QLatin1StringView("sha256")).toString(), sha256Of(original));
        }
        // A server failure surfaces as "Server 500: " followed by the body.
        QCOMPARE(upload.ok(), status == 200);
        if (upload.ok())
            QCOMPARE(upload.value()->type, QStringLiteral("video"));
        else
            QCOMPARE(upload.error(), QStringLiteral("Server 500: kaputt"));
        // The copy is gone whatever the outcome; the user's own file stays.
        QCOMPARE(workFiles(), QStringList());
        QCOMPARE(readAll(path), original);
    }

    void voiceIsTranscodedBeforeUpload_data()
    {
        QTest::addColumn<bool>("transcodes");
        QTest::newRow("transcoded") << true;
        QTest::newRow("transcoding fails") << false;
    }

    void voiceIsTranscodedBeforeUpload()
    {
        QFETCH(bool, transcodes);
        m_transcoder->succeed = transcodes;
        const QString path = writeFile(QStringLiteral("recording.wav"), "pcm");

        const MediaUploadService::Upload upload = QCoro::waitFor(m_service->uploadVoice(path));

        QVERIFY2(upload.ok(), qPrintable(upload.error()));
        QCOMPARE(upload.value().type, QStringLiteral("voice"));
        // value(0) gives an empty list instead of failing when no call was made.
        const QString output = FakeTranscoder::outputOf(m_transcoder->calls.value(0));
        QCOMPARE(m_transcoder->calls.value(0), MediaUploadService::voiceTranscodeArguments(path, output));
        // Voice output is "ac_", thirteen digits and ".m4a".
        QVERIFY2(QRegularExpression(QStringLiteral("^ac_\\d{13}\\.m4a$"))
                     .match(QFileInfo(output).fileName())
                     .hasMatch(),
                 qPrintable(output));
        // When transcoding fails, the recording goes up under its own name.
        const QString sentName = transcodes ? QFileInfo(output).fileName() : QStringLiteral("recording.wav");
        QCOMPARE(uploadedFile(onlyUpload()).value(QLatin1StringView("filename")).toString(), sentName);
        // The result's file name is the name that was actually sent.
        QCOMPARE(upload.value().fileName, std::optional<QString>(sentName));
        QCOMPARE(workFiles(), QStringList());
        QVERIFY(QFileInfo::exists(path));
    }

    void withoutTranscoderTheOriginalGoesUp()
    {
        // Without a transcoder the recording is uploaded unchanged.
        m_transcoder.reset();
        const QString path = writeFile(QStringLiteral("recording.m4a"), "aac");
        const MediaUploadService::Upload upload = QCoro::waitFor(m_service->uploadVoice(path));
        QVERIFY2(upload.ok(), qPrintable(upload.error()));
        QCOMPARE(uploadedFile(onlyUpload()).value(QLatin1StringView("filename")).toString(),
                 QStringLiteral("recording.m4a"));
    }

    void rawVoiceUploadsRunOneAtATime()
    {
        // Without transcoding the recording itself goes up, under the one name "voice.m4a".
        m_transcoder->succeed = false;
        const QByteArray first("first recording");
        const QByteArray second("second recording");
        // Only the first upload is delayed by 300 ms, which is long enough for the second to start
        // if the two were not run one at a time.
        m_server.setNextAnswer({.method = "POST",
                                .path = uploadPath,
                                .status = 200,
                                .body = QJsonObject{{"ok", true}, {"url", "https://m/first.m4a"}},
                                .delayMs = 300});

        // Both start as failures, so a run that never finishes fails the ok checks.
        MediaUploadService::Upload firstUpload =
            MediaUploadService::Upload::failure(QStringLiteral("pending"));
        MediaUploadService::Upload secondUpload =
            MediaUploadService::Upload::failure(QStringLiteral("pending"));
        bool firstDone = false;
        bool secondDone = false;
        // Parameters instead of captures, for the same reason as in the cache test: they are
        // copied into the coroutine frame.
        auto run = [](MediaUploadService *service, QByteArray bytes, MediaUploadService::Upload *result,
                      bool *done) -> QCoro::Task<> {
            *result = co_await service->uploadRawVoice(bytes);
            *done = true;
        };
        run(m_service.get(), first, &firstUpload, &firstDone);
        run(m_service.get(), second, &secondUpload, &secondDone);
        QTRY_VERIFY_WITH_TIMEOUT(firstDone && secondDone, 10000);

        QVERIFY2(firstUpload.ok(), qPrintable(firstUpload.error()));
        QVERIFY2(secondUpload.ok(), qPrintable(secondUpload.error()));
        QCOMPARE(firstUpload.value().url, QStringLiteral("https://m/first.m4a"));
        QCOMPARE(firstUpload.value().type, QStringLiteral("voice"));
        const QJsonArray uploads = m_server.requests(uploadPath);
        // Both go up under "voice.m4a"; the hashes in order show that the first file was not
        // overwritten by the second before it was sent.
        QCOMPARE(uploads.size(), 2);
        QCOMPARE(uploadedFile(uploads.at(0).toObject()).value(QLatin1StringView("filename")).toString(),
                 QStringLiteral("voice.m4a"));
        QCOMPARE(uploadedFile(uploads.at(1).toObject()).value(QLatin1StringView("filename")).toString(),
                 QStringLiteral("voice.m4a"));
        QCOMPARE(uploadedFile(uploads.at(0).toObject()).value(QLatin1StringView("sha256")).toString(),
                 sha256Of(first));
        QCOMPARE(uploadedFile(uploads.at(1).toObject()).value(QLatin1StringView("sha256")).toString(),
                 sha256Of(second));
        // Each raw recording's work file is removed after its upload.
        QCOMPARE(workFiles(), QStringList());
    }

    void rawVoiceFailures()
    {
        m_server.setNextAnswer(
            {.method = "POST", .path = uploadPath, .status = 401, .raw = QStringLiteral("abgelaufen")});
        QCOMPARE(QCoro::waitFor(m_service->uploadRawVoice("x")).error(),
                 QStringLiteral("Server 401: abgelaufen"));

        // A work folder that cannot be created: nothing to upload from.
        const QString blocker = writeFile(QStringLiteral("blocker"), "file, not folder");
        // Built without a picker or transcoder; only the server and the blocked folder matter
        // here.
        m_service = std::make_unique<MediaUploadService>(MediaUploadService::Dependencies{
            .server = appServer(m_server.baseUrl()),
            .workFolder = blocker + QStringLiteral("/work"),
        });
        QCOMPARE(QCoro::waitFor(m_service->uploadRawVoice("x")).error(),
                 QStringLiteral("Voice-Upload fehlgeschlagen"));
        // Only the first call reached the server; the second stopped before sending.
        QCOMPARE(m_server.requests(uploadPath).size(), 1);
    }

    void multipartHeadersTimeout()
    {
        // The answer comes after 3000 ms, far past the 200 ms header timeout below.
        m_server.setNextAnswer({.method = "POST",
                                .path = uploadPath,
                                .status = 200,
                                .body = QJsonObject{{"ok", true}, {"url", "u"}},
                                .delayMs = 3000});
        const QString path = writeFile(QStringLiteral("avatar.jpg"), "jpeg");
        MultipartFileRequest request{
            .url = QUrl(m_server.baseUrl() + uploadPath),
            .bearerToken = token.toUtf8(),
            .fieldName = "file",
            .filePath = path,
            .fileName = QStringLiteral("avatar.jpg"),
            .mimeType = "image/jpeg",
            .headersTimeout = 200ms,
        };
        const MultipartAnswer answer = QCoro::waitFor(MultipartUpload::send(m_network, std::move(request)));
        // A timeout gives status 0 with its own error text.
        QCOMPARE(answer.status, 0);
        QCOMPARE(answer.error, QStringLiteral("Zeitüberschreitung der Anfrage"));
    }

    // A 401 to the upload with the session token keeps its own text and refuses the session:
    // the next upload with that token is not sent.
    void refusedTokenKeepsTheUploadsText()
    {
        SessionRefusal refusal;
        // The refusal is passed to the AppServer, which marks the session on a 401.
        m_appServers.push_back(
            std::make_unique<AppServer>(m_network, m_preferences.get(), m_server.baseUrl(), &refusal));
        MediaUploadService service({.server = *m_appServers.back(), .workFolder = workFolder()});
        m_server.setNextAnswer(
            {.method = "POST", .path = uploadPath, .status = 401, .raw = QStringLiteral("abgelaufen")});
        QCOMPARE(QCoro::waitFor(service.uploadRawVoice("x")).error(),
                 QStringLiteral("Server 401: abgelaufen"));
        QVERIFY(refusal.refused());
        // With the session refused, the second upload fails without a request.
        QVERIFY(!QCoro::waitFor(service.uploadRawVoice("x")).ok());
        QCOMPARE(m_server.requests(uploadPath).size(), 1);
    }

    // A manager that goes deletes its replies unfinished; the upload ends with it.
    void multipartEndsWithItsNetwork()
    {
        // Held back for 30 seconds, so the upload is still open when its manager is deleted.
        m_server.setNextAnswer({.method = "POST",
                                .path = uploadPath,
                                .status = 200,
                                .body = QJsonObject{{"ok", true}, {"url", "u"}},
                                .delayMs = 30000});
        auto network = std::make_unique<QNetworkAccessManager>();
        MultipartFileRequest request{
            .url = QUrl(m_server.baseUrl() + uploadPath),
            .bearerToken = token.toUtf8(),
            .fieldName = "file",
            .filePath = writeFile(QStringLiteral("avatar.jpg"), "jpeg"),
            .fileName = QStringLiteral("avatar.jpg"),
            .mimeType = "image/jpeg",
        };
        std::optional<MultipartAnswer> answer;
        QCoro::Task<MultipartAnswer> upload = MultipartUpload::send(*network, std::move(request));
        // Receives the answer without blocking, so the test can delete the manager while the
        // upload runs.
        QCoro::connect(std::move(upload), this, [&answer](const MultipartAnswer &ended) { answer = ended; });
        // Waits until the server has the request, so the upload is truly in flight.
        QTRY_COMPARE(m_server.requests(uploadPath).size(), 1);
        network.reset();
        QTRY_VERIFY(answer.has_value());
        QCOMPARE(answer->status, 0);
        // Status 0 and the abort text: the upload ends when its manager goes.
        QCOMPARE(answer->error, QStringLiteral("Anfrage abgebrochen"));
    }
};

QTEST_MAIN(TestMediaUpload)
#include "tst_media_upload.moc"
