/*
 * Wraps a call session in an opener that forwards requests only while the session still exists.
 */
#include "navigation/call_page_opener.h"

#include "services/calls/ongoing_voice_call_session.h"

#include <QPointer>

CallPageOpener callPageOpener(OngoingVoiceCallSession &session)
{
    // The QPointer becomes null once the session is destroyed, so a later call does nothing.
    return [session = QPointer<OngoingVoiceCallSession>(&session)](CallPageRequest request) {
        if (session)
            session->openCallPage(request);
    };
}
