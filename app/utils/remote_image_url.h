#pragma once

#include "build_settings.h"

#include <QString>

#include <optional>

// Turns an image address stored by the server into one that can be fetched: http(s) addresses
// stay as they are, "//host/..." gets "https:", and a path is resolved against the station web
// site. A blank or absent address gives none.
std::optional<QString>
normalizeRemoteImageUrl(const std::optional<QString> &url,
                        const QString &baseUrl = QString::fromUtf8(BuildSettings::stationWebsiteUrl));
