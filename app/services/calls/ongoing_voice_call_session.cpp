#include "services/calls/ongoing_voice_call_session.h"

#include "api/app_server.h"
#include "api/calls_api.h"
#include "platform/call_room.h"
#include "services/session/desktop_auth.h"

#include <QDebug>

OngoingVoiceCallSession::OngoingVoiceCallSession(Dependencies deps, QObject *parent)
    : QObject(parent), m_deps(std::move(deps))
{
    // Signing out ends the call: its microphone must not stay in the last account's room. The
    // router's sign-in guard takes the page away.
    connect(&m_deps.auth, &DesktopAuth::changed, this, [this] {
        if (m_deps.auth.loggedIn())
            return;
        if (m_page && m_page->inCall())
            m_page->hangUp();
        else
            hardEndCall();
    });
}

OngoingVoiceCallSession::~OngoingVoiceCallSession()
{
    // A call still held (minimised) ends with its holder; its devices go with it.
    CallRoom *room = m_room;
    if (!room)
        return;
    disconnect(room, nullptr, this, nullptr);
    room->disconnectFromRoom();
    room->release();
    delete room;
}

bool OngoingVoiceCallSession::signedIn() const
{
    return m_deps.server.token().has_value();
}

QCoro::Task<ApiResult<QString>> OngoingVoiceCallSession::roomToken(QString chatId,
                                                                   std::chrono::milliseconds deadline) const
{
    const std::optional<QString> jwt = m_deps.server.token();
    if (!jwt)
        co_return ApiResult<QString>::failure(QStringLiteral("Nicht eingeloggt"));
    // A local API object: it lives as long as the call, whatever happens to the page.
    const CallsApi api(m_deps.server);
    QCoro::Task<ApiResult<QString>> asking = api.roomToken(std::move(chatId), *jwt, deadline);
    co_return co_await std::move(asking);
}

void OngoingVoiceCallSession::openCallPage(const CallPageRequest &request)
{
    CallPage *page = m_deps.makePage(request, *this);
    m_page = page;
    page->start();
    m_deps.showPage(page);
}

void OngoingVoiceCallSession::openFromCard()
{
    if (!m_room || !m_chatId)
        return;
    removeCard();
    openCallPage({.chatId = *m_chatId,
                  .title = m_title.value_or(QStringLiteral("Anruf")),
                  .avatarUrl = m_avatarUrl,
                  .chatType = m_chatType,
                  .members = m_members});
}

void OngoingVoiceCallSession::hardEndCall()
{
    QPointer<CallRoom> room = m_room;
    if (room)
        disconnect(room, nullptr, this, nullptr);
    m_room = nullptr;
    removeCard();
    clearMeta();
    if (!room)
        return;
    qDebug().noquote() << "[VoiceCall] call ended";
    room->disconnectFromRoom();
    room->release();
    room->deleteLater();
}

void OngoingVoiceCallSession::clearMeta()
{
    m_chatId.reset();
    m_title.reset();
    m_avatarUrl.reset();
    m_chatType = defaultChatType;
    m_members.clear();
    emit changed();
}

void OngoingVoiceCallSession::hold(CallRoom *room, const CallPageRequest &request)
{
    if (m_room && m_room != room)
        hardEndCall();
    m_room = room;
    m_chatId = request.chatId;
    m_title = request.title;
    m_avatarUrl = request.avatarUrl;
    m_chatType = request.chatType.value_or(defaultChatType);
    m_members = request.members;
    // While minimised nobody else listens: a room the server ends takes its card along.
    connect(room, &CallRoom::disconnected, this, [this] {
        if (m_cardShown)
            dropEndedRoom();
    });
    emit changed();
}

void OngoingVoiceCallSession::dropEndedRoom()
{
    QPointer<CallRoom> room = m_room;
    if (room)
        disconnect(room, nullptr, this, nullptr);
    m_room = nullptr;
    removeCard();
    clearMeta();
    // Its devices go with it.
    if (room) {
        room->release();
        room->deleteLater();
    }
}

void OngoingVoiceCallSession::showCard()
{
    if (!m_room || !m_chatId)
        return;
    m_cardShown = true;
    emit changed();
}

void OngoingVoiceCallSession::removeCard()
{
    if (!m_cardShown)
        return;
    m_cardShown = false;
    emit changed();
}
