import QtQuick
import Lumtra

// One drinker of the last 24 hours: avatar and the emojis of the drinks, faded when the
// drinker is no longer out.
Rectangle {
    id: badge

    // A drinker badge row of the home feed.
    required property var row

    signal tap

    objectName: "drinkerBadge"
    implicitWidth: content.implicitWidth + 12
    implicitHeight: 26
    radius: height / 2
    color: AppTheme.field
    opacity: badge.row.active ? 1 : 0.45

    Row {
        id: content

        anchors.centerIn: parent
        spacing: 4

        ChatAvatar {
            anchors.verticalCenter: parent.verticalCenter
            avatarUrl: badge.row.avatarUrl
            name: badge.row.name
            chatType: "direct"
            radius: 9
        }

        Text {
            anchors.verticalCenter: parent.verticalCenter
            textFormat: Text.PlainText
            text: badge.row.emojis
            font.pixelSize: 13
        }
    }

    MouseArea {
        id: mouse

        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: badge.tap()
    }

    PlainToolTip {
        visible: mouse.containsMouse && badge.Window.window !== null
        text: badge.row.name
    }
}
