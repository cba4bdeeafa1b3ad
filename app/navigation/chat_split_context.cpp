/*
 * Keeps selectedChatId in step with the chat id found in the router's shell path, re-reading it
 * after each router change, and opens chats by sending the router to the chat location.
 */
#include "navigation/chat_split_context.h"

#include "navigation/app_locations.h"
#include "navigation/router.h"

ChatSplitContext::ChatSplitContext(Router &router, QObject *parent) : QObject(parent), m_router(router)
{
    connect(&m_router, &Router::changed, this, &ChatSplitContext::follow);
    // Sets the id before the first router change arrives.
    follow();
}

void ChatSplitContext::openChat(const OpenChatArgs &args)
{
    m_router.go(AppLocations::chat(args));
}

void ChatSplitContext::follow()
{
    // Decoded once: an id may itself hold "%41".
    const QString id = AppLocations::chatIdIn(m_router.shellPath()).value_or(QString());
    if (id == m_selectedChatId)
        return;
    m_selectedChatId = id;
    emit selectedChatIdChanged();
}
