#pragma once

#include <QString>

#include <optional>

// The address when it is a non-empty http(s) URL; none for absent, empty or any other scheme
// (a member's message must not point a view at a local file).
std::optional<QString> webAddress(const std::optional<QString> &address);
