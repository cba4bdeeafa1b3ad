#pragma once

#include "screens/chat/chat_user_list_model.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>

#include <memory>

class ChatService;
class OneShotTimer;

// The sheet in which the user names a new group and picks its members from a user search; it
// hands both to the chat list, which creates the group.
class NewGroupSheetState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the chat list")
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(bool searching READ searching NOTIFY searchingChanged)
    Q_PROPERTY(ChatUserListModel *results READ results CONSTANT)
    Q_PROPERTY(ChatUserListModel *picked READ picked CONSTANT)
    Q_PROPERTY(int pickedCount READ pickedCount NOTIFY pickedChanged)
    Q_PROPERTY(QString createLabel READ createLabel NOTIFY pickedChanged)

public:
    static constexpr std::chrono::milliseconds searchDelay{400};

    NewGroupSheetState(ChatService &chat, std::unique_ptr<OneShotTimer> searchTimer,
                       QObject *parent = nullptr);
    ~NewGroupSheetState() override;

    QString name() const { return m_name; }
    void setName(const QString &name);
    bool searching() const { return m_searching; }
    ChatUserListModel *results() { return &m_results; }
    ChatUserListModel *picked() { return &m_picked; }
    int pickedCount() const { return int(m_picked.users().size()); }
    QString createLabel() const;

    // Every change of the member search field.
    Q_INVOKABLE void setSearchText(const QString &text);
    // A tap on a result: picks the user, or drops every pick with that id.
    Q_INVOKABLE void toggle(const QString &userId);
    // The close icon of a picked user's chip.
    Q_INVOKABLE void unpick(const QString &userId);
    // The button: nothing while the name is blank.
    Q_INVOKABLE void create();

signals:
    void nameChanged();
    void searchingChanged();
    void pickedChanged();
    // The trimmed name and the picked ids in picking order.
    void createRequested(const QString &name, const QStringList &memberIds);

private:
    QCoro::Task<> search();
    void setSearching(bool searching);
    void setPicked(QList<ChatUser> users);

    ChatService &m_chat;
    std::unique_ptr<OneShotTimer> m_searchTimer;
    QString m_name;
    QString m_pendingQuery;
    // Bumped by every change of the search text: older answers are dropped.
    quint64 m_searchGeneration = 0;
    bool m_searching = false;
    ChatUserListModel m_results;
    ChatUserListModel m_picked;
};
