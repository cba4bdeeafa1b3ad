import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtMultimedia
import Lumtra

// The camera page for one photo: the picture cropped to cover the page, the close and switch
// buttons at the top and the shutter in a shade along the bottom.
Rectangle {
    id: page

    required property ChatCameraCaptureScreenState state

    objectName: "ChatCameraCaptureScreen"
    color: AppTheme.cameraBackground
    focus: true
    Keys.onEscapePressed: page.state.close()

    VideoOutput {
        id: preview

        objectName: "cameraPreview"
        anchors.fill: parent
        visible: page.state.cameraOpen
        fillMode: VideoOutput.PreserveAspectCrop
        Component.onCompleted: page.state.setPreviewSink(preview.videoSink)
    }

    BusyIndicator {
        objectName: "cameraSpinner"
        anchors.centerIn: parent
        visible: page.state.initializing
        running: visible
        Material.accent: AppTheme.onCamera
    }

    Label {
        objectName: "cameraError"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.margins: 24
        visible: page.state.error !== ""
        text: page.state.error
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        color: AppTheme.onCameraMuted
        font.pixelSize: 15
    }

    component CameraButton: RoundButton {
        id: button

        required property string glyph

        width: 48
        height: 48
        background: Rectangle {
            radius: width / 2
            color: AppTheme.cameraButtonFill
            opacity: button.enabled ? 1 : 0.5
        }
        contentItem: MdIcon {
            glyph: button.glyph
            iconColor: AppTheme.onCamera
        }
    }

    CameraButton {
        objectName: "cameraClose"
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.leftMargin: 12
        anchors.topMargin: 10
        glyph: AppIcons.close
        enabled: !page.state.capturing
        onClicked: page.state.close()
    }

    CameraButton {
        objectName: "cameraSwitch"
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.rightMargin: 12
        anchors.topMargin: 10
        glyph: AppIcons.cameraSwitch
        enabled: !page.state.capturing
        onClicked: page.state.switchCamera()
    }

    Rectangle {
        objectName: "cameraShutterBar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: shutter.height + 48
        enabled: page.state.error === ""
        gradient: Gradient {
            GradientStop {
                position: 0
                color: "transparent"
            }
            GradientStop {
                position: 1
                color: AppTheme.cameraShade
            }
        }

        Rectangle {
            id: shutter

            objectName: "cameraShutter"
            anchors.centerIn: parent
            width: 82
            height: 82
            radius: width / 2
            color: "transparent"
            border.width: 3
            border.color: AppTheme.onCameraMuted

            Rectangle {
                anchors.fill: parent
                anchors.margins: 3 + 5
                radius: width / 2
                color: page.state.capturing ? AppTheme.shutterBusy : AppTheme.onCamera
            }

            TapHandler {
                onTapped: page.state.capture()
            }
        }
    }
}
