#pragma once

#include <QCoroTask>
#include <QPointer>

class ChatService;
class MessageCacheService;

// The background sync of the chat list: pulls what arrived since each cached chat's sync cursor,
// chat by chat in the cache's order (newest first), stores it and moves the cursor to the newest
// time the server gave. Chats without a cursor are left to the conversation; a failure for one
// chat moves on to the next; a lost connection or an ended session ends the run.
QCoro::Task<> syncCachedChats(QPointer<ChatService> chat, MessageCacheService *cache);
