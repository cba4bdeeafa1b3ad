#pragma once

#include <QString>

class AppVersion;

// The User-Agent of the radio stream: "lumtra/<version> (Macintosh)", or "lumtra" when the
// version cannot be read.
QString radioUserAgent(const AppVersion *version);
