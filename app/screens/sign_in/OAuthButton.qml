import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Lumtra

// One provider button: its mark, or a spinner while its own sign-in runs.
Button {
    id: button

    required property string label
    property string glyph: ""
    property bool running: false
    property Component mark: null

    width: parent ? parent.width : implicitWidth
    height: 52
    flat: true
    opacity: enabled || running ? 1 : 0.5

    background: Rectangle {
        radius: 10
        color: button.hovered && button.enabled ? AppTheme.hoverFill : AppTheme.field
        border.color: AppTheme.cardBorder
    }

    contentItem: Item {
        implicitHeight: 28

        Row {
            anchors.centerIn: parent
            spacing: 12

            Item {
                width: 22
                height: 22
                anchors.verticalCenter: parent.verticalCenter

                BusyIndicator {
                    anchors.fill: parent
                    visible: button.running
                    running: visible
                }

                MdIcon {
                    anchors.centerIn: parent
                    visible: !button.running && button.mark === null
                    glyph: button.glyph
                    iconColor: AppTheme.text
                    size: 22
                }

                Loader {
                    anchors.fill: parent
                    active: !button.running && button.mark !== null
                    sourceComponent: button.mark
                }
            }

            Label {
                anchors.verticalCenter: parent.verticalCenter
                text: button.label
                color: AppTheme.text
                font: AppTheme.titleMedium
            }
        }
    }
}
