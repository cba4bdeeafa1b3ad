pragma ComponentBehavior: Bound

import QtQuick
import Lumtra

// The rail: Home, Events, Orte and Chats, with settings and sign-out at the bottom.
Rectangle {
    id: rail

    required property DesktopShellState state

    color: AppTheme.surface

    component RailButton: Item {
        id: railButton

        required property string glyph
        required property string tooltip

        signal tapped

        height: 48

        MdIcon {
            anchors.centerIn: parent
            glyph: railButton.glyph
            iconColor: AppTheme.mutedText
        }
        MouseArea {
            id: buttonMouse

            anchors.fill: parent
            hoverEnabled: true
            onClicked: railButton.tapped()
        }
        // A delayed tip must not open once the button has left its window (sign-out).
        PlainToolTip {
            visible: buttonMouse.containsMouse && buttonMouse.Window.window !== null
            delay: 500
            text: railButton.tooltip
        }
    }

    Column {
        anchors.top: parent.top
        anchors.topMargin: 8
        width: parent.width
        spacing: 4

        Repeater {
            model: rail.state.destinations
            delegate: Item {
                id: destination

                required property int index
                required property string label
                required property string icon
                required property bool outlineOnly
                required property bool selected
                readonly property color tint: selected ? AppTheme.navigationSelected : AppTheme.navigationUnselected
                // The chat entry carries the unread, mention and connection marks.
                readonly property bool isChats: index === 3

                objectName: "destination" + index
                width: rail.width
                height: 60

                Item {
                    id: destinationIcon

                    anchors.horizontalCenter: parent.horizontalCenter
                    y: 8
                    width: 28
                    height: 28

                    MdIcon {
                        anchors.centerIn: parent
                        visible: !destination.isChats
                        glyph: destination.icon
                        outlineOnly: destination.outlineOnly
                        iconColor: destination.tint
                    }
                    ChatIconWithStatus {
                        objectName: "chatIcon"
                        anchors.centerIn: parent
                        visible: destination.isChats
                        glyph: destination.icon
                        outlineOnly: destination.outlineOnly
                        iconColor: destination.tint
                        chats: rail.state.chats
                    }
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    anchors.top: destinationIcon.bottom
                    anchors.topMargin: 4
                    textFormat: Text.PlainText
                    text: destination.label
                    color: destination.tint
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 11
                    font.weight: destination.selected ? Font.DemiBold : Font.Normal
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: rail.state.selectDestination(destination.index)
                }
            }
        }
    }

    Column {
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 8
        width: parent.width

        RailButton {
            width: parent.width
            objectName: "settingsButton"
            glyph: AppIcons.settings
            tooltip: rail.state.settingsTooltip
            onTapped: rail.state.openSettings()
        }
        RailButton {
            width: parent.width
            objectName: "logoutButton"
            glyph: AppIcons.logout
            tooltip: rail.state.logoutTooltip
            onTapped: rail.state.confirmLogout()
        }
    }
}
