#pragma once

#include <QHash>
#include <QString>

// The chats whose open conversation stores their live messages itself, so that nothing else
// stores them a second time. A chat open on two pages stays claimed until both let it go.
class OpenConversations
{
public:
    void claim(const QString &chatId) { ++m_claims[chatId]; }
    void release(const QString &chatId)
    {
        const auto claim = m_claims.find(chatId);
        if (claim != m_claims.end() && --claim.value() <= 0)
            m_claims.erase(claim);
    }
    bool claimed(const QString &chatId) const { return m_claims.contains(chatId); }

private:
    QHash<QString, int> m_claims;
};
