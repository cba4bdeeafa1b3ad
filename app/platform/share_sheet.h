#pragma once

#include "platform/platform_service.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// One file handed to the share sheet: its bytes and MIME type, without a name.
struct SharedFile
{
    QByteArray bytes;
    QString mimeType;
};

// The system's share sheet: files together with a text.
class LUMTRA_PLATFORM_EXPORT ShareSheet : public PlatformService
{
    Q_OBJECT
public:
    static constexpr const char *serviceName = "share_sheet";

    using PlatformService::PlatformService;

    // The confirmation to show the user; none when the files could not be shared.
    virtual std::optional<QString> share(const QList<SharedFile> &files, const QString &text) = 0;
};
