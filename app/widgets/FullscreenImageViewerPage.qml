import QtQuick
import QtQuick.Controls.Material
import Lumtra

// One network picture, black around it, zoomable, with a close button; Escape closes too.
Rectangle {
    id: page

    required property string imageUrl
    signal closeRequested

    color: AppTheme.cameraBackground
    focus: true
    Keys.onEscapePressed: page.closeRequested()

    ZoomableImage {
        anchors.fill: parent
        source: page.imageUrl
    }

    RoundButton {
        objectName: "viewerClose"
        x: 10
        y: 10
        flat: true
        onClicked: page.closeRequested()
        contentItem: MdIcon {
            glyph: AppIcons.close
            iconColor: AppTheme.onCamera
            size: 24
        }
    }
}
