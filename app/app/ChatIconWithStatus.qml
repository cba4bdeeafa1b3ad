import QtQuick
import Lumtra

// The rail's chat icon with its marks: mentions, unread direct and other messages, and a lost
// connection. The marks may reach outside the icon.
Item {
    id: chatIcon

    required property string glyph
    property bool outlineOnly: false
    required property color iconColor
    required property ShellChatState chats
    // The shell's state may go before this view while the shell is torn down.
    readonly property bool present: chatIcon.chats !== null

    width: 28
    height: 28

    component CountBadge: Rectangle {
        required property string label

        width: Math.max(16, count.implicitWidth + 6)
        height: 16
        radius: 8

        Text {
            id: count

            anchors.centerIn: parent
            textFormat: Text.PlainText
            text: parent.label
            color: AppTheme.onPrimary
            font.family: AppTheme.fontFamily
            font.pixelSize: 9
            font.bold: true
        }
    }

    MdIcon {
        anchors.centerIn: parent
        glyph: chatIcon.glyph
        outlineOnly: chatIcon.outlineOnly
        iconColor: chatIcon.iconColor
        size: 24
    }

    Rectangle {
        objectName: "mentionBadge"
        visible: chatIcon.present && chatIcon.chats.mentionCount > 0
        x: -6
        y: -4
        width: 14
        height: 12
        radius: 4
        color: AppTheme.amber

        Text {
            anchors.centerIn: parent
            text: "@"
            color: AppTheme.onWarning
            font.family: AppTheme.fontFamily
            font.pixelSize: 10
            font.weight: Font.Black
        }
    }

    CountBadge {
        objectName: "directBadge"
        visible: chatIcon.present && chatIcon.chats.directUnread > 0
        x: chatIcon.width - width / 2 - 2
        y: -6
        color: AppTheme.primary
        label: chatIcon.present ? chatIcon.chats.directUnreadText : ""
    }

    CountBadge {
        objectName: "otherBadge"
        visible: chatIcon.present && chatIcon.chats.otherUnread > 0
        x: chatIcon.width - width / 2 - 2
        y: chatIcon.height - 10
        color: AppTheme.mutedText
        label: chatIcon.present ? chatIcon.chats.otherUnreadText : ""
    }

    // Drawn over the direct badge.
    Rectangle {
        objectName: "offlineBadge"
        visible: chatIcon.present && !chatIcon.chats.connected
        x: chatIcon.width - 8
        y: -6
        width: 14
        height: 14
        radius: 7
        color: AppTheme.surface

        MdIcon {
            anchors.centerIn: parent
            glyph: AppIcons.wifiOff
            iconColor: AppTheme.errorSoft
            size: 10
        }
    }
}
