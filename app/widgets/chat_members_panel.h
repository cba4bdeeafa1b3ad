#pragma once

#include "models/chat_member.h"
#include "widgets/profile_sheet_request.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QVariantList>

class ChatService;
struct PresenceEvent;

// The right panel's members of the open chat, online and offline, with live presence; a row opens
// the member's profile sheet.
class ChatMembersPanelState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Held by the desktop shell")
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    // Rows: {id, displayName, avatarUrl, roleLabel, online}, by lower-cased name.
    Q_PROPERTY(QVariantList onlineMembers READ onlineMembers NOTIFY changed)
    Q_PROPERTY(QVariantList offlineMembers READ offlineMembers NOTIFY changed)

public:
    struct Dependencies
    {
        ChatService &chat;
        // None: a row tap does nothing.
        ProfileSheetOpener showProfileSheet = {};
    };

    explicit ChatMembersPanelState(Dependencies dependencies, QObject *parent = nullptr);

    static QString roleLabel(const QString &role);

    // Loads the chat's members when the chat changes; the same chat keeps its list. Empty: none.
    void setChatId(const QString &chatId);
    QString chatId() const { return m_chatId; }
    bool loading() const { return m_loading; }
    const QList<ChatMember> &members() const { return m_members; }
    QVariantList onlineMembers() const { return rows(true); }
    QVariantList offlineMembers() const { return rows(false); }

    Q_INVOKABLE void openProfile(const QString &memberId);

signals:
    void changed();

private:
    QCoro::Task<> loadMembers(QString chatId, int generation);
    void handlePresence(const PresenceEvent &presence);
    QVariantList rows(bool online) const;

    Dependencies m_deps;
    QString m_chatId;
    bool m_loading = false;
    QList<ChatMember> m_members;
    // Answers for an earlier chat are dropped.
    int m_generation = 0;
};
