import QtQuick
import QtQuick.Controls
import Lumtra

// A round 38-pixel button of the floating headers, with a tooltip when it has one.
AbstractButton {
    id: button

    property string tooltip

    implicitWidth: 38
    implicitHeight: 38
    hoverEnabled: true
    PlainToolTip {
        visible: button.hovered && button.tooltip !== ""
        text: button.tooltip
    }
    background: Rectangle {
        radius: width / 2
        color: AppTheme.headerFill
        border.width: 1
        border.color: AppTheme.headerBorder
    }
}
