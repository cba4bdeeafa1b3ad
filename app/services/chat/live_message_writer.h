#pragma once

#include <QObject>

class ChatService;
class MessageCacheService;

// Stores the live messages of the session in the message cache, except those of a chat whose open
// conversation stores them itself. No cursor moves: a live message proves nothing about the
// messages before it.
class LiveMessageWriter : public QObject
{
    Q_OBJECT

public:
    LiveMessageWriter(ChatService &chat, MessageCacheService &cache, QObject *parent = nullptr);
};
