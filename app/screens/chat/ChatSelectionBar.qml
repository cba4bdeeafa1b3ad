pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Material
import Lumtra

// In place of the conversation's header while a message is selected: close, the message's text
// and the actions the user may take on it, in one row that scrolls sideways.
Item {
    id: bar

    required property ChatMessageActionsState actions

    height: 56

    component CircleAction: Rectangle {
        id: action

        required property string glyph
        required property string label
        property color iconColor: AppTheme.text
        signal tapped

        width: 40
        height: 40
        radius: 20
        color: "transparent"
        border.width: 1
        border.color: Qt.alpha(AppTheme.primary, 0.35)

        Rectangle {
            anchors.centerIn: parent
            width: 38
            height: 38
            radius: 19
            color: Qt.alpha(AppTheme.surface, 0.76)

            MdIcon {
                anchors.centerIn: parent
                glyph: action.glyph
                iconColor: action.iconColor
                size: 19
                font.bold: true
            }
        }

        HoverHandler {
            id: hover
        }

        TapHandler {
            onTapped: action.tapped()
        }

        ToolTip.visible: hover.hovered
        ToolTip.text: action.label
    }

    Flickable {
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        anchors.topMargin: 8
        contentWidth: actionRow.width
        contentHeight: actionRow.height
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Row {
            id: actionRow

            spacing: 6

            CircleAction {
                objectName: "selectionClose"
                glyph: AppIcons.close
                label: "Schließen"
                onTapped: bar.actions.deselect()
            }

            Item {
                width: 2
                height: 1
            }

            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: pillText.width + 24
                height: 32
                radius: 16
                color: Qt.alpha(AppTheme.surface, 0.76)

                Text {
                    id: pillText

                    objectName: "selectionText"
                    anchors.centerIn: parent
                    width: Math.min(implicitWidth, 220)
                    text: bar.actions.selectionText
                    textFormat: Text.PlainText
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    color: AppTheme.mutedText
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 13
                }
            }

            Item {
                width: 2
                height: 1
            }

            Repeater {
                model: bar.actions.barButtons

                delegate: CircleAction {
                    id: button

                    required property var modelData

                    objectName: "selectionAction"
                    glyph: button.modelData.icon
                    label: button.modelData.label
                    iconColor: button.modelData.destructive ? AppTheme.primary : AppTheme.text
                    onTapped: bar.actions.runAction(button.modelData.action)
                }
            }
        }
    }
}
