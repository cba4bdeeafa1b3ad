#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

// The level of a running recording from its 16-bit little-endian samples: the peak of every
// stretch of `framesPerReport` frames in dBFS (0 is full scale, silence gives `silenceDbfs`).
// Bytes may arrive cut anywhere; a cut sample waits for its second byte.
class PcmLevelMeter
{
public:
    static constexpr double silenceDbfs = -160;

    PcmLevelMeter(int channels, int framesPerReport);

    // The levels of the stretches that `bytes` completed, in order.
    QList<double> feed(QByteArrayView bytes);

private:
    qint64 m_samplesPerReport;
    qint64 m_counted = 0;
    int m_peak = 0;
    QByteArray m_cutSample;
};
