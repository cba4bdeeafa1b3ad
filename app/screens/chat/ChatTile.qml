pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Lumtra

// One row of the chat list: avatar, name and preview, who is in the voice call, the time of the
// last message and the unread count. The chat open in the centre is tinted.
ItemDelegate {
    id: tile

    required property string chatId
    required property string name
    required property string chatType
    required property var avatarUrl
    required property string preview
    required property string timeLabel
    required property var unreadCount
    required property var voiceCells
    required property string voiceMore
    required property bool selected

    signal opened(string chatId)

    objectName: "chatTile"
    height: 72
    padding: 12
    onClicked: tile.opened(tile.chatId)

    background: Rectangle {
        color: tile.selected ? AppTheme.selectedRowFill : (tile.hovered ? AppTheme.hoverFill : "transparent")
    }

    contentItem: RowLayout {
        spacing: 12

        ChatAvatar {
            avatarUrl: tile.avatarUrl
            name: tile.name
            chatType: tile.chatType
            radius: 22
        }

        Column {
            Layout.fillWidth: true
            spacing: 2

            Label {
                objectName: "chatName"
                width: parent.width
                elide: Text.ElideRight
                text: tile.name
                font.weight: Font.DemiBold
                color: AppTheme.text
            }

            Label {
                objectName: "chatPreview"
                width: parent.width
                elide: Text.ElideRight
                maximumLineCount: 1
                text: tile.preview
                color: AppTheme.mutedText
            }
        }

        VoiceParticipantsCompact {
            visible: tile.voiceCells.length > 0
            cells: tile.voiceCells
            more: tile.voiceMore
        }

        Column {
            spacing: 4

            Label {
                objectName: "chatTime"
                anchors.right: parent.right
                visible: tile.timeLabel !== ""
                text: tile.timeLabel
                font: AppTheme.bodySmall
                color: AppTheme.mutedText
            }

            // The count in full, however long.
            Label {
                objectName: "unreadCount"
                anchors.right: parent.right
                visible: tile.unreadCount > 0
                width: Math.max(20, implicitWidth)
                height: 20
                leftPadding: 6
                rightPadding: 6
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                text: String(tile.unreadCount)
                font: AppTheme.bodySmall
                color: AppTheme.onPrimary

                background: Rectangle {
                    radius: 10
                    color: AppTheme.primary
                }
            }
        }
    }
}
