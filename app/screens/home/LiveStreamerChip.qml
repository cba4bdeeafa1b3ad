pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Lumtra

// One station on air: the streamer's linked account, the cover, "LIVE" with the start, the
// streamer, the song, the streamer's drink and the station. Framed in the accent colour when the
// streamer is linked to a member account.
Rectangle {
    id: chip

    // A live chip row of the home feed.
    required property var row

    signal tap

    objectName: "liveStreamerChip"
    implicitWidth: Math.min(260, content.implicitWidth + 20)
    implicitHeight: content.implicitHeight + 20
    color: AppTheme.liveChipFill
    radius: 14
    border.width: chip.row.linked ? 1.5 : 1
    border.color: chip.row.linked ? AppTheme.primary : AppTheme.divider

    RowLayout {
        id: content

        anchors.fill: parent
        anchors.margins: 10
        spacing: 8

        ChatAvatar {
            visible: chip.row.linked
            Layout.alignment: Qt.AlignTop
            avatarUrl: chip.row.avatarUrl
            name: chip.row.avatarName
            chatType: "direct"
            radius: 16
        }

        Rectangle {
            Layout.alignment: Qt.AlignTop
            Layout.preferredWidth: 54
            Layout.preferredHeight: 54
            radius: 8
            color: AppTheme.coverFallbackFill
            clip: true

            Text {
                anchors.centerIn: parent
                visible: cover.status !== Image.Ready
                text: "🎙️"
                font.pixelSize: 24
            }

            Image {
                id: cover

                anchors.fill: parent
                source: chip.row.art
                sourceSize.width: Math.max(1, Math.ceil(cover.width))
                sourceSize.height: Math.max(1, Math.ceil(cover.height))
                fillMode: Image.PreserveAspectCrop
                asynchronous: true
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 1

            Row {
                spacing: 4

                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 7
                    height: 7
                    radius: 3.5
                    color: AppTheme.error
                }

                Label {
                    text: "LIVE"
                    color: AppTheme.error
                    font.bold: true
                    font.pixelSize: 11
                }

                Label {
                    visible: chip.row.since !== ""
                    textFormat: Text.PlainText
                    text: chip.row.since
                    color: AppTheme.mutedText
                    font.pixelSize: 11
                }
            }

            Label {
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: chip.row.streamerName
                color: AppTheme.homeText
                font.bold: true
                elide: Text.ElideRight
            }

            Label {
                Layout.fillWidth: true
                visible: chip.row.title !== ""
                textFormat: Text.PlainText
                text: chip.row.title
                color: AppTheme.text
                font: AppTheme.bodySmall
                elide: Text.ElideRight
            }

            Label {
                Layout.fillWidth: true
                visible: chip.row.artist !== ""
                textFormat: Text.PlainText
                text: chip.row.artist
                color: AppTheme.mutedText
                font: AppTheme.bodySmall
                elide: Text.ElideRight
            }

            // A one-item repeater: only a streamer with a drink has this line.
            Repeater {
                model: chip.row.hasDrinker ? [chip.row.drinker] : []

                delegate: RowLayout {
                    id: drinkLine

                    required property var modelData

                    Layout.fillWidth: true
                    spacing: 4

                    DrinkRing {
                        Layout.preferredWidth: 20
                        Layout.preferredHeight: 20
                        fill: drinkLine.modelData.fill
                        ringColor: drinkLine.modelData.color
                        emoji: drinkLine.modelData.emoji
                    }

                    Label {
                        Layout.fillWidth: true
                        textFormat: Text.PlainText
                        text: drinkLine.modelData.line
                        color: AppTheme.text
                        font: AppTheme.bodySmall
                        elide: Text.ElideRight
                    }

                    Label {
                        visible: drinkLine.modelData.distance !== ""
                        textFormat: Text.PlainText
                        text: drinkLine.modelData.distance
                        color: AppTheme.mutedText
                        font: AppTheme.bodySmall
                    }
                }
            }

            Row {
                spacing: 4

                Label {
                    textFormat: Text.PlainText
                    text: chip.row.stationName
                    color: AppTheme.mutedText
                    font: AppTheme.bodySmall
                }

                MdIcon {
                    visible: !chip.row.linked
                    glyph: AppIcons.linkOff
                    size: 14
                }
            }
        }
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: chip.tap()
    }
}
