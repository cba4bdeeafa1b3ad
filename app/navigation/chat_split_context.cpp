#include "navigation/chat_split_context.h"

#include "app/desktop_shell_state.h"

#include <QUrl>

ChatSplitContext::ChatSplitContext(DesktopShellState &shell, QObject *parent)
    : QObject(parent), m_shell(shell)
{
    connect(&m_shell, &DesktopShellState::pathChanged, this, &ChatSplitContext::follow);
    follow();
}

void ChatSplitContext::openChat(const OpenChatArgs &args)
{
    m_shell.openChat(args);
}

void ChatSplitContext::follow()
{
    // The location carries the id encoded as one segment; rooms know it decoded.
    const std::optional<QString> segment = DesktopShellState::activeChatIdFromPath(m_shell.path());
    const QString id = segment ? QUrl::fromPercentEncoding(segment->toUtf8()) : QString();
    if (id == m_selectedChatId)
        return;
    m_selectedChatId = id;
    emit selectedChatIdChanged();
}
