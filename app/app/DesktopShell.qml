pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Lumtra

// The frame around every shell page: the title bar, and below it the rail, the left column
// (radio above the list panel), the centre with the current page and the context panel.
Rectangle {
    id: shell

    required property DesktopShellState state
    required property Router router
    required property WindowFrameState windowFrame

    color: AppTheme.background

    component BodyDivider: Rectangle {
        Layout.fillHeight: true
        Layout.preferredWidth: 1
        color: AppTheme.surface
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        DesktopTitleBar {
            Layout.fillWidth: true
            windowFrame: shell.windowFrame
        }

        // Lasts until the member signs in again.
        Rectangle {
            objectName: "sessionRefusedBar"
            Layout.fillWidth: true
            Layout.preferredHeight: 44
            visible: shell.state.sessionRefused
            color: AppTheme.errorSoft

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 8

                Label {
                    Layout.fillWidth: true
                    text: "Deine Sitzung ist abgelaufen."
                    color: AppTheme.text
                    elide: Text.ElideRight
                }

                Button {
                    objectName: "signInAgainButton"
                    text: "Neu anmelden"
                    flat: true
                    onClicked: shell.state.signInAgain()
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: AppTheme.divider
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            NavigationRail {
                objectName: "rail"
                Layout.preferredWidth: 64
                Layout.fillHeight: true
                state: shell.state
            }

            BodyDivider {}

            ColumnLayout {
                objectName: "leftColumn"
                Layout.fillWidth: false
                Layout.preferredWidth: 360
                Layout.fillHeight: true
                spacing: 0

                RadioMiniBar {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 64
                    Layout.margins: 4
                    onTapped: shell.state.openPlayer()
                }

                Rectangle {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 1
                    color: AppTheme.surface
                }

                DesktopLeftPanel {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    state: shell.state
                }
            }

            BodyDivider {}

            Item {
                objectName: "centre"
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true

                Repeater {
                    id: pages

                    model: shell.router.shellPages
                    delegate: PageHost {
                        required property int index

                        width: parent.width
                        height: parent.height
                        visible: index === pages.count - 1
                    }
                }
            }

            BodyDivider {}

            DesktopRightPanel {
                objectName: "rightPanel"
                Layout.preferredWidth: 320
                Layout.fillHeight: true
                state: shell.state
            }
        }
    }

    FirstFrame {
        onDrawn: shell.state.afterFirstFrame()
    }
}
