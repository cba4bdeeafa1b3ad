import QtQuick
import Qt5Compat.GraphicalEffects

// A bubble's corners cut into the picture it holds (as a layer effect): round by 16, the sender's
// bottom corner by 4.
OpacityMask {
    id: mask

    required property bool isMe

    maskSource: shape

    Item {
        id: shape

        width: mask.width
        height: mask.height
        visible: false
        layer.enabled: true

        Rectangle {
            anchors.fill: parent
            radius: 16
        }

        Rectangle {
            anchors.bottom: parent.bottom
            anchors.left: mask.isMe ? undefined : parent.left
            anchors.right: mask.isMe ? parent.right : undefined
            width: 16
            height: 16
            radius: 4
        }
    }
}
