import QtQuick
import QtQuick.Controls
import QtMultimedia
import Lumtra

// The phone-side confirmation of a desktop sign-in: the camera's picture with a frame to aim.
Rectangle {
    id: screen

    required property QrScanLoginScreenState state

    objectName: "QrScanLoginScreen"
    color: AppTheme.cameraBackground

    VideoOutput {
        id: preview

        anchors.fill: parent
        fillMode: VideoOutput.PreserveAspectCrop
        Component.onCompleted: screen.state.setPreviewSink(preview.videoSink)
    }

    Row {
        x: 8
        y: 8
        spacing: 8

        ToolButton {
            objectName: "scanCloseButton"
            contentItem: MdIcon {
                glyph: AppIcons.close
                iconColor: AppTheme.onCamera
            }
            onClicked: screen.state.close()
        }

        Label {
            anchors.verticalCenter: parent.verticalCenter
            text: "Desktop anmelden"
            color: AppTheme.onCamera
            font: AppTheme.titleLarge
        }
    }

    Rectangle {
        anchors.centerIn: parent
        width: 240
        height: 240
        radius: 16
        color: "transparent"
        border.color: AppTheme.primary
        border.width: 3
    }

    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 48
        width: hint.implicitWidth + 32
        height: hint.implicitHeight + 24
        radius: 12
        color: AppTheme.cameraScrim

        Column {
            id: hint

            anchors.centerIn: parent
            spacing: 8

            Label {
                anchors.horizontalCenter: parent.horizontalCenter
                horizontalAlignment: Text.AlignHCenter
                text: "Scanne den QR-Code auf dem Desktop-Bildschirm\num diesen Computer anzumelden."
                color: AppTheme.onCamera
                font: AppTheme.bodyMedium
            }

            BusyIndicator {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 24
                height: 24
                visible: screen.state.processing
                running: visible
            }
        }
    }

    PageDialog {
        objectName: "scanResultDialog"
        wanted: screen.state.resultOpen
        closePolicy: Popup.NoAutoClose

        contentItem: Column {
            spacing: 16

            MdIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                glyph: screen.state.resultSuccess ? AppIcons.checkCircle : AppIcons.alertCircle
                iconColor: screen.state.resultSuccess ? AppTheme.success : AppTheme.error
                size: 64
            }

            Label {
                objectName: "scanResultText"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                text: screen.state.resultText
                color: AppTheme.text
                font: AppTheme.bodyLarge
            }
        }

        footer: DialogButtonBox {
            Button {
                id: resultButton

                objectName: "scanResultButton"
                text: screen.state.resultButton
                highlighted: true
                onClicked: screen.state.closeResult()
                contentItem: PlainButtonLabel {
                    control: resultButton
                }
            }
        }
    }
}
