#pragma once

#include "chat_rest_fixture.h"
#include "fake_call_client.h"
#include "manual_timer.h"
#include "navigation/snack_bar_host.h"
#include "screens/calls/voice_call_screen.h"
#include "services/calls/ongoing_voice_call_session.h"
#include "services/session/desktop_auth.h"

#include <QObject>
#include <QPointer>

#include <chrono>

// The call page and the ongoing call against the test double and the fake call client: Alice is
// signed in with a connected chat service; pages are "shown" in a stack that pops like the router.
class VoiceCallFixture : public QObject
{
    Q_OBJECT
public:
    static inline const QString callServer = QStringLiteral("ws://127.0.0.1:9/rtc");

    // Starts the double; false with `rest.server.errorText()` when it did not come up.
    bool start();
    // A fresh double, a signed-in chat service, a new session and call client.
    bool reset();
    void clear();

    VoiceCallScreenState *open(const QString &chatId, const QString &title = QStringLiteral("Oi!"),
                               const QList<ChatMember> &members = {});
    // Opens the page and joins; none when the join did not finish.
    VoiceCallScreenState *joined(const QString &chatId);
    // As the router's pop: the page hears it, then goes.
    void popTop();
    // The topmost shown page, if any.
    VoiceCallScreenState *top() const;

    // A running timer of the pages with this interval.
    ManualTimer *timerWith(std::chrono::milliseconds interval) const;
    QJsonArray tokenRequests();
    int refreshesFor(const QString &chatId);
    void setVoiceList(const QString &chatId, const QJsonArray &participants);

    ChatRestFixture rest;
    std::unique_ptr<ChatService> chat;
    std::unique_ptr<DesktopAuth> auth;
    std::unique_ptr<SnackBarHost> snackBars;
    std::unique_ptr<FakeCallClient> calls;
    std::unique_ptr<OngoingVoiceCallSession> session;
    std::chrono::milliseconds tokenDeadline{10000};

private:
    QList<QPointer<ManualTimer>> m_timers;
    QList<QPointer<VoiceCallScreenState>> m_shown;
};
