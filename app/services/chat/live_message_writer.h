#pragma once

#include <QObject>

class ChatService;
class MessageCacheService;

// Stores every live message of the session in the message cache, whichever page is open. No
// cursor moves: a live message proves nothing about the messages before it.
class LiveMessageWriter : public QObject
{
    Q_OBJECT

public:
    LiveMessageWriter(ChatService &chat, MessageCacheService &cache, QObject *parent = nullptr);
};
