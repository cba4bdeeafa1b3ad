/*
 * Keeps the composer's text, selection and caret in step with the QML field, and turns edits into
 * typing notices, keystroke sounds and mention suggestions. Changes reach the field through
 * `replaceField`, which emits `fieldReplaced`. Drafts are written to the preferences under the
 * conversation's key after a timer delay, but only once `restoreDraft` has run and only while the
 * session from construction goes on. `close` ends typing, writes the last draft and makes the
 * edit, send and restore entry points do nothing. Sending goes one of three ways: to the photo
 * send, as an edit of a shown message, or as a new text message that can carry a reply.
 */
#include "screens/chat/chat_composer.h"

#include "models/chat_message_preview.h"
#include "models/chat_room.h"
#include "platform/preferences.h"
#include "platform/session_keys.h"
#include "screens/chat/composer_highlighter.h"
#include "screens/chat/composer_mentions.h"
#include "services/chat/chat_service.h"
#include "services/chat/chat_sound_service.h"
#include "utils/event_loop_timer.h"
#include "utils/one_shot_timer.h"

#include <QQuickTextDocument>
#include <QUuid>

#include <algorithm>

ChatComposerState::ChatComposerState(Conversation conversation, Dependencies deps, QObject *parent)
    : QObject(parent), m_conversation(std::move(conversation)), m_deps(std::move(deps)),
      m_sessionEpoch(m_deps.chat.sessionEpoch()),
      m_draftTimer(m_deps.makeTimer ? m_deps.makeTimer() : std::make_unique<EventLoopTimer>())
{
    connect(m_draftTimer.get(), &OneShotTimer::timeout, this, &ChatComposerState::saveDraft);
    // `canSend` depends on the text, so every text change also tells the view to re-read it.
    connect(this, &ChatComposerState::textChanged, this, &ChatComposerState::canSendChanged);
}

ChatComposerState::~ChatComposerState() = default;

bool ChatComposerState::canSend() const
{
    // Waiting photos allow sending with an empty field, because the text only becomes their
    // caption.
    return !blank() || (m_conversation.photosWaiting && m_conversation.photosWaiting());
}

QString ChatComposerState::replySenderName() const
{
    return m_replyTo ? m_replyTo->senderName : QString();
}

QString ChatComposerState::replySenderAvatarUrl() const
{
    return m_replyTo ? m_replyTo->senderAvatarUrl.value_or(QString()) : QString();
}

QString ChatComposerState::replyPreview() const
{
    return m_replyTo ? ChatMessagePreview::humanizeBody(m_replyTo->body, m_replyTo->senderName) : QString();
}

QString ChatComposerState::editBody() const
{
    return m_editing ? m_editing->body : QString();
}

QVariantList ChatComposerState::mentionChips() const
{
    QVariantList chips;
    // Only the suggestions that fit the row's current width become chips, so the width can shorten
    // the list without changing the suggestions.
    const int fitting = ComposerMentions::chipsThatFit(m_mentionSuggestions, m_mentionRowWidth);
    for (const ChatMember &member : m_mentionSuggestions.first(fitting))
        chips.append(QVariantMap{{QStringLiteral("id"), member.id},
                                 {QStringLiteral("displayName"), member.displayName},
                                 {QStringLiteral("avatarUrl"), member.avatarUrl.value_or(QString())},
                                 {QStringLiteral("online"), member.online}});
    return chips;
}

void ChatComposerState::userEdited(const QString &text, int selectionStart, int selectionEnd,
                                   int cursorPosition)
{
    if (m_closed)
        return;
    // The field repeating what the program gave it is no change of the user's.
    if (text == m_text) {
        setSelection(selectionStart, selectionEnd, cursorPosition);
        return;
    }
    m_text = text;
    m_selectionStart = selectionStart;
    m_selectionEnd = selectionEnd;
    m_cursor = cursorPosition;
    emit textChanged();
    changed();
    // The draft timer restarts before the typing and mention handling run.
    onTextChanged();
}

void ChatComposerState::selectionMoved(int selectionStart, int selectionEnd, int cursorPosition)
{
    if (!m_closed)
        setSelection(selectionStart, selectionEnd, cursorPosition);
}

void ChatComposerState::setSelection(int selectionStart, int selectionEnd, int cursorPosition)
{
    if (selectionStart == m_selectionStart && selectionEnd == m_selectionEnd && cursorPosition == m_cursor)
        return;
    m_selectionStart = selectionStart;
    m_selectionEnd = selectionEnd;
    m_cursor = cursorPosition;
    emit textChanged();
    changed();
}

bool ChatComposerState::keyPressed(int key, int modifiers, bool autoRepeat, bool composing)
{
    // Auto-repeated and IME-composing Enter presses go back to the field unhandled.
    if ((key != Qt::Key_Return && key != Qt::Key_Enter) || autoRepeat || composing)
        return false;
    if (!(modifiers & Qt::ShiftModifier)) {
        sendMessage();
        return true;
    }
    if (m_selectionStart >= 0 && m_selectionEnd >= 0) {
        // The selection is ordered and clamped to the text. For "abcd" with the selection from 3
        // to 1, the result is "a\nd" with the caret at 2.
        const int start = std::min({m_selectionStart, m_selectionEnd, int(m_text.size())});
        const int end = std::min(std::max(m_selectionStart, m_selectionEnd), int(m_text.size()));
        replaceField(m_text.left(start) + QLatin1Char('\n') + m_text.mid(end), start + 1);
    }
    // Shift+Enter is consumed even when no selection is known, so the field adds no newline of its
    // own.
    return true;
}

void ChatComposerState::onTextChanged()
{
    const int length = int(m_text.size());
    const bool shorter = length < m_lastTextLength;
    m_lastTextLength = length;
    // A shorter text counts as a deletion and plays the backspace sound instead of the typing
    // sound.
    if (shorter && m_deps.sounds)
        m_deps.sounds->onBackspace();
    if (length == 0) {
        stopTyping();
        clearMentionSuggestions();
        return;
    }
    // The typing start goes out once per burst of typing. Only `stopTyping`, when the text
    // empties, on send or on close, allows the next one.
    if (!m_typingSent) {
        m_typingSent = true;
        m_deps.chat.sendTypingStart(m_conversation.chatId);
    }
    if (!shorter && m_deps.sounds)
        m_deps.sounds->playTyping();
    updateMentionSuggestions();
}

void ChatComposerState::stopTyping()
{
    if (!m_typingSent)
        return;
    m_typingSent = false;
    m_deps.chat.sendTypingStop(m_conversation.chatId);
    if (m_deps.sounds)
        m_deps.sounds->stopTypingLoop();
}

void ChatComposerState::photoSendStarted()
{
    if (m_closed)
        return;
    replaceField(QString(), 0);
    clearDraft();
    clearReply();
}

void ChatComposerState::replaceField(const QString &text, int caret)
{
    m_text = text;
    m_selectionStart = m_selectionEnd = m_cursor = caret;
    emit textChanged();
    // `textChanged` informs the bindings, while `fieldReplaced` tells the view to load the new
    // text into the field itself.
    emit fieldReplaced();
    changed();
}

void ChatComposerState::changed()
{
    // Before `restoreDraft` enables saving, a save of the still-empty text would remove the stored
    // draft.
    if (m_savesDrafts && !m_closed)
        m_draftTimer->start(draftDelay);
}

QString ChatComposerState::draftKey() const
{
    return SessionKeys::draftPrefix + m_conversation.chatId;
}

bool ChatComposerState::sessionGoesOn() const
{
    return m_deps.chat.sessionEpoch() == m_sessionEpoch;
}

void ChatComposerState::saveDraft()
{
    if (!m_deps.preferences || !sessionGoesOn())
        return;
    // An empty field deletes the key instead of storing an empty draft.
    if (m_text.isEmpty())
        m_deps.preferences->remove(draftKey());
    else
        m_deps.preferences->setString(draftKey(), m_text);
}

void ChatComposerState::clearDraft()
{
    m_draftTimer->stop();
    if (m_deps.preferences)
        m_deps.preferences->remove(draftKey());
}

void ChatComposerState::restoreDraft()
{
    if (m_closed)
        return;
    const std::optional<QString> draft =
        m_deps.preferences ? m_deps.preferences->getString(draftKey()) : std::nullopt;
    // The restored draft puts the caret at its end; an empty stored value leaves the field alone.
    if (draft && !draft->isEmpty())
        replaceField(*draft, int(draft->size()));
    m_savesDrafts = true;
}

void ChatComposerState::close()
{
    if (m_closed)
        return;
    stopTyping();
    m_draftTimer->stop();
    // Writes the pending draft at once instead of waiting for the timer, which has just been
    // stopped.
    if (m_savesDrafts)
        saveDraft();
    m_closed = true;
}

int ChatComposerState::selectionBase() const
{
    // Example: a selection from 2 to 5 with the caret at 5 gives 2.
    if (m_selectionStart == m_selectionEnd)
        return m_cursor;
    // The end the selection started from: the one the caret is not at.
    return m_cursor == m_selectionEnd ? m_selectionStart : m_selectionEnd;
}

void ChatComposerState::updateMentionSuggestions()
{
    const QList<ChatMember> members = m_conversation.members();
    // Suggestions appear only in group-like chats that have members, and only when
    // `ComposerMentions::query` finds a query at the selection base.
    const std::optional<QString> query =
        ChatRoom::isGroupLike(m_conversation.chatType()) && !members.isEmpty()
            ? ComposerMentions::query(m_text, selectionBase())
            : std::nullopt;
    if (!query) {
        clearMentionSuggestions();
        return;
    }
    const QString wanted = query->toLower();
    const std::optional<QString> own = m_conversation.myUserId();
    QList<ChatMember> suggestions;
    // The match is a case-insensitive substring of the display name. The own user is skipped, and
    // at most `mentionLimit` members are kept, in member order.
    for (const ChatMember &member : members) {
        if (suggestions.size() == mentionLimit)
            break;
        if ((own && member.id == *own) || !member.displayName.toLower().contains(wanted))
            continue;
        suggestions.append(member);
    }
    m_mentionSuggestions = suggestions;
    emit mentionChipsChanged();
}

void ChatComposerState::clearMentionSuggestions()
{
    if (m_mentionSuggestions.isEmpty())
        return;
    m_mentionSuggestions.clear();
    emit mentionChipsChanged();
}

void ChatComposerState::setMentionRowWidth(qreal width)
{
    if (qFuzzyCompare(width, m_mentionRowWidth))
        return;
    m_mentionRowWidth = width;
    emit mentionChipsChanged();
}

void ChatComposerState::chooseMention(int index)
{
    if (index >= 0 && index < m_mentionSuggestions.size())
        insertMention(m_mentionSuggestions.at(index));
}

void ChatComposerState::insertMention(const ChatMember &member)
{
    const int caret = std::min(selectionBase(), int(m_text.size()));
    if (caret < 0)
        return;
    // The mention replaces everything from the last '@' before the caret up to the caret. For "hi
    // @an x" with the caret at 6, the '@' is at 3 and the result is "hi " + markup + " x", with
    // the caret right after the markup.
    const qsizetype at = m_text.left(caret).lastIndexOf(QLatin1Char('@'));
    if (at < 0)
        return;
    const QString markup = ComposerMentions::markup(member);
    replaceField(m_text.left(at) + markup + m_text.mid(caret), int(at + markup.size()));
    m_mentionSuggestions.clear();
    emit mentionChipsChanged();
}

void ChatComposerState::setReply(const ChatMessage &message)
{
    m_replyTo = message;
    emit replyChanged();
    emit writingChosen();
}

void ChatComposerState::clearReply()
{
    if (!m_replyTo)
        return;
    m_replyTo.reset();
    emit replyChanged();
}

void ChatComposerState::startEdit(const ChatMessage &message)
{
    if (m_conversation.deselect)
        m_conversation.deselect();
    // The edit drops any reply, and the field gets the message's body with the caret at its end.
    m_editing = message;
    emit editChanged();
    clearReply();
    replaceField(message.body, int(message.body.size()));
    emit writingChosen();
}

void ChatComposerState::cancelEdit()
{
    if (!m_editing)
        return;
    m_editing.reset();
    emit editChanged();
    replaceField(QString(), 0);
}

void ChatComposerState::attachDocument(QQuickTextDocument *document)
{
    // The highlighter lives and dies with the field's document.
    if (document && document->textDocument())
        new ComposerHighlighter(document->textDocument());
}

void ChatComposerState::sendMessage()
{
    if (m_closed)
        return;
    const QString text = m_text.trimmed();
    // Photos take precedence over reply and edit mode. The field is not cleared here.
    if (m_conversation.photosWaiting && m_conversation.photosWaiting()) {
        // The text is the first photo's caption, in reply and edit mode too.
        if (m_conversation.sendPhotos)
            m_conversation.sendPhotos(text);
        return;
    }
    if (text.isEmpty())
        return;
    stopTyping();
    if (!m_editing) {
        sendText(text);
        return;
    }
    // The edit mode ends, and the field and draft are cleared, before the server is asked.
    const ChatMessage original = *m_editing;
    m_editing.reset();
    emit editChanged();
    replaceField(QString(), 0);
    clearDraft();
    submitEdit(original, text);
}

void ChatComposerState::sendText(const QString &text)
{
    // The reply is copied before `clearReply` drops it, so the new message can still carry it.
    const std::optional<ChatMessage> reply = m_replyTo;
    replaceField(QString(), 0);
    clearDraft();
    clearReply();

    ChatMessage message;
    // A fresh UUID without braces is the local id of the unconfirmed message.
    message.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    message.chatId = m_conversation.chatId;
    message.senderId = m_conversation.myUserId().value_or(QString());
    message.senderName = m_conversation.myDisplayName();
    message.body = text;
    message.createdAt = now();
    if (reply) {
        message.replyToId = reply->id;
        message.replyBody = reply->body;
        message.replySenderName = reply->senderName;
    }
    m_conversation.send(std::move(message));
    if (m_deps.sounds) {
        if (ChatSoundService::isOnlyQuestionMarks(text))
            m_deps.sounds->playFragezeichen();
        else
            m_deps.sounds->playTyping();
    }
}

QCoro::Task<> ChatComposerState::submitEdit(ChatMessage original, QString text)
{
    const QPointer<ChatComposerState> self(this);
    const UtcTime editedAt = now();
    // The edited version is shown and stored at once. If the server refuses, the original is put
    // back.
    m_conversation.replaceShown(original.withEdit(text, editedAt));
    if (m_conversation.storeEdited)
        m_conversation.storeEdited(original.id, text, editedAt.toIsoString());
    const QCoro::Task<bool> editing = m_deps.chat.editMessage(m_conversation.chatId, original.id, text);
    const bool accepted = co_await editing;
    // After the await, the composer may be gone or closed, so members are only reached through
    // `self` once it has been checked.
    if (accepted || !self || self->m_closed)
        co_return;
    self->m_conversation.replaceShown(original);
    if (self->m_conversation.storeEdited)
        self->m_conversation.storeEdited(original.id, original.body,
                                         original.editedAt ? original.editedAt->toIsoString() : QString());
    if (self->m_deps.showError)
        self->m_deps.showError(QStringLiteral("Bearbeiten fehlgeschlagen"));
}

UtcTime ChatComposerState::now() const
{
    // An injected clock takes the place of the system time.
    return m_deps.clock ? m_deps.clock() : UtcTime::now();
}
