/*
 * Turns a tapped link into an action. Mention-scheme targets become mentions, and other addresses
 * go through externalLinkUrl to become either the update dialog or an external open.
 */
#include "widgets/bubble/message_link.h"

#include "utils/external_link.h"

MessageLinkAction messageLinkAction(const QString &target, const QString &text, bool mentionsTappable,
                                    const QString &chatServerHost)
{
    if (target.startsWith(mentionScheme)) {
        if (!mentionsTappable)
            return {};
        // The id is whatever follows the scheme, percent-decoded to undo the encoding
        // preprocessMessageBody gives it; an empty id leaves userId unset.
        const QString userId = QUrl::fromPercentEncoding(target.mid(mentionScheme.size()).toUtf8());
        QString name = text;
        if (name.startsWith(QLatin1Char('@')))
            name.remove(0, 1);
        return {.kind = MessageLinkAction::Kind::Mention,
                .name = name,
                .userId = userId.isEmpty() ? std::nullopt : std::optional(userId)};
    }
    // A blank or all-whitespace target falls back to the text the link reads.
    const QString address = target.trimmed().isEmpty() ? text : target;
    const std::optional<QUrl> url = externalLinkUrl(address, MailLinks::Allowed);
    if (!url)
        return {};
    // Host and path compare case-insensitively, so "Files/App.APK" on the server host still
    // counts; an empty server host turns this case off.
    if (!chatServerHost.isEmpty() && url->host().toLower() == chatServerHost.toLower() &&
        url->path().toLower().endsWith(QLatin1StringView(".apk")))
        return {.kind = MessageLinkAction::Kind::UpdateDialog, .url = *url};
    return {.kind = MessageLinkAction::Kind::OpenExternally, .url = *url};
}
