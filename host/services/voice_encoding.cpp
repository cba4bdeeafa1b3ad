/*
 * Describes the raw 16-bit samples a recording is captured in and builds the FFmpeg command line
 * that encodes them. Raw s16le input carries no header, so the rate and channels are given again
 * on the input side. The output is AAC-LC in an MP4 container, and -y overwrites an existing file.
 */
#include "services/voice_encoding.h"

QAudioFormat voiceCaptureFormat(const RecordingOptions &options)
{
    QAudioFormat format;
    format.setSampleRate(options.sampleRate);
    format.setChannelCount(options.channels);
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

// E.g. rate 48000, 1 channel and bit rate 64000 give "-ar 48000 -ac 1" on input and "-b:a 64000"
// on output.
QStringList voiceEncodingArguments(const QString &pcmPath, const QString &m4aPath,
                                   const RecordingOptions &options)
{
    // "file:" keeps a path with a colon from being read as a protocol.
    return {QStringLiteral("-f"),         QStringLiteral("s16le"),
            QStringLiteral("-ar"),        QString::number(options.sampleRate),
            QStringLiteral("-ac"),        QString::number(options.channels),
            QStringLiteral("-i"),         QStringLiteral("file:") + pcmPath,
            QStringLiteral("-c:a"),       QStringLiteral("aac"),
            QStringLiteral("-profile:a"), QStringLiteral("aac_low"),
            QStringLiteral("-b:a"),       QString::number(options.bitRate),
            QStringLiteral("-f"),         QStringLiteral("mp4"),
            QStringLiteral("-y"),         QStringLiteral("file:") + m4aPath};
}
