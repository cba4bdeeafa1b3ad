#pragma once

#include "models/chat_member.h"
#include "models/chat_message.h"
#include "utils/utc_time.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickTextDocument>
#include <QVariantList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class ChatService;
class ChatSoundService;
class OneShotTimer;
class Preferences;

// The writing end of a conversation: the field's text and selection, Enter, the typing signals,
// the chat's draft, mention chips, the reply and edit modes and the sending of texts. The field
// reports only the user's changes; the program's own changes (clearing, an edit's text, a
// mention, Shift+Enter, a restored draft) are made here and handed to the field.
class ChatComposerState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the conversation page")
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
    Q_PROPERTY(int cursorPosition READ cursorPosition NOTIFY textChanged)
    // The text, trimmed, is empty: the camera button shows inside the field.
    Q_PROPERTY(bool blank READ blank NOTIFY textChanged)
    // The send button instead of the microphone: text to send or photos in the tray.
    Q_PROPERTY(bool canSend READ canSend NOTIFY canSendChanged)
    Q_PROPERTY(bool replying READ replying NOTIFY replyChanged)
    Q_PROPERTY(QString replySenderName READ replySenderName NOTIFY replyChanged)
    Q_PROPERTY(QString replySenderAvatarUrl READ replySenderAvatarUrl NOTIFY replyChanged)
    // The one-line preview of the message answered.
    Q_PROPERTY(QString replyPreview READ replyPreview NOTIFY replyChanged)
    Q_PROPERTY(bool editing READ editing NOTIFY editChanged)
    // The body of the edited message as it was when the edit began.
    Q_PROPERTY(QString editBody READ editBody NOTIFY editChanged)
    // The suggestions that fit the chip row: {id, displayName, avatarUrl, online}.
    Q_PROPERTY(QVariantList mentionChips READ mentionChips NOTIFY mentionChipsChanged)

public:
    // What the composer reads of its conversation and what it changes there.
    struct Conversation
    {
        QString chatId;
        std::function<QString()> chatType;
        std::function<std::optional<QString>()> myUserId;
        std::function<QString()> myDisplayName;
        std::function<QList<ChatMember>()> members;
        // A text just written: shown first, awaiting its echo, the list at the newest, and sent
        // through the socket or else queued.
        std::function<void(ChatMessage)> send;
        // Puts `message` in place of the shown one with its id, when there is one.
        std::function<void(ChatMessage)> replaceShown;
        // An edit, or its undoing, for the cache: id, body, edit time (ISO 8601, empty for none).
        std::function<void(QString, QString, QString)> storeEdited;
        // Ends a message selection.
        std::function<void()> deselect;
        // Photos wait in the tray: the send button sends them.
        std::function<bool()> photosWaiting;
        // Sends the tray's photos, the caption with the first.
        std::function<void(QString)> sendPhotos;
    };

    struct Dependencies
    {
        ChatService &chat;
        QPointer<ChatSoundService> sounds;
        QPointer<Preferences> preferences;
        // The draft's timer; none: the event loop's.
        std::function<std::unique_ptr<OneShotTimer>()> makeTimer;
        // "Now"; none: the system's clock.
        std::function<UtcTime()> clock;
        // A red snack bar.
        std::function<void(const QString &)> showError;
    };

    static constexpr std::chrono::milliseconds draftDelay{600};
    static constexpr int mentionLimit = 6;

    ChatComposerState(Conversation conversation, Dependencies deps, QObject *parent = nullptr);
    ~ChatComposerState() override;

    const QString &text() const { return m_text; }
    int cursorPosition() const { return m_cursor; }
    bool blank() const { return m_text.trimmed().isEmpty(); }
    bool canSend() const;
    const std::optional<ChatMessage> &replyTo() const { return m_replyTo; }
    bool replying() const { return m_replyTo.has_value(); }
    QString replySenderName() const;
    QString replySenderAvatarUrl() const;
    QString replyPreview() const;
    const std::optional<ChatMessage> &editingMessage() const { return m_editing; }
    bool editing() const { return m_editing.has_value(); }
    QString editBody() const;
    const QList<ChatMember> &mentionSuggestions() const { return m_mentionSuggestions; }
    QVariantList mentionChips() const;
    bool typingSent() const { return m_typingSent; }

    // The field's report of a change the user made, with the selection after it.
    Q_INVOKABLE void userEdited(const QString &text, int selectionStart, int selectionEnd,
                                int cursorPosition);
    // The field's selection or caret moved.
    Q_INVOKABLE void selectionMoved(int selectionStart, int selectionEnd, int cursorPosition);
    // A key press while the field has the focus, before the field sees it; true when consumed.
    // `composing`: an input method's composition is under way.
    Q_INVOKABLE bool keyPressed(int key, int modifiers, bool autoRepeat, bool composing);
    // The send button and Enter.
    Q_INVOKABLE void sendMessage();
    // The chip `index` of `mentionChips`.
    Q_INVOKABLE void chooseMention(int index);
    void insertMention(const ChatMember &member);
    Q_INVOKABLE void setMentionRowWidth(qreal width);
    // The reply preview's close area.
    Q_INVOKABLE void clearReply();
    // The edit preview's close button, and the back action during an edit.
    Q_INVOKABLE void cancelEdit();
    // Draws the field's Markdown.
    Q_INVOKABLE void attachDocument(QQuickTextDocument *document);

    void setReply(const ChatMessage &message);
    void startEdit(const ChatMessage &message);
    void stopTyping();
    // A photo send began: its caption left the field, and photos answer nobody.
    void photoSendStarted();

    // The page's start: the chat's draft into the field, the caret at its end; from then on every
    // change is saved after a pause.
    void restoreDraft();
    // The page's close: the typing signal ends and the field's text is the draft.
    void close();

signals:
    void textChanged();
    // The text's blankness or the tray changed.
    void canSendChanged();
    // The program changed the text or caret: the field takes `text` and `cursorPosition`.
    void fieldReplaced();
    void replyChanged();
    void editChanged();
    void mentionChipsChanged();
    // A reply or an edit was chosen: the member means to write, so the field takes the keys.
    void writingChosen();

private:
    void onTextChanged();
    void replaceField(const QString &text, int caret);
    void setSelection(int selectionStart, int selectionEnd, int cursorPosition);
    void changed();
    void saveDraft();
    void clearDraft();
    // Drafts of an ended session are not written: sign-out already removed them.
    bool sessionGoesOn() const;
    QString draftKey() const;
    void updateMentionSuggestions();
    void clearMentionSuggestions();
    int selectionBase() const;
    void sendText(const QString &text);
    QCoro::Task<> submitEdit(ChatMessage original, QString text);
    UtcTime now() const;

    Conversation m_conversation;
    Dependencies m_deps;
    QString m_text;
    int m_selectionStart = 0;
    int m_selectionEnd = 0;
    int m_cursor = 0;
    int m_lastTextLength = 0;
    bool m_typingSent = false;
    std::optional<ChatMessage> m_replyTo;
    std::optional<ChatMessage> m_editing;
    QList<ChatMember> m_mentionSuggestions;
    qreal m_mentionRowWidth = 0;
    // Saving starts once the draft was restored; before that the field held nothing of it.
    bool m_savesDrafts = false;
    bool m_closed = false;
    quint64 m_sessionEpoch = 0;
    std::unique_ptr<OneShotTimer> m_draftTimer;
};
