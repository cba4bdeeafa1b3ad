#pragma once

#include "models/chat_action_result.h"
#include "models/chat_member.h"
#include "models/chat_message.h"
#include "screens/chat/message_selection_actions.h"
#include "screens/chat/quick_reactions.h"
#include "widgets/profile_sheet_request.h"

#include <QCoroTask>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QQmlEngine>
#include <QVariantList>

#include <functional>
#include <optional>

class ChatService;
class Clipboard;
class MessageBubbleState;
class DialogHost;
class Preferences;
class Router;
class SnackBarHost;

// What the user does with one message of a conversation: select it, the selection bar's actions
// (reply, copy, edit, private reply, forward, delete), the quick reactions with their usage and
// who reacted with what.
class ChatMessageActionsState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the conversation page")
    Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY selectionChanged)
    Q_PROPERTY(QString selectedId READ selectedId NOTIFY selectionChanged)
    // The bar's pill: the body, "—" for a deleted message.
    Q_PROPERTY(QString selectionText READ selectionText NOTIFY selectionChanged)
    // The bar's buttons after the close button and the pill: {action, label, icon, destructive}.
    Q_PROPERTY(QVariantList barButtons READ barButtons NOTIFY selectionChanged)
    Q_PROPERTY(QStringList quickReactions READ quickReactions NOTIFY quickReactionsChanged)
    // The selected message's own reaction, empty without one.
    Q_PROPERTY(QString selectedReaction READ selectedReaction NOTIFY selectionChanged)
    // The quick bar's top-left corner in the window.
    Q_PROPERTY(QPointF quickBarPosition READ quickBarPosition NOTIFY selectionChanged)
    // The window's width, which the quick bar stays inside.
    Q_PROPERTY(qreal windowWidth READ windowWidth WRITE setWindowWidth NOTIFY selectionChanged)
    Q_PROPERTY(bool reactionUsersOpen READ reactionUsersOpen NOTIFY reactionUsersChanged)
    Q_PROPERTY(bool reactionUsersLoading READ reactionUsersLoading NOTIFY reactionUsersChanged)
    // "Reaktionen (3)".
    Q_PROPERTY(QString reactionUsersTitle READ reactionUsersTitle NOTIFY reactionUsersChanged)
    // Per emoji a {heading: "🔥  (2)"} row, then a {name, avatarUrl} row per user.
    Q_PROPERTY(QVariantList reactionUserRows READ reactionUserRows NOTIFY reactionUsersChanged)
    // The sheet that offers every emoji as a reaction.
    Q_PROPERTY(bool allReactionsOpen READ allReactionsOpen NOTIFY allReactionsChanged)

public:
    using Action = MessageSelectionActions::Action;

    // What the actions read of their conversation and change there.
    struct Conversation
    {
        QString chatId;
        std::function<MessageSelectionActions::Viewer()> viewer;
        // The delete repair's new own id.
        std::function<void(QString)> setMyUserId;
        // A deletion the server took: the message with the id, shown and cached, gets the state.
        std::function<void(QString, QString)> markDeleted;
        std::function<void(ChatMessage)> setReply;
        std::function<void(ChatMessage)> startEdit;
        std::function<QList<ChatMember>()> members;
        // The chat's title as the page knows it, empty when it knows none.
        std::function<QString()> title;
    };

    struct Dependencies
    {
        ChatService &chat;
        QPointer<Preferences> preferences;
        DialogHost *dialogs = nullptr;
        SnackBarHost *snackBars = nullptr;
        QPointer<Clipboard> clipboard;
        QPointer<Router> router;
        // Member profile sheets; none: they don't open.
        ProfileSheetOpener showProfileSheet = {};
    };

    static constexpr const char *usageKey = "chat_reaction_usage";

    // The red snack bar's text for a deletion the server refused or never answered.
    static QString deleteFailureText(const ChatActionResult &result);

    ChatMessageActionsState(Conversation conversation, Dependencies deps, QObject *parent = nullptr);

    const std::optional<ChatMessage> &selected() const { return m_selected; }
    bool hasSelection() const { return m_selected.has_value(); }
    QString selectedId() const { return m_selected ? m_selected->id : QString(); }
    QString selectionText() const;
    QList<Action> barItems() const;
    QVariantList barButtons() const;
    QStringList quickReactions() const { return m_quickReactions; }
    const QuickReactions::Usage &reactionUsage() const { return m_usage; }
    QString selectedReaction() const;
    QPointF quickBarPosition() const;
    bool reactionUsersOpen() const { return m_reactionUsersOpen; }
    bool reactionUsersLoading() const { return m_reactionUsersLoading; }
    QString reactionUsersTitle() const;
    QVariantList reactionUserRows() const { return m_reactionUserRows; }
    bool allReactionsOpen() const { return m_allReactionsMessageId.has_value(); }

    // A long press at `press` (window coordinates): a deleted message can't be selected.
    void select(const ChatMessage &message, QPointF press);
    Q_INVOKABLE void deselect();
    qreal windowWidth() const { return m_windowWidth; }
    void setWindowWidth(qreal width);
    // A button of the selection bar.
    Q_INVOKABLE void runAction(int action);
    // A reaction of the quick bar.
    Q_INVOKABLE void chooseReaction(const QString &emoji);
    // The quick bar's "+": the selection ends and every emoji is offered for its message.
    Q_INVOKABLE void showAllReactions();
    void showAllReactionsSheet(const ChatMessage &message);
    // An emoji of that sheet: the sheet closes and the message gets the reaction.
    Q_INVOKABLE void chooseFromAllReactions(const QString &emoji);
    Q_INVOKABLE void closeAllReactions();
    // A tap on a reaction chip of `message`: who reacted.
    void showReactionUsers(const ChatMessage &message);
    Q_INVOKABLE void closeReactionUsers();

    QCoro::Task<> confirmDelete(ChatMessage message);
    QCoro::Task<> privateReply(ChatMessage message);
    // A tap on a sender's avatar.
    void showMemberSheet(const ChatMessage &message);
    // A tap on a mention: the member by id, else by name.
    void showMemberSheetByMention(const QString &name, const QString &userId);
    // A bubble's requests of `message`: reply, selection, who reacted, member sheets.
    void answerBubble(MessageBubbleState &bubble, const ChatMessage &message);
    // Where a member sheet's actions come back to: this conversation.
    QString returnLocation() const;

    // The page's start: the stored usage decides the quick reactions.
    void loadReactionPrefs();
    void recordReactionUsage(const QString &emoji);
    // The page's close.
    void close();

signals:
    void selectionChanged();
    void quickReactionsChanged();
    void reactionUsersChanged();
    void allReactionsChanged();

private:
    QCoro::Task<> loadReactionUsers(QString messageId);
    void showSnack(const QString &text, bool error, std::chrono::milliseconds duration);

    Conversation m_conversation;
    Dependencies m_deps;
    std::optional<ChatMessage> m_selected;
    QPointF m_press;
    qreal m_windowWidth = 0;
    QuickReactions::Usage m_usage;
    QStringList m_quickReactions = QuickReactions::defaults();
    bool m_reactionUsersOpen = false;
    bool m_reactionUsersLoading = false;
    int m_reactionUsersTotal = 0;
    QVariantList m_reactionUserRows;
    // Drops the answer for a sheet that was closed or replaced.
    int m_reactionUsersGeneration = 0;
    // The message the sheet of every emoji is open for.
    std::optional<QString> m_allReactionsMessageId;
    bool m_closed = false;
};
