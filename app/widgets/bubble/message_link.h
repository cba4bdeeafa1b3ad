#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// What a tapped link in a message body leads to.
struct MessageLinkAction
{
    enum class Kind {
        Nothing,
        // Opens the member sheet of `name` / `userId`.
        Mention,
        // Offers the installer at `url` through the forced-update dialog.
        UpdateDialog,
        // Hands `url` to the system.
        OpenExternally,
    };

    Kind kind = Kind::Nothing;
    QString name;
    std::optional<QString> userId;
    QUrl url;

    bool operator==(const MessageLinkAction &) const = default;
};

// The scheme of mention links in a rendered message body.
inline constexpr QLatin1StringView mentionScheme("lumtra://");

// Decides a link tap: `target` is the link's address, `text` what it reads. Mentions count only
// when `mentionsTappable`; an installer (".apk") on `chatServerHost` goes to the update dialog.
MessageLinkAction messageLinkAction(const QString &target, const QString &text, bool mentionsTappable,
                                    const QString &chatServerHost);
