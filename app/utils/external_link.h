#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// Whether a mail address may be opened besides web addresses.
enum class MailLinks { Allowed, Refused };

// The address a tapped link may open in an outside program: web addresses, and mail addresses when
// allowed. A bare domain ("example.org/x") becomes "https://example.org/x". Every other scheme
// (file:, smb:, javascript:, custom handlers) gives none: the text comes from other members.
std::optional<QUrl> externalLinkUrl(const QString &text, MailLinks mail);
