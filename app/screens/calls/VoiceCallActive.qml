pragma ComponentBehavior: Bound

import QtQuick
import Lumtra

// The joined call: badges of those without video above the video area in the chosen layout, the
// mode selector at the top right and the control bar along the bottom, both fading with the
// controls.
Rectangle {
    id: call

    required property VoiceCallScreenState callState

    color: AppTheme.callBackground

    Flow {
        id: badges

        x: 8
        y: 8
        width: call.width - 16
        spacing: 4

        Repeater {
            model: call.callState.badges

            delegate: CallAudioBadge {
                required property var modelData

                entry: modelData
            }
        }
    }

    Item {
        id: area

        objectName: "videoArea"
        anchors.top: badges.bottom
        anchors.topMargin: badges.height > 0 ? 8 : 0
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true

        onWidthChanged: call.callState.setVideoArea(area.width, area.height)
        onHeightChanged: call.callState.setVideoArea(area.width, area.height)
        Component.onCompleted: call.callState.setVideoArea(area.width, area.height)

        Text {
            anchors.centerIn: parent
            visible: text !== ""
            textFormat: Text.PlainText
            text: call.callState.emptyVideoText
            color: AppTheme.mutedText
            font.family: AppTheme.fontFamily
            font.pixelSize: 15
        }

        // Rows stay with their participant, so a relayout moves a tile rather than remaking its
        // video output.
        Repeater {
            model: call.callState.tileModel

            delegate: CallVideoTile {
                id: areaTile

                objectName: "videoTile"
                callState: call.callState
                x: areaTile.entry.x
                y: areaTile.entry.y
                width: areaTile.entry.width
                height: areaTile.entry.height
                onTapped: call.callState.tapTile(areaTile.entry.identity)
            }
        }

        ListView {
            id: strip

            visible: count > 0
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 88
            orientation: ListView.Horizontal
            leftMargin: 2
            rightMargin: 2
            topMargin: 2
            spacing: 2
            model: call.callState.stripModel

            delegate: CallVideoTile {
                id: stripTile

                callState: call.callState
                width: stripTile.entry.width
                height: stripTile.entry.height
                onTapped: call.callState.tapStripTile(stripTile.entry.identity)
            }
        }

        ListView {
            id: thumbnails

            visible: count > 0
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 84
            width: 120
            height: Math.min(400, contentHeight)
            verticalLayoutDirection: ListView.BottomToTop
            spacing: 4
            model: call.callState.thumbnailModel

            delegate: Item {
                id: thumbnail

                required property var entry

                objectName: "pipThumbnail"
                width: thumbnail.entry.width
                height: thumbnail.entry.height

                // A soft shadow: a few faint layers, each a little wider than the thumbnail.
                Repeater {
                    model: 4
                    delegate: Rectangle {
                        required property int index

                        x: -index
                        y: 2 - index
                        width: thumbnail.width + 2 * index
                        height: thumbnail.height + 2 * index
                        radius: index
                        color: AppTheme.alpha(AppTheme.shade, 0.12)
                    }
                }

                CallVideoTile {
                    anchors.fill: parent
                    callState: call.callState
                    entry: thumbnail.entry
                    border.width: thumbnail.entry.speaking ? 2 : 1
                    border.color: thumbnail.entry.speaking ? AppTheme.success : AppTheme.alpha(AppTheme.onCall, 0.3)
                    onTapped: call.callState.tapThumbnail(thumbnail.entry.identity)
                }
            }
        }
    }

    CallModeSelector {
        objectName: "modeSelector"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 12
        callState: call.callState
        opacity: call.callState.controlsVisible ? 1 : 0
        enabled: call.callState.controlsVisible

        Behavior on opacity {
            NumberAnimation {
                duration: 300
            }
        }
    }

    Rectangle {
        objectName: "controlBar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 130
        opacity: call.callState.controlsVisible ? 1 : 0
        enabled: call.callState.controlsVisible
        gradient: Gradient {
            GradientStop {
                position: 0
                color: "transparent"
            }
            GradientStop {
                position: 1
                color: AppTheme.alpha(AppTheme.shade, 0.8)
            }
        }

        Behavior on opacity {
            NumberAnimation {
                duration: 300
            }
        }

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 20
            spacing: 40

            CallCircleButton {
                objectName: "miniButton"
                anchors.bottom: parent.bottom
                icon: AppIcons.flipToFront
                tint: AppTheme.alpha(AppTheme.onCall, 0.24)
                size: 52
                label: "Mini"
                onTapped: call.callState.minimize()
            }

            CallCircleButton {
                objectName: "callMicrophoneButton"
                anchors.bottom: parent.bottom
                icon: call.callState.muted ? AppIcons.microphoneOff : AppIcons.microphone
                tint: call.callState.muted ? AppTheme.mutedText : AppTheme.primary
                size: 52
                label: call.callState.muted ? "Stumm" : "Mikrofon"
                onTapped: call.callState.toggleMicrophone()
            }

            CallCircleButton {
                objectName: "hangUpButton"
                anchors.bottom: parent.bottom
                icon: AppIcons.phoneHangup
                tint: AppTheme.callHangUp
                size: 60
                label: "Auflegen"
                onTapped: call.callState.hangUp()
            }

            CallCircleButton {
                objectName: "callCameraButton"
                anchors.bottom: parent.bottom
                icon: call.callState.cameraOn ? AppIcons.video : AppIcons.videoOff
                tint: call.callState.cameraOn ? AppTheme.callCamera : AppTheme.mutedText
                size: 52
                label: call.callState.cameraOn ? "Kamera an" : "Kamera aus"
                onTapped: call.callState.toggleCamera()
            }
        }
    }
}
