#pragma once

#include "models/chat_room.h"
#include "models/open_chat_args.h"
#include "models/public_channel.h"
#include "screens/chat/public_channel_list_model.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QSet>

#include <functional>

class ChatListStore;
class ChatService;
class DialogHost;
class SnackBarHost;

// The public channels as a tree, the chat list's second page: walking down and back up, the
// joined and name filters, joining, opening and leaving a channel.
class ChannelBrowserPanelState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the chat list")
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(PublicChannelListModel *channels READ channels CONSTANT)
    Q_PROPERTY(QStringList pathNames READ pathNames NOTIFY pathChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(bool joinedOnly READ joinedOnly WRITE setJoinedOnly NOTIFY filterChanged)
    Q_PROPERTY(bool discoverOnly READ discoverOnly WRITE setDiscoverOnly NOTIFY filterChanged)
    Q_PROPERTY(bool showAll READ showAll NOTIFY filterChanged)

public:
    struct Dependencies
    {
        ChatService &chat;
        // Leaves a channel and forgets its cached copy.
        ChatListStore &chatList;
        DialogHost &dialogs;
        SnackBarHost &snackBars;
        // The user's own room of that id in the chat list, if any.
        std::function<std::optional<ChatRoom>(const QString &chatId)> findRoom;
        // Fetches the user's room list again.
        std::function<QCoro::Task<>()> onChatsChanged;
        std::function<void(const OpenChatArgs &)> onOpenChat;
    };

    // Loads the top level.
    explicit ChannelBrowserPanelState(Dependencies deps, QObject *parent = nullptr);

    bool loading() const { return m_loading; }
    PublicChannelListModel *channels() { return &m_model; }
    QStringList pathNames() const;
    QString query() const { return m_query; }
    bool joinedOnly() const { return m_joinedOnly; }
    bool discoverOnly() const { return m_discoverOnly; }
    bool showAll() const { return !m_joinedOnly && !m_discoverOnly; }

    void setQuery(const QString &query);
    void setJoinedOnly(bool on);
    void setDiscoverOnly(bool on);
    Q_INVOKABLE void selectAll();

    // A tap on a row: enters a channel with sub-channels.
    Q_INVOKABLE void enter(const QString &channelId);
    // "Zurück": one level up.
    Q_INVOKABLE void goBack();
    // The path chip `index`, 0 for the first channel entered.
    Q_INVOKABLE void goToPathEntry(int index);
    Q_INVOKABLE void join(const QString &channelId);
    Q_INVOKABLE void open(const QString &channelId);
    // The long press on a joined channel: asks, then leaves.
    Q_INVOKABLE void confirmLeave(const QString &channelId);

    // The user's rooms changed: whether a channel counts as joined may have too.
    void roomsChanged() { rebuildRows(); }

    QCoro::Task<> load();
    QCoro::Task<> runJoin(QString channelId);
    QCoro::Task<> runLeave(QString channelId);

signals:
    void loadingChanged();
    void pathChanged();
    void queryChanged();
    void filterChanged();

private:
    std::optional<QString> parentId() const;
    std::optional<PublicChannel> channel(const QString &channelId) const;
    bool isJoined(const PublicChannel &channel) const;
    void setLoading(bool loading);
    void rebuildRows();

    Dependencies m_deps;
    PublicChannelListModel m_model;
    QList<PublicChannel> m_channels;
    QList<PublicChannel> m_path;
    QString m_query;
    bool m_joinedOnly = false;
    bool m_discoverOnly = false;
    bool m_loading = true;
    // Channels whose join or leave runs; each action clears only its own.
    QSet<QString> m_busy;
};
