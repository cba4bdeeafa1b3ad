#pragma once

#include "models/voice_participant.h"
#include "navigation/call_page_opener.h"
#include "screens/chat/chat_attachments.h"
#include "screens/chat/chat_composer.h"
#include "screens/chat/chat_heading.h"
#include "screens/chat/chat_message_actions.h"
#include "screens/chat/chat_timeline.h"
#include "screens/chat/typing_members.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>

class ChatService;
class Clipboard;
class DialogHost;
class ChatSoundService;
class MediaFileCacheService;
class OneShotTimer;
class Preferences;
class Router;
class SnackBarHost;
struct VoiceParticipantsEvent;

// The page of one open chat around its timeline: the header with its navigation and call, the
// call members' rail, who is typing, the pinned cards, the list's insets and the composer,
// attachments and message actions, which reach the messages through the timeline.
class ChatScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the route table")
    Q_PROPERTY(ChatTimeline *timeline READ timeline CONSTANT)
    Q_PROPERTY(QString chatTitle READ chatTitle NOTIFY chatChanged)
    Q_PROPERTY(QString chatAvatarUrl READ chatAvatarUrl NOTIFY chatChanged)
    Q_PROPERTY(QString chatType READ chatType NOTIFY chatChanged)
    Q_PROPERTY(ChatAttachmentsState *attachments READ attachments CONSTANT)
    Q_PROPERTY(ChatComposerState *composer READ composer CONSTANT)
    Q_PROPERTY(ChatMessageActionsState *actions READ actions CONSTANT)
    // The chat's title, "CHAT" without one.
    Q_PROPERTY(QString headerTitle READ headerTitle NOTIFY chatChanged)
    Q_PROPERTY(bool callActive READ callActive NOTIFY voiceParticipantsChanged)
    // The first five call members as {name, avatarUrl}; the avatar is their member's.
    Q_PROPERTY(QVariantList voiceRail READ voiceRail NOTIFY voiceRailChanged)
    // Call members beyond the rail's five.
    Q_PROPERTY(int voiceRailMore READ voiceRailMore NOTIFY voiceParticipantsChanged)
    // "tippt…" for one member, "3 tippen…" for three; empty while nobody types.
    Q_PROPERTY(QString typingText READ typingText NOTIFY typingChanged)
    Q_PROPERTY(bool showBack READ showBack CONSTANT)
    // The list's rows stay clear of the header, the pinned cards and the bottom panel; the view
    // keeps the bottom one at least as high as the panel it measures.
    Q_PROPERTY(int listTopInset READ listTopInset NOTIFY listTopInsetChanged)
    Q_PROPERTY(int listBottomInset READ listBottomInset NOTIFY typingChanged)

public:
    // The route's inputs.
    struct Inputs
    {
        QString chatId;
        std::optional<QString> title;
        std::optional<QString> avatarUrl;
        QString chatType = QStringLiteral("direct");
        std::optional<QString> returnTo;
        bool showBack = true;
    };

    struct Dependencies
    {
        ChatService &chat;
        QPointer<MediaFileCacheService> media;
        QPointer<ChatSoundService> sounds;
        QPointer<Preferences> preferences;
        // The header's navigation; none: its actions do nothing.
        QPointer<Router> router;
        // A red snack bar.
        std::function<void(const QString &)> showError = {};
        // The call page of this chat; none: the call buttons do nothing.
        CallPageOpener openCallPage = {};
        // The typing expiries.
        std::function<std::unique_ptr<OneShotTimer>()> makeTimer;
        // "Now" for an edit without a time and for own messages; none: the system's clock.
        std::function<UtcTime()> clock = {};
        // Uploads, recorder, snack bars and camera of the attachments; none: they do nothing.
        ChatAttachmentsState::Services attachments = {};
        // The delete confirmation; none: nothing is deleted.
        DialogHost *dialogs = nullptr;
        // Notices of the message actions; none: they show nothing.
        SnackBarHost *snackBars = nullptr;
        QPointer<Clipboard> clipboard = {};
        // The member sheet of a sender or a mentioned member; none: it doesn't open.
        ProfileSheetOpener showProfileSheet = {};
    };

    static constexpr int voiceRailLimit = 5;
    static constexpr int headerInset = 64;
    static constexpr int pinnedCardsHeight = 236;
    static constexpr int bottomPanelInset = 96;
    static constexpr int typingLineInset = 26;

    // Opens the page on its timeline, which it keeps: the active chat, then the load without waiting.
    ChatScreenState(Inputs inputs, Dependencies deps, ChatTimeline *timeline, QObject *parent = nullptr);
    ~ChatScreenState() override;

    ChatTimeline *timeline() const { return m_timeline; }
    QString chatTitle() const { return m_heading.title.value_or(QString()); }
    QString chatAvatarUrl() const { return m_heading.avatarUrl.value_or(QString()); }
    QString chatType() const { return m_heading.type; }
    const Inputs &inputs() const { return m_inputs; }
    ChatAttachmentsState *attachments() const { return m_attachments; }
    ChatComposerState *composer() const { return m_composer; }
    ChatMessageActionsState *actions() const { return m_actions; }
    QString typingText() const { return m_typing->text(); }
    QString headerTitle() const;
    bool callActive() const { return !m_voiceParticipants.isEmpty(); }
    QVariantList voiceRail() const;
    int voiceRailMore() const;
    bool showBack() const { return m_inputs.showBack; }
    int listTopInset() const;
    int listBottomInset() const;
    // The chat's details page with title, avatar, type and event as its query.
    QString detailsLocation() const;
    const QString &myRole() const { return m_heading.myRole; }
    bool isSuperadmin() const { return m_heading.isSuperadmin; }
    const std::optional<QString> &eventId() const { return m_heading.eventId; }

    // In the order they started typing.
    const QStringList &typingUsers() const { return m_typing->users(); }
    const QList<VoiceParticipant> &voiceParticipants() const { return m_voiceParticipants; }

    // The header's back arrow: the route's return location, else the page below.
    Q_INVOKABLE void goBack();
    // The desktop's back action (Escape, the mouse's back button): ends a running edit, else a
    // selection, else goes to the page below, home when none.
    Q_INVOKABLE void desktopBack();
    // A tap on the header's title.
    Q_INVOKABLE void openDetails();
    // The header's or a gallery's call button: the chat's call page above the window.
    Q_INVOKABLE void openVoiceCall();
    // What the call page opens with.
    CallPageRequest callPageRequest() const;

    // Ends the page in its order; the destructor calls it when nobody did.
    void close();
    bool isClosed() const { return m_closed; }

signals:
    void chatChanged();
    void typingChanged();
    void voiceParticipantsChanged();
    void voiceRailChanged();
    void listTopInsetChanged();

private:
    void start();
    void onVoiceParticipants(const VoiceParticipantsEvent &update);

    Inputs m_inputs;
    Dependencies m_deps;
    ChatTimeline *m_timeline = nullptr;
    bool m_closed = false;
    ChatHeading m_heading;
    TypingMembers *m_typing = nullptr;
    QList<VoiceParticipant> m_voiceParticipants;
    QList<QMetaObject::Connection> m_subscriptions;
    int m_listTopInset = headerInset;
    ChatAttachmentsState *m_attachments = nullptr;
    ChatComposerState *m_composer = nullptr;
    ChatMessageActionsState *m_actions = nullptr;
};
