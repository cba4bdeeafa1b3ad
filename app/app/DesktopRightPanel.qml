import QtQuick
import Lumtra

// The context panel: running calls on the home page, the open chat's call and members on chat
// pages, a plain label elsewhere.
Rectangle {
    id: panel

    required property DesktopShellState state

    color: AppTheme.background

    Item {
        objectName: "runningCalls"
        anchors.fill: parent
        visible: panel.state.rightPanelMode === DesktopShellState.RunningCalls

        Text {
            id: header

            x: 16
            y: 16
            text: panel.state.runningCallsTitle
            color: AppTheme.titleMediumColor
            font: AppTheme.titleMedium
        }
        Rectangle {
            id: headerDivider

            anchors.top: header.bottom
            anchors.topMargin: 12
            width: parent.width
            height: 1
            color: AppTheme.divider
        }
        Text {
            anchors.top: headerDivider.bottom
            anchors.bottom: parent.bottom
            width: parent.width
            leftPadding: 24
            rightPadding: 24
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.Wrap
            text: panel.state.noRunningCallsText
            color: AppTheme.mutedText
            font: AppTheme.bodyMedium
        }
    }

    // The open chat's call card and members panel come with the chat list's part.
    Item {
        objectName: "activeChat"
        anchors.fill: parent
        visible: panel.state.rightPanelMode === DesktopShellState.ActiveChat
    }

    Text {
        objectName: "context"
        anchors.centerIn: parent
        visible: panel.state.rightPanelMode === DesktopShellState.Context
        text: panel.state.contextText
        color: AppTheme.mutedText
        font: AppTheme.bodyMedium
    }
}
