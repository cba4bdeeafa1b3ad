#pragma once

#include "navigation/page_presenters.h"
#include "utils/chat_dates.h"
#include "widgets/bubble/message_bubble.h"
#include "widgets/update_dialog.h"

#include <QPointer>

class Router;

// What a message bubble reaches in the running program: the router for pages, the page's
// presenters for the update dialog and failures, the card client, the players and the previews.
struct BubbleServices
{
    Router &router;
    PagePresenters presenters;
    CardActionService &cards;
    MessagePreviews &previews;
    // The forced-update dialog's; its opener also opens the bubble's links.
    UpdateDialogState::Dependencies update;
    QPointer<AudioPlayer> audio;
    QPointer<VideoPlayer> videos;
    QString chatServerHost;
    ChatDates dates;

    // The program's services for a page with `presenters`. Defined in app/app/app_wiring.cpp.
    static BubbleServices program(PagePresenters presenters);
};

// The bubble's dependencies on `services`: failures show in red on the page's snack bar host,
// in-app locations are pushed, a gallery is pushed as a full-window page that its close request
// pops, and an installer on the chat server opens the forced-update dialog.
MessageBubbleState::Dependencies bubbleDependencies(BubbleServices services);
