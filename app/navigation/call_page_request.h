#pragma once

#include "models/chat_member.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class OngoingVoiceCallSession;

// What the call page of one chat is opened with.
struct CallPageRequest
{
    QString chatId;
    QString title;
    std::optional<QString> avatarUrl;
    QString chatType;
    // Used to find participants' avatars; may be empty.
    QList<ChatMember> members;
};

// Opens the call page above the whole window; the one seam through which shell and pages reach it.
using CallPageOpener = std::function<void(CallPageRequest)>;

// Opens the call page through `session` for as long as it lives.
CallPageOpener callPageOpener(OngoingVoiceCallSession &session);
