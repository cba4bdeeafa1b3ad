/*
 * A scanner double whose start and stop switch `running`, counting starts; see emits detected only
 * while running, camera presence is the test's to set, and the torch never exists.
 */
#pragma once

#include "platform/qr_code_scanner.h"

#include <QPointer>

// A camera that sees what the test shows it (`see`), and only while started.
class FakeQrCodeScanner : public QrCodeScanner
{
    Q_OBJECT
public:
    using QrCodeScanner::QrCodeScanner;

    void start() override
    {
        running = true;
        ++starts;
    }
    void stop() override { running = false; }
    bool hasCamera() const override { return camera; }
    bool hasTorch() const override { return false; }
    void setTorch(bool) override {}
    void setPreviewSink(QObject *sink) override { previewSink = sink; }

    // Texts shown while stopped are dropped, not kept for the next start.
    void see(const QStringList &texts)
    {
        if (running)
            emit detected(texts);
    }

    bool running = false;
    int starts = 0;
    bool camera = true;
    QPointer<QObject> previewSink;
};
