import QtQuick
import Lumtra

// A participant without video: a pill with their avatar, name and a muted mark, ringed green
// while they speak.
Rectangle {
    id: badge

    // An entry of the state's badge list.
    required property var entry

    objectName: badge.entry.speaking ? "speakingBadge" : "callBadge"
    width: content.implicitWidth + 16
    height: content.implicitHeight + 8
    radius: 20
    color: AppTheme.callBadge
    border.width: badge.entry.speaking ? 2 : 1
    border.color: badge.entry.speaking ? AppTheme.success : AppTheme.alpha(AppTheme.onCall, 0.12)

    Behavior on border.color {
        ColorAnimation {
            duration: 200
        }
    }

    Row {
        id: content

        anchors.centerIn: parent
        spacing: 6

        ChatAvatar {
            anchors.verticalCenter: parent.verticalCenter
            avatarUrl: badge.entry.avatarUrl
            name: badge.entry.name
            chatType: "direct"
            radius: 12
        }

        Text {
            objectName: "badgeLabel"
            anchors.verticalCenter: parent.verticalCenter
            textFormat: Text.PlainText
            text: badge.entry.label
            color: AppTheme.onCall
            font.family: AppTheme.fontFamily
            font.pixelSize: 13
        }

        MdIcon {
            anchors.verticalCenter: parent.verticalCenter
            visible: badge.entry.muted
            glyph: AppIcons.microphoneOff
            iconColor: AppTheme.mutedText
            size: 16
        }
    }
}
