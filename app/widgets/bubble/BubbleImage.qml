pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Material
import Lumtra

// The single picture of a bubble over its blurred preview; while it uploads, a veil with a
// spinner; a tap opens the gallery.
Item {
    id: picture

    required property MessageBubbleState state
    required property real maxWidth

    objectName: "bubbleImage"
    implicitWidth: picture.maxWidth
    implicitHeight: Math.round(picture.maxWidth / picture.state.aspectRatio)
    width: implicitWidth
    height: implicitHeight
    // The software renderer draws no layer effects: square corners there rather than no picture.
    layer.enabled: picture.visible && picture.GraphicsInfo.api !== GraphicsInfo.Software
    layer.effect: BubbleCornerMask {
        isMe: picture.state.isMe
    }

    MediaTile {
        anchors.fill: parent
        source: picture.state.imageSource
        preview: picture.state.previewSource
        iconSize: 34
    }

    Rectangle {
        objectName: "uploadVeil"
        anchors.fill: parent
        visible: picture.state.uploading
        color: AppTheme.uploadVeil

        BusyIndicator {
            anchors.centerIn: parent
            running: parent.visible
            Material.accent: AppTheme.onPrimary
        }
    }

    TapHandler {
        enabled: !picture.state.uploading
        onTapped: picture.state.openGallery(-1)
    }
}
