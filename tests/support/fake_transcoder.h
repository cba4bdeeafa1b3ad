#pragma once

#include "platform/transcoder.h"

#include <QList>

// Stands in for FFmpeg: reads the input after "-i" and writes "transcoded:" and the input's
// bytes to the output (the last argument). Failing, it leaves a partial output behind, as
// FFmpeg may. Paths may carry FFmpeg's "file:" prefix.
class FakeTranscoder : public Transcoder
{
    Q_OBJECT
public:
    using Transcoder::Transcoder;

    QCoro::Task<bool> transcode(QStringList arguments) override;

    static QString inputOf(const QStringList &arguments);
    static QString outputOf(const QStringList &arguments);

    bool succeed = true;
    QList<QStringList> calls;
};
