pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Lumtra

// Before joining: the chat's avatar in a pulse, who is in the call now, and "Beitreten".
Rectangle {
    id: lobby

    required property VoiceCallScreenState callState

    signal closeTapped

    color: AppTheme.callBackground

    RoundButton {
        objectName: "callCloseButton"
        x: 8
        y: 8
        flat: true
        text: AppIcons.close
        font.family: AppIcons.family
        font.pixelSize: 22
        onClicked: lobby.closeTapped()
    }

    Column {
        anchors.centerIn: parent
        anchors.verticalCenterOffset: -40
        spacing: 16

        Item {
            id: pulse

            property real pulseScale

            anchors.horizontalCenter: parent.horizontalCenter
            width: 160
            height: 160

            SequentialAnimation on pulseScale {
                running: lobby.visible
                loops: Animation.Infinite

                NumberAnimation {
                    from: 0.85
                    to: 1.1
                    duration: 2000
                    easing.type: Easing.InOutQuad
                }
                NumberAnimation {
                    from: 1.1
                    to: 0.85
                    duration: 2000
                    easing.type: Easing.InOutQuad
                }
            }

            Rectangle {
                anchors.centerIn: parent
                width: 80 * 1.25 * pulse.pulseScale
                height: width
                radius: width / 2
                color: Qt.alpha(AppTheme.primary, 0.15)
            }

            Rectangle {
                anchors.centerIn: parent
                width: 80 * 1.08 * pulse.pulseScale
                height: width
                radius: width / 2
                color: Qt.alpha(AppTheme.primary, 0.3)
            }

            ChatAvatar {
                anchors.centerIn: parent
                avatarUrl: lobby.callState.avatarUrl
                name: lobby.callState.title
                chatType: lobby.callState.chatType
                radius: 40
            }
        }

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            textFormat: Text.PlainText
            text: lobby.callState.title
            color: AppTheme.onCall
            font.family: AppTheme.fontFamily
            font.pixelSize: 22
            font.bold: true
        }

        Text {
            objectName: "lobbyCount"
            anchors.horizontalCenter: parent.horizontalCenter
            textFormat: Text.PlainText
            text: lobby.callState.lobbyCountText
            color: AppTheme.mutedText
            font.family: AppTheme.fontFamily
            font.pixelSize: 14
        }

        BusyIndicator {
            objectName: "lobbySpinner"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: lobby.callState.lobbyLoading
            running: visible
            Material.accent: AppTheme.primary
        }

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            visible: !lobby.callState.lobbyLoading && lobby.callState.lobbyParticipants.length > 0
            height: 64
            spacing: 8

            Repeater {
                model: lobby.callState.lobbyParticipants

                delegate: Rectangle {
                    id: ringed

                    required property var modelData

                    anchors.verticalCenter: parent.verticalCenter
                    width: 52
                    height: 52
                    radius: 26
                    color: "transparent"
                    border.width: 2
                    border.color: AppTheme.success

                    ChatAvatar {
                        anchors.centerIn: parent
                        avatarUrl: ringed.modelData.avatarUrl
                        name: ringed.modelData.name
                        chatType: "direct"
                        radius: 24
                    }
                }
            }
        }
    }

    CallCircleButton {
        objectName: "joinButton"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 48
        icon: AppIcons.phone
        tint: AppTheme.success
        size: 80
        label: lobby.callState.connecting ? "Verbinde…" : "Beitreten"
        active: !lobby.callState.connecting
        busy: lobby.callState.connecting
        onTapped: lobby.callState.join()
    }
}
