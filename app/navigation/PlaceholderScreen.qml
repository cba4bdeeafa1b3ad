import QtQuick
import QtQuick.Controls
import Lumtra

// A page whose content comes with a later part of the program: its hint in the middle, and a
// way back on full-window pages.
Rectangle {
    id: screen

    required property PlaceholderScreenState state

    objectName: state.name
    color: AppTheme.pageBackground

    Text {
        anchors.centerIn: parent
        visible: text !== ""
        text: screen.state.hint
        color: AppTheme.mutedText
        font.family: AppTheme.fontFamily
        font.pixelSize: 16
    }

    ToolButton {
        x: 8
        y: 8
        visible: screen.state.showBack
        contentItem: MdIcon {
            glyph: AppIcons.arrowLeft
            iconColor: AppTheme.text
        }
        ToolTip.visible: hovered
        ToolTip.text: "Zurück"
        onClicked: screen.state.back()
    }
}
