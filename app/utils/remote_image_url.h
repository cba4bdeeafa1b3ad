#pragma once

#include "build_settings.h"
#include "utils/server_address.h"

#include <QString>

#include <optional>

// Turns an image address stored by the server into one that can be fetched: http(s) addresses
// stay as they are, "//host/..." gets "https:", and a path is resolved against the station web
// site. A blank or absent address gives none.
std::optional<QString>
normalizeRemoteImageUrl(const std::optional<QString> &url,
                        const QString &baseUrl = builtInServerAddress(BuildSettings::stationWebsiteUrl));

// The plainer rule of the band and venue pictures: a value beginning with "http" stays as it is,
// any other gets `baseUrl` in front with nothing in between. A blank or absent value gives none,
// where a bare base would fetch the site's home page as an image.
std::optional<QString>
prefixedSiteImageUrl(const std::optional<QString> &url,
                     const QString &baseUrl = builtInServerAddress(BuildSettings::stationWebsiteUrl));
