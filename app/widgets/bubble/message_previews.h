#pragma once

#include <QByteArray>
#include <QCache>
#include <QMutex>
#include <QString>

// The small previews that media messages carry as Base64 text, kept under a key for the preview
// image provider, so that each is decoded once and not with every build of its bubble.
class MessagePreviews
{
public:
    // A real preview is about 2 KB of text; larger ones are ignored.
    static constexpr qsizetype maxTextSize = 64 * 1024;
    // The image provider that serves them: "image://messagepreview/<key>".
    static constexpr const char *providerId = "messagepreview";

    MessagePreviews();
    Q_DISABLE_COPY_MOVE(MessagePreviews)

    // The program's store. Defined in app/app/app_wiring.cpp.
    static MessagePreviews &instance();

    // The image address of a preview; empty when the text is empty or too large.
    QString sourceFor(const QString &base64);
    // The text kept under `key`; empty when there is none. Safe on any thread.
    QByteArray text(const QString &key) const;

private:
    mutable QMutex m_mutex;
    // Key (a hash of the text) to the Base64 text, bounded by size.
    QCache<QString, QByteArray> m_texts;
};
