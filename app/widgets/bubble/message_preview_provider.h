#pragma once

#include <QQuickImageProvider>

class MessagePreviews;

// Serves the kept previews of media messages blurred, as MessagePreviews::providerId. The blur
// is measured in the pixels of the box the view asks for, so the preview grows to it first.
class MessagePreviewProvider : public QQuickImageProvider
{
public:
    static constexpr double blurSigma = 12;

    explicit MessagePreviewProvider(const MessagePreviews &previews);

    // Called by the engine, possibly on a loader thread.
    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;

private:
    const MessagePreviews &m_previews;
};
