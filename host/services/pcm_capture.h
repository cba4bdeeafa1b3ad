#pragma once

#include "services/pcm_level_meter.h"

#include <QAudioFormat>
#include <QFile>
#include <QObject>
#include <QString>

#include <memory>

class QAudioSource;
class QIODevice;

// Records the default microphone's raw samples into a file and measures their level. Lives on a
// thread of its own, so neither the microphone nor the file ever waits for the UI; its results
// travel back as signals. Destroying it deletes the file unless the capture was closed.
class PcmCapture : public QObject
{
    Q_OBJECT
public:
    PcmCapture(QAudioFormat format, QString path, int framesPerLevel);
    ~PcmCapture() override;

    // Both are called on the capture's thread.
    void open();
    void close();

signals:
    void opened(bool ok);
    void levelMeasured(double dbfs);
    void closed();

private:
    void readAvailable();

    QAudioFormat m_format;
    QFile m_file;
    PcmLevelMeter m_meter;
    std::unique_ptr<QAudioSource> m_source;
    QIODevice *m_input = nullptr;
    bool m_closed = false;
};
