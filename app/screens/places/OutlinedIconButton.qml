import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Lumtra

// A button drawn as an outline with an icon before its label, as the band links and the venue's
// maps link are.
AbstractButton {
    id: button

    required property string glyph

    implicitWidth: Math.max(implicitBackgroundWidth, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: 36
    leftPadding: 14
    rightPadding: 14
    hoverEnabled: true

    background: Rectangle {
        radius: height / 2
        color: button.hovered ? AppTheme.hoverFill : "transparent"
        border.width: 1
        border.color: AppTheme.divider
    }

    contentItem: RowLayout {
        spacing: 8

        Item {
            Layout.fillWidth: true
        }

        MdIcon {
            glyph: button.glyph
            iconColor: AppTheme.text
            size: 18
        }

        Text {
            text: button.text
            color: AppTheme.text
            font.family: AppTheme.fontFamily
            font.pixelSize: 14
        }

        Item {
            Layout.fillWidth: true
        }
    }
}
