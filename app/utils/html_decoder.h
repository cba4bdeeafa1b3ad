#pragma once

#include <QString>

#include <optional>

// Replaces numeric character references and a fixed set of named entities in server texts.
QString decodeHtml(const std::optional<QString> &text);
