#pragma once

#include <QObject>
#include <QStringList>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class OneShotTimer;
struct TypingEvent;

// Who else is typing in one chat, in the order they started. A start holds for five seconds
// unless another start renews it; a stop ends it at once.
class TypingMembers : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds expiry{5000};

    TypingMembers(QString chatId, std::function<std::optional<QString>()> myUserId,
                  std::function<std::unique_ptr<OneShotTimer>()> makeTimer, QObject *parent = nullptr);
    ~TypingMembers() override;

    const QStringList &users() const { return m_users; }
    // "tippt…" for one member, "3 tippen…" for three; empty while nobody types.
    QString text() const;
    // A typing event of any chat.
    void onTyping(const TypingEvent &typing);
    // The page's close: no event and no expiry counts any more.
    void close();

signals:
    void changed();

private:
    void start(const QString &userId);
    void stop(const QString &userId);

    QString m_chatId;
    std::function<std::optional<QString>()> m_myUserId;
    bool m_closed = false;
    std::function<std::unique_ptr<OneShotTimer>()> m_makeTimer;
    QStringList m_users;
    std::map<QString, std::unique_ptr<OneShotTimer>> m_timers;
};
