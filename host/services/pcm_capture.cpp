/*
 * Records one take from the default microphone. open makes an owner-only file and starts a
 * pull-mode QAudioSource, and its readyRead drives readAvailable, which appends the bytes and
 * feeds the level meter. close drains the buffer and marks the file as kept.
 */
#include "services/pcm_capture.h"

#include <QAudioSource>
#include <QDebug>
#include <QMediaDevices>

PcmCapture::PcmCapture(QAudioFormat format, QString path, int framesPerLevel)
    : m_format(format), m_file(std::move(path)), m_meter(format.channelCount(), framesPerLevel)
{}

PcmCapture::~PcmCapture()
{
    // The source goes first, so its input device has stopped before the file is removed.
    m_source.reset();
    if (!m_closed && m_file.exists())
        m_file.remove();
}

void PcmCapture::open()
{
    const QAudioDevice microphone = QMediaDevices::defaultAudioInput();
    if (microphone.isNull()) {
        qDebug() << "[AudioRecording] no audio input";
        emit opened(false);
        return;
    }
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qDebug().noquote() << "[AudioRecording] cannot write the samples:" << m_file.errorString();
        emit opened(false);
        return;
    }
    m_file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    m_source = std::make_unique<QAudioSource>(microphone, m_format);
    m_input = m_source->start();
    // A device can come back while the source is already in error, so both are checked; the empty
    // file is removed so a failed open leaves nothing behind.
    if (!m_input || m_source->error() != QAudio::NoError) {
        qDebug() << "[AudioRecording] the audio input does not start:" << m_source->error();
        m_source.reset();
        m_input = nullptr;
        m_file.close();
        m_file.remove();
        emit opened(false);
        return;
    }
    connect(m_input, &QIODevice::readyRead, this, &PcmCapture::readAvailable);
    emit opened(true);
}

void PcmCapture::close()
{
    // Reads the last buffered samples before the source and its device are destroyed.
    if (m_input)
        readAvailable();
    m_source.reset();
    m_input = nullptr;
    m_file.close();
    m_closed = true;
    emit closed();
}

void PcmCapture::readAvailable()
{
    const QByteArray samples = m_input->readAll();
    if (samples.isEmpty())
        return;
    m_file.write(samples);
    for (const double level : m_meter.feed(samples))
        emit levelMeasured(level);
}
