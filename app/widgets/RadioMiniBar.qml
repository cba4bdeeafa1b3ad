import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Lumtra

// The radio's bar at the top of the shell's left column: artwork, title, live streamer or
// artist and the play button. A tap or an upward fling asks for the full player; a sideways
// fling switches station.
Item {
    id: bar

    // The full player is asked for.
    signal tapped

    implicitHeight: 64

    RadioMiniBarState {
        id: look

        radio: RadioNotifier
    }

    Rectangle {
        objectName: "miniBar"
        width: Math.min(bar.width, 760)
        height: 64
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        radius: 12
        color: AppTheme.field
        clip: true

        TapHandler {
            onTapped: bar.tapped()
        }

        // One handler per axis, the first past its threshold takes the drag; each keeps the
        // velocity of its last move for the decision at the release.
        DragHandler {
            id: verticalDrag

            property real lastVelocity: 0

            target: null
            xAxis.enabled: false
            onCentroidChanged: if (verticalDrag.active)
                verticalDrag.lastVelocity = verticalDrag.centroid.velocity.y
            onActiveChanged: if (!verticalDrag.active && look.opensOnVerticalFling(verticalDrag.lastVelocity))
                bar.tapped()
        }

        DragHandler {
            id: horizontalDrag

            property real lastVelocity: 0

            target: null
            yAxis.enabled: false
            onCentroidChanged: if (horizontalDrag.active)
                horizontalDrag.lastVelocity = horizontalDrag.centroid.velocity.x
            onActiveChanged: if (!horizontalDrag.active)
                look.endHorizontalDrag(horizontalDrag.lastVelocity)
        }

        RowLayout {
            anchors.fill: parent
            spacing: 12

            Rectangle {
                Layout.preferredWidth: 64
                Layout.preferredHeight: 64
                color: AppTheme.callTile

                MdIcon {
                    objectName: "miniBarPlaceholder"
                    anchors.centerIn: parent
                    visible: art.status !== Image.Ready
                    glyph: AppIcons.radio
                    iconColor: AppTheme.primary
                    size: 28
                }

                Image {
                    id: art

                    objectName: "miniBarArt"
                    anchors.fill: parent
                    source: RadioNotifier ? RadioNotifier.artUrl : ""
                    sourceSize.width: 64
                    sourceSize.height: 64
                    fillMode: Image.PreserveAspectCrop
                    asynchronous: true
                    visible: status === Image.Ready
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter
                spacing: 4

                ProgressBar {
                    objectName: "miniBarProgress"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 2
                    visible: RadioNotifier !== null && RadioNotifier.isLoading
                    indeterminate: true
                }

                Text {
                    objectName: "miniBarTitle"
                    Layout.fillWidth: true
                    textFormat: Text.PlainText
                    text: look.title
                    color: AppTheme.text
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 6

                    Rectangle {
                        objectName: "miniBarLiveDot"
                        visible: look.isLive
                        Layout.preferredWidth: 8
                        Layout.preferredHeight: 8
                        radius: 4
                        color: AppTheme.primary
                    }

                    Text {
                        objectName: "miniBarStreamer"
                        visible: look.streamer !== ""
                        textFormat: Text.PlainText
                        text: look.streamer
                        color: AppTheme.text
                        font.pixelSize: 12
                        font.weight: Font.Bold
                    }

                    Text {
                        objectName: "miniBarArtist"
                        Layout.fillWidth: true
                        textFormat: Text.PlainText
                        text: look.artist
                        color: AppTheme.mutedText
                        font.pixelSize: 13
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                }
            }

            AbstractButton {
                id: playButton

                readonly property bool loading: RadioNotifier !== null && RadioNotifier.isLoading

                objectName: "miniBarPlay"
                Layout.preferredWidth: 48
                Layout.preferredHeight: 48
                Layout.rightMargin: 8
                onClicked: RadioNotifier.toggle()

                contentItem: Item {
                    BusyIndicator {
                        objectName: "miniBarSpinner"
                        anchors.centerIn: parent
                        width: 24
                        height: 24
                        padding: 0
                        visible: playButton.loading
                        running: visible
                    }

                    MdIcon {
                        objectName: "miniBarMark"
                        anchors.centerIn: parent
                        visible: !playButton.loading
                        glyph: RadioNotifier !== null && RadioNotifier.isPlaying ? AppIcons.pause : AppIcons.play
                        iconColor: AppTheme.primary
                        size: 32
                    }
                }
            }
        }
    }
}
