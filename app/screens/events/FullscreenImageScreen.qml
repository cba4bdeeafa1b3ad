import QtQuick
import QtQuick.Controls
import Lumtra

// The flyer over the whole window: black around it, zoom and pan, back (also on Escape) and
// "Flyer teilen" in a transparent bar.
Rectangle {
    id: screen

    required property FullscreenImageScreenState state

    objectName: "FullscreenImageScreen"
    color: AppTheme.cameraBackground
    focus: true
    Keys.onEscapePressed: screen.state.close()

    ZoomableImage {
        anchors.fill: parent
        source: screen.state.imageUrl
    }

    Item {
        anchors.left: parent.left
        anchors.right: parent.right
        height: 56

        ToolButton {
            objectName: "flyerBack"
            anchors.left: parent.left
            anchors.leftMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            onClicked: screen.state.close()
            ToolTip.visible: hovered
            ToolTip.text: "Zurück"
            contentItem: MdIcon {
                glyph: AppIcons.arrowLeft
                iconColor: AppTheme.onCamera
            }
        }

        ToolButton {
            objectName: "flyerShare"
            anchors.right: parent.right
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            onClicked: screen.state.share()
            ToolTip.visible: hovered
            ToolTip.text: "Flyer teilen"
            contentItem: MdIcon {
                glyph: AppIcons.shareVariant
                iconColor: AppTheme.onCamera
            }
        }
    }
}
