#include "services/ffmpeg_transcoder.h"
#include "services/media_audio_playback.h"
#include "services/voice_encoding.h"

#include <QCoroTask>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <numbers>

namespace {

// One second of a 440 Hz tone, encoded the way the recorder encodes what the microphone gives.
QString recordVoice(const QTemporaryDir &folder)
{
    const RecordingOptions options;
    QByteArray pcm;
    for (int i = 0; i < options.sampleRate; ++i) {
        const auto value = qint16(8000 * std::sin(2 * std::numbers::pi * 440 * i / options.sampleRate));
        for (int channel = 0; channel < options.channels; ++channel) {
            pcm.append(char(quint16(value) & 0xFF));
            pcm.append(char(quint16(value) >> 8));
        }
    }
    const QString pcmPath = folder.filePath(QStringLiteral("voice.m4a.pcm"));
    QFile file(pcmPath);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(pcm);
    file.close();
    const QString m4aPath = folder.filePath(QStringLiteral("voice.m4a"));
    FfmpegTranscoder transcoder(FfmpegTranscoder::findProgram());
    if (!QCoro::waitFor(transcoder.transcode(voiceEncodingArguments(pcmPath, m4aPath, options))))
        return {};
    return m4aPath;
}

bool reportedPlaying(const QSignalSpy &states)
{
    return std::any_of(states.cbegin(), states.cend(),
                       [](const QList<QVariant> &state) { return state.at(0).toBool(); });
}

} // namespace

// The desktop's player of voice messages, on the real media framework: a recording made by the
// program plays to its end; a file that cannot be decoded never reports playing.
class TestVoicePlayback : public QObject
{
    Q_OBJECT

private slots:
    void recordedVoiceMessagePlaysToItsEnd()
    {
        if (FfmpegTranscoder::findProgram().isEmpty())
            QSKIP("ffmpeg is not installed");
        QTemporaryDir folder;
        const QString path = recordVoice(folder);
        QVERIFY(!path.isEmpty());

        MediaAudioPlayback player;
        QSignalSpy states(&player, &AudioPlayback::stateChanged);
        QVERIFY2(QCoro::waitFor(player.load(QUrl::fromLocalFile(path))), "the AAC decoder is missing");
        QVERIFY(player.durationMs().has_value());
        QVERIFY2(std::abs(*player.durationMs() - 1000) < 100,
                 qPrintable(QString::number(*player.durationMs())));

        player.play();
        QTRY_VERIFY_WITH_TIMEOUT(reportedPlaying(states), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!states.isEmpty() && states.last().at(1).toBool(), 20000);
    }

    void undecodableFileNeverReportsPlaying_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("noise") << QByteArray(4096, '\x5A');
        // The start of an MP4 box with nothing decodable after it.
        QTest::newRow("truncated m4a") << QByteArray::fromHex("0000001c667479704d3441200000000000");
    }

    void undecodableFileNeverReportsPlaying()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("broken.m4a"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();

        MediaAudioPlayback player;
        QSignalSpy states(&player, &AudioPlayback::stateChanged);
        QVERIFY(!QCoro::waitFor(player.load(QUrl::fromLocalFile(path))));
        QVERIFY(!player.durationMs().has_value());

        // The media framework answers play() with a state change of its own; it must not read
        // as playing.
        const qsizetype before = states.size();
        player.play();
        QTRY_VERIFY(states.size() > before);
        QVERIFY(!reportedPlaying(states));
    }
};

QTEST_GUILESS_MAIN(TestVoicePlayback)
#include "tst_voice_playback.moc"
