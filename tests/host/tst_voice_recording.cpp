/*
 * Tests two steps of voice recording: PcmLevelMeter, which turns raw interleaved 16-bit samples
 * into one peak level in dBFS per interval of frames, and the ffmpeg encoding of a raw PCM file
 * into an M4A. samples() builds the raw bytes in the layout the microphone delivers, with every
 * channel of a frame the same. audioStreamOf runs ffprobe on the encoded file and picks out its
 * audio stream, so the test can check its codec, profile, sample rate, channels, bit rate and
 * duration. The encoding test is skipped where ffmpeg is missing.
 */
#include "services/ffmpeg_transcoder.h"
#include "services/pcm_level_meter.h"
#include "services/voice_encoding.h"

#include <QCoroTask>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

// Interleaved 16-bit little-endian samples, every channel of a frame the same.
QByteArray samples(const QList<qint16> &frames, int channels)
{
    QByteArray bytes;
    for (const qint16 value : frames) {
        for (int channel = 0; channel < channels; ++channel) {
            // Low byte first: for -32768, which is 0x8000, this appends 0x00 and then 0x80.
            bytes.append(char(quint16(value) & 0xFF));
            bytes.append(char(quint16(value) >> 8));
        }
    }
    return bytes;
}

QJsonObject audioStreamOf(const QString &path)
{
    QProcess probe;
    // The file: prefix makes ffprobe read the path as a local file even if it contains a colon.
    probe.start(QStandardPaths::findExecutable(QStringLiteral("ffprobe")),
                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_streams"),
                 QStringLiteral("-show_format"), QStringLiteral("-of"), QStringLiteral("json"),
                 QStringLiteral("file:") + path});
    // A probe that fails, or runs longer than 60 s, yields an empty object, so the first
    // comparison on the codec fails instead of the test hanging.
    if (!probe.waitForFinished(60000) || probe.exitCode() != 0)
        return {};
    const QJsonObject report = QJsonDocument::fromJson(probe.readAllStandardOutput()).object();
    // Only the first audio stream counts; any other kind of stream is skipped.
    for (const QJsonValue &stream : report.value(QStringLiteral("streams")).toArray()) {
        if (stream.toObject().value(QStringLiteral("codec_type")).toString() == QLatin1StringView("audio"))
            return stream.toObject();
    }
    return {};
}

} // namespace

// The desktop's voice recorder: the level of what the microphone gives, and the encoding of the
// captured samples into the file that is uploaded.
class TestVoiceRecording : public QObject
{
    Q_OBJECT

private slots:
    void levelIsThePeakOfEachIntervalInDbfs_data()
    {
        QTest::addColumn<QList<qint16>>("frames");
        QTest::addColumn<QList<double>>("levels");
        // PcmLevelMeter(2, 4) reports once per 4 frames, so four zero frames give exactly one
        // reading, the meter's floor for silence.
        QTest::newRow("silence") << QList<qint16>(4, 0) << QList<double>{PcmLevelMeter::silenceDbfs};
        // The peak is taken by magnitude, so -32768 counts as full scale: 20·log10(32768/32768) =
        // 0 dBFS.
        QTest::newRow("full scale") << QList<qint16>{0, -32768, 0, 0} << QList<double>{0.0};
        // The peak 16384 is half of 32768, and 20·log10(0.5) ≈ -6.0206; the smaller values 100 and
        // -20 do not count.
        QTest::newRow("half scale") << QList<qint16>{100, 16384, -20, 0} << QList<double>{-6.0206};
        // Ten frames give two full intervals of four: the first peaks at 32767, about 0 dB, and
        // the second at 3277, a tenth of full scale, so -20 dB; the last two frames stay buffered
        // and give no reading yet.
        QTest::newRow("two intervals, the rest waits")
            << QList<qint16>{32767, 0, 0, 0, 0, 0, 0, 3277, 9, 9} << QList<double>{0.0, -20.0};
    }
    void levelIsThePeakOfEachIntervalInDbfs()
    {
        QFETCH(QList<qint16>, frames);
        QFETCH(QList<double>, levels);
        PcmLevelMeter meter(2, 4);
        const QList<double> measured = meter.feed(samples(frames, 2));
        QCOMPARE(measured.size(), levels.size());
        for (qsizetype i = 0; i < levels.size(); ++i)
            QVERIFY2(std::abs(measured[i] - levels[i]) < 0.01, qPrintable(QString::number(measured[i])));
    }

    void samplesCutAnywhereAreMeasuredWhole()
    {
        PcmLevelMeter meter(1, 3);
        const QByteArray bytes = samples({16384, 0, 0}, 1);
        // The six bytes of this mono input arrive as 1, 4 and 1: after five bytes only two and a
        // half frames are in, so no interval is complete yet, and the half sample has to be kept
        // and joined to the last byte, or 16384 would be misread.
        QVERIFY(meter.feed(bytes.left(1)).isEmpty());
        QVERIFY(meter.feed(bytes.mid(1, 4)).isEmpty());
        const QList<double> measured = meter.feed(bytes.mid(5));
        QCOMPARE(measured.size(), 1);
        // 16384 gives -6.0206 dB, as in the half-scale row.
        QVERIFY(std::abs(measured.first() + 6.0206) < 0.01);
    }

    void capturedSamplesBecomeAacLcAt64KbitInAnM4a()
    {
        if (FfmpegTranscoder::findProgram().isEmpty())
            QSKIP("ffmpeg is not installed");
        QTemporaryDir folder;
        const RecordingOptions options;
        // Three seconds of noise, which takes every bit the encoder is allowed.
        QList<qint16> frames;
        // The fixed seed 7 makes the noise the same on every run.
        QRandomGenerator noise(7);
        // 3 × sampleRate frames is three seconds, whatever rate RecordingOptions sets.
        for (int i = 0; i < 3 * options.sampleRate; ++i)
            frames.append(qint16(noise.bounded(-12000, 12000)));
        const QString pcmPath = folder.filePath(QStringLiteral("voice.m4a.pcm"));
        QFile pcm(pcmPath);
        QVERIFY(pcm.open(QIODevice::WriteOnly));
        pcm.write(samples(frames, options.channels));
        pcm.close();

        FfmpegTranscoder transcoder(FfmpegTranscoder::findProgram());
        const QString m4aPath = folder.filePath(QStringLiteral("voice.m4a"));
        // The encoding uses voiceEncodingArguments, the same arguments the recorder passes, so
        // this checks the real settings.
        QVERIFY(QCoro::waitFor(transcoder.transcode(voiceEncodingArguments(pcmPath, m4aPath, options))));

        const QJsonObject stream = audioStreamOf(m4aPath);
        QCOMPARE(stream.value(QStringLiteral("codec_name")).toString(), QStringLiteral("aac"));
        QCOMPARE(stream.value(QStringLiteral("profile")).toString(), QStringLiteral("LC"));
        QCOMPARE(stream.value(QStringLiteral("sample_rate")).toString(), QStringLiteral("44100"));
        QCOMPARE(stream.value(QStringLiteral("channels")).toInt(), 2);
        const double bitRate = stream.value(QStringLiteral("bit_rate")).toString().toDouble();
        // 64 kbit/s, allowing 8 kbit/s either way for the encoder's rate control.
        QVERIFY2(bitRate > 56000 && bitRate < 72000, qPrintable(QString::number(bitRate)));
        const double seconds = stream.value(QStringLiteral("duration")).toString().toDouble();
        // Within 0.1 s of three seconds, leaving room for the encoder rounding to whole frames.
        QVERIFY2(std::abs(seconds - 3) < 0.1, qPrintable(QString::number(seconds)));
    }
};

QTEST_GUILESS_MAIN(TestVoiceRecording)
#include "tst_voice_recording.moc"
