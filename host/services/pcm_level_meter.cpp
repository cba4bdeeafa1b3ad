/*
 * Turns 16-bit little-endian samples into peak levels: each decoded sample raises a running peak,
 * and every m_samplesPerReport samples that peak becomes one dBFS value and restarts at zero.
 */
#include "services/pcm_level_meter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

double dbfsOfPeak(int peak)
{
    if (peak == 0)
        return PcmLevelMeter::silenceDbfs;
    // Example: peak 16384 gives 20·log10(0.5) ≈ -6.02 dBFS; peak 32768, from sample -32768, gives
    // 0.
    return std::max(20 * std::log10(double(peak) / 32768.0), PcmLevelMeter::silenceDbfs);
}

} // namespace

PcmLevelMeter::PcmLevelMeter(int channels, int framesPerReport)
    : m_samplesPerReport(qint64(std::max(channels, 1)) * std::max(framesPerReport, 1))
{}

QList<double> PcmLevelMeter::feed(QByteArrayView bytes)
{
    QList<double> levels;
    QByteArray joined;
    if (!m_cutSample.isEmpty()) {
        joined = m_cutSample + bytes.toByteArray();
        bytes = joined;
        m_cutSample.clear();
    }
    const qsizetype whole = bytes.size() / 2 * 2;
    for (qsizetype i = 0; i < whole; i += 2) {
        const auto sample = qint16(quint16(quint8(bytes[i])) | quint16(quint16(quint8(bytes[i + 1])) << 8));
        m_peak = std::max(m_peak, std::abs(int(sample)));
        if (++m_counted == m_samplesPerReport) {
            levels.append(dbfsOfPeak(m_peak));
            m_counted = 0;
            m_peak = 0;
        }
    }
    if (whole < bytes.size())
        m_cutSample = bytes.sliced(whole).toByteArray();
    return levels;
}
