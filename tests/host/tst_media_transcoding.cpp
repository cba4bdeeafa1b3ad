/*
 * Exercises the video and voice upload path end to end against a local test server, using the real
 * ffmpeg and ffprobe to create inputs and to inspect what was stored. init rebuilds the temporary
 * folder, preferences, picker, transcoder, app server client, upload service and download cache
 * for every test, so no state carries over between tests or data rows. Each upload is checked
 * twice: through the request body the test server recorded, and by downloading the stored file and
 * probing its streams. Other tests drive FfmpegTranscoder directly with small shell scripts named
 * ffmpeg or ffprobe to check exit codes, time limits and that runs never overlap.
 */
#include "api/app_server.h"
#include "fake_media_picker.h"
#include "memory_preferences.h"
#include "services/ffmpeg_transcoder.h"
#include "services/media/media_file_cache_service.h"
#include "services/media/media_upload_service.h"
#include "test_server.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;

namespace {

// The endpoint whose recorded requests onlyUploadedFile reads back from the test server.
const QString uploadPath = QStringLiteral("/api/media/upload");

// Runs a tool of the ffmpeg package to completion; its output on success.
std::optional<QByteArray> runTool(const QString &tool, const QStringList &arguments)
{
    QProcess process;
    // findExecutable searches PATH, so this always runs the system tool, never the scripts the
    // tests write into their temporary folder.
    process.start(QStandardPaths::findExecutable(tool), arguments);
    // A run that is still going after 60 s, crashes or exits non-zero all count as failure; stderr
    // is logged so the cause shows up in the test output.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        qWarning().noquote() << tool << "failed:" << process.readAllStandardError();
        return std::nullopt;
    }
    return process.readAllStandardOutput();
}

// Returns the "streams" array of ffprobe's JSON report; a failed probe, including one on an empty
// path, gives an empty array, so later lookups find nothing and the comparisons fail.
QJsonArray streamsOf(const QString &path)
{
    // The "file:" prefix makes ffprobe read the name as a local file, even when it starts with a
    // dash or contains a colon.
    const std::optional<QByteArray> json =
        runTool(QStringLiteral("ffprobe"),
                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_streams"),
                 QStringLiteral("-show_format"), QStringLiteral("-of"), QStringLiteral("json"),
                 QStringLiteral("file:") + path});
    return json ? QJsonDocument::fromJson(*json).object().value(QStringLiteral("streams")).toArray()
                : QJsonArray();
}

// Returns the first stream whose codec_type matches, such as "video" or "audio", or an empty
// object whose fields then read as empty strings and zeros.
QJsonObject streamOfType(const QJsonArray &streams, const QString &type)
{
    for (const QJsonValue &stream : streams) {
        if (stream.toObject().value(QStringLiteral("codec_type")).toString() == type)
            return stream.toObject();
    }
    return {};
}

// Hex SHA-256 of the file's bytes, compared with the sha256 field of the upload request to show
// that the original was sent byte for byte.
QString sha256Of(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex());
}

} // namespace

// m_server, m_network and m_inputs live for the whole run; everything behind a unique_ptr is
// rebuilt in init, so work files, downloads and scripts are fresh in every test.
class TestMediaTranscoding : public QObject
{
    Q_OBJECT
private:
    TestServer m_server;
    QNetworkAccessManager m_network;
    QTemporaryDir m_inputs;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MemoryPreferences> m_preferences;
    std::unique_ptr<FakeMediaPicker> m_picker;
    std::unique_ptr<FfmpegTranscoder> m_transcoder;
    std::unique_ptr<AppServer> m_appServer;
    std::unique_ptr<MediaUploadService> m_service;
    std::unique_ptr<MediaFileCacheService> m_downloads;

    // The transcoder's scratch folder; the tests expect it to hold no files once an upload ends,
    // whether transcoding worked or not.
    QString workFolder() const { return m_dir->filePath(QStringLiteral("work")); }

    // A one-second test picture with a tone, stored in 4:4:4 so odd sizes are possible.
    QString makeVideo(const QString &name, QSize size)
    {
        const QString path = m_inputs.filePath(name);
        // One second of test pattern at 10 frames per second plus a 440 Hz tone, as H.264 and AAC;
        // yuv444p allows odd sides such as 641x481. Returns an empty string if ffmpeg failed,
        // which callers check.
        const bool made =
            runTool(
                QStringLiteral("ffmpeg"),
                {QStringLiteral("-nostdin"),
                 QStringLiteral("-v"),
                 QStringLiteral("error"),
                 QStringLiteral("-f"),
                 QStringLiteral("lavfi"),
                 QStringLiteral("-i"),
                 QStringLiteral("testsrc=size=%1x%2:rate=10:duration=1").arg(size.width()).arg(size.height()),
                 QStringLiteral("-f"),
                 QStringLiteral("lavfi"),
                 QStringLiteral("-i"),
                 QStringLiteral("sine=frequency=440:duration=1"),
                 QStringLiteral("-c:v"),
                 QStringLiteral("libx264"),
                 QStringLiteral("-preset"),
                 QStringLiteral("ultrafast"),
                 QStringLiteral("-pix_fmt"),
                 QStringLiteral("yuv444p"),
                 QStringLiteral("-c:a"),
                 QStringLiteral("aac"),
                 QStringLiteral("-y"),
                 QStringLiteral("file:") + path})
                .has_value();
        return made ? path : QString();
    }

    // An executable shell script in the test folder.
    QString writeScript(const QString &name, const QByteArray &text)
    {
        // Returns an empty path when the file cannot be opened or is written short, so callers can
        // check with isEmpty.
        const QString path = m_dir->filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
            return {};
        file.close();
        // Owner read, write and execute, so the transcoder can start the script directly through
        // its shebang line.
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return path;
    }

    // A stand-in for ffmpeg that runs for `seconds` (by `exec`, so a kill ends it).
    QString fakeFfmpeg(const QByteArray &seconds)
    {
        // exec replaces the shell with sleep, so when the transcoder kills the process at its time
        // limit the sleep itself ends instead of living on as an orphan.
        return writeScript(QStringLiteral("ffmpeg"), "#!/bin/sh\nexec sleep " + seconds + "\n");
    }

    // The uploaded file as the server stored it, fetched back from the answer's URL.
    QString uploadedCopy(const UploadResult &result)
    {
        // Blocks until the download ends; a failed download gives an empty path, which streamsOf
        // turns into an empty stream list.
        return QCoro::waitFor(m_downloads->getOrDownload(result.url)).value_or(QString());
    }

    QJsonObject onlyUploadedFile()
    {
        // Exactly one recorded upload is required; zero or several give an empty object, so the
        // field checks fail instead of reading the wrong request.
        const QJsonArray uploads = m_server.requests(uploadPath);
        return uploads.size() == 1 ? uploads.first()
                                         .toObject()
                                         .value(QStringLiteral("body"))
                                         .toObject()
                                         .value(QStringLiteral("file"))
                                         .toObject()
                                   : QJsonObject();
    }

private slots:
    void initTestCase()
    {
        // Real ffmpeg is needed both to make the inputs and to transcode, so the whole case stops
        // here with one clear message.
        if (FfmpegTranscoder::findProgram().isEmpty())
            QFAIL("ffmpeg is not installed (scripts/apt-packages.txt lists it)");
        QVERIFY2(m_server.start(), qPrintable(m_server.errorText()));
    }

    void init()
    {
        // Forgets the requests recorded by the previous test, so onlyUploadedFile sees only this
        // test's uploads.
        m_server.reset();
        m_dir = std::make_unique<QTemporaryDir>();
        m_preferences = std::make_unique<MemoryPreferences>();
        m_preferences->setString(QStringLiteral("chat_jwt"), QStringLiteral("test-token-alice"));
        m_picker = std::make_unique<FakeMediaPicker>();
        m_transcoder = std::make_unique<FfmpegTranscoder>(FfmpegTranscoder::findProgram());
        // The old service is dropped before the AppServer it was built from is replaced on the
        // next line.
        m_service.reset();
        m_appServer = std::make_unique<AppServer>(m_network, m_preferences.get(), m_server.baseUrl());
        m_service = std::make_unique<MediaUploadService>(MediaUploadService::Dependencies{
            .server = *m_appServer,
            .picker = m_picker.get(),
            .transcoder = m_transcoder.get(),
            .workFolder = workFolder(),
        });
        m_downloads =
            std::make_unique<MediaFileCacheService>(m_network, m_dir->filePath(QStringLiteral("downloads")));
    }

    // Runs after every test, so any request the test server judged against its contract fails the
    // test that made it.
    void cleanup() { QCOMPARE(m_server.contractFailures(), QJsonArray()); }

    void videosBecomePlayableH264_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("source");
        QTest::addColumn<QSize>("expected");

        // 1920x1080 is brought down to 720 lines while keeping 16:9, which gives 1280x720.
        QTest::newRow("1080 lines") << QStringLiteral("party.mp4") << QSize(1920, 1080) << QSize(1280, 720);
        // Quotes, a colon and a leading dash in the name stay one argument and are no protocol.
        QTest::newRow("odd height, odd name")
            << QStringLiteral("-x \"live\": 'set'.mkv") << QSize(641, 481) << QSize(638, 480);
    }

    void videosBecomePlayableH264()
    {
        QFETCH(QString, name);
        QFETCH(QSize, source);
        QFETCH(QSize, expected);
        const QString input = makeVideo(name, source);
        QVERIFY(!input.isEmpty());
        // The picker answers its next request with this one file.
        m_picker->answers = {{input}};

        // waitFor runs the event loop until the coroutine finishes; {} passes default pick
        // options.
        const MediaUploadService::PickedUpload upload = QCoro::waitFor(m_service->pickAndUploadVideo({}));
        QVERIFY2(upload.ok(), qPrintable(upload.error()));
        QCOMPARE(upload.value()->type, QStringLiteral("video"));
        // The stored name gets a vc_ prefix and the content type is video/mp4 whatever the input
        // container was, as the .mkv row shows.
        QVERIFY(upload.value()->fileName->startsWith(QStringLiteral("vc_")));
        QCOMPARE(onlyUploadedFile().value(QStringLiteral("contentType")).toString(),
                 QStringLiteral("video/mp4"));

        // Probes the copy fetched back from the server, so what is checked is what the server
        // received, not a local output file.
        const QJsonArray streams = streamsOf(uploadedCopy(*upload.value()));
        const QJsonObject video = streamOfType(streams, QStringLiteral("video"));
        QCOMPARE(video.value(QStringLiteral("codec_name")).toString(), QStringLiteral("h264"));
        QCOMPARE(video.value(QStringLiteral("pix_fmt")).toString(), QStringLiteral("yuv420p"));
        const QSize size(video.value(QStringLiteral("width")).toInt(),
                         video.value(QStringLiteral("height")).toInt());
        QCOMPARE(size, expected);
        // Beyond the exact size, every row must keep the height at or below 720 with both sides
        // even.
        QVERIFY(size.height() <= 720);
        QCOMPARE(size.width() % 2, 0);
        QCOMPARE(size.height() % 2, 0);
        QCOMPARE(
            streamOfType(streams, QStringLiteral("audio")).value(QStringLiteral("codec_name")).toString(),
            QStringLiteral("aac"));

        // Afterwards the work folder holds no files, and the picked input is left where it was.
        QCOMPARE(QDir(workFolder()).entryList(QDir::Files), QStringList());
        QVERIFY(QFileInfo::exists(input));
    }

    void voiceBecomesAacInM4a()
    {
        const QString wav = m_inputs.filePath(QStringLiteral("recording.wav"));
        // The .wav extension makes ffmpeg choose the WAV container for the generated 300 Hz tone.
        QVERIFY(runTool(QStringLiteral("ffmpeg"),
                        {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"),
                         QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                         QStringLiteral("sine=frequency=300:duration=1"), QStringLiteral("-y"), wav}));

        const MediaUploadService::Upload upload = QCoro::waitFor(m_service->uploadVoice(wav));
        QVERIFY2(upload.ok(), qPrintable(upload.error()));
        QCOMPARE(upload.value().type, QStringLiteral("voice"));
        QVERIFY(upload.value().fileName->endsWith(QStringLiteral(".m4a")));
        QCOMPARE(onlyUploadedFile().value(QStringLiteral("contentType")).toString(),
                 QStringLiteral("audio/mp4"));

        const QJsonArray streams = streamsOf(uploadedCopy(upload.value()));
        // Exactly one stream: the m4a carries audio only.
        QCOMPARE(streams.size(), 1);
        QCOMPARE(
            streamOfType(streams, QStringLiteral("audio")).value(QStringLiteral("codec_name")).toString(),
            QStringLiteral("aac"));
        QCOMPARE(QDir(workFolder()).entryList(QDir::Files), QStringList());
    }

    void failedTranscodeUploadsTheOriginal()
    {
        // Bytes no decoder accepts, so transcoding fails and the service is expected to send the
        // file as picked, with its own name and identical hash.
        const QString input = m_inputs.filePath(QStringLiteral("broken.mp4"));
        QFile file(input);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("this is no video at all");
        file.close();
        m_picker->answers = {{input}};

        const MediaUploadService::PickedUpload upload = QCoro::waitFor(m_service->pickAndUploadVideo({}));
        QVERIFY2(upload.ok(), qPrintable(upload.error()));
        const QJsonObject sent = onlyUploadedFile();
        QCOMPARE(sent.value(QStringLiteral("filename")).toString(), QStringLiteral("broken.mp4"));
        QCOMPARE(sent.value(QStringLiteral("sha256")).toString(), sha256Of(input));
        QCOMPARE(QDir(workFolder()).entryList(QDir::Files), QStringList());
    }

    void missingProgramFails_data()
    {
        QTest::addColumn<QString>("program");
        // Both an empty program path and a path to nothing must make transcode report false
        // instead of hanging.
        QTest::newRow("none found") << QString();
        QTest::newRow("no such file") << QStringLiteral("/nonexistent/ffmpeg");
    }

    void missingProgramFails()
    {
        QFETCH(QString, program);
        FfmpegTranscoder transcoder(program);
        QVERIFY(!QCoro::waitFor(transcoder.transcode({QStringLiteral("-version")})));
    }

    void exitCodeDecides()
    {
        // -version exits 0 and gives true; a missing input makes ffmpeg exit non-zero and gives
        // false, so the exit code decides the result.
        QVERIFY(QCoro::waitFor(m_transcoder->transcode({QStringLiteral("-version")})));
        QVERIFY(!QCoro::waitFor(
            m_transcoder->transcode({QStringLiteral("-i"), QStringLiteral("file:/nonexistent/input.mp4")})));
    }

    void aRunPastItsLimitIsStoppedAndTheNextRuns()
    {
        // The first run hangs; the second ends at once.
        const QString program =
            writeScript(QStringLiteral("ffmpeg"), "#!/bin/sh\nfor a in \"$@\"; do last=\"$a\"; done\n[ "
                                                  "\"$last\" = hang ] && exec sleep 60\nexit 0\n");
        // A 300 ms ceiling with no floor, so the run given "hang" is killed after 300 ms.
        FfmpegTranscoder transcoder(program, {.longest = 300ms, .shortest = 0ms});
        QElapsedTimer clock;
        clock.start();
        std::optional<bool> hung;
        std::optional<bool> next;
        // Arguments are taken by value so the coroutine frame keeps them after run returns at its
        // first suspension; results go through pointers to locals that outlive the QTRY wait.
        auto run = [](FfmpegTranscoder *runner, QString last, std::optional<bool> *result) -> QCoro::Task<> {
            const QStringList arguments{last};
            *result = co_await runner->transcode(arguments);
        };
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("ran past its limit of 300 ms")));
        // Both runs start before either ends; the second must still finish, so the killed run has
        // to release the transcoder for the next one.
        run(&transcoder, QStringLiteral("hang"), &hung);
        run(&transcoder, QStringLiteral("next"), &next);
        QTRY_VERIFY_WITH_TIMEOUT(hung && next, 20000);
        QVERIFY(!*hung);
        QVERIFY(*next);
        // Well under the script's 60 s sleep, which shows the hanging run was really stopped and
        // not waited out.
        QVERIFY(clock.elapsed() < 20000);
    }

    void theLimitFollowsTheInputsDuration_data()
    {
        QTest::addColumn<QByteArray>("probeSays");
        QTest::addColumn<int>("shortestMs");
        QTest::addColumn<QByteArray>("runSeconds");
        QTest::addColumn<bool>("succeeds");

        // The longest limit is a minute in every row.
        QTest::newRow("three times a 0.1 s input")
            << QByteArray("0.100000") << 0 << QByteArray("60") << false;
        QTest::newRow("never below the shortest limit")
            << QByteArray("0.01") << 5000 << QByteArray("0.3") << true;
        QTest::newRow("unknown duration: the longest limit")
            << QByteArray("N/A") << 0 << QByteArray("0.3") << true;
    }

    void theLimitFollowsTheInputsDuration()
    {
        QFETCH(QByteArray, probeSays);
        QFETCH(int, shortestMs);
        QFETCH(QByteArray, runSeconds);
        QFETCH(bool, succeeds);
        // ffprobe beside ffmpeg answers for the file after "-i".
        const QString input = m_inputs.filePath(QStringLiteral("clip.mp4"));
        // The script exits 1 unless its last argument is exactly "file:" plus the input path, so
        // the row's duration text is given only for the file after "-i". encodeName gives the path
        // in local 8-bit encoding.
        QVERIFY(!writeScript(QStringLiteral("ffprobe"),
                             "#!/bin/sh\nfor a in \"$@\"; do last=\"$a\"; done\n[ \"$last\" = \"file:" +
                                 QFile::encodeName(input) + "\" ] || exit 1\necho " + probeSays + "\n")
                     .isEmpty());
        // The limit is perInputTime times the probed duration, kept between shortest and longest:
        // 0.1 s gives 300 ms, so the 60 s sleep is killed; 0.01 s gives 30 ms, raised to the 5000
        // ms floor, so a 0.3 s run finishes; N/A leaves the 60 s ceiling.
        FfmpegTranscoder transcoder(
            fakeFfmpeg(runSeconds),
            {.longest = 60s, .perInputTime = 3, .shortest = std::chrono::milliseconds(shortestMs)});
        QElapsedTimer clock;
        clock.start();
        // QTest fails a test in which an expected message never appears, so the limit message is
        // expected only in the row where the run is killed.
        if (!succeeds)
            QTest::ignoreMessage(QtDebugMsg,
                                 QRegularExpression(QStringLiteral("ran past its limit of 300 ms")));
        const bool result = QCoro::waitFor(transcoder.transcode(
            {QStringLiteral("-i"), QStringLiteral("file:") + input, QStringLiteral("out.mp4")}));
        QCOMPARE(result, succeeds);
        QVERIFY(clock.elapsed() < 20000);
    }

    void aHungVideoTranscodeUploadsTheOriginal()
    {
        // A transcoder whose ffmpeg sleeps 60 s under a 300 ms ceiling, and a service rebuilt
        // around it.
        m_transcoder = std::make_unique<FfmpegTranscoder>(
            fakeFfmpeg("60"), FfmpegTranscoder::Limits{.longest = 300ms, .shortest = 0ms});
        m_service = std::make_unique<MediaUploadService>(MediaUploadService::Dependencies{
            .server = *m_appServer,
            .picker = m_picker.get(),
            .transcoder = m_transcoder.get(),
            .workFolder = workFolder(),
        });
        const QString input = m_inputs.filePath(QStringLiteral("hangs.mp4"));
        QFile file(input);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("a video that takes forever");
        file.close();
        m_picker->answers = {{input}};

        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("ran past its limit")));
        const MediaUploadService::PickedUpload upload = QCoro::waitFor(m_service->pickAndUploadVideo({}));
        QVERIFY2(upload.ok(), qPrintable(upload.error()));
        const QJsonObject sent = onlyUploadedFile();
        // A timed-out transcode is treated like a failed one: the original goes up with its own
        // name and bytes, and the work folder is left empty.
        QCOMPARE(sent.value(QStringLiteral("filename")).toString(), QStringLiteral("hangs.mp4"));
        QCOMPARE(sent.value(QStringLiteral("sha256")).toString(), sha256Of(input));
        QCOMPARE(QDir(workFolder()).entryList(QDir::Files), QStringList());
    }

    void runsOneAfterAnother()
    {
        // A stand-in program that notes when it starts and ends.
        const QString log = m_dir->filePath(QStringLiteral("runs.log"));
        const QString script = m_dir->filePath(QStringLiteral("fake-ffmpeg"));
        QFile file(script);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Each run writes a start line, sleeps 0.2 s, then writes an end line, so overlapping runs
        // would interleave their start lines.
        file.write("#!/bin/sh\nlast=\"\"; for a in \"$@\"; do last=\"$a\"; done\n"
                   "echo \"start $last\" >> \"$LOG\"\nsleep 0.2\necho \"end $last\" >> \"$LOG\"\n");
        file.close();
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // The script gets only the tag as its argument, so the log path reaches it through the
        // environment its process inherits.
        qputenv("LOG", log.toLocal8Bit());
        FfmpegTranscoder transcoder(script);

        int done = 0;
        auto run = [](FfmpegTranscoder *runner, QString tag, int *finished) -> QCoro::Task<> {
            const QStringList arguments{tag};
            co_await runner->transcode(arguments);
            ++*finished;
        };
        // All three are started before any finishes; the expected log demands strict order a, b, c
        // with no overlap, so runs have to queue in call order.
        run(&transcoder, QStringLiteral("a"), &done);
        run(&transcoder, QStringLiteral("b"), &done);
        run(&transcoder, QStringLiteral("c"), &done);
        QTRY_COMPARE_WITH_TIMEOUT(done, 3, 10000);

        QFile runs(log);
        QVERIFY(runs.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(runs.readAll()).split(u'\n', Qt::SkipEmptyParts),
                 (QStringList{QStringLiteral("start a"), QStringLiteral("end a"), QStringLiteral("start b"),
                              QStringLiteral("end b"), QStringLiteral("start c"), QStringLiteral("end c")}));
    }
};

QTEST_MAIN(TestMediaTranscoding)
#include "tst_media_transcoding.moc"
