import QtQuick
import Lumtra

// A drink's ring that empties over the hour after the check-in, with the drink's emoji inside.
Item {
    id: ring

    required property real fill
    required property color ringColor
    required property string emoji

    FillArc {
        anchors.fill: parent
        fill: ring.fill
        color: ring.ringColor
    }

    Text {
        anchors.centerIn: parent
        text: ring.emoji
        font.pixelSize: Math.max(1, Math.round(ring.height * 0.45))
    }
}
