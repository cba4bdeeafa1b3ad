#pragma once

#include <QLatin1StringView>

// How a scanned QR text says what it carries; a friend code has no prefix, it is a bare id.
namespace QrCodePrefixes {
// A desktop's sign-in code, followed by its token.
inline constexpr QLatin1StringView login{"lumtra-login:"};
// A drinking gathering's invitation, followed by its id.
inline constexpr QLatin1StringView gathering{"lumtra-gathering:"};
} // namespace QrCodePrefixes
