#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// An http or https address with a host, read leniently; none for anything else (a local file,
// another scheme, a blank or broken text).
std::optional<QUrl> webUrl(const QString &text);
