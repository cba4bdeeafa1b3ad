import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Lumtra

// The minimised call, floating at the right edge of the window over every page: tapping the upper
// part reopens the call, the red button ends it.
Rectangle {
    id: card

    required property OngoingVoiceCallSession session

    objectName: "voiceCallCard"
    visible: card.session.cardShown
    y: parent ? parent.height / 2 - 84 : 0
    x: parent ? parent.width - card.width - 6 : 0
    width: 96
    height: content.implicitHeight + 20
    radius: 18
    color: AppTheme.alpha(AppTheme.shade, 0.78)
    border.width: 1
    border.color: AppTheme.success

    Column {
        id: content

        anchors.horizontalCenter: parent.horizontalCenter
        y: 10
        width: card.width - 12
        spacing: 6

        Column {
            width: parent.width
            spacing: 6

            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Anruf"
                color: AppTheme.success
                font.family: AppTheme.fontFamily
                font.pixelSize: 12
                font.bold: true
            }

            ChatAvatar {
                anchors.horizontalCenter: parent.horizontalCenter
                avatarUrl: card.session.avatarUrl
                name: card.session.avatarName
                chatType: card.session.chatType
                radius: 20
            }

            Text {
                objectName: "voiceCallCardTitle"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideRight
                maximumLineCount: 1
                textFormat: Text.PlainText
                text: card.session.title
                color: AppTheme.onCall
                font.family: AppTheme.fontFamily
                font.pixelSize: 12
            }

            TapHandler {
                onTapped: card.session.openFromCard()
            }
        }

        RoundButton {
            objectName: "voiceCallCardHangUp"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 36
            height: 36
            flat: true
            text: AppIcons.phoneHangup
            font.family: AppIcons.family
            font.pixelSize: 18
            Material.foreground: AppTheme.callHangUp
            ToolTip.visible: hovered
            ToolTip.text: "Auflegen"
            onClicked: card.session.hardEndCall()
        }
    }
}
