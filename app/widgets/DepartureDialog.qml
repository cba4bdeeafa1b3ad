pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Lumtra

// Asks to confirm, cancel or postpone one planned departure. Neither a click outside nor
// Escape closes it; it closes when the server accepted an answer.
Dialog {
    id: dialog

    required property DepartureDialogState state

    objectName: "departureDialog"
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(520, parent.width - 48)
    modal: true
    closePolicy: Popup.NoAutoClose
    visible: state !== null
    title: "Abfahrt bestätigen"
    Material.background: AppTheme.surface

    contentItem: Label {
        textFormat: Text.PlainText
        text: dialog.state ? dialog.state.text : ""
        wrapMode: Text.Wrap
        color: AppTheme.text
        font: AppTheme.bodyLarge
    }

    footer: Item {
        implicitHeight: buttonRow.implicitHeight + 16

        Row {
            id: buttonRow

            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4

            Repeater {
                model: dialog.state ? dialog.state.buttons : []
                delegate: Button {
                    id: departure

                    required property var modelData
                    required property int index

                    objectName: "departureButton" + index
                    text: modelData.label
                    flat: !modelData.filled
                    highlighted: modelData.filled
                    enabled: dialog.state !== null && !dialog.state.busy
                    onClicked: dialog.state.choose(index)
                    contentItem: PlainButtonLabel {
                        control: departure
                    }
                }
            }
        }
    }
}
