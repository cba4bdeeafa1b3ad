pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Lumtra

// One drinking gathering: place, details and distance with the button into its chat, then the
// number of members and a badge with the drink of each of the first twenty.
Rectangle {
    id: card

    // A gathering row of the home feed.
    required property var row

    signal openChat

    objectName: "gatheringHomeCard"
    implicitHeight: column.implicitHeight + 24
    color: AppTheme.cardColor
    border.color: AppTheme.cardBorder
    radius: AppTheme.cardRadius

    ColumnLayout {
        id: column

        anchors.fill: parent
        anchors.margins: 12
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            spacing: 10

            Rectangle {
                Layout.preferredWidth: 40
                Layout.preferredHeight: 40
                radius: 10
                color: AppTheme.field

                Text {
                    anchors.centerIn: parent
                    textFormat: Text.PlainText
                    text: card.row.emoji
                    font.pixelSize: 20
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2

                Label {
                    Layout.fillWidth: true
                    textFormat: Text.PlainText
                    text: card.row.title
                    color: AppTheme.homeText
                    font.bold: true
                    elide: Text.ElideRight
                }

                Label {
                    Layout.fillWidth: true
                    textFormat: Text.PlainText
                    text: card.row.details
                    color: AppTheme.mutedText
                    font: AppTheme.bodySmall
                    elide: Text.ElideRight
                }
            }

            ToolButton {
                id: chatButton

                objectName: "gatheringChatButton"
                text: AppIcons.message
                font.family: AppIcons.family
                font.pixelSize: 20
                Material.foreground: AppTheme.primary
                ToolTip.visible: hovered
                ToolTip.text: "Session-Chat"
                onClicked: card.openChat()
                contentItem: PlainButtonLabel {
                    control: chatButton
                }
            }

            Label {
                textFormat: Text.PlainText
                text: card.row.distance
                color: AppTheme.mutedText
                font: AppTheme.bodySmall
            }
        }

        Flow {
            Layout.fillWidth: true
            spacing: 6

            Label {
                height: 24
                verticalAlignment: Text.AlignVCenter
                textFormat: Text.PlainText
                text: card.row.count
                color: AppTheme.text
            }

            Repeater {
                model: card.row.badges

                delegate: Rectangle {
                    id: participant

                    required property var modelData

                    width: Math.min(180, participantRow.implicitWidth + 12)
                    height: 24
                    radius: 12
                    color: AppTheme.field

                    Row {
                        id: participantRow

                        anchors.verticalCenter: parent.verticalCenter
                        x: 4
                        spacing: 4

                        Rectangle {
                            width: 18
                            height: 18
                            radius: 9
                            color: AppTheme.surface

                            Text {
                                anchors.centerIn: parent
                                textFormat: Text.PlainText
                                text: participant.modelData.emoji
                                font.pixelSize: 11
                            }
                        }

                        Label {
                            anchors.verticalCenter: parent.verticalCenter
                            width: Math.min(implicitWidth, 150)
                            textFormat: Text.PlainText
                            text: participant.modelData.label
                            color: AppTheme.text
                            font: AppTheme.bodySmall
                            elide: Text.ElideRight
                        }
                    }

                    HoverHandler {
                        id: hover
                    }

                    PlainToolTip {
                        visible: hover.hovered
                        text: participant.modelData.tooltip
                    }
                }
            }
        }
    }
}
