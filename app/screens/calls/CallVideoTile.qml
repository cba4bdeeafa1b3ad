import QtQuick
import Lumtra

// One participant's video: a dark box ringed green while they speak, the video covering it, the
// name label at the bottom left and, for the focused participant, a mark at the top right.
Rectangle {
    id: tile

    required property VoiceCallScreenState callState
    // An entry of the state's tile lists.
    required property var entry

    signal tapped

    color: AppTheme.callTile
    border.width: 2
    border.color: tile.entry.speaking ? AppTheme.success : "transparent"
    clip: true

    Behavior on border.color {
        ColorAnimation {
            duration: 200
        }
    }

    CallVideoView {
        anchors.fill: parent
        anchors.margins: 2
        callState: tile.callState
        identity: tile.entry.identity
        trackId: tile.entry.trackId
    }

    Rectangle {
        visible: tile.entry.showLabel
        x: 6
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 6
        width: labelRow.implicitWidth + 12
        height: labelRow.implicitHeight + 6
        radius: 4
        color: AppTheme.alpha(AppTheme.shade, 0.55)

        Row {
            id: labelRow

            anchors.centerIn: parent
            spacing: 4

            MdIcon {
                visible: tile.entry.muted
                glyph: AppIcons.microphoneOff
                iconColor: AppTheme.onCall
                size: 14
            }

            Text {
                objectName: "tileLabel"
                textFormat: Text.PlainText
                text: tile.entry.label
                color: AppTheme.onCall
                font.family: AppTheme.fontFamily
                font.pixelSize: 12
            }
        }
    }

    MdIcon {
        visible: tile.entry.focused
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 6
        glyph: AppIcons.fullscreenExit
        iconColor: AppTheme.onCall
        size: 18
    }

    TapHandler {
        onTapped: tile.tapped()
    }
}
