/*
 * Makes an opener that unpacks a call page request into the session's separate arguments, but only
 * while the session is alive.
 */
#include "navigation/call_page_request.h"

#include "services/calls/ongoing_voice_call_session.h"

#include <QPointer>

CallPageOpener callPageOpener(OngoingVoiceCallSession &session)
{
    return [session = QPointer<OngoingVoiceCallSession>(&session)](CallPageRequest request) {
        if (!session)
            return;
        // An empty chat type is passed on as none rather than as an empty text.
        const std::optional<QString> chatType =
            request.chatType.isEmpty() ? std::nullopt : std::optional<QString>(request.chatType);
        session->openCallPage(request.chatId, request.title, request.avatarUrl, chatType, request.members);
    };
}
