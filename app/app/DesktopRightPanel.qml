pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Lumtra

// The context panel: running calls on the home page, the open chat's call and members on chat
// pages, a plain label elsewhere.
Rectangle {
    id: panel

    required property DesktopShellState state
    // Empty when the active chat is not among the rooms.
    readonly property var activeCard: panel.state.chats.activeChatCard

    color: AppTheme.background

    Item {
        objectName: "runningCalls"
        anchors.fill: parent
        visible: panel.state.rightPanelMode === DesktopShellState.RunningCalls

        Text {
            id: header

            x: 16
            y: 16
            textFormat: Text.PlainText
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
        ListView {
            objectName: "runningCallList"
            anchors.top: headerDivider.bottom
            anchors.bottom: parent.bottom
            width: parent.width
            clip: true
            model: panel.state.chats.runningCalls
            delegate: Column {
                id: callEntry

                required property var modelData

                width: ListView.view.width

                VoiceConversationCard {
                    objectName: "runningCallCard"
                    width: parent.width
                    call: callEntry.modelData
                    onJoinRequested: chatId => panel.state.chats.join(chatId)
                }
                Rectangle {
                    width: parent.width
                    height: 1
                    color: AppTheme.divider
                }
            }
        }
        Text {
            objectName: "noRunningCalls"
            anchors.top: headerDivider.bottom
            anchors.bottom: parent.bottom
            width: parent.width
            visible: panel.state.chats.runningCalls.length === 0
            leftPadding: 24
            rightPadding: 24
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: panel.state.noRunningCallsText
            color: AppTheme.mutedText
            font: AppTheme.bodyMedium
        }
    }

    ColumnLayout {
        objectName: "activeChat"
        anchors.fill: parent
        visible: panel.state.rightPanelMode === DesktopShellState.ActiveChat
        spacing: 0

        VoiceConversationCard {
            objectName: "activeChatCard"
            Layout.fillWidth: true
            visible: panel.activeCard.chatId !== undefined
            compact: true
            call: panel.activeCard
            onJoinRequested: chatId => panel.state.chats.join(chatId)
        }
        ChatMembersPanel {
            Layout.fillWidth: true
            Layout.fillHeight: true
            state: panel.state.membersPanel
        }
    }

    Text {
        objectName: "context"
        anchors.centerIn: parent
        visible: panel.state.rightPanelMode === DesktopShellState.Context
        textFormat: Text.PlainText
        text: panel.state.contextText
        color: AppTheme.mutedText
        font: AppTheme.bodyMedium
    }
}
