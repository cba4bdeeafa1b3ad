#include "screens/chat/chat_screen.h"

#include "models/message_deleted_event.h"
#include "models/message_edited_event.h"
#include "models/newest_server_time.h"
#include "models/pending_queued_message.h"
#include "models/queued_text_messages.h"
#include "models/reaction_event.h"
#include "models/typing_event.h"
#include "models/voice_participants_event.h"
#include "navigation/app_locations.h"
#include "navigation/router.h"
#include "platform/audio_player.h"
#include "platform/preferences.h"
#include "platform/session_keys.h"
#include "screens/chat/chat_screen_rows.h"
#include "screens/chat/pinned_cards.h"
#include "services/chat/chat_prefetch_service.h"
#include "services/chat/chat_service.h"
#include "services/chat/chat_sound_service.h"
#include "services/media/media_file_cache_service.h"
#include "services/store/message_cache_service.h"
#include "services/store/offline_queue_service.h"
#include "utils/one_shot_timer.h"
#include "widgets/bubble/voice_message_players.h"

#include <QDebug>
#include <QJSEngine>
#include <QUuid>

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {

QList<ChatMessage> sortedNewestFirst(QList<ChatMessage> messages)
{
    std::stable_sort(messages.begin(), messages.end(),
                     [](const ChatMessage &a, const ChatMessage &b) { return a.createdAt > b.createdAt; });
    return messages;
}

QSet<QString> idsOf(const QList<ChatMessage> &messages)
{
    QSet<QString> ids;
    for (const ChatMessage &message : messages)
        ids.insert(message.id);
    return ids;
}

bool isBlank(const std::optional<QString> &text)
{
    return !text || text->trimmed().isEmpty();
}

bool isGroupLike(const QString &chatType)
{
    return chatType == QLatin1StringView("group") || chatType == QLatin1StringView("event");
}

} // namespace

ChatScreenState::ChatScreenState(Inputs inputs, Dependencies deps, QObject *parent)
    : QObject(parent), m_inputs(std::move(inputs)), m_deps(std::move(deps)), m_chatTitle(m_inputs.title),
      m_chatAvatarUrl(m_inputs.avatarUrl), m_chatType(m_inputs.chatType),
      m_sessionEpoch(m_deps.chat.sessionEpoch())
{
    ChatDates::Clock dayClock;
    if (m_deps.clock)
        dayClock = [clock = m_deps.clock] { return clock().toLocalTime(); };
    m_rows = new ChatScreenRowModel(ChatDates(std::move(dayClock)), this);
    m_voicePlayers = new VoiceMessagePlayers(m_deps.audio, this);
    m_pinnedCards = new PinnedCardStripModel(
        {.answer = [this](QString messageId,
                          QString value) { return pinnedCardAction(std::move(messageId), std::move(value)); },
         .open = [this](const QString &messageId) { openPinnedCardEvent(messageId); }},
        this);
    m_composer = new ChatComposerState(
        {.chatId = m_inputs.chatId,
         .chatType = [this] { return m_chatType; },
         .myUserId = [this] { return m_myUserId; },
         .myDisplayName = [this] { return m_myDisplayName; },
         .members = [this] { return m_members; },
         .showSent = [this](ChatMessage message) { showOptimistic(std::move(message)); },
         .markQueued =
             [this](QString localId) {
                 m_pendingLocalIds.insert(std::move(localId));
                 refreshRows();
             },
         .replaceShown = [this](ChatMessage message) { replaceShown(std::move(message)); },
         .deselect = [this] { m_actions->deselect(); },
         .photosWaiting = [this] { return !m_attachments->pendingAttachments().isEmpty(); },
         .sendPhotos = [this](QString caption) { m_attachments->sendPendingImages(std::move(caption)); }},
        {.chat = m_deps.chat,
         .cache = m_deps.cache,
         .queue = m_deps.queue,
         .sounds = m_deps.sounds,
         .preferences = m_deps.preferences,
         .makeTimer = m_deps.makeTimer,
         .clock = m_deps.clock,
         .showError = m_deps.bubbles.showError},
        this);
    m_actions = new ChatMessageActionsState(
        {.chatId = m_inputs.chatId,
         .viewer =
             [this] {
                 return MessageSelectionActions::Viewer{.myUserId = m_myUserId,
                                                        .chatType = m_chatType,
                                                        .myRole = m_myRole,
                                                        .isSuperadmin = m_isSuperadmin};
             },
         .setMyUserId =
             [this](QString id) {
                 m_myUserId = std::move(id);
                 emit messagesReset();
             },
         .markDeleted =
             [this](QString id, QString state) {
                 if (const qsizetype row = indexOfId(id); row >= 0)
                     replaceAt(row, m_messages.at(row).withDeletedState(state));
             },
         .setReply = [this](ChatMessage message) { m_composer->setReply(message); },
         .startEdit = [this](ChatMessage message) { m_composer->startEdit(message); },
         .members = [this] { return m_members; },
         .title = [this] { return m_chatTitle.value_or(m_inputs.title.value_or(QString())); }},
        {.chat = m_deps.chat,
         .cache = m_deps.cache,
         .preferences = m_deps.preferences,
         .dialogs = m_deps.dialogs,
         .snackBars = m_deps.snackBars,
         .clipboard = m_deps.clipboard,
         .router = m_deps.router,
         .showProfileSheet = m_deps.showProfileSheet},
        this);
    connect(this, &ChatScreenState::messagesReset, this, &ChatScreenState::refreshRows);
    connect(this, &ChatScreenState::voiceParticipantsChanged, this, &ChatScreenState::voiceRailChanged);
    connect(this, &ChatScreenState::membersChanged, this, &ChatScreenState::voiceRailChanged);
    for (const auto changed : {&ChatScreenState::messageInserted, &ChatScreenState::messageChanged,
                               &ChatScreenState::messageRemoved})
        connect(this, changed, this, &ChatScreenState::refreshRows);
    connect(this, &ChatScreenState::messagesAppended, this, &ChatScreenState::refreshRows);
    m_attachments = new ChatAttachmentsState(*this,
                                             {.chat = m_deps.chat,
                                              .media = m_deps.media,
                                              .services = m_deps.attachments,
                                              .makeTimer = m_deps.makeTimer},
                                             this);
    connect(m_attachments, &ChatAttachmentsState::trayChanged, m_composer,
            &ChatComposerState::canSendChanged);
    connect(m_attachments, &ChatAttachmentsState::photoSendStarted, m_composer,
            &ChatComposerState::photoSendStarted);
    m_deps.chat.setActiveChatId(m_inputs.chatId);
    runLoad();
}

ChatScreenState::~ChatScreenState()
{
    close();
}

QCoro::Task<> ChatScreenState::runLoad()
{
    // The load outlives the page: after each wait only `self` reaches the page.
    const QPointer<ChatScreenState> self(this);
    const Dependencies deps = m_deps;
    const QString chatId = m_inputs.chatId;
    const QString inputType = m_inputs.chatType;
    const bool inputAvatarBlank = isBlank(m_inputs.avatarUrl);
    const quint64 epoch = m_sessionEpoch;
    // The services outlive pages, but a test may end them while a call waits.
    const QPointer<ChatService> chat(&deps.chat);
    const auto open = [&self] { return self && !self->m_closed; };
    const auto sameSession = [&chat, epoch] { return chat && chat->sessionEpoch() == epoch; };

    if (deps.preferences)
        m_myUserId = deps.preferences->getString(SessionKeys::userId);
    if (!m_myUserId)
        m_myUserId = deps.chat.currentUserId();
    m_myDisplayName = deps.preferences
                          ? deps.preferences->getString(SessionKeys::beerDisplayName).value_or(QString())
                          : QString();
    const QString ownId = m_myUserId.value_or(QString());
    const QString ownName = m_myDisplayName;
    m_actions->loadReactionPrefs();
    if (deps.sounds)
        deps.sounds->preloadErasing();

    if (const std::optional<ChatPrefetchSnapshot> snapshot =
            deps.prefetch ? deps.prefetch->take(chatId) : std::nullopt) {
        m_pendingLocalIds = snapshot->pendingLocalIds;
        setMessages(sortedNewestFirst(snapshot->messages));
        setLoading(false);
        primeMedia(m_messages);
        revealList();
    }

    co_await deps.cache.init();
    if (!chat)
        co_return;
    const ApiResult<QList<ChatMessage>> cachedRead = co_await deps.cache.getMessages(chatId);
    if (!chat)
        co_return;
    if (!cachedRead.ok())
        qDebug().noquote() << "[ChatScreen] reading the cache of" << chatId
                           << "failed:" << cachedRead.error();
    QList<PendingQueuedMessage> queued;
    if (deps.queue) {
        const ApiResult<QList<PendingQueuedMessage>> queuedRead =
            co_await deps.queue->getPendingMessagesForChat(chatId);
        if (queuedRead.ok())
            queued = queuedRead.value();
        else
            qDebug().noquote() << "[ChatScreen] reading the queue of" << chatId
                               << "failed:" << queuedRead.error();
        if (!chat)
            co_return;
    }
    if (open()) {
        const bool empty = self->m_messages.isEmpty();
        // A snapshot stays; texts queued after it join by their local ids.
        const QList<ChatMessage> base = empty && cachedRead.ok() ? cachedRead.value() : self->m_messages;
        const QList<ChatMessage> merged = sortedNewestFirst(mergeQueuedTexts(base, queued, ownName, ownId));
        for (const PendingQueuedMessage &text : std::as_const(queued))
            self->m_pendingLocalIds.insert(text.localId);
        if (empty && !merged.isEmpty()) {
            self->setMessages(merged);
            self->setLoading(false);
            self->primeMedia(merged);
            self->revealList();
        } else if (!empty && merged.size() != self->m_messages.size()) {
            self->setMessages(merged);
        }
    }

    if (open()) {
        if (isGroupLike(inputType) || (inputType == QLatin1StringView("direct") && inputAvatarBlank))
            self->fetchMembers();
        self->m_composer->restoreDraft();
        self->subscribe();
        deps.chat.requestVoiceParticipants(chatId);
    }

    const ApiResult<std::optional<QString>> cursorRead = co_await deps.cache.getSyncCursor(chatId);
    if (!chat)
        co_return;
    if (!cursorRead.ok())
        qDebug().noquote() << "[ChatScreen] reading the cursor of" << chatId
                           << "failed:" << cursorRead.error();
    const std::optional<QString> cursor = cursorRead.ok() ? cursorRead.value() : std::nullopt;
    // Without a cursor the first page replaces what was shown when it was asked for.
    const QSet<QString> shownBeforeFirstPage = open() && !cursor ? idsOf(self->m_messages) : QSet<QString>();
    const QCoro::Task<QList<ChatMessage>> fetching =
        cursor ? deps.chat.fetchMessagesSince(chatId, *cursor)
               : deps.chat.fetchMessages(chatId, std::nullopt, pageSize);
    QList<ChatMessage> fetched = co_await fetching;
    if (!chat)
        co_return;
    fetched = sortedNewestFirst(open() ? self->withSenderAvatars(fetched) : fetched);
    if (!fetched.isEmpty() && sameSession()) {
        const QCoro::Task<bool> storing = deps.cache.upsertMessages(fetched);
        co_await storing;
        const std::optional<UtcTime> newest = newestServerTime(fetched);
        if (newest && sameSession()) {
            const QCoro::Task<bool> moving = deps.cache.setSyncCursor(chatId, newest->toIsoString());
            co_await moving;
        }
        if (!chat)
            co_return;
    }
    if (cursor && open()) {
        QList<ChatMessage> merged = self->m_messages;
        for (const ChatMessage &message : std::as_const(fetched)) {
            const auto known =
                std::find_if(merged.begin(), merged.end(),
                             [&message](const ChatMessage &shown) { return shown.id == message.id; });
            if (known != merged.end())
                *known = message;
            else
                merged.prepend(message);
        }
        self->setMessages(sortedNewestFirst(merged));
    }
    if (open())
        self->primeMedia(fetched);

    deps.chat.markRead(chatId);
    if (sameSession())
        deps.cache.clearUnreadCount(chatId);

    const QCoro::Task<std::optional<ChatRoom>> detailing = deps.chat.fetchChatDetail(chatId);
    const std::optional<ChatRoom> detail = co_await detailing;
    if (!chat)
        co_return;
    if (detail && open()) {
        if (!self->m_chatTitle || self->m_chatTitle->isEmpty())
            self->m_chatTitle = detail->name;
        if (isBlank(self->m_chatAvatarUrl) && !isBlank(detail->avatarUrl))
            self->m_chatAvatarUrl = detail->avatarUrl;
        if (self->m_chatType == QLatin1StringView("direct") && detail->type != QLatin1StringView("direct"))
            self->m_chatType = detail->type;
        self->m_myRole = detail->myRole;
        self->m_isSuperadmin = detail->isSuperadmin;
        self->m_eventId = detail->eventId;
        emit self->chatChanged();
        if (isGroupLike(self->m_chatType) && self->m_members.isEmpty())
            self->fetchMembers();
    }

    if (!open())
        co_return;
    if (!cursor) {
        if (!fetched.isEmpty()) {
            // Entries that reached the list after the request went out (live messages, sends) stay.
            const QSet<QString> fetchedIds = idsOf(fetched);
            QList<ChatMessage> kept = fetched;
            for (const ChatMessage &message : std::as_const(self->m_messages)) {
                if (!shownBeforeFirstPage.contains(message.id) && !fetchedIds.contains(message.id))
                    kept.append(message);
            }
            self->setMessages(sortedNewestFirst(kept));
        }
        self->m_hasMore = fetched.size() >= pageSize;
        emit self->pagingChanged();
    } else {
        self->setMessages(sortedNewestFirst(self->m_messages));
    }
    self->setLoading(false);
    self->revealList();
}

void ChatScreenState::subscribe()
{
    ChatService &chat = m_deps.chat;
    m_subscriptions = {
        connect(&chat, &ChatService::onVoiceParticipants, this, &ChatScreenState::onVoiceParticipants),
        connect(&chat, &ChatService::onMessage, this, &ChatScreenState::onMessage),
        connect(&chat, &ChatService::onTyping, this, &ChatScreenState::onTyping),
        connect(&chat, &ChatService::onReaction, this, &ChatScreenState::onReaction),
        connect(&chat, &ChatService::onMessageDeleted, this, &ChatScreenState::onMessageDeleted),
        connect(&chat, &ChatService::onMessageEdited, this, &ChatScreenState::onMessageEdited),
    };
    if (m_deps.queue)
        m_subscriptions.append(
            connect(m_deps.queue.data(), &OfflineQueueService::onSent, this, &ChatScreenState::onSent));
}

void ChatScreenState::onMessage(const ChatMessage &message)
{
    if (m_closed || message.chatId != m_inputs.chatId)
        return;
    const ChatMessage enriched = withSenderAvatar(message);
    const QString localId = message.localId.value_or(QString()).trimmed();
    const auto sameSend = [&localId](const ChatMessage &shown) {
        return !localId.isEmpty() && (shown.id == localId || shown.localId == localId);
    };
    const auto contentMatch = [this, &message] {
        for (qsizetype i = 0; i < m_messages.size(); ++i) {
            if (matchesByContent(m_messages.at(i), message))
                return i;
        }
        return qsizetype(-1);
    };

    if (isOwn(message)) {
        qsizetype found = -1;
        if (!localId.isEmpty()) {
            const auto hit = std::find_if(m_messages.cbegin(), m_messages.cend(), sameSend);
            found = hit == m_messages.cend() ? -1 : hit - m_messages.cbegin();
        } else {
            found = contentMatch();
        }
        if (found >= 0) {
            const ChatMessage optimistic = m_messages.at(found);
            forgetLocalId(optimistic.id);
            if (optimistic.localId && !optimistic.localId->isEmpty())
                forgetLocalId(*optimistic.localId);
            replaceAt(found, enriched);
            for (qsizetype i = m_messages.size() - 1; i >= 0; --i) {
                const ChatMessage &other = m_messages.at(i);
                if (i != found && (other.id == enriched.id || sameSend(other))) {
                    removeAt(i);
                    if (i < found)
                        --found;
                }
            }
            m_deps.cache.upsertMessages({enriched});
            return;
        }
        found = contentMatch();
        if (found >= 0) {
            forgetLocalId(m_messages.at(found).id);
            replaceAt(found, enriched);
            m_deps.cache.upsertMessages({enriched});
            return;
        }
    }

    const bool shown = std::any_of(m_messages.cbegin(), m_messages.cend(), [&](const ChatMessage &other) {
        return other.id == enriched.id || sameSend(other);
    });
    m_deps.cache.upsertMessages({enriched});
    if (shown)
        return;
    m_messages.prepend(enriched);
    emit messageInserted(0);
    primeMedia({enriched});
    emit scrollToNewestRequested();
    if (m_deps.sounds)
        m_deps.sounds->playForMessage(enriched.body.trimmed());
    markRead();
}

bool ChatScreenState::matchesByContent(const ChatMessage &shown, const ChatMessage &echo) const
{
    if (!m_optimisticIds.contains(shown.id) || shown.type != echo.type || shown.body != echo.body)
        return false;
    // Whole seconds, truncated toward zero: 180.9 s still match.
    const qint64 seconds =
        (shown.createdAt.microsecondsSinceEpoch() - echo.createdAt.microsecondsSinceEpoch()) / 1'000'000;
    return std::abs(seconds) <= echoMatchSeconds;
}

void ChatScreenState::onTyping(const TypingEvent &typing)
{
    if (m_closed || typing.chatId != m_inputs.chatId || typing.userId.isEmpty() ||
        (m_myUserId && typing.userId == *m_myUserId))
        return;
    const QString userId = typing.userId;
    m_typingTimers.erase(userId);
    if (typing.state == TypingEvent::State::Start) {
        std::unique_ptr<OneShotTimer> timer = m_deps.makeTimer();
        connect(timer.get(), &OneShotTimer::timeout, this, [this, userId] {
            m_typingUsers.removeAll(userId);
            emit typingChanged();
        });
        timer->start(typingExpiry);
        m_typingTimers[userId] = std::move(timer);
        if (!m_typingUsers.contains(userId)) {
            m_typingUsers.append(userId);
            emit typingChanged();
        }
    } else if (m_typingUsers.removeAll(userId) > 0) {
        emit typingChanged();
    }
}

void ChatScreenState::onReaction(const ReactionEvent &reaction)
{
    if (m_closed || !reaction.messageId)
        return;
    const qsizetype row = indexOfId(*reaction.messageId);
    if (row < 0)
        return;
    const ChatMessage &shown = m_messages.at(row);
    const bool byMe = m_myUserId && reaction.changedByUserId == m_myUserId;
    const ChatMessage changed =
        shown.withReactions(reaction.reactions, byMe ? reaction.changedToEmoji : shown.myReaction);
    replaceAt(row, changed);
    m_deps.cache.upsertMessages({changed});
}

void ChatScreenState::onMessageDeleted(const MessageDeletedEvent &deleted)
{
    if (m_closed)
        return;
    // Also for a message not shown: moderated text would otherwise return at the next open.
    m_deps.cache.updateDeleted(deleted.messageId, deleted.deletedState);
    const qsizetype row = indexOfId(deleted.messageId);
    if (row >= 0)
        replaceAt(row, m_messages.at(row).withDeletedState(deleted.deletedState));
}

void ChatScreenState::onMessageEdited(const MessageEditedEvent &edit)
{
    if (m_closed || edit.messageId.isEmpty())
        return;
    m_deps.cache.updateEdited(edit.messageId, edit.body,
                              edit.editedAt ? edit.editedAt->toIsoString() : QString());
    const qsizetype row = indexOfId(edit.messageId);
    if (row < 0)
        return;
    const UtcTime editedAt = edit.editedAt.value_or(m_deps.clock ? m_deps.clock() : UtcTime::now());
    replaceAt(row, m_messages.at(row).withEdit(edit.body, editedAt));
}

void ChatScreenState::onVoiceParticipants(const VoiceParticipantsEvent &update)
{
    if (m_closed || update.chatId != m_inputs.chatId)
        return;
    m_voiceParticipants = update.participants;
    emit voiceParticipantsChanged();
}

void ChatScreenState::onSent(const QString &localId)
{
    if (!m_closed && m_pendingLocalIds.remove(localId))
        refreshRows();
}

void ChatScreenState::markRevealed()
{
    if (m_closed || m_listRevealed)
        return;
    m_listRevealed = true;
    m_revealPending = false;
    emit revealPendingChanged();
    emit listRevealedChanged();
    maybeLoadMore();
}

void ChatScreenState::setDistanceToOldest(qreal pixels)
{
    m_distanceToOldest = pixels;
    maybeLoadMore();
}

void ChatScreenState::maybeLoadMore()
{
    if (!m_closed && m_listRevealed && m_distanceToOldest && *m_distanceToOldest <= pagingDistance &&
        m_hasMore && !m_loadingMore)
        loadMore();
}

QCoro::Task<> ChatScreenState::loadMore()
{
    if (m_messages.isEmpty())
        co_return;
    m_loadingMore = true;
    emit pagingChanged();
    const QPointer<ChatScreenState> self(this);
    const Dependencies deps = m_deps;
    const quint64 epoch = m_sessionEpoch;
    const QPointer<ChatService> chat(&deps.chat);
    const QCoro::Task<QList<ChatMessage>> fetching =
        deps.chat.fetchMessages(m_inputs.chatId, m_messages.last().createdAt.toIsoString(), pageSize);
    const QList<ChatMessage> page = sortedNewestFirst(co_await fetching);
    if (!chat)
        co_return;
    if (!page.isEmpty() && chat->sessionEpoch() == epoch)
        deps.cache.upsertMessages(page);
    if (!self || self->m_closed)
        co_return;
    self->primeMedia(page);
    // A server that includes the boundary would show it twice.
    const QSet<QString> shown = idsOf(self->m_messages);
    QList<ChatMessage> older;
    for (const ChatMessage &message : page) {
        if (!shown.contains(message.id))
            older.append(message);
    }
    const int first = int(self->m_messages.size());
    self->m_messages.append(older);
    if (!older.isEmpty()) {
        emit self->messagesAppended(first, int(older.size()));
        // Measured again by the view once the rows are laid out.
        self->m_distanceToOldest.reset();
    }
    self->m_hasMore = page.size() >= pageSize;
    self->m_loadingMore = false;
    emit self->pagingChanged();
}

QCoro::Task<QList<MediaItem>> ChatScreenState::loadMoreGalleryItems(QPointer<ChatScreenState> page)
{
    if (!page)
        co_return {};
    if (page->m_hasMore && !page->m_loadingMore && !page->m_closed) {
        QCoro::Task<> loading = page->loadMore();
        co_await loading;
    }
    if (!page)
        co_return {};
    co_return ChatScreenRows::galleryItems(page->m_messages);
}

void ChatScreenState::close()
{
    if (m_closed)
        return;
    m_closed = true;
    if (m_deps.chat.activeChatId() == m_inputs.chatId)
        m_deps.chat.setActiveChatId(std::nullopt);
    for (const QMetaObject::Connection &subscription : std::as_const(m_subscriptions))
        disconnect(subscription);
    m_subscriptions.clear();
    m_composer->close();
    m_typingTimers.clear();
    m_attachments->close();
    m_actions->close();
    if (m_deps.media)
        m_deps.media->cancelPrimes(this);
}

QString ChatScreenState::typingText() const
{
    if (m_typingUsers.isEmpty())
        return {};
    if (m_typingUsers.size() == 1)
        return QStringLiteral("tippt…");
    return QStringLiteral("%1 tippen…").arg(m_typingUsers.size());
}

QString ChatScreenState::headerTitle() const
{
    return chatTitle().isEmpty() ? QStringLiteral("CHAT") : chatTitle();
}

QVariantList ChatScreenState::voiceRail() const
{
    QVariantList rail;
    for (const VoiceParticipant &participant :
         m_voiceParticipants.first(std::min<qsizetype>(m_voiceParticipants.size(), voiceRailLimit))) {
        const auto member =
            std::find_if(m_members.cbegin(), m_members.cend(),
                         [&](const ChatMember &candidate) { return candidate.id == participant.identity; });
        const QString avatarUrl =
            member == m_members.cend() ? QString() : member->avatarUrl.value_or(QString());
        rail.append(QVariantMap{
            {QStringLiteral("name"), participant.name.isEmpty() ? QStringLiteral("?") : participant.name},
            {QStringLiteral("avatarUrl"), avatarUrl}});
    }
    return rail;
}

int ChatScreenState::voiceRailMore() const
{
    return int(std::max<qsizetype>(0, m_voiceParticipants.size() - voiceRailLimit));
}

QString ChatScreenState::detailsLocation() const
{
    AppLocations::Query query{{QLatin1StringView("title"), chatTitle()},
                              {QLatin1StringView("avatarUrl"), chatAvatarUrl()},
                              {QLatin1StringView("chatType"), m_chatType}};
    if (m_eventId)
        query.append({QLatin1StringView("eventId"), *m_eventId});
    return AppLocations::chatDetail(m_inputs.chatId, query);
}

void ChatScreenState::goBack()
{
    if (!m_deps.router)
        return;
    const QString returnTo = m_inputs.returnTo.value_or(QString()).trimmed();
    // It comes from a query: only an in-app location is followed.
    if (returnTo.startsWith(QLatin1Char('/')))
        m_deps.router->go(returnTo);
    else
        m_deps.router->back();
}

void ChatScreenState::desktopBack()
{
    if (m_composer->editing())
        m_composer->cancelEdit();
    else if (m_actions->hasSelection())
        m_actions->deselect();
    else if (m_deps.router)
        m_deps.router->back();
}

void ChatScreenState::openDetails()
{
    if (m_deps.router)
        m_deps.router->push(detailsLocation());
}

void ChatScreenState::openVoiceCall()
{
    if (m_deps.openCallPage)
        m_deps.openCallPage(callPageRequest());
}

CallPageRequest ChatScreenState::callPageRequest() const
{
    QString title = chatTitle();
    if (title.isEmpty())
        title = m_inputs.title.value_or(QString());
    if (title.isEmpty())
        title = QStringLiteral("Chat");
    return {.chatId = m_inputs.chatId,
            .title = title,
            .avatarUrl = m_chatAvatarUrl,
            .chatType = m_chatType,
            .members = m_members};
}

int ChatScreenState::listTopInset() const
{
    return headerInset + (m_pinnedCards->rowCount() > 0 ? pinnedCardsHeight : 0);
}

int ChatScreenState::listBottomInset() const
{
    return bottomPanelInset + (m_typingUsers.isEmpty() ? 0 : typingLineInset);
}

MessageBubbleState *ChatScreenState::makeBubble(int row)
{
    if (row < 0 || row >= m_rows->rowCount())
        return nullptr;
    const ChatScreenRow &shown = m_rows->row(row);
    if (shown.kind != ChatScreenRow::Kind::Bubble)
        return nullptr;
    const QString myUserId = m_myUserId.value_or(QString());
    const bool isMe = !myUserId.isEmpty() && shown.message.senderId == myUserId;
    auto *bubble = new MessageBubbleState(
        {.message = shown.message,
         .isMe = isMe,
         .myUserId = myUserId,
         .chatTitle = headerTitle(),
         .chatType = m_chatType,
         .callActive = callActive(),
         .showDate = shown.showDate,
         .groupedWithOlder = shown.groupedWithOlder,
         .groupedWithNewer = shown.groupedWithNewer,
         .isPending = shown.isPending,
         .senderTappable = isGroupLike(m_chatType),
         .mentionsTappable = isGroupLike(m_chatType),
         .imageGroup = shown.imageGroup,
         .galleryItems = m_galleryItems,
         .galleryIndex = shown.galleryIndex,
         .loadMoreGallery = [page = QPointer<ChatScreenState>(this)] { return loadMoreGalleryItems(page); },
         .voicePlayer = m_voicePlayers->player(shown.message, isMe)},
        m_deps.bubbles);
    // Items of a row the list let go still read it until the event loop deletes them, level by
    // level; only the engine knows when the last one went.
    QJSEngine::setObjectOwnership(bubble, QJSEngine::JavaScriptOwnership);
    connect(bubble, &MessageBubbleState::voiceCallRequested, this, &ChatScreenState::openVoiceCall);
    const ChatMessage message = shown.message;
    connect(bubble, &MessageBubbleState::replyRequested, m_composer,
            [composer = m_composer, message] { composer->setReply(message); });
    connect(bubble, &MessageBubbleState::longPressed, m_actions,
            [actions = m_actions, message](QPointF press) { actions->select(message, press); });
    connect(bubble, &MessageBubbleState::reactionTapped, m_actions,
            [actions = m_actions, message] { actions->showReactionUsers(message); });
    connect(bubble, &MessageBubbleState::senderTapped, m_actions,
            [actions = m_actions, message] { actions->showMemberSheet(message); });
    connect(bubble, &MessageBubbleState::mentionTapped, m_actions,
            &ChatMessageActionsState::showMemberSheetByMention);
    return bubble;
}

std::optional<BubbleCard> ChatScreenState::pinnedCard(const QString &messageId) const
{
    for (const ChatMessage &message : m_pinnedCards->cards()) {
        if (message.id == messageId)
            return BubbleCard::fromMessage(message, m_myUserId.value_or(QString()));
    }
    return std::nullopt;
}

QCoro::Task<bool> ChatScreenState::pinnedCardAction(QString messageId, QString value)
{
    const std::optional<BubbleCard> card = pinnedCard(messageId);
    const bool answerable = card && card->face.answerable &&
                            (value == card->face.primaryAction || value == card->face.secondaryAction);
    if (!answerable || !m_deps.cards)
        co_return false;
    const CardActionOutcome outcome = co_await sendCardAnswer(m_deps.cards, *card, value);
    co_return outcome.ok;
}

void ChatScreenState::openPinnedCardEvent(const QString &messageId)
{
    const std::optional<BubbleCard> card = pinnedCard(messageId);
    if (card && !card->eventTarget.isEmpty() && m_deps.router)
        m_deps.router->push(AppLocations::event(card->eventTarget));
}

void ChatScreenState::refreshRows()
{
    QSet<QString> pending = m_pendingLocalIds;
    pending.unite(m_optimisticIds);
    // Until the list is shown nothing is laid out, so a whole new list costs nothing.
    m_galleryItems = ChatScreenRows::galleryItems(m_messages);
    m_rows->setRows(ChatScreenRows::build(m_messages, pending, m_galleryItems), !m_listRevealed);
    const int topInset = listTopInset();
    m_pinnedCards->setCards(PinnedCards::select(m_messages), m_myUserId.value_or(QString()));
    if (listTopInset() != topInset)
        emit listTopInsetChanged();
}

void ChatScreenState::setMessages(QList<ChatMessage> messages)
{
    m_messages = std::move(messages);
    emit messagesReset();
}

void ChatScreenState::replaceAt(qsizetype row, ChatMessage message)
{
    const QString before = std::exchange(m_messages[row], std::move(message)).id;
    const ChatMessage &after = m_messages.at(row);
    if (after.id != before)
        m_voicePlayers->rename(before, after.id);
    if (after.deletedState)
        m_voicePlayers->silence(after.id);
    emit messageChanged(int(row));
}

void ChatScreenState::removeAt(qsizetype row)
{
    const QString id = m_messages.takeAt(row).id;
    if (indexOfId(id) < 0)
        m_voicePlayers->silence(id);
    emit messageRemoved(int(row));
}

void ChatScreenState::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    emit loadingChanged();
}

void ChatScreenState::revealList()
{
    if (!m_listRevealed && !m_revealPending) {
        m_revealPending = true;
        emit revealPendingChanged();
    }
    emit revealRequested();
}

void ChatScreenState::markRead()
{
    m_deps.chat.markRead(m_inputs.chatId);
    if (m_deps.chat.sessionEpoch() == m_sessionEpoch)
        m_deps.cache.clearUnreadCount(m_inputs.chatId);
}

QCoro::Task<> ChatScreenState::fetchMembers()
{
    const QPointer<ChatScreenState> self(this);
    const QCoro::Task<QList<ChatMember>> fetching = m_deps.chat.fetchMembers(m_inputs.chatId);
    QList<ChatMember> members = co_await fetching;
    if (!self || self->m_closed)
        co_return;
    self->m_members = std::move(members);
    if (self->m_inputs.chatType == QLatin1StringView("direct") && isBlank(self->m_chatAvatarUrl)) {
        const QString own = self->m_myUserId.value_or(QString());
        for (const ChatMember &member : std::as_const(self->m_members)) {
            if (member.id != own && !isBlank(member.avatarUrl)) {
                self->m_chatAvatarUrl = member.avatarUrl;
                emit self->chatChanged();
                break;
            }
        }
    }
    emit self->membersChanged();
    self->setMessages(self->withSenderAvatars(self->m_messages));
    if (self->m_deps.chat.sessionEpoch() == self->m_sessionEpoch)
        self->m_deps.cache.upsertMessages(self->storableMessages());
}

QList<ChatMessage> ChatScreenState::storableMessages() const
{
    QList<ChatMessage> storable;
    for (const ChatMessage &message : m_messages) {
        if (!m_optimisticIds.contains(message.id) && !m_pendingLocalIds.contains(message.id))
            storable.append(message);
    }
    return storable;
}

ChatMessage ChatScreenState::withSenderAvatar(const ChatMessage &message) const
{
    const QString senderId = message.senderId.trimmed();
    if (!isBlank(message.senderAvatarUrl) || senderId.isEmpty())
        return message;
    std::optional<QString> found;
    for (const ChatMessage &shown : m_messages) {
        if (shown.senderId.trimmed() == senderId && !isBlank(shown.senderAvatarUrl)) {
            found = shown.senderAvatarUrl;
            break;
        }
    }
    if (!found) {
        for (const ChatMember &member : m_members) {
            if (member.id.trimmed() == senderId && !isBlank(member.avatarUrl)) {
                found = member.avatarUrl;
                break;
            }
        }
    }
    if (!found && m_chatType == QLatin1StringView("direct") &&
        senderId != m_myUserId.value_or(QString()).trimmed() && !isBlank(m_chatAvatarUrl))
        found = m_chatAvatarUrl;
    if (!found)
        return message;
    ChatMessage copy = message;
    copy.senderAvatarUrl = found->trimmed();
    return copy;
}

QList<ChatMessage> ChatScreenState::withSenderAvatars(const QList<ChatMessage> &messages) const
{
    QList<ChatMessage> filled;
    filled.reserve(messages.size());
    for (const ChatMessage &message : messages)
        filled.append(withSenderAvatar(message));
    return filled;
}

void ChatScreenState::primeMedia(const QList<ChatMessage> &messages)
{
    if (!m_deps.media)
        return;
    for (const ChatMessage &message : messages) {
        if (!message.isMedia() || !message.mediaUrl || message.mediaUrl->isEmpty() || message.localPath ||
            m_primingMediaUrls.contains(*message.mediaUrl) ||
            !MediaFileCacheService::primesAhead(message.type, message.fileSize))
            continue;
        m_primingMediaUrls.insert(*message.mediaUrl);
        primeMediaUrl(*message.mediaUrl);
    }
}

QCoro::Task<> ChatScreenState::primeMediaUrl(QString url)
{
    const QPointer<ChatScreenState> self(this);
    const QCoro::Task<std::optional<QString>> downloading = m_deps.media->prime(url, this);
    const std::optional<QString> path = co_await downloading;
    if (!self)
        co_return;
    self->m_primingMediaUrls.remove(url);
    if (!path || self->m_closed)
        co_return;
    for (qsizetype row = 0; row < self->m_messages.size(); ++row) {
        const ChatMessage &message = self->m_messages.at(row);
        if (message.mediaUrl == url && !message.localPath) {
            ChatMessage copy = message;
            copy.localPath = path;
            self->replaceAt(row, std::move(copy));
        }
    }
}

ChatMessage ChatScreenState::newOwnMessage(const QString &type, const QString &body) const
{
    ChatMessage message;
    message.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    message.chatId = m_inputs.chatId;
    message.senderId = m_myUserId.value_or(QString());
    message.senderName = m_myDisplayName;
    message.body = body;
    message.type = type;
    message.createdAt = m_deps.clock ? m_deps.clock() : UtcTime::now();
    return message;
}

void ChatScreenState::showOptimistic(ChatMessage message)
{
    if (m_closed)
        return;
    m_optimisticIds.insert(message.id);
    m_messages.prepend(std::move(message));
    emit messageInserted(0);
    emit scrollToNewestRequested();
}

std::optional<ChatMessage> ChatScreenState::shownMessage(const QString &id) const
{
    const qsizetype row = indexOfId(id);
    return row < 0 ? std::nullopt : std::optional<ChatMessage>(m_messages.at(row));
}

void ChatScreenState::replaceShown(ChatMessage message)
{
    const qsizetype row = indexOfId(message.id);
    if (!m_closed && row >= 0)
        replaceAt(row, std::move(message));
}

void ChatScreenState::withdrawOptimistic(const QString &id)
{
    if (m_closed)
        return;
    forgetLocalId(id);
    const qsizetype row = indexOfId(id);
    if (row >= 0)
        removeAt(row);
}

qsizetype ChatScreenState::indexOfId(const QString &id) const
{
    for (qsizetype row = 0; row < m_messages.size(); ++row) {
        if (m_messages.at(row).id == id)
            return row;
    }
    return -1;
}

bool ChatScreenState::isOwn(const ChatMessage &message) const
{
    return m_myUserId && message.senderId == *m_myUserId;
}

void ChatScreenState::forgetLocalId(const QString &id)
{
    m_pendingLocalIds.remove(id);
    m_optimisticIds.remove(id);
}
