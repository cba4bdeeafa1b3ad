/*
 * Builds and wires the conversation page's parts. It takes the timeline as a child and creates the
 * composer, message actions, attachments and typing members, giving each callbacks that read the
 * live heading and timeline. The timeline's started signal leads to start, which restores the
 * draft and subscribes to voice and typing events. close ends everything once in a fixed order and
 * is also called from the destructor. The voice rail and the list insets are worked out from the
 * voice participants, members, pinned cards and typing users.
 */
#include "screens/chat/chat_screen.h"

#include "models/voice_participants_event.h"
#include "navigation/app_locations.h"
#include "navigation/router.h"
#include "screens/chat/voice_rail.h"
#include "services/chat/chat_service.h"

#include <algorithm>
#include <utility>

ChatScreenState::ChatScreenState(Inputs inputs, Dependencies deps, ChatTimeline *timeline, QObject *parent)
    : QObject(parent), m_inputs(std::move(inputs)), m_deps(std::move(deps)),
      m_timeline(timeline), m_heading{.title = m_inputs.title,
                                      .avatarUrl = m_inputs.avatarUrl,
                                      .type = m_inputs.chatType}
{
    // As a child, the timeline is destroyed together with this state.
    m_timeline->setParent(this);
    ChatComposerState::Conversation writing = m_timeline->composerConversation();
    writing.chatType = [this] { return m_heading.type; };
    // These lambdas use m_actions and m_attachments, which are only created further down, so the
    // composer must not call them during construction.
    writing.deselect = [this] { m_actions->deselect(); };
    writing.photosWaiting = [this] { return !m_attachments->pendingAttachments().isEmpty(); };
    writing.sendPhotos = [this](QString caption) { m_attachments->sendPendingImages(std::move(caption)); };
    m_composer = new ChatComposerState(std::move(writing),
                                       {.chat = m_deps.chat,
                                        .sounds = m_deps.sounds,
                                        .preferences = m_deps.preferences,
                                        .makeTimer = m_deps.makeTimer,
                                        .clock = m_deps.clock,
                                        .showError = m_deps.showError},
                                       this);
    m_actions = new ChatMessageActionsState(
        {.chatId = m_inputs.chatId,
         .viewer =
             [this] {
                 // The viewer is rebuilt on each call, so a role or chat type learned later from
                 // the chat detail reaches the selection bar.
                 return MessageSelectionActions::Viewer{.myUserId = m_timeline->myUserId(),
                                                        .chatType = m_heading.type,
                                                        .myRole = m_heading.myRole,
                                                        .isSuperadmin = m_heading.isSuperadmin};
             },
         .setMyUserId = [this](QString id) { m_timeline->store()->setMyUserId(std::move(id)); },
         .markDeleted = [this](QString id, QString state) { m_timeline->store()->markDeleted(id, state); },
         .setReply = [this](ChatMessage message) { m_composer->setReply(message); },
         .startEdit = [this](ChatMessage message) { m_composer->startEdit(message); },
         .members = [this] { return m_timeline->members(); },
         .title = [this] { return m_heading.title.value_or(m_inputs.title.value_or(QString())); }},
        {.chat = m_deps.chat,
         .preferences = m_deps.preferences,
         .dialogs = m_deps.dialogs,
         .snackBars = m_deps.snackBars,
         .clipboard = m_deps.clipboard,
         .router = m_deps.router,
         .showProfileSheet = m_deps.showProfileSheet},
        this);
    m_attachments = new ChatAttachmentsState(m_timeline->attachmentsConversation(),
                                             {.chat = m_deps.chat,
                                              .media = m_deps.media,
                                              .services = m_deps.attachments,
                                              .makeTimer = m_deps.makeTimer},
                                             this);
    // A change of the attachment tray makes the composer recheck whether it can send.
    connect(m_attachments, &ChatAttachmentsState::trayChanged, m_composer,
            &ChatComposerState::canSendChanged);
    connect(m_attachments, &ChatAttachmentsState::photoSendStarted, m_composer,
            &ChatComposerState::photoSendStarted);
    m_typing = new TypingMembers(
        m_inputs.chatId, [this] { return m_timeline->myUserId(); }, m_deps.makeTimer, this);
    connect(m_typing, &TypingMembers::changed, this, &ChatScreenState::typingChanged);
    connect(this, &ChatScreenState::voiceParticipantsChanged, this, &ChatScreenState::voiceRailChanged);
    connect(m_timeline, &ChatTimeline::membersChanged, this, [this] {
        // chatChanged fires only when the heading actually took a partner avatar from the members.
        if (m_heading.takePartnerAvatar(m_inputs.chatType, m_timeline->members(),
                                        m_timeline->myUserId().value_or(QString())))
            emit chatChanged();
    });
    connect(m_timeline, &ChatTimeline::membersChanged, this, &ChatScreenState::voiceRailChanged);
    connect(m_timeline, &ChatTimeline::started, this, &ChatScreenState::start);
    connect(m_timeline, &ChatTimeline::detailLoaded, this, [this](const ChatRoom &detail) {
        m_heading.apply(detail);
        emit chatChanged();
    });
    connect(m_timeline, &ChatTimeline::pinnedEventRequested, this, [this](const QString &eventTarget) {
        if (m_deps.router)
            m_deps.router->push(AppLocations::event(eventTarget));
    });
    connect(m_timeline, &ChatTimeline::rowsRefreshed, this, [this] {
        // std::exchange stores the new inset and returns the old one, so the signal fires only on
        // a change, for example when the first pinned card adds pinnedCardsHeight.
        if (std::exchange(m_listTopInset, listTopInset()) != m_listTopInset)
            emit listTopInsetChanged();
    });
    // The stored reaction usage is loaded before the timeline opens.
    m_actions->loadReactionPrefs();
    m_timeline->open({.chatType = [this] { return m_heading.type; },
                      .chatAvatarUrl = [this] { return m_heading.avatarUrl; },
                      .title = [this] { return headerTitle(); },
                      .callActive = [this] { return callActive(); },
                      .joinBubble =
                          [this](MessageBubbleState &bubble, const ChatMessage &message) {
                              // A bubble's voice call request opens the call page; answerBubble
                              // wires the bubble's other requests.
                              connect(&bubble, &MessageBubbleState::voiceCallRequested, this,
                                      &ChatScreenState::openVoiceCall);
                              m_actions->answerBubble(bubble, message);
                          }});
}

ChatScreenState::~ChatScreenState()
{
    close();
}

void ChatScreenState::start()
{
    m_composer->restoreDraft();
    // The connections are kept so that close can disconnect them.
    m_subscriptions = {
        connect(&m_deps.chat, &ChatService::onVoiceParticipants, this, &ChatScreenState::onVoiceParticipants),
        connect(&m_deps.chat, &ChatService::onTyping, m_typing, &TypingMembers::onTyping),
    };
    // The current participants come back later through onVoiceParticipants.
    m_deps.chat.requestVoiceParticipants(m_inputs.chatId);
}

void ChatScreenState::close()
{
    // The flag makes close run only once, whether it is called by the page or by the destructor.
    if (m_closed)
        return;
    m_closed = true;
    // The subscriptions end first, so no voice or typing event reaches parts that are being
    // closed.
    for (const QMetaObject::Connection &subscription : std::as_const(m_subscriptions))
        disconnect(subscription);
    m_subscriptions.clear();
    m_composer->close();
    m_typing->close();
    m_attachments->close();
    m_actions->close();
    m_timeline->close();
}

void ChatScreenState::onVoiceParticipants(const VoiceParticipantsEvent &update)
{
    // The service signal carries events for every chat; events for other chats, and any that
    // arrive after close, are dropped.
    if (m_closed || update.chatId != m_inputs.chatId)
        return;
    m_voiceParticipants = update.participants;
    emit voiceParticipantsChanged();
}

QString ChatScreenState::headerTitle() const
{
    return chatTitle().isEmpty() ? QStringLiteral("CHAT") : chatTitle();
}

QVariantList ChatScreenState::voiceRail() const
{
    return VoiceRail::entries(m_voiceParticipants, m_timeline->members(), voiceRailLimit);
}

int ChatScreenState::voiceRailMore() const
{
    // With voiceRailLimit participants or fewer this is 0; otherwise it is the number beyond the
    // limit.
    return int(std::max<qsizetype>(0, m_voiceParticipants.size() - voiceRailLimit));
}

QString ChatScreenState::detailsLocation() const
{
    AppLocations::Query query{{QLatin1StringView("title"), chatTitle()},
                              {QLatin1StringView("avatarUrl"), chatAvatarUrl()},
                              {QLatin1StringView("chatType"), m_heading.type}};
    // eventId goes into the query only when the heading knows one.
    if (m_heading.eventId)
        query.append({QLatin1StringView("eventId"), *m_heading.eventId});
    return AppLocations::chatDetail(m_inputs.chatId, query);
}

void ChatScreenState::goBack()
{
    if (!m_deps.router)
        return;
    // A missing or blank returnTo falls through to the router's back.
    const QString returnTo = m_inputs.returnTo.value_or(QString()).trimmed();
    // It comes from a query: only an in-app location is followed.
    if (returnTo.startsWith(QLatin1Char('/')))
        m_deps.router->go(returnTo);
    else
        m_deps.router->back();
}

void ChatScreenState::desktopBack()
{
    // Desktop back undoes the innermost state first: an edit, then a selection, and only then the
    // page.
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
    // The title falls back from the heading's chat title to the title passed in, and then to
    // "Chat".
    QString title = chatTitle();
    if (title.isEmpty())
        title = m_inputs.title.value_or(QString());
    if (title.isEmpty())
        title = QStringLiteral("Chat");
    return {.chatId = m_inputs.chatId,
            .title = title,
            .avatarUrl = m_heading.avatarUrl,
            .chatType = knownChatType(m_heading.type),
            .members = m_timeline->members()};
}

int ChatScreenState::listTopInset() const
{
    // With at least one pinned card the inset is headerInset plus pinnedCardsHeight; without any,
    // it is just headerInset.
    return headerInset + (m_timeline->pinnedCards()->rowCount() > 0 ? pinnedCardsHeight : 0);
}

int ChatScreenState::listBottomInset() const
{
    // The typing line adds room only while someone is typing.
    return bottomPanelInset + (m_typing->users().isEmpty() ? 0 : typingLineInset);
}
