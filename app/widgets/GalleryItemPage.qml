import QtQuick
import QtQuick.Controls.Material
import QtMultimedia
import Lumtra

// One page of the gallery: a zoomable picture, or a video with its controls. A video never starts
// by itself, pauses when its page stops being the current one and goes with its page.
Item {
    id: itemPage

    required property string type
    required property string mediaUrl
    required property string localFile
    // The gallery's current page.
    required property bool active
    // The player of a video page; null for a picture.
    required property GalleryVideoState video

    // A picture zoomed beyond the page: a drag pans it instead of paging.
    readonly property bool zoomed: picture.zoomed
    signal toggleOverlay

    onActiveChanged: {
        if (itemPage.video)
            itemPage.video.setActive(itemPage.active);
    }
    Component.onDestruction: {
        if (itemPage.video)
            itemPage.video.release();
    }

    ZoomableImage {
        id: picture

        anchors.fill: parent
        visible: itemPage.type !== "video"
        source: itemPage.type === "video" ? "" : (itemPage.mediaUrl !== "" ? itemPage.mediaUrl : itemPage.localFile)
        onTapped: itemPage.toggleOverlay()
    }

    Item {
        anchors.fill: parent
        visible: itemPage.video !== null

        VideoOutput {
            id: output

            anchors.fill: parent
            visible: itemPage.video !== null && itemPage.video.ready
            fillMode: VideoOutput.PreserveAspectFit
            Component.onCompleted: {
                if (itemPage.video)
                    itemPage.video.setVideoSink(output);
            }
        }

        BusyIndicator {
            anchors.centerIn: parent
            visible: itemPage.video !== null && !itemPage.video.ready && !itemPage.video.failed
            running: visible
            Material.accent: AppTheme.onCamera
        }

        MdIcon {
            objectName: "videoError"
            anchors.centerIn: parent
            visible: itemPage.video !== null && itemPage.video.failed
            glyph: AppIcons.alertCircle
            iconColor: AppTheme.primary
            size: 64
        }

        TapHandler {
            onTapped: itemPage.video.toggleControls()
        }

        Rectangle {
            objectName: "videoControls"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: parent.height * 0.3
            visible: itemPage.video !== null && itemPage.video.controlsVisible
            gradient: Gradient {
                GradientStop {
                    position: 0
                    color: "transparent"
                }
                GradientStop {
                    position: 1
                    color: AppTheme.videoScrim
                }
            }

            Column {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 12
                spacing: 4

                Item {
                    id: bar

                    objectName: "videoProgress"
                    visible: itemPage.video !== null && itemPage.video.ready
                    width: parent.width
                    height: 16

                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width
                        height: 3
                        color: AppTheme.videoTrack

                        Rectangle {
                            width: parent.width * (itemPage.video ? itemPage.video.buffered : 0)
                            height: parent.height
                            color: AppTheme.videoBuffered
                        }
                        Rectangle {
                            width: parent.width * (itemPage.video ? itemPage.video.progress : 0)
                            height: parent.height
                            color: AppTheme.primary
                        }
                    }
                    DragHandler {
                        id: seekDrag

                        target: null
                        yAxis.enabled: false
                        onCentroidChanged: {
                            if (seekDrag.active)
                                itemPage.video.seekToFraction(seekDrag.centroid.position.x / bar.width);
                        }
                    }
                    TapHandler {
                        onTapped: eventPoint => itemPage.video.seekToFraction(eventPoint.position.x / bar.width)
                    }
                }

                Item {
                    width: parent.width
                    height: 48

                    Text {
                        objectName: "videoTime"
                        anchors.verticalCenter: parent.verticalCenter
                        textFormat: Text.PlainText
                        text: itemPage.video ? itemPage.video.timeText : ""
                        color: AppTheme.onCamera
                        font.pixelSize: 13
                    }
                    RoundButton {
                        objectName: "videoPlay"
                        anchors.right: parent.right
                        width: 48
                        height: 48
                        flat: true
                        enabled: itemPage.video !== null && itemPage.video.ready
                        onClicked: itemPage.video.playPause()
                        contentItem: MdIcon {
                            glyph: itemPage.video && itemPage.video.playing ? AppIcons.pause : AppIcons.play
                            iconColor: AppTheme.onCamera
                            size: 28
                        }
                    }
                }
            }
        }
    }
}
