import QtQuick
import QtQuick.Controls
import Lumtra

// A chip of a filter row, without a check mark: filled with the accent colour when selected,
// grey otherwise.
Rectangle {
    id: chip

    required property string label
    required property bool selected
    property string glyph: ""

    signal tapped

    implicitWidth: chipRow.implicitWidth + 24
    implicitHeight: 32
    radius: 16
    color: chip.selected ? AppTheme.primary : AppTheme.chipBackground

    Row {
        id: chipRow

        anchors.centerIn: parent
        spacing: 4

        MdIcon {
            visible: chip.glyph !== ""
            glyph: chip.glyph
            size: 16
            iconColor: chip.selected ? AppTheme.onPrimary : AppTheme.mutedText
        }

        Label {
            textFormat: Text.PlainText
            text: chip.label
            color: chip.selected ? AppTheme.onPrimary : AppTheme.chipLabel
        }
    }

    TapHandler {
        onTapped: chip.tapped()
    }
}
