import QtQuick
import QtQuick.Controls
import QtMultimedia
import Lumtra

// The camera page that reads one QR code: the picture cropped to fill the page, the scanner's
// frame over it, a hint near the bottom, and a torch switch in the top bar.
Rectangle {
    id: page

    required property QrScannerState state

    objectName: "QrScannerPage"
    color: AppTheme.cameraBackground
    focus: true
    Keys.onEscapePressed: page.state.close()

    VideoOutput {
        id: preview

        anchors.fill: parent
        fillMode: VideoOutput.PreserveAspectCrop
        Component.onCompleted: page.state.setPreviewSink(preview.videoSink)
    }

    QrOverlayItem {
        anchors.fill: parent
    }

    Label {
        objectName: "scannerCameraProblem"
        anchors.centerIn: parent
        visible: page.state.cameraProblem !== ""
        textFormat: Text.PlainText
        text: page.state.cameraProblem
        color: AppTheme.onCamera
        font: AppTheme.bodyLarge
    }

    Label {
        objectName: "scannerHint"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 60
        width: Math.min(implicitWidth, parent.width - 32)
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        text: page.state.hint
        color: AppTheme.onCamera
        font: AppTheme.bodyLarge
        style: Text.Raised
        styleColor: AppTheme.cameraScrim
    }

    Item {
        anchors.left: parent.left
        anchors.right: parent.right
        height: 56

        ToolButton {
            id: backButton

            objectName: "scannerBack"
            anchors.left: parent.left
            anchors.leftMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            onClicked: page.state.close()
            contentItem: MdIcon {
                glyph: AppIcons.arrowLeft
                iconColor: AppTheme.onCamera
            }
        }

        Label {
            anchors.left: backButton.right
            anchors.leftMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            textFormat: Text.PlainText
            text: page.state.title
            color: AppTheme.onCamera
            font: AppTheme.titleLarge
        }

        ToolButton {
            objectName: "scannerTorch"
            anchors.right: parent.right
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            enabled: page.state.torchAvailable
            opacity: enabled ? 1 : 0.4
            ToolTip.visible: hovered
            ToolTip.text: "Taschenlampe"
            onClicked: page.state.toggleTorch()
            contentItem: MdIcon {
                glyph: AppIcons.flashlight
                iconColor: AppTheme.onCamera
            }
        }
    }
}
