#pragma once

#include "screens/chat/chat_user_list_model.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>

#include <chrono>
#include <memory>
#include <optional>

class ChatService;
class OneShotTimer;

// The sheet in which an administrator finds a member by name: each pause of 350 ms in typing
// searches once; a tap on a result closes the sheet with that member.
class UserSearchSheetState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the streamer-link page")
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(bool searching READ searching NOTIFY searchingChanged)
    Q_PROPERTY(ChatUserListModel *results READ results CONSTANT)

public:
    static constexpr std::chrono::milliseconds searchDelay{350};

    UserSearchSheetState(ChatService &chat, std::unique_ptr<OneShotTimer> searchTimer,
                         QObject *parent = nullptr);
    ~UserSearchSheetState() override;

    QString query() const { return m_query; }
    // Every change of the input.
    void setQuery(const QString &query);
    bool searching() const { return m_searching; }
    ChatUserListModel *results() { return &m_results; }
    // The member chosen; none when the sheet closed without a choice or is still open.
    std::optional<ChatUser> chosen() const { return m_chosen; }
    bool isClosed() const { return m_closed; }

    // A tap on a result.
    Q_INVOKABLE void choose(int row);
    // The sheet closed, by a choice or otherwise: the pending search is cancelled and answers
    // still under way are dropped.
    Q_INVOKABLE void close();

signals:
    void queryChanged();
    void searchingChanged();
    // Once, when the sheet closes.
    void finished();

private:
    QCoro::Task<> search(QString query);
    void setSearching(bool searching);

    ChatService &m_chat;
    std::unique_ptr<OneShotTimer> m_searchTimer;
    QString m_query;
    // Bumped by every change: only the newest query's answer counts.
    quint64 m_generation = 0;
    bool m_searching = false;
    bool m_closed = false;
    std::optional<ChatUser> m_chosen;
    ChatUserListModel m_results;
};
