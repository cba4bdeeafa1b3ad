/*
 * Turns three flags from the page into the icons, tooltip and colour of the header's radio and
 * call buttons. Each setter emits the shared changed signal only on a real change, and every
 * derived property is computed on read.
 */
#include "widgets/chat_top_header.h"

#include "theme/app_icons.h"
#include "theme/app_theme.h"

void ChatTopHeaderContent::setIsPlaying(bool playing)
{
    if (playing == m_isPlaying)
        return;
    m_isPlaying = playing;
    emit changed();
}

void ChatTopHeaderContent::setIsLoading(bool loading)
{
    if (loading == m_isLoading)
        return;
    m_isLoading = loading;
    emit changed();
}

void ChatTopHeaderContent::setCallActive(bool active)
{
    if (active == m_callActive)
        return;
    m_callActive = active;
    emit changed();
}

QString ChatTopHeaderContent::radioMark() const
{
    return m_isPlaying ? AppIcons::pause() : AppIcons::play();
}

QString ChatTopHeaderContent::radioTooltip() const
{
    return m_isPlaying ? QStringLiteral("Radio pausieren") : QStringLiteral("Radio starten");
}

QString ChatTopHeaderContent::callIcon() const
{
    // An active call shows the equalizer in the success colour instead of the phone.
    return m_callActive ? AppIcons::equalizer() : AppIcons::phone();
}

QColor ChatTopHeaderContent::callIconColor() const
{
    return m_callActive ? AppTheme::success() : AppTheme::text();
}
