/*
 * Handles what the user does with messages in an open chat. A long press on a bubble selects a
 * message; the bar then offers the actions MessageSelectionActions allows, and a quick reaction
 * bar is ordered by usage counts kept in preferences. A tapped reaction opens a list of who
 * reacted, and a sender or mention opens a profile sheet. answerBubble wires each bubble's signals
 * into these handlers. The coroutines re-check a guarded pointer and m_closed after every await.
 * close() shuts the selection and sheets and sets m_closed, which blocks new selections and sheets
 * and drops late answers.
 */
#include "screens/chat/chat_message_actions.h"

#include "navigation/app_locations.h"
#include "navigation/dialog_host.h"
#include "navigation/router.h"
#include "navigation/snack_bar_host.h"
#include "platform/clipboard.h"
#include "platform/preferences.h"
#include "services/chat/chat_service.h"
#include "services/session/signed_in_account.h"
#include "theme/app_icons.h"
#include "widgets/bubble/message_bubble.h"

#include <QVariantMap>

#include <algorithm>

namespace {

using Action = MessageSelectionActions::Action;

// Shown by the copy and forward notices.
constexpr std::chrono::milliseconds shortNotice{2000};

QString labelOf(Action action)
{
    switch (action) {
    case Action::Reply:
        return QStringLiteral("Antworten");
    case Action::Copy:
        return QStringLiteral("Kopieren");
    case Action::Edit:
        return QStringLiteral("Bearbeiten");
    case Action::PrivateReply:
        return QStringLiteral("Privat antworten");
    case Action::Forward:
        return QStringLiteral("Weiterleiten");
    case Action::Delete:
        return QStringLiteral("Löschen");
    }
    // Reached only for a value outside the enum, such as an int cast from the view.
    return {};
}

QString iconOf(Action action)
{
    switch (action) {
    case Action::Reply:
        return AppIcons::reply();
    case Action::Copy:
        return AppIcons::contentCopy();
    case Action::Edit:
        return AppIcons::pencil();
    case Action::PrivateReply:
        return AppIcons::account();
    case Action::Forward:
        return AppIcons::forward();
    case Action::Delete:
        return AppIcons::deleteIcon();
    }
    return {};
}

bool isOwnMessage(const ChatMessage &message, const MessageSelectionActions::Viewer &viewer)
{
    // Without a known own id, no message counts as own.
    return viewer.myUserId && message.senderId == *viewer.myUserId;
}

} // namespace

QString ChatMessageActionsState::deleteFailureText(const ChatActionResult &result)
{
    // The error text wins, then the status code, then the bare text; an error of " " with status
    // 403 gives "Löschen fehlgeschlagen (403)".
    const QString error = result.error.value_or(QString()).trimmed();
    if (!error.isEmpty())
        return QStringLiteral("Löschen fehlgeschlagen: ") + error;
    if (result.statusCode)
        return QStringLiteral("Löschen fehlgeschlagen (%1)").arg(*result.statusCode);
    return QStringLiteral("Löschen fehlgeschlagen");
}

ChatMessageActionsState::ChatMessageActionsState(Conversation conversation, Dependencies deps,
                                                 QObject *parent)
    : QObject(parent), m_conversation(std::move(conversation)), m_deps(std::move(deps))
{}

QString ChatMessageActionsState::selectionText() const
{
    if (!m_selected)
        return {};
    // A deleted message's body is replaced by a dash.
    return m_selected->deletedState ? QStringLiteral("—") : m_selected->body;
}

QList<ChatMessageActionsState::Action> ChatMessageActionsState::barItems() const
{
    // Recomputed on each call from the message and the current viewer, so the bar follows changes
    // such as a new own id.
    return m_selected ? MessageSelectionActions::barItems(*m_selected, m_conversation.viewer())
                      : QList<Action>();
}

QVariantList ChatMessageActionsState::barButtons() const
{
    QVariantList buttons;
    // The action goes out as an int, and runAction takes that same int back.
    for (const Action action : barItems())
        buttons.append(QVariantMap{{QStringLiteral("action"), int(action)},
                                   {QStringLiteral("label"), labelOf(action)},
                                   {QStringLiteral("icon"), iconOf(action)},
                                   {QStringLiteral("destructive"), action == Action::Delete}});
    return buttons;
}

QString ChatMessageActionsState::selectedReaction() const
{
    return m_selected ? m_selected->myReaction.value_or(QString()) : QString();
}

QPointF ChatMessageActionsState::quickBarPosition() const
{
    // Computed from the press point, the window width and the number of quick reactions.
    return QuickReactions::barPosition(m_press, m_windowWidth, int(m_quickReactions.size()));
}

QString ChatMessageActionsState::reactionUsersTitle() const
{
    return QStringLiteral("Reaktionen (%1)").arg(m_reactionUsersTotal);
}

void ChatMessageActionsState::select(const ChatMessage &message, QPointF press)
{
    // Deleted messages cannot be selected, and after close nothing can.
    if (m_closed || message.deletedState)
        return;
    m_selected = message;
    m_press = press;
    emit selectionChanged();
}

void ChatMessageActionsState::deselect()
{
    if (!m_selected)
        return;
    m_selected.reset();
    emit selectionChanged();
}

void ChatMessageActionsState::setWindowWidth(qreal width)
{
    if (qFuzzyCompare(width, m_windowWidth))
        return;
    m_windowWidth = width;
    // The bar's position depends on the width, so views are told only while a selection exists.
    if (m_selected)
        emit selectionChanged();
}

void ChatMessageActionsState::runAction(int action)
{
    // The action must be in the current bar items, so an int the message does not allow is
    // ignored.
    if (!m_selected || !barItems().contains(Action(action)))
        return;
    // Copied because deselect resets m_selected.
    const ChatMessage message = *m_selected;
    switch (Action(action)) {
    case Action::Reply:
        m_conversation.setReply(message);
        deselect();
        break;
    case Action::Copy:
        if (m_deps.clipboard)
            m_deps.clipboard->setText(message.body);
        deselect();
        showSnack(QStringLiteral("Kopiert"), false, shortNotice);
        break;
    case Action::Edit:
        deselect();
        m_conversation.startEdit(message);
        break;
    case Action::PrivateReply:
        // privateReply deselects on its own.
        privateReply(message);
        break;
    case Action::Forward:
        deselect();
        showSnack(QStringLiteral("Weiterleiten kommt bald…"), false, shortNotice);
        break;
    case Action::Delete:
        deselect();
        confirmDelete(message);
        break;
    }
}

void ChatMessageActionsState::chooseReaction(const QString &emoji)
{
    if (!m_selected || emoji.isEmpty())
        return;
    // The server toggles it; the change comes back as a live update.
    m_deps.chat.sendReaction(m_selected->id, emoji);
    recordReactionUsage(emoji);
    deselect();
}

void ChatMessageActionsState::showAllReactions()
{
    if (!m_selected)
        return;
    // Copied before deselect clears the selection.
    const ChatMessage message = *m_selected;
    deselect();
    showAllReactionsSheet(message);
}

void ChatMessageActionsState::showAllReactionsSheet(const ChatMessage &message)
{
    if (m_closed)
        return;
    m_allReactionsMessageId = message.id;
    emit allReactionsChanged();
}

void ChatMessageActionsState::chooseFromAllReactions(const QString &emoji)
{
    if (!m_allReactionsMessageId || emoji.isEmpty())
        return;
    const QString messageId = *m_allReactionsMessageId;
    // The sheet closes before the reaction is sent.
    closeAllReactions();
    m_deps.chat.sendReaction(messageId, emoji);
    recordReactionUsage(emoji);
}

void ChatMessageActionsState::closeAllReactions()
{
    if (!m_allReactionsMessageId)
        return;
    m_allReactionsMessageId.reset();
    emit allReactionsChanged();
}

QCoro::Task<> ChatMessageActionsState::confirmDelete(ChatMessage message)
{
    // Without a dialog host, deletion does nothing.
    if (!m_deps.dialogs)
        co_return;
    const QPointer<ChatMessageActionsState> self(this);
    // The viewer is captured before awaiting, so "own" is judged against the id held at the tap.
    const MessageSelectionActions::Viewer viewer = m_conversation.viewer();
    const bool own = isOwnMessage(message, viewer);
    const ConfirmDialog dialog{
        .title = QStringLiteral("Nachricht löschen?"),
        .text = own ? QStringLiteral("Deine Nachricht wird gelöscht.")
                    : QStringLiteral("Die Nachricht von %1 wird gelöscht.").arg(message.senderName),
        .cancelLabel = QStringLiteral("Abbrechen"),
        .confirmLabel = QStringLiteral("Löschen"),
        .destructive = true};
    const QCoro::Task<bool> asking = m_deps.dialogs->confirm(dialog);
    const bool confirmed = co_await asking;
    // Cancelling, destruction and close all stop before any request.
    if (!confirmed || !self || self->m_closed)
        co_return;

    ChatService &chat = m_deps.chat;
    // Copied to a local, so the stored id can still be updated even if the page is gone after the
    // next await.
    const QPointer<Preferences> preferences = m_deps.preferences;
    const QCoro::Task<ChatActionResult> deleting = chat.deleteMessage(m_conversation.chatId, message.id);
    const ChatActionResult result = co_await deleting;
    if (!self || self->m_closed)
        co_return;
    if (result.ok) {
        // Own messages are marked "user_deleted", others "moderation_removed".
        const QString state = own ? QStringLiteral("user_deleted") : QStringLiteral("moderation_removed");
        self->m_conversation.markDeleted(message.id, state);
        co_return;
    }
    if (result.forbidden && own) {
        // The server may know the user under another id than the one stored here.
        const QCoro::Task<std::optional<OwnAccount>> asked = chat.fetchMe();
        const std::optional<OwnAccount> me = co_await asked;
        const QString id = me ? me->id : QString();
        // Example: the server says "u2" while the viewer held "u1", so preferences and the
        // conversation take "u2"; the failure snack still follows.
        if (!id.isEmpty() && id != viewer.myUserId.value_or(QString())) {
            SignedInAccount(preferences).setUserId(id);
            if (self && !self->m_closed)
                self->m_conversation.setMyUserId(id);
        }
        if (!self || self->m_closed)
            co_return;
    }
    self->showSnack(deleteFailureText(result), true, SnackBarHost::defaultDuration);
}

QCoro::Task<> ChatMessageActionsState::privateReply(ChatMessage message)
{
    deselect();
    const MessageSelectionActions::Viewer viewer = m_conversation.viewer();
    // A message without a sender or from the viewer only loses its selection.
    if (message.senderId.isEmpty() || isOwnMessage(message, viewer))
        co_return;
    const QPointer<ChatMessageActionsState> self(this);
    const QCoro::Task<std::optional<QString>> opening = m_deps.chat.openDirectChat(message.senderId);
    const std::optional<QString> chatId = co_await opening;
    if (!chatId || !self || self->m_closed || !self->m_deps.router)
        co_return;
    self->m_deps.router->push(
        AppLocations::chat(*chatId, {{QLatin1StringView("chatType"), QStringLiteral("direct")},
                                     {QLatin1StringView("title"), message.senderName}}));
}

void ChatMessageActionsState::showReactionUsers(const ChatMessage &message)
{
    if (m_closed)
        return;
    // The sheet opens at once, loading and empty, and is filled when the answer arrives.
    m_reactionUsersOpen = true;
    m_reactionUsersLoading = true;
    m_reactionUsersTotal = 0;
    m_reactionUserRows.clear();
    emit reactionUsersChanged();
    loadReactionUsers(message.id);
}

void ChatMessageActionsState::closeReactionUsers()
{
    // Bumped even when the sheet is already closed, so any in-flight load is discarded.
    ++m_reactionUsersGeneration;
    if (!m_reactionUsersOpen)
        return;
    m_reactionUsersOpen = false;
    m_reactionUsersLoading = false;
    emit reactionUsersChanged();
}

QCoro::Task<> ChatMessageActionsState::loadReactionUsers(QString messageId)
{
    const QPointer<ChatMessageActionsState> self(this);
    // Each load takes a new generation, so a later open or close invalidates this answer.
    const int generation = ++m_reactionUsersGeneration;
    const QCoro::Task<QList<MessageReactionDetail>> fetching =
        m_deps.chat.fetchMessageReactions(m_conversation.chatId, messageId);
    const QList<MessageReactionDetail> details = co_await fetching;
    if (!self || self->m_closed || self->m_reactionUsersGeneration != generation)
        co_return;
    int total = 0;
    QVariantList rows;
    for (const MessageReactionDetail &detail : details) {
        // For each emoji, a heading row and then one row per user. Two emojis with 2 and 1 users
        // give 5 rows and the title "Reaktionen (3)".
        total += int(detail.users.size());
        rows.append(QVariantMap{{QStringLiteral("heading"),
                                 QStringLiteral("%1  (%2)").arg(detail.emoji).arg(detail.users.size())}});
        for (const MessageReactionUser &user : detail.users)
            rows.append(QVariantMap{{QStringLiteral("name"), user.displayName},
                                    {QStringLiteral("avatarUrl"), user.avatarUrl.value_or(QString())}});
    }
    self->m_reactionUsersTotal = total;
    self->m_reactionUserRows = rows;
    self->m_reactionUsersLoading = false;
    emit self->reactionUsersChanged();
}

QString ChatMessageActionsState::returnLocation() const
{
    // The profile sheet returns to this chat with its type and title.
    return AppLocations::chat(m_conversation.chatId,
                              {{QLatin1StringView("chatType"), m_conversation.viewer().chatType},
                               {QLatin1StringView("title"), m_conversation.title()}});
}

void ChatMessageActionsState::showMemberSheet(const ChatMessage &message)
{
    if (m_closed || message.senderId.isEmpty() || !m_deps.showProfileSheet)
        return;
    m_deps.showProfileSheet({.displayName = message.senderName,
                             .returnTo = returnLocation(),
                             .userId = message.senderId,
                             .avatarUrl = message.senderAvatarUrl,
                             .myUserId = m_conversation.viewer().myUserId});
}

void ChatMessageActionsState::showMemberSheetByMention(const QString &name, const QString &userId)
{
    if (m_closed || !m_deps.showProfileSheet)
        return;
    const QList<ChatMember> members = m_conversation.members();
    auto found = members.cend();
    // The id is tried first, then the display name; a mention with an empty id resolves to the
    // first member with that name.
    if (!userId.isEmpty())
        found = std::find_if(members.cbegin(), members.cend(),
                             [&userId](const ChatMember &member) { return member.id == userId; });
    if (found == members.cend())
        found = std::find_if(members.cbegin(), members.cend(),
                             [&name](const ChatMember &member) { return member.displayName == name; });
    if (found == members.cend())
        return;
    m_deps.showProfileSheet({.displayName = found->displayName,
                             .returnTo = returnLocation(),
                             .userId = found->id,
                             .avatarUrl = found->avatarUrl,
                             .myUserId = m_conversation.viewer().myUserId});
}

void ChatMessageActionsState::loadReactionPrefs()
{
    if (m_closed || !m_deps.preferences)
        return;
    const std::optional<QuickReactions::Usage> usage =
        ReactionUsage::read(m_deps.preferences->getString(QString::fromLatin1(usageKey)).value_or(QString()));
    // A missing or unreadable stored value keeps the current usage and order.
    if (!usage)
        return;
    m_usage = *usage;
    m_quickReactions = QuickReactions::compute(m_usage);
    emit quickReactionsChanged();
}

void ChatMessageActionsState::recordReactionUsage(const QString &emoji)
{
    // operator[] starts a new emoji at 0, so its first use counts 1.
    m_usage[emoji] += 1;
    m_quickReactions = QuickReactions::compute(m_usage);
    emit quickReactionsChanged();
    // Stored after each use, so the order survives a restart.
    if (m_deps.preferences)
        m_deps.preferences->setString(QString::fromLatin1(usageKey), ReactionUsage::write(m_usage));
}

void ChatMessageActionsState::close()
{
    deselect();
    closeReactionUsers();
    closeAllReactions();
    // Set after the sheets close, so their change signals still go out.
    m_closed = true;
}

void ChatMessageActionsState::showSnack(const QString &text, bool error, std::chrono::milliseconds duration)
{
    if (m_deps.snackBars)
        m_deps.snackBars->show(text, error, duration);
}

void ChatMessageActionsState::answerBubble(MessageBubbleState &bubble, const ChatMessage &message)
{
    // Each lambda holds the message as it was when the bubble was wired.
    connect(&bubble, &MessageBubbleState::replyRequested, this,
            [this, message] { m_conversation.setReply(message); });
    connect(&bubble, &MessageBubbleState::longPressed, this,
            [this, message](QPointF press) { select(message, press); });
    connect(&bubble, &MessageBubbleState::reactionTapped, this,
            [this, message] { showReactionUsers(message); });
    connect(&bubble, &MessageBubbleState::senderTapped, this, [this, message] { showMemberSheet(message); });
    connect(&bubble, &MessageBubbleState::mentionTapped, this,
            &ChatMessageActionsState::showMemberSheetByMention);
}
