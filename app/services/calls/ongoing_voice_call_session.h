#pragma once

#include "api/api_result.h"
#include "models/call_page_request.h"
#include "models/chat_member.h"
#include "platform/call_room.h"
#include "services/calls/call_page.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>
#include <QVariant>

#include <chrono>
#include <functional>
#include <optional>

class AppServer;
class DesktopAuth;

// The one running call of the process: its room and its chat, kept while the call page is gone,
// and the minimised card that floats above every page. It owns the room while it holds one.
class OngoingVoiceCallSession : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The session is made at start")
    Q_PROPERTY(bool cardShown READ cardShown NOTIFY changed)
    Q_PROPERTY(QString title READ titleText NOTIFY changed)
    Q_PROPERTY(QString avatarName READ avatarName NOTIFY changed)
    Q_PROPERTY(QVariant avatarUrl READ avatarUrlValue NOTIFY changed)
    Q_PROPERTY(QString chatType READ chatType NOTIFY changed)

public:
    static inline const QString defaultChatType = QStringLiteral("group");

    struct Dependencies
    {
        DesktopAuth &auth;
        // Where the rooms' tokens are asked for.
        const AppServer &server;
        // Makes a call page's state; the session hands itself to it.
        std::function<CallPage *(CallPageRequest, OngoingVoiceCallSession &)> makePage;
        // Shows the page above the whole window; the page owns its state from then on.
        std::function<void(CallPage *)> showPage;
    };

    explicit OngoingVoiceCallSession(Dependencies deps, QObject *parent = nullptr);
    ~OngoingVoiceCallSession() override;

    // The process's session. Defined in app/app/app_wiring.cpp.
    static OngoingVoiceCallSession &instance();

    // Shows the call page of a chat; every opener and the card come through here.
    void openCallPage(const CallPageRequest &request);
    // Whether a session token is stored: without one no room can be entered.
    bool signedIn() const;
    // The token that lets the member into `chatId`'s room, asked with the session's token as it is
    // stored now. The error is the text the call page shows.
    QCoro::Task<ApiResult<QString>> roomToken(QString chatId, std::chrono::milliseconds deadline) const;
    // The card's upper part: reopens the held call's page.
    Q_INVOKABLE void openFromCard();
    // Takes the room out, removes the card, clears the chat data, then disconnects and releases the
    // room.
    Q_INVOKABLE void hardEndCall();
    void clearMeta();

    // A joined page hands over its call; the session owns the room from now on.
    void hold(CallRoom *room, const CallPageRequest &request);
    // The held room ended by itself: the session lets it go and is idle.
    void dropEndedRoom();
    void showCard();
    void removeCard();

    CallRoom *room() const { return m_room; }
    const std::optional<QString> &chatId() const { return m_chatId; }
    bool cardShown() const { return m_cardShown; }

    QString titleText() const { return m_title.value_or(QString()); }
    QString avatarName() const { return m_title.value_or(QStringLiteral("Call")); }
    QVariant avatarUrlValue() const { return m_avatarUrl ? QVariant(*m_avatarUrl) : QVariant(); }
    QString chatType() const { return m_chatType; }

signals:
    void changed();

private:
    Dependencies m_deps;
    QPointer<CallRoom> m_room;
    std::optional<QString> m_chatId;
    std::optional<QString> m_title;
    std::optional<QString> m_avatarUrl;
    QString m_chatType = defaultChatType;
    QList<ChatMember> m_members;
    bool m_cardShown = false;
    QPointer<CallPage> m_page;
};
