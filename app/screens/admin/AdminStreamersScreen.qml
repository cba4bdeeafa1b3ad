pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Lumtra

// The streamers the server has seen on air and the member account linked to each.
Rectangle {
    id: screen

    required property AdminStreamersScreenState state

    objectName: "AdminStreamersScreen"
    color: AppTheme.pageBackground

    component StreamerCard: Item {
        id: card

        required property int index
        required property string name
        required property string stationId
        required property bool live
        required property bool linked
        required property string linkedDisplayName
        required property string linkedUserId
        required property string linkedAvatarUrl
        signal link
        signal unlink

        width: ListView.view.width
        implicitHeight: frame.implicitHeight + 10

        Rectangle {
            id: frame

            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            implicitHeight: row.implicitHeight + 24
            radius: 12
            color: AppTheme.cardColor
            border.width: 1
            border.color: card.linked ? AppTheme.alpha(AppTheme.primary, 0.4)
                                      : AppTheme.cardBorder

            RowLayout {
                id: row

                anchors.verticalCenter: parent.verticalCenter
                anchors.left: parent.left
                anchors.leftMargin: 14
                anchors.right: parent.right
                anchors.rightMargin: 6
                spacing: 12

                Rectangle {
                    objectName: "statusDot"
                    width: 10
                    height: 10
                    radius: 5
                    color: card.live ? AppTheme.destructive : AppTheme.cardBorder

                    // The glow around a live dot.
                    Rectangle {
                        anchors.centerIn: parent
                        visible: card.live
                        width: 18
                        height: 18
                        radius: 9
                        color: AppTheme.alpha(AppTheme.destructive, 0.3)
                        z: -1
                    }
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 6

                    RowLayout {
                        spacing: 8

                        Text {
                            objectName: "streamerName"
                            textFormat: Text.PlainText
                            text: card.name
                            elide: Text.ElideRight
                            Layout.maximumWidth: implicitWidth
                            Layout.fillWidth: true
                            color: AppTheme.text
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 15
                            font.bold: true
                        }

                        Rectangle {
                            implicitWidth: stationText.implicitWidth + 10
                            implicitHeight: stationText.implicitHeight + 4
                            radius: 4
                            color: AppTheme.chipBackground

                            Text {
                                id: stationText

                                objectName: "stationBadge"
                                anchors.centerIn: parent
                                textFormat: Text.PlainText
                                text: card.stationId
                                color: AppTheme.mutedText
                                font.family: AppTheme.fontFamily
                                font.pixelSize: 11
                            }
                        }
                    }

                    Text {
                        objectName: "notLinked"
                        visible: !card.linked
                        text: "kein User verknüpft"
                        color: AppTheme.mutedText
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 13
                    }

                    RowLayout {
                        visible: card.linked
                        spacing: 6

                        ChatAvatar {
                            avatarUrl: card.linkedAvatarUrl
                            name: card.linkedDisplayName !== "" ? card.linkedDisplayName : "?"
                            chatType: "direct"
                            radius: 10
                        }

                        Text {
                            objectName: "linkedName"
                            textFormat: Text.PlainText
                            text: card.linkedDisplayName !== "" ? card.linkedDisplayName : card.linkedUserId
                            color: AppTheme.primary
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 13
                        }
                    }
                }

                ToolButton {
                    objectName: card.linked ? "unlinkButton" : "linkButton"
                    contentItem: MdIcon {
                        glyph: card.linked ? AppIcons.linkOff : AppIcons.link
                        iconColor: card.linked ? AppTheme.destructive : AppTheme.text
                        size: 22
                    }
                    ToolTip.visible: hovered
                    ToolTip.text: card.linked ? "Verknüpfung lösen" : "User zuweisen"
                    onClicked: card.linked ? card.unlink() : card.link()
                }
            }
        }
    }

    PageTitleBar {
        id: titleBar

        width: parent.width
        title: "STREAMER VERWALTEN"
        onBack: screen.state.back()
        onRefresh: screen.state.load()
    }

    Item {
        anchors.top: titleBar.bottom
        anchors.bottom: parent.bottom
        width: parent.width

        BusyIndicator {
            objectName: "loadingSpinner"
            anchors.centerIn: parent
            visible: screen.state.loading
            running: visible
            Material.accent: AppTheme.primary
        }

        Column {
            objectName: "emptyNotice"
            anchors.centerIn: parent
            visible: !screen.state.loading && list.count === 0
            spacing: 10

            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "🎙️"
                font.family: "Noto Color Emoji"
                font.pixelSize: 56
            }

            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Keine Streamer gefunden"
                color: AppTheme.text
                font.family: AppTheme.fontFamily
                font.pixelSize: 16
            }

            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Streamer erscheinen nach dem Live-Polling"
                color: AppTheme.mutedText
                font.family: AppTheme.fontFamily
                font.pixelSize: 13
            }
        }

        ListView {
            id: list

            objectName: "streamerList"
            anchors.fill: parent
            anchors.topMargin: 6
            visible: !screen.state.loading
            clip: true
            model: screen.state.streamers
            delegate: StreamerCard {
                id: card

                onLink: screen.state.link(card.index)
                onUnlink: screen.state.unlink(card.index)
            }
            // Pulled down past the top: load again.
            onDragEnded: if (list.verticalOvershoot < -60)
                screen.state.load()
        }
    }
}
