pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Material
import Lumtra

// Who reacted to a message with what: per emoji a line with its count, then its users.
BottomSheet {
    id: sheet

    required property ChatMessageActionsState actions

    objectName: "reactionUsersSheet"
    wanted: sheet.actions.reactionUsersOpen
    stops: [0.30, 0.42, 0.90]
    startStop: 0.42
    sheetColor: AppTheme.pageBackground
    cornerRadius: 18
    onClosed: sheet.actions.closeReactionUsers()

    BusyIndicator {
        objectName: "reactionUsersLoading"
        anchors.horizontalCenter: parent.horizontalCenter
        visible: sheet.actions.reactionUsersLoading
        running: visible
        Material.accent: AppTheme.primary
    }

    Column {
        width: parent.width
        visible: !sheet.actions.reactionUsersLoading
        spacing: 8

        Text {
            objectName: "reactionUsersTitle"
            x: 16
            text: sheet.actions.reactionUsersTitle
            color: AppTheme.text
            font.family: AppTheme.fontFamily
            font.pixelSize: 16
            font.bold: true
        }

        Text {
            objectName: "noReactions"
            visible: userRows.count === 0
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Noch keine Reaktionen"
            color: AppTheme.mutedText
            font.family: AppTheme.fontFamily
            font.pixelSize: 14
        }

        Repeater {
            id: userRows

            model: sheet.actions.reactionUserRows

            delegate: Item {
                id: entry

                required property var modelData
                readonly property bool heading: entry.modelData.heading !== undefined

                x: 16
                width: parent.width - 32
                height: entry.heading ? headingText.implicitHeight + 4 : 40

                Text {
                    id: headingText

                    visible: entry.heading
                    text: entry.heading ? entry.modelData.heading : ""
                    color: AppTheme.mutedText
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 13
                    font.bold: true
                }

                Row {
                    visible: !entry.heading
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 12

                    ChatAvatar {
                        anchors.verticalCenter: parent.verticalCenter
                        avatarUrl: entry.heading ? "" : entry.modelData.avatarUrl
                        name: entry.heading ? "" : entry.modelData.name
                        chatType: "direct"
                        radius: 16
                    }

                    Text {
                        objectName: "reactionUserName"
                        anchors.verticalCenter: parent.verticalCenter
                        text: entry.heading ? "" : entry.modelData.name
                        color: AppTheme.text
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 14
                    }
                }
            }
        }
    }
}
