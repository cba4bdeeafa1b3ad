#pragma once

#include "models/chat_room.h"
#include "models/voice_participant.h"
#include "utils/chat_dates.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QQmlEngine>

// The chat list's rooms in the order of the room list, with what each row shows: the preview of
// the last message, its time label, the unread count, who is in the chat's voice call and whether
// the split's centre shows the chat.
class ChatRoomListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the chat list")

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        NameRole,
        TypeRole,
        // A text, or undefined without one.
        AvatarUrlRole,
        PreviewRole,
        // The last message's time as the row shows it; empty without a last message.
        TimeLabelRole,
        UnreadCountRole,
        // The first five participants as {name, avatarUrl}.
        VoiceCellsRole,
        // "+N" for the participants beyond five, else empty.
        VoiceMoreRole,
        SelectedRole,
    };
    Q_ENUM(Role)

    // Voice cells shown before the "+N" cell.
    static constexpr int voiceCellLimit = 5;

    // `dates` tells the day the time labels count from.
    explicit ChatRoomListModel(ChatDates dates = ChatDates(), QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<ChatRoom> &rooms() const { return m_rooms; }
    const ChatRoom &room(int row) const { return m_rooms.at(row); }
    std::optional<ChatRoom> findRoom(const QString &chatId) const;

    void setRooms(QList<ChatRoom> rooms);
    // The room's unread count becomes 0.
    void clearUnread(const QString &chatId);
    // An empty list removes the chat's strip.
    void setVoiceParticipants(const QString &chatId, QList<VoiceParticipant> participants);
    // Empty: none.
    void setSelectedChatId(const QString &chatId);

private:
    int rowOf(const QString &chatId) const;
    void changed(const QString &chatId, const QList<int> &roles);

    ChatDates m_dates;
    QList<ChatRoom> m_rooms;
    QHash<QString, QList<VoiceParticipant>> m_voice;
    QString m_selectedChatId;
};
