import QtQuick
import QtQuick.Controls
import Lumtra

// A round labelled button of the call page: filled with its colour at 15 % and ringed by it while
// it acts, greyed out while it does not; a spinner replaces the icon while busy.
Item {
    id: button

    required property string icon
    required property color tint
    required property real size
    required property string label
    property bool active: true
    property bool busy: false

    signal tapped

    readonly property color drawn: button.active ? button.tint : AppTheme.onCall

    width: Math.max(button.size, caption.implicitWidth)
    height: button.size + 6 + caption.implicitHeight

    Rectangle {
        id: circle

        anchors.horizontalCenter: parent.horizontalCenter
        width: button.size
        height: button.size
        radius: button.size / 2
        // A tint with an opacity of its own (white at 24 %) keeps it: fill, ring and icon scale it.
        color: Qt.alpha(button.drawn, button.drawn.a * (button.active ? 0.15 : 0.12))
        border.width: 2
        border.color: Qt.alpha(button.drawn, button.drawn.a * (button.active ? 1 : 0.24))

        Behavior on color {
            ColorAnimation {
                duration: 150
            }
        }

        MdIcon {
            anchors.centerIn: parent
            visible: !button.busy
            glyph: button.icon
            iconColor: Qt.alpha(button.drawn, button.drawn.a * (button.active ? 1 : 0.38))
            size: Math.round(button.size * 0.42)
        }

        BusyIndicator {
            anchors.centerIn: parent
            visible: button.busy
            running: button.busy && button.visible
            width: button.size * 0.5
            height: button.size * 0.5
        }

        TapHandler {
            enabled: button.active && !button.busy
            onTapped: button.tapped()
        }
    }

    Text {
        id: caption

        anchors.top: circle.bottom
        anchors.topMargin: 6
        anchors.horizontalCenter: parent.horizontalCenter
        textFormat: Text.PlainText
        text: button.label
        color: AppTheme.mutedText
        font.family: AppTheme.fontFamily
        font.pixelSize: 11
    }
}
