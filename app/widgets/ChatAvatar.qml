import QtQuick
import Lumtra

// The round picture of a chat, a member or any user: the remote image, or while it loads, after
// it failed and without one, the initials of the name or the icon of the chat's kind.
Item {
    id: avatar

    // Absent (undefined or null), empty or blank: no picture.
    property var avatarUrl
    required property string name
    // "direct", "group" or "event"; chooses the icon for a blank name. May be absent.
    property var chatType
    required property real radius
    property bool showRing: false

    // The ring lies in a 2-pixel band around the picture.
    width: avatar.showRing ? avatar.radius * 2 + 4 : avatar.radius * 2
    height: width

    component Initials: Rectangle {
        id: initialsView

        required property string initials
        required property string icon
        required property real size

        radius: width / 2
        color: AppTheme.avatarFill

        Text {
            objectName: "avatarInitials"
            anchors.centerIn: parent
            visible: initialsView.initials !== ""
            textFormat: Text.PlainText
            text: initialsView.initials
            color: AppTheme.onPrimary
            font.family: AppTheme.fontFamily
            font.bold: true
            font.pixelSize: Math.max(1, initialsView.size * 0.75)
        }

        MdIcon {
            objectName: "avatarIcon"
            anchors.centerIn: parent
            visible: initialsView.initials === ""
            glyph: initialsView.icon
            iconColor: AppTheme.onPrimary
            opacity: 0.6
            size: Math.max(1, Math.round(initialsView.size))
        }
    }

    ChatAvatarContent {
        id: content

        avatarUrl: avatar.avatarUrl
        name: avatar.name
        chatType: avatar.chatType
    }

    Rectangle {
        objectName: "avatarRing"
        anchors.fill: parent
        visible: avatar.showRing
        radius: width / 2
        color: "transparent"
        border.width: 2
        border.color: AppTheme.primary
    }

    Item {
        objectName: "avatarCircle"
        anchors.centerIn: parent
        width: avatar.radius * 2
        height: width

        Initials {
            anchors.fill: parent
            visible: picture.status !== RoundImage.Ready
            initials: content.initials
            icon: content.fallbackIcon
            size: avatar.radius
        }

        RoundImage {
            id: picture

            objectName: "avatarPicture"
            anchors.fill: parent
            source: content.source
            sourceSize: Qt.size(avatar.radius * 2, avatar.radius * 2)
            onFailed: error => content.reportLoadFailure(error)
        }
    }
}
