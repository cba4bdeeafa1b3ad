import QtQuick
import Lumtra

// One button of the title bar, 46 by 44, grey until hovered.
Rectangle {
    id: button

    required property string glyph
    required property string tooltip
    property bool isClose: false
    readonly property bool hovered: mouse.containsMouse

    signal tapped

    width: 46
    height: 44
    color: hovered ? (isClose ? AppTheme.closeHover : AppTheme.field) : "transparent"

    MdIcon {
        anchors.centerIn: parent
        glyph: button.glyph
        size: 16
        iconColor: button.hovered && button.isClose ? AppTheme.onPrimary : AppTheme.mutedText
    }

    MouseArea {
        id: mouse

        anchors.fill: parent
        hoverEnabled: true
        onClicked: button.tapped()
    }

    // A delayed tip must not open once the button has left its window (sign-out).
    PlainToolTip {
        visible: button.hovered && button.Window.window !== null
        delay: 500
        text: button.tooltip
    }
}
