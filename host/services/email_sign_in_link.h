#pragma once

#include <QString>

#include <optional>

// The one-time code of the identity service's e-mail sign-in link: mode "signIn" with an
// "oobCode", also when the link arrives wrapped in the "link" parameter of another link (as it
// reaches the program through its own scheme). None for any other link.
std::optional<QString> emailSignInCode(const QString &link);
