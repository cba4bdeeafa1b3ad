/*
 * Works out what a chat avatar shows from its inputs. Each setter stores its value and emits
 * changed only when it differs, and every derived property is computed on read from the stored
 * values.
 */
#include "widgets/chat_avatar.h"

#include "services/media/avatar_image_provider.h"
#include "theme/app_icons.h"
#include "utils/initials.h"
#include "utils/remote_image_url.h"

#include <QDebug>

namespace {

// An absent input reads as empty text.
QString textOf(const QVariant &value)
{
    return value.isNull() ? QString() : value.toString();
}

} // namespace

void ChatAvatarContent::setAvatarUrl(const QVariant &url)
{
    if (url == m_avatarUrl)
        return;
    m_avatarUrl = url;
    emit changed();
}

void ChatAvatarContent::setName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    emit changed();
}

void ChatAvatarContent::setChatType(const QVariant &chatType)
{
    if (chatType == m_chatType)
        return;
    m_chatType = chatType;
    emit changed();
}

QString ChatAvatarContent::address() const
{
    return normalizeRemoteImageUrl(textOf(m_avatarUrl)).value_or(QString());
}

QUrl ChatAvatarContent::source() const
{
    const QString resolved = address();
    if (resolved.isEmpty())
        return {};
    // The whole address is percent-encoded so its slashes and colons stay inside one path segment
    // of the image provider's URL.
    return QUrl(QStringLiteral("image://%1/%2")
                    .arg(QLatin1StringView(AvatarImageProvider::providerId),
                         QString::fromLatin1(QUrl::toPercentEncoding(resolved))));
}

QString ChatAvatarContent::initials() const
{
    return initialsOf(m_name);
}

QString ChatAvatarContent::fallbackIcon() const
{
    // An absent or unknown chat type falls back to the single-person icon.
    const QString type = textOf(m_chatType);
    if (type == QLatin1StringView("group"))
        return AppIcons::accountMultiple();
    if (type == QLatin1StringView("event"))
        return AppIcons::calendar();
    return AppIcons::account();
}

void ChatAvatarContent::reportLoadFailure(const QString &error) const
{
    // The name is quoted so spaces in it stay readable; the address shown is the resolved one,
    // empty when there is none.
    qDebug().noquote() << QStringLiteral("[IMGDBG][avatar][error] chatType=%1 name=\"%2\" url=%3 error=%4")
                              .arg(textOf(m_chatType), m_name, address(), error);
}
