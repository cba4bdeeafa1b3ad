#pragma once

#include "chat_rest_fixture.h"
#include "manual_timer.h"
#include "screens/chat/chat_screen.h"
#include "services/chat/chat_service.h"
#include "services/store/message_cache_service.h"
#include "services/store/offline_queue_service.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QTemporaryDir>

#include <functional>
#include <memory>

// A conversation's services over the test double: the chat service, the offline queue and the
// message cache in a folder of their own. Pages made on them expire typing by hand and read the
// time from `now`.
class ChatScreenFixture
{
public:
    explicit ChatScreenFixture(ChatRestFixture &rest);
    // Waits until the cache has written what the pages left.
    ~ChatScreenFixture();

    // Opens the stores; false when one did not open.
    bool init();
    // What a page and its timeline need, without router, card client, bubbles or call page.
    struct Dependencies
    {
        ChatScreenState::Dependencies page;
        ChatTimeline::Dependencies timeline;
    };
    Dependencies dependencies();
    // A page on a timeline of its own, as the route table makes them. `beforeLoad` sees the
    // timeline before the page starts its load, which may run to its end before the page exists.
    static std::unique_ptr<ChatScreenState> open(const ChatScreenState::Inputs &inputs, Dependencies deps,
                                                 const std::function<void(ChatTimeline &)> &beforeLoad = {});
    // Signs Alice in and waits for the socket.
    bool connect();
    // The cached rows of a chat once the cache wrote what it was given: id to [body, deleted state,
    // edited at], "<null>" for a missing value.
    QHash<QString, QStringList> cachedRows(const QString &chatId);
    // Logs every row the cache writes from now on, through a trigger in its file; false when the
    // trigger could not be made.
    bool logMessageWrites();
    // How often the cache wrote the message with `id` since `logMessageWrites`, once it wrote what
    // it was given.
    int messageWrites(const QString &id);

    ChatRestFixture &rest;
    QTemporaryDir folder;
    std::unique_ptr<ChatService> chat;
    std::unique_ptr<OfflineQueueService> queue;
    std::unique_ptr<MessageCacheService> cache;
    QList<QPointer<ManualTimer>> timers;
    UtcTime now;
};
