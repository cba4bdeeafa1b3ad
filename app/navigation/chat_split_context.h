#pragma once

#include "models/open_chat_args.h"

#include <QObject>
#include <QQmlEngine>

class Router;

// What the shell tells the chat list about the split: which chat the centre shows, and how to
// open another there.
class ChatSplitContext : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the desktop shell")
    // Empty while no chat is open.
    Q_PROPERTY(QString selectedChatId READ selectedChatId NOTIFY selectedChatIdChanged)

public:
    explicit ChatSplitContext(Router &router, QObject *parent = nullptr);

    QString selectedChatId() const { return m_selectedChatId; }
    void openChat(const OpenChatArgs &args);

signals:
    // Only when the id changes; a new title, avatar or type alone is no change.
    void selectedChatIdChanged();

private:
    void follow();

    Router &m_router;
    QString m_selectedChatId;
};
