pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Lumtra

// Every streamer the server knows, with live state, station, when last live and a subscribe pill.
Rectangle {
    id: screen

    required property StreamersScreenState state

    objectName: "StreamersScreen"
    color: AppTheme.pageBackground

    component StreamerTile: Item {
        id: tile

        required property int index
        required property string name
        required property string stationName
        required property bool live
        required property string lastLiveText
        required property bool subscribed
        required property string linkedDisplayName
        required property string linkedAvatarUrl
        signal toggle
        signal stationTap

        width: ListView.view.width
        implicitHeight: row.implicitHeight + 20

        RowLayout {
            id: row

            anchors.verticalCenter: parent.verticalCenter
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.right: parent.right
            anchors.rightMargin: 16
            spacing: 14

            ChatAvatar {
                avatarUrl: tile.linkedAvatarUrl
                name: tile.linkedDisplayName !== "" ? tile.linkedDisplayName : tile.name
                chatType: "direct"
                radius: 24

                Rectangle {
                    objectName: "liveDot"
                    visible: tile.live
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    width: 14
                    height: 14
                    radius: 7
                    color: AppTheme.destructive
                    border.width: 2
                    border.color: AppTheme.pageBackground
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2

                RowLayout {
                    spacing: 8

                    Text {
                        objectName: "streamerName"
                        Layout.fillWidth: true
                        text: tile.name
                        elide: Text.ElideRight
                        color: AppTheme.text
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 16
                        font.bold: true
                    }

                    Rectangle {
                        objectName: "liveBadge"
                        visible: tile.live
                        implicitWidth: liveText.implicitWidth + 10
                        implicitHeight: liveText.implicitHeight + 4
                        radius: 4
                        color: AppTheme.destructive

                        Text {
                            id: liveText

                            anchors.centerIn: parent
                            text: "LIVE"
                            color: AppTheme.onPrimary
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 10
                            font.bold: true
                        }
                    }
                }

                Text {
                    objectName: "stationName"
                    text: tile.stationName
                    color: AppTheme.primary
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 13
                    font.underline: true

                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: tile.stationTap()
                    }
                }

                Text {
                    objectName: "lastLive"
                    visible: !tile.live
                    text: tile.lastLiveText
                    color: AppTheme.mutedText
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 12
                }
            }

            Rectangle {
                id: pill

                objectName: "subscribePill"
                implicitWidth: pillText.implicitWidth + 24
                implicitHeight: 30
                radius: height / 2
                color: tile.subscribed ? AppTheme.primaryTint : "transparent"
                border.width: 1
                border.color: tile.subscribed ? AppTheme.primary : AppTheme.mutedText

                Behavior on color {
                    ColorAnimation {
                        duration: 200
                    }
                }
                Behavior on border.color {
                    ColorAnimation {
                        duration: 200
                    }
                }

                Text {
                    id: pillText

                    anchors.centerIn: parent
                    text: tile.subscribed ? "Abonniert" : "Abonnieren"
                    color: tile.subscribed ? AppTheme.primary : AppTheme.mutedText
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 13

                    Behavior on color {
                        ColorAnimation {
                            duration: 200
                        }
                    }
                }

                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: tile.toggle()
                }
            }
        }
    }

    PageTitleBar {
        id: titleBar

        width: parent.width
        title: "MODERATOREN"
        onBack: screen.state.back()
        onRefresh: screen.state.load()
    }

    Item {
        id: body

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
            spacing: 12

            MdIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                glyph: AppIcons.microphoneOff
                size: 64
            }

            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Noch keine Moderatoren bekannt"
                color: AppTheme.text
                font.family: AppTheme.fontFamily
                font.pixelSize: 16
            }

            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                horizontalAlignment: Text.AlignHCenter
                text: "Moderatoren erscheinen automatisch,\nwenn sie das erste Mal live gehen."
                color: AppTheme.mutedText
                font.family: AppTheme.fontFamily
                font.pixelSize: 13
            }
        }

        ListView {
            id: list

            objectName: "streamerList"
            anchors.fill: parent
            visible: !screen.state.loading
            clip: true
            model: screen.state.streamers
            delegate: StreamerTile {
                id: tile

                onToggle: screen.state.toggle(tile.index)
                onStationTap: screen.state.stationTap(tile.index)
            }
            // Pulled down past the top: load again.
            onDragEnded: if (list.verticalOvershoot < -60)
                screen.state.load()
        }
    }
}
