pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Lumtra

// The open chat's members under "Online" and "Offline"; a row opens the member's profile sheet.
Item {
    id: panel

    required property ChatMembersPanelState state

    component StatusHeader: RowLayout {
        id: statusHeader

        required property string label
        required property int count

        spacing: 8

        Text {
            textFormat: Text.PlainText
            text: statusHeader.label
            color: AppTheme.primary
            font.family: AppTheme.fontFamily
            font.pixelSize: 12
            font.bold: true
        }
        Rectangle {
            Layout.preferredWidth: Math.max(20, countText.implicitWidth + 10)
            Layout.preferredHeight: 18
            radius: 9
            color: AppTheme.field

            Text {
                id: countText

                anchors.centerIn: parent
                textFormat: Text.PlainText
                text: statusHeader.count
                color: AppTheme.secondaryText
                font.family: AppTheme.fontFamily
                font.pixelSize: 11
            }
        }
    }

    component EmptyLine: Text {
        textFormat: Text.PlainText
        leftPadding: 16
        color: AppTheme.mutedText
        font.family: AppTheme.fontFamily
        font.pixelSize: 13
    }

    component MemberRow: ItemDelegate {
        id: memberRow

        required property var modelData

        objectName: "memberRow_" + modelData.id
        leftPadding: 16
        rightPadding: 16
        onClicked: panel.state.openProfile(memberRow.modelData.id)

        contentItem: RowLayout {
            spacing: 12

            ChatAvatar {
                avatarUrl: memberRow.modelData.avatarUrl
                name: memberRow.modelData.displayName
                chatType: "direct"
                radius: 18
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0

                Text {
                    objectName: "memberName"
                    Layout.fillWidth: true
                    textFormat: Text.PlainText
                    text: memberRow.modelData.displayName
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: AppTheme.text
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 14
                }
                Text {
                    objectName: "memberRole"
                    textFormat: Text.PlainText
                    text: memberRow.modelData.roleLabel
                    color: AppTheme.mutedText
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 12
                }
            }
            Rectangle {
                Layout.preferredWidth: 10
                Layout.preferredHeight: 10
                radius: 5
                color: memberRow.modelData.online ? AppTheme.success : AppTheme.mutedText
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Text {
            Layout.margins: 16
            text: "Teilnehmer"
            color: AppTheme.titleMediumColor
            font: AppTheme.titleMedium
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: AppTheme.divider
        }
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            BusyIndicator {
                anchors.centerIn: parent
                visible: panel.state.loading
                running: visible
            }
            Flickable {
                objectName: "memberList"
                anchors.fill: parent
                visible: !panel.state.loading
                clip: true
                contentHeight: groups.implicitHeight

                ColumnLayout {
                    id: groups

                    width: parent.width
                    spacing: 4

                    StatusHeader {
                        Layout.margins: 16
                        Layout.bottomMargin: 4
                        label: "Online"
                        count: panel.state.onlineMembers.length
                    }
                    Repeater {
                        model: panel.state.onlineMembers
                        delegate: MemberRow {
                            Layout.fillWidth: true
                        }
                    }
                    EmptyLine {
                        visible: panel.state.onlineMembers.length === 0
                        text: "Niemand online"
                    }
                    StatusHeader {
                        Layout.margins: 16
                        Layout.bottomMargin: 4
                        label: "Offline"
                        count: panel.state.offlineMembers.length
                    }
                    Repeater {
                        model: panel.state.offlineMembers
                        delegate: MemberRow {
                            Layout.fillWidth: true
                        }
                    }
                    EmptyLine {
                        visible: panel.state.offlineMembers.length === 0
                        text: "Niemand offline"
                    }
                }
            }
        }
    }
}
